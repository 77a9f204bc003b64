#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"

namespace ui {
class ImageView;
}

// A button of a photo grid: it knows the index path of its item and shows the photo in
// an image view of its size.
class CellButton : public ui::Button {
  public:
    explicit CellButton(const graphics::Rect& frame);
    void awakeFromNib() override;

    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& indexPath) { indexPath_ = indexPath; }
    std::shared_ptr<ui::ImageView> photoImageView() const { return photoImageView_; }
    void setPhotoImageView(const std::shared_ptr<ui::ImageView>& view) { photoImageView_ = view; }

  private:
    void addPhotoImageView();

    ui::IndexPath indexPath_;
    std::shared_ptr<ui::ImageView> photoImageView_;
};
