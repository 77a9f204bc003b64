#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

using S = GestureRecognizerState;

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event*) {
    if (numberOfTouches() > touchesRequired_) {
        setState(S::Failed);
        return;
    }
    start_ = locationInView(static_cast<const View*>(nullptr));
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event*) {
    if (state() != S::Possible || numberOfTouches() != touchesRequired_)
        return;
    Point p = locationInView(static_cast<const View*>(nullptr));
    double dx = p.x - start_.x, dy = p.y - start_.y;
    unsigned dir = 0;
    if (std::fabs(dx) >= kMinimumDistance && std::fabs(dy) < std::fabs(dx) / 2) {
        dir = dx > 0 ? SwipeGestureRecognizerDirectionRight : SwipeGestureRecognizerDirectionLeft;
    } else if (std::fabs(dy) >= kMinimumDistance && std::fabs(dx) < std::fabs(dy) / 2) {
        dir = dy > 0 ? SwipeGestureRecognizerDirectionDown : SwipeGestureRecognizerDirectionUp;
    }
    if (dir == 0)
        return;
    setState((dir & direction_) ? S::Recognized : S::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event*) {
    if (state() == S::Possible)
        setState(S::Failed);
}

}  // namespace ui
