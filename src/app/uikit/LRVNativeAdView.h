#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
}

// The view a native ad is drawn into; the ad's icon goes to iconImageView.
class LRVNativeAdView : public ui::View {
  public:
    using ui::View::View;

    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    void setIconImageView(const std::shared_ptr<ui::ImageView>& view) { iconImageView_ = view; }

  private:
    std::weak_ptr<ui::ImageView> iconImageView_;
};
