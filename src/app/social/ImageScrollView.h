#pragma once

#include <memory>

#include "platform/ui/ScrollView.h"

namespace ui {
class ImageView;
}

// One page of the photo preview: a zoomable scroll view keeping its image view centred
// while it is smaller than the page.
class ImageScrollView : public ui::ScrollView {
  public:
    using ui::ScrollView::ScrollView;

    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<ui::ImageView> imageView) {
        imageView_ = std::move(imageView);
    }

  private:
    std::shared_ptr<ui::ImageView> imageView_;
};
