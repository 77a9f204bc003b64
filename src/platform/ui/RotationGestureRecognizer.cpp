/*
 * Sums the small turns of the line between the first two tracked touches into a running rotation,
 * with its speed, and moves the gesture's state along as the fingers turn and lift.
 */
#include "platform/ui/RotationGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace ui {

using S = GestureRecognizerState;

double RotationGestureRecognizer::angle() const {
    const auto& t = trackedTouches();
    if (t.size() < 2)
        return 0;
    Point a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::atan2(b.y - a.y, b.x - a.x);
}

// Retakes the reference angle, so the next move adds only what the fingers turn from here.
void RotationGestureRecognizer::setRotation(double rotation) {
    rotation_ = rotation;
    lastAngle_ = angle();
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event*) {
    if (numberOfTouches() == 2) {
        lastAngle_ = angle();
        lastTime_ = foundation::Clock::current().now();
    } else if (numberOfTouches() > 2 && state() == S::Possible) {
        setState(S::Failed);
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event*) {
    if (numberOfTouches() < 2)
        return;
    double old = rotation_;
    const double now = angle();
    // The remainder takes the short way round: from 3.1 to -3.1 the raw difference is -6.2, but
    // the step added is about 0.083.
    rotation_ += std::remainder(now - lastAngle_, 2 * M_PI);
    lastAngle_ = now;
    double t = foundation::Clock::current().now();
    // Two moves at the same clock time would divide by zero, so the last velocity stays.
    if (t > lastTime_)
        velocity_ = (rotation_ - old) / (t - lastTime_);
    lastTime_ = t;
    if (state() == S::Possible) {
        if (rotation_ != old)
            setState(S::Began);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event*) {
    if (state() == S::Began || state() == S::Changed)
        setState(S::Ended);
    else if (state() == S::Possible && numberOfTouches() <= 1)
        setState(S::Failed);
}

void RotationGestureRecognizer::reset() {
    rotation_ = lastAngle_ = velocity_ = 0;
}

}  // namespace ui
