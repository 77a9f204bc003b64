#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}  // namespace ui

// One tile of the filter strip: the whole-tile button, the 58-point thumbnail with two
// 2-point bands of the next variants' pictures above it (a small stack of cards), the
// name, and a spinner for downloads.
class StaticFilterThumbnailView : public ui::View {
  public:
    explicit StaticFilterThumbnailView(const ui::Rect& frame);

    const std::shared_ptr<ui::Button>& buttonView() const { return buttonView_; }
    const std::shared_ptr<ui::ImageView>& thumbnailView() const { return thumbnailView_; }
    const std::shared_ptr<ui::ImageView>& thumbnail2View() const { return thumbnail2View_; }
    const std::shared_ptr<ui::View>& thumbnail2BoxView() const { return thumbnail2BoxView_; }
    const std::shared_ptr<ui::ImageView>& thumbnail3View() const { return thumbnail3View_; }
    const std::shared_ptr<ui::View>& thumbnail3BoxView() const { return thumbnail3BoxView_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const {
        return indicatorView_;
    }

    bool on() const { return on_; }
    // Only the button's ground changes: dark grey when on, black when off.
    void setOn(bool on);

  private:
    std::shared_ptr<ui::Button> buttonView_;
    std::shared_ptr<ui::ImageView> thumbnailView_;
    std::shared_ptr<ui::ImageView> thumbnail2View_;
    std::shared_ptr<ui::View> thumbnail2BoxView_;
    std::shared_ptr<ui::ImageView> thumbnail3View_;
    std::shared_ptr<ui::View> thumbnail3BoxView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    bool on_ = false;
};
