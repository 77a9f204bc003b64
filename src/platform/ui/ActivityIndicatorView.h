#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace foundation {
class Timer;
}

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner: shown while animating; hidden when stopped (unless told otherwise). While it
// animates in a window its brightest spoke steps round, a twelfth of a turn every
// kStepSeconds; out of a window, or stopped, it does no work at all.
class ActivityIndicatorView : public View {
  public:
    static constexpr int kSpokes = 12;
    static constexpr double kStepSeconds = 1.0 / kSpokes;

    explicit ActivityIndicatorView(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    explicit ActivityIndicatorView(const Rect& frame);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    const std::optional<graphics::Color>& color() const { return color_; }
    void setColor(const std::optional<graphics::Color>& color) { color_ = color; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The spoke that is brightest, 0 (top) to kSpokes - 1, clockwise.
    int step() const { return step_; }
    bool isTurning() const { return turner_ != nullptr; }

    void didMoveToWindow() override;

    Size sizeThatFits(Size size) override;
    // Twelve spokes fading round the circle behind the brightest.
    void drawRect(const Rect& rect) override;

  private:
    ActivityIndicatorViewStyle style_;
    std::optional<graphics::Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;

    void updateTurning();
    void turn();

    int step_ = 0;
    std::shared_ptr<foundation::Timer> turner_;
};

}  // namespace ui
