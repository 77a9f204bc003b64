#pragma once

#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>

#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

namespace ui {

class Window;

// Two fingers for a desktop without them: the wheel turned with a modifier held pinches or
// turns two fingers about the pointer, and the window hands them to the same recognisers a
// phone's two fingers reach (Window::gestureFingers), so a screen needs no change. The
// fingers go down at the first notch, move at each one, and lift when told (the modifier
// released, the mouse pressed) or after a short pause, so the recognisers go through began,
// changed and ended as they would for two fingers.
class WheelGesture {
  public:
    enum class Kind { Pinch, Rotation };

    // The fingers' distance grows by this at each notch away from the user (and shrinks by it
    // towards the user); they turn this far (clockwise away from the user).
    static constexpr double kScalePerNotch = 1.1;
    static constexpr double kRadiansPerNotch = std::numbers::pi / 12;
    // A wheel left alone this long has lifted its fingers.
    static constexpr double kRestSeconds = 0.3;
    // Points from the pointer to each finger when they go down.
    static constexpr double kFingerSpread = 50;
    // The fingers' numbers (this one and the next), apart from the mouse's.
    static constexpr int kFirstFinger = 8;

    explicit WheelGesture(const std::shared_ptr<Window>& window);
    ~WheelGesture();
    WheelGesture(const WheelGesture&) = delete;
    WheelGesture& operator=(const WheelGesture&) = delete;

    // `notches` of the wheel with the pointer at `at` (the window's points): positive away
    // from the user, a fraction for a smooth wheel.
    void turn(Kind kind, Point at, double notches);
    // A pinch whose fingers' distance is multiplied by `factor` (a trackpad's).
    void pinchBy(Point at, double factor);
    // The fingers lift, when any are down.
    void end();
    // The gesture under way, if any.
    std::optional<Kind> kind() const { return kind_; }

  private:
    void move(Kind kind, Point at, double spreadFactor, double radians);
    void place(TouchPhase phase);
    void restAfterThis();

    std::weak_ptr<Window> window_;
    std::optional<Kind> kind_;
    Point centre_;
    double spread_ = kFingerSpread;
    double angle_ = 0;
    std::uint64_t restTimer_ = 0;
};

}  // namespace ui
