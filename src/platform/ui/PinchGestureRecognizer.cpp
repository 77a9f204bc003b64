#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace ui {

using S = GestureRecognizerState;

namespace {
constexpr double kRoundingRatio = 1e-9;
}  // namespace

double PinchGestureRecognizer::distance() const {
    const auto& t = trackedTouches();
    if (t.size() < 2)
        return 0;
    Point a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale) {
    scale_ = scale;
    baseScale_ = scale;
    baseDistance_ = distance();
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event*) {
    if (numberOfTouches() == 2) {
        baseDistance_ = distance();
        baseScale_ = scale_;
        lastTime_ = foundation::Clock::current().now();
    } else if (numberOfTouches() > 2 && state() == S::Possible) {
        setState(S::Failed);
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event*) {
    if (numberOfTouches() < 2 || baseDistance_ <= 0) {
        // A pinch down to one finger goes on: its location follows that finger.
        if (state() == S::Began || state() == S::Changed)
            setState(S::Changed);
        return;
    }
    double old = scale_;
    scale_ = baseScale_ * distance() / baseDistance_;
    double t = foundation::Clock::current().now();
    if (t > lastTime_)
        velocity_ = (scale_ - old) / (t - lastTime_);
    lastTime_ = t;
    if (state() == S::Possible) {
        // Fingers turning about their middle keep their distance but for rounding: that is
        // no pinch.
        if (std::fabs(distance() / baseDistance_ - 1.0) > kRoundingRatio)
            setState(S::Began);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*) {
    if (state() == S::Began || state() == S::Changed) {
        // Lifting one of two fingers does not end the pinch; the last finger does. The
        // scale holds until a second finger comes back and sets a new base.
        if (numberOfTouches() > static_cast<long>(touches.size())) {
            baseDistance_ = 0;
            return;
        }
        setState(S::Ended);
        return;
    }
    if (state() == S::Possible && numberOfTouches() <= 1)
        setState(S::Failed);
}

void PinchGestureRecognizer::reset() {
    scale_ = 1;
    baseScale_ = 1;
    baseDistance_ = 0;
    velocity_ = 0;
}

}  // namespace ui
