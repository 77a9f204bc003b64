#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Two fingers: the scale is their distance over the distance when the gesture began (or
// when the scale was last set). Once begun it lasts until the last finger lifts, so one
// remaining finger may go on moving.
class PinchGestureRecognizer : public GestureRecognizer {
  public:
    double scale() const { return scale_; }
    void setScale(double scale);
    double velocity() const { return velocity_; }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void reset() override;

  private:
    double distance() const;
    double scale_ = 1;
    double baseDistance_ = 0;
    double baseScale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

}  // namespace ui
