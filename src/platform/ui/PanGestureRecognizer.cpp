#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

namespace ui {

using S = GestureRecognizerState;

namespace {

// A window-space vector in the coordinates of `view` (rotation and scale only).
Point vectorToView(Point v, const View* view) {
    if (!view)
        return v;
    Point a = view->convertPointFromView(Point{0, 0}, nullptr);
    Point b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

Point vectorFromView(Point v, const View* view) {
    if (!view)
        return v;
    Point a = view->convertPointToView(Point{0, 0}, static_cast<const View*>(nullptr));
    Point b = view->convertPointToView(v, static_cast<const View*>(nullptr));
    return {b.x - a.x, b.y - a.y};
}

}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
    Point now = locationInView(static_cast<const View*>(nullptr));
    return vectorToView({now.x - origin_.x, now.y - origin_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* inView) {
    Point now = locationInView(static_cast<const View*>(nullptr));
    Point w = vectorFromView(translation, inView);
    origin_ = {now.x - w.x, now.y - w.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    return vectorToView(velocity_, view);
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event*) {
    if (numberOfTouches() > maximumTouches_) {
        if (state() == S::Possible)
            setState(S::Failed);
        return;
    }
    origin_ = last_ = locationInView(static_cast<const View*>(nullptr));
    lastTime_ = foundation::Clock::current().now();
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event*) {
    Point now = locationInView(static_cast<const View*>(nullptr));
    double t = foundation::Clock::current().now();
    double dt = t - lastTime_;
    if (dt > 0)
        velocity_ = {(now.x - last_.x) / dt, (now.y - last_.y) / dt};
    last_ = now;
    lastTime_ = t;
    if (state() == S::Possible) {
        if (numberOfTouches() < minimumTouches_)
            return;
        if (std::hypot(now.x - origin_.x, now.y - origin_.y) >= kHysteresis)
            setState(S::Began);
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*) {
    if (numberOfTouches() > static_cast<long>(touches.size()))
        return;  // fingers remain
    if (state() == S::Began || state() == S::Changed)
        setState(S::Ended);
    else if (state() == S::Possible)
        setState(S::Failed);
}

void PanGestureRecognizer::reset() {
    origin_ = last_ = {};
    velocity_ = {};
}

}  // namespace ui
