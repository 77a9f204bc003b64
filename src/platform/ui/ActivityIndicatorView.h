#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner: shown while animating; hidden when stopped (unless told otherwise).
class ActivityIndicatorView : public View {
  public:
    explicit ActivityIndicatorView(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    explicit ActivityIndicatorView(const Rect& frame);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    const std::optional<graphics::Color>& color() const { return color_; }
    void setColor(const std::optional<graphics::Color>& color) { color_ = color; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) override;
    // Twelve spokes fading round the circle.
    void drawRect(const Rect& rect) override;

  private:
    ActivityIndicatorViewStyle style_;
    std::optional<graphics::Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace ui
