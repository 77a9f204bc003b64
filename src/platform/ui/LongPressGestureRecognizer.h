#pragma once

#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins once the fingers have stayed down for the minimum duration without moving
// further than the allowable movement; then reports every move until they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long n) { touchesRequired_ = n; }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void reset() override;

  private:
    void cancelTimer();
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    long touchesRequired_ = 1;
    Point start_;
    std::uint64_t timer_ = 0;
};

}  // namespace ui
