#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {

// A ring that fills clockwise from the top as the progress goes from 0 to 1.
class CircularProgressView : public View {
  public:
    CircularProgressView();
    explicit CircularProgressView(const Rect& frame);

    double progress() const { return progress_; }
    void setProgress(double progress) { setProgress(progress, false); }
    // Animated, the ring moves to the new value over kAnimationDuration on the clock.
    void setProgress(double progress, bool animated);
    static constexpr double kAnimationDuration = 0.2;
    // What the ring shows now (behind `progress` while animating).
    double displayedProgress() const;

    bool roundedCorners() const { return roundedCorners_; }
    void setRoundedCorners(bool rounded) {
        roundedCorners_ = rounded;
        setNeedsDisplay();
    }
    // The ring's width as a share of the radius.
    double thicknessRatio() const { return thicknessRatio_; }
    void setThicknessRatio(double ratio);
    bool clockwiseProgress() const { return clockwise_; }
    void setClockwiseProgress(bool clockwise) {
        clockwise_ = clockwise;
        setNeedsDisplay();
    }
    graphics::Color trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const graphics::Color& color) {
        trackTint_ = color;
        setNeedsDisplay();
    }
    graphics::Color progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const graphics::Color& color) {
        progressTint_ = color;
        setNeedsDisplay();
    }

    // The filled arc for drawing: angles in radians, 0 at three o'clock, y down.
    struct Arc {
        Point center;
        double outerRadius;
        double innerRadius;
        double startAngle;
        double endAngle;
    };
    Arc progressArc() const;

  private:
    double progress_ = 0;
    double from_ = 0;
    double animationStart_ = -1;
    bool roundedCorners_ = true;
    double thicknessRatio_ = 0.3;
    bool clockwise_ = true;
    graphics::Color trackTint_ = graphics::Color::white(0.3, 1.0);
    graphics::Color progressTint_ = graphics::Color::white();
};

}  // namespace ui
