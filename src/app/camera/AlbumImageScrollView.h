#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class ImageView;
}

// The camera roll's photo under the crop frame: a scroll view that keeps its image view
// centred inside the bounds less the content insets wherever the image is smaller, and
// places the photo for the crop frame's aspect.
class AlbumImageScrollView : public ui::ScrollView {
  public:
    using ui::ScrollView::ScrollView;

    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    void setImageView(const std::shared_ptr<ui::ImageView>& imageView) { imageView_ = imageView; }

    // The image view takes the image's size and the image; so does the content.
    void setImage(const graphics::Image& image);
    void layoutSubviews() override;

    // The photo at `zoom` under the crop frame of aspect `type` (0 square, 1 3:4, 2 4:3).
    void setPicture(const graphics::Image& image, double withZoomScale, unsigned type);
    // The crop frame of aspect `type` in the bounds; the content insets leave it.
    ui::Rect resizeScrollRect(unsigned type);
    // The image view covers `rect`, keeping its image's proportions.
    void resizeImageViewWithScrollRect(const ui::Rect& rect);
    // After a quarter turn: the offset from the one before it.
    void reCalcOffset(ui::Point offset, unsigned type);

  private:
    std::weak_ptr<ui::ImageView> imageView_;
};
