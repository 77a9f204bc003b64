#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Two fingers: the rotation (radians, clockwise on screen) of the line between them
// since the gesture began (or since the rotation was last set). It is followed step by
// step, so fingers that go on turning past half a turn keep counting rather than jump
// back a whole turn.
class RotationGestureRecognizer : public GestureRecognizer {
  public:
    double rotation() const { return rotation_; }
    void setRotation(double rotation);
    double velocity() const { return velocity_; }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void reset() override;

  private:
    double angle() const;
    double rotation_ = 0;
    double lastAngle_ = 0;
    double velocity_ = 0;
    double lastTime_ = 0;
};

}  // namespace ui
