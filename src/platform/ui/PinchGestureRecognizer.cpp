#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace ui {

using S = GestureRecognizerState;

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
    if (numberOfTouches() < 2 || baseDistance_ <= 0)
        return;
    double old = scale_;
    scale_ = baseScale_ * distance() / baseDistance_;
    double t = foundation::Clock::current().now();
    if (t > lastTime_)
        velocity_ = (scale_ - old) / (t - lastTime_);
    lastTime_ = t;
    if (state() == S::Possible) {
        if (std::fabs(scale_ - 1.0) > 1e-9 || old != scale_)
            setState(S::Began);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event*) {
    if (state() == S::Began || state() == S::Changed)
        setState(S::Ended);
    else if (state() == S::Possible && numberOfTouches() <= 1)
        setState(S::Failed);
}

void PinchGestureRecognizer::reset() {
    scale_ = 1;
    baseScale_ = 1;
    baseDistance_ = 0;
    velocity_ = 0;
}

}  // namespace ui
