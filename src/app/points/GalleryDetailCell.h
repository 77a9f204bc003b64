#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
}

// One page of the gallery's pager: the wallpaper at full size.
class GalleryDetailCell : public ui::TableViewCell {
  public:
    GalleryDetailCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& detailImageView() const { return detailImageView_; }

  private:
    std::shared_ptr<ui::ImageView> detailImageView_;
};
