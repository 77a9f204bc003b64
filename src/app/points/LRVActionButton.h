#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

namespace ui {
class ActivityIndicatorView;
}

// The large confirm button of the shop application screens: a title (one line, or
// wrapping when multi-line) and a spinner that replaces the title while the button's
// request runs. Loading disables the button.
class LRVActionButton : public ui::Button {
  public:
    LRVActionButton();
    explicit LRVActionButton(const graphics::Rect& frame);

    void awakeFromNib() override;
    void layoutSubviews() override;

    bool isLoading() const { return loading_; }
    void setIsLoading(bool loading) { setIsLoading(loading, false); }
    // Cross-fades the change when animated.
    void setIsLoading(bool loading, bool animated);
    const graphics::Image& icon() const { return icon_; }
    void setIcon(const graphics::Image& icon);
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& title);
    double fontSize() const;
    bool isMultiline() const { return multiline_; }
    void setIsMultiline(bool multiline);
    // The height the title needs: its fitted height plus 10, at least 44.
    double heightForText();
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView() const {
        return indicatorView_.lock();
    }

  private:
    void setupProductActionButton();

    bool loading_ = false;
    graphics::Image icon_;
    std::optional<std::string> title_;
    bool multiline_ = false;
    std::weak_ptr<ui::ActivityIndicatorView> indicatorView_;
};
