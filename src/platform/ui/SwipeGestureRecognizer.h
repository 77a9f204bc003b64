#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeGestureRecognizerDirectionRight = 1 << 0,
    SwipeGestureRecognizerDirectionLeft = 1 << 1,
    SwipeGestureRecognizerDirectionUp = 1 << 2,
    SwipeGestureRecognizerDirectionDown = 1 << 3,
};

// Recognised (in the ended state) once the fingers have travelled kMinimumDistance in
// one of the allowed directions, mostly along it.
class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    static constexpr double kMinimumDistance = 50.0;

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long n) { touchesRequired_ = n; }

    bool isDiscrete() const override { return true; }
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

  private:
    unsigned direction_ = SwipeGestureRecognizerDirectionRight;
    long touchesRequired_ = 1;
    Point start_;
};

}  // namespace ui
