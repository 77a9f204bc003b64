/*
 * Keeps the progress ring's state and turns it into the arc to draw. No timer runs here: the value
 * shown is interpolated from the clock at each reading.
 */
#include "platform/ui/CircularProgressView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"

namespace ui {

CircularProgressView::CircularProgressView() : CircularProgressView(Rect(0, 0, 40, 40)) {}

CircularProgressView::CircularProgressView(const Rect& frame) : View(frame) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

void CircularProgressView::setProgress(double progress, bool animated) {
    progress = std::clamp(progress, 0.0, 1.0);
    // Starting from the value now shown keeps the ring from jumping when a new animation
    // interrupts one.
    from_ = animated ? displayedProgress() : progress;
    // A negative start time means that no animation is on.
    animationStart_ = animated ? foundation::Clock::current().now() : -1;
    progress_ = progress;
    setNeedsDisplay();
}

double CircularProgressView::displayedProgress() const {
    if (animationStart_ < 0)
        return progress_;
    // Going from 0.2 to 0.6, 0.05 s after the start, t is 0.25 and the ring shows 0.3.
    double t = (foundation::Clock::current().now() - animationStart_) / kAnimationDuration;
    if (t >= 1)
        return progress_;
    return from_ + (progress_ - from_) * std::max(0.0, t);
}

void CircularProgressView::setThicknessRatio(double ratio) {
    thicknessRatio_ = std::clamp(ratio, 0.0, 1.0);
    setNeedsDisplay();
}

CircularProgressView::Arc CircularProgressView::progressArc() const {
    Rect b = bounds();
    double outer = std::min(b.width(), b.height()) / 2;
    // Clockwise at 0.25 the sweep is pi/2, so the arc runs from -pi/2 (the top) to 0.
    double sweep = 2 * std::numbers::pi * displayedProgress() * (clockwise_ ? 1 : -1);
    double start = -std::numbers::pi / 2;
    return {{RectGetMidX(b), RectGetMidY(b)},
            outer,
            outer * (1 - thicknessRatio_),
            start,
            start + sweep};
}

}  // namespace ui
