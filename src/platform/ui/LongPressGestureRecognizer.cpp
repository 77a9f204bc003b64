/*
 * Recognizes a press that is held, using a timer on the main run loop. touchesBegan notes the
 * start point and schedules the timer once enough fingers are down; if the state is still Possible
 * when it fires, the gesture begins and later moves report Changed. Moving too far, lifting early
 * or adding a finger while still Possible ends in Failed.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace ui {

using S = GestureRecognizerState;

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_)
        foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event*) {
    if (numberOfTouches() > touchesRequired_) {
        if (state() == S::Possible)
            setState(S::Failed);
        return;
    }
    if (numberOfTouches() < touchesRequired_)
        return;
    start_ = locationInView(static_cast<const View*>(nullptr));
    cancelTimer();
    // The callback uses this only after the weak pointer locks, so a recognizer that is already
    // gone is not touched.
    std::weak_ptr<GestureRecognizer> weak = self<GestureRecognizer>();
    double when = foundation::Clock::current().now() + minimumPressDuration_;
    timer_ = foundation::RunLoop::main().schedule(when, [this, weak] {
        auto keep = weak.lock();
        if (!keep)
            return;
        // The timer has fired, so its id is dropped and cancelTimer has nothing stale to cancel.
        timer_ = 0;
        if (state() == S::Possible && numberOfTouches() == touchesRequired_)
            setState(S::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event*) {
    if (state() == S::Possible) {
        Point p = locationInView(static_cast<const View*>(nullptr));
        // Straight-line distance from the start, not the path travelled: with the default of 10, a
        // shift of (6, 8) measures exactly 10 and still passes.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
            cancelTimer();
            setState(S::Failed);
        }
    } else if (state() == S::Began || state() == S::Changed) {
        setState(S::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event*) {
    cancelTimer();
    if (state() == S::Began || state() == S::Changed)
        setState(S::Ended);
    else if (state() == S::Possible)
        setState(S::Failed);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
}

}  // namespace ui
