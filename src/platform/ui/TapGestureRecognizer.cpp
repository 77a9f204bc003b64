#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace ui {

using S = GestureRecognizerState;

TapGestureRecognizer::~TapGestureRecognizer() {
    cancelTimer();
}

void TapGestureRecognizer::cancelTimer() {
    if (timer_)
        foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event*) {
    cancelTimer();
    fingersDown_ += static_cast<long>(touches.size());
    fingersThisTap_ = std::max(fingersThisTap_, fingersDown_);
    if (fingersDown_ > touchesRequired_) {
        setState(S::Failed);
        return;
    }
    if (!hasStart_ && !touches.empty()) {
        start_ = touches.front()->windowLocation();
        hasStart_ = true;
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*) {
    for (auto& t : touches) {
        Point p = t->windowLocation();
        if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) {
            setState(S::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*) {
    fingersDown_ -= static_cast<long>(touches.size());
    if (fingersDown_ > 0)
        return;
    fingersDown_ = 0;
    if (fingersThisTap_ != touchesRequired_) {
        setState(S::Failed);
        return;
    }
    fingersThisTap_ = 0;
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(S::Recognized);
        return;
    }
    // Wait for the next tap; fail when it does not come in time.
    std::weak_ptr<GestureRecognizer> weak = self<GestureRecognizer>();
    double when = foundation::Clock::current().now() + kMultiTapInterval;
    timer_ = foundation::RunLoop::main().schedule(when, [this, weak] {
        auto keep = weak.lock();
        if (!keep)
            return;
        timer_ = 0;
        if (state() == S::Possible)
            setState(S::Failed);
    });
}

void TapGestureRecognizer::reset() {
    cancelTimer();
    taps_ = 0;
    fingersDown_ = 0;
    fingersThisTap_ = 0;
    hasStart_ = false;
}

}  // namespace ui
