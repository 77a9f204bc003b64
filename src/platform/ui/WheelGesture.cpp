#include "platform/ui/WheelGesture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// A wheel may report many notches at once (a fast spin, a smooth wheel's burst): one event
// moves the fingers this many at most.
constexpr double kMostNotchesAtOnce = 10;
// A trackpad's pinch is taken up to a doubling (or a halving) per event.
constexpr double kMostPinchFactor = 2;
// Fingers closer or farther apart than this lift and go down again at the first spread, so
// that any number of notches goes on pinching.
constexpr double kNarrowestSpread = 1;
constexpr double kWidestSpread = 3200;
// A notch this far from where the fingers went down starts a gesture there.
constexpr double kPointerDrift = 10;

}  // namespace

WheelGesture::WheelGesture(const std::shared_ptr<Window>& window) : window_(window) {}

WheelGesture::~WheelGesture() {
    end();
}

void WheelGesture::turn(Kind kind, Point at, double notches) {
    if (!std::isfinite(notches) || notches == 0)
        return;
    notches = std::clamp(notches, -kMostNotchesAtOnce, kMostNotchesAtOnce);
    if (kind == Kind::Pinch)
        move(kind, at, std::pow(kScalePerNotch, notches), 0);
    else
        move(kind, at, 1, kRadiansPerNotch * notches);
}

void WheelGesture::pinchBy(Point at, double factor) {
    if (!std::isfinite(factor) || factor <= 0 || factor == 1)
        return;
    move(Kind::Pinch, at, std::clamp(factor, 1 / kMostPinchFactor, kMostPinchFactor), 0);
}

void WheelGesture::move(Kind kind, Point at, double spreadFactor, double radians) {
    if (kind_) {
        const bool elsewhere = std::hypot(at.x - centre_.x, at.y - centre_.y) > kPointerDrift;
        const double spread = spread_ * spreadFactor;
        if (*kind_ != kind || elsewhere || spread < kNarrowestSpread || spread > kWidestSpread)
            end();
    }
    if (!kind_) {
        kind_ = kind;
        centre_ = at;
        spread_ = kFingerSpread;
        angle_ = 0;
        place(TouchPhase::Began);
    }
    spread_ *= spreadFactor;
    angle_ += radians;
    place(TouchPhase::Moved);
    restAfterThis();
}

void WheelGesture::end() {
    if (restTimer_)
        foundation::RunLoop::main().cancel(restTimer_);
    restTimer_ = 0;
    if (!kind_)
        return;
    place(TouchPhase::Ended);
    kind_.reset();
}

void WheelGesture::place(TouchPhase phase) {
    auto window = window_.lock();
    if (!window)
        return;
    const double dx = spread_ * std::cos(angle_), dy = spread_ * std::sin(angle_);
    window->gestureFingers(phase, {{kFirstFinger, {centre_.x - dx, centre_.y - dy}},
                                   {kFirstFinger + 1, {centre_.x + dx, centre_.y + dy}}});
}

void WheelGesture::restAfterThis() {
    auto& loop = foundation::RunLoop::main();
    if (restTimer_)
        loop.cancel(restTimer_);
    restTimer_ = loop.schedule(foundation::Clock::current().now() + kRestSeconds, [this] {
        restTimer_ = 0;
        end();
    });
}

}  // namespace ui
