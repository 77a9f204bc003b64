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

void RotationGestureRecognizer::setRotation(double rotation) {
    rotation_ = rotation;
    baseRotation_ = rotation;
    baseAngle_ = angle();
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event*) {
    if (numberOfTouches() == 2) {
        baseAngle_ = angle();
        baseRotation_ = rotation_;
        lastTime_ = foundation::Clock::current().now();
    } else if (numberOfTouches() > 2 && state() == S::Possible) {
        setState(S::Failed);
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event*) {
    if (numberOfTouches() < 2)
        return;
    double old = rotation_;
    double delta = std::remainder(angle() - baseAngle_, 2 * M_PI);
    rotation_ = baseRotation_ + delta;
    double t = foundation::Clock::current().now();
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
    rotation_ = baseRotation_ = baseAngle_ = velocity_ = 0;
}

}  // namespace ui
