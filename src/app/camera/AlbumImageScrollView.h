#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class ImageView;
}

// The camera roll's photo under the crop frame: a scroll view that keeps its image view
// centred inside the bounds less the content insets wherever the image is smaller.
class AlbumImageScrollView : public ui::ScrollView {
  public:
    using ui::ScrollView::ScrollView;

    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    void setImageView(const std::shared_ptr<ui::ImageView>& imageView) { imageView_ = imageView; }

    // The image view takes the image's size and the image; so does the content.
    void setImage(const graphics::Image& image);
    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::ImageView> imageView_;
};
