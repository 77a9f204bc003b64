#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Two fingers: the rotation (radians, clockwise on screen) of the line between them
// since the gesture began (or since the rotation was last set).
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
    double baseAngle_ = 0;
    double baseRotation_ = 0;
    double velocity_ = 0;
    double lastTime_ = 0;
};

}  // namespace ui
