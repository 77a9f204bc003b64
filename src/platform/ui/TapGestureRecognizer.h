#pragma once

#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises a number of taps by a number of fingers. Between taps the next one must
// come within kMultiTapInterval; a finger that wanders further than kAllowableMovement
// fails the tap.
class TapGestureRecognizer : public GestureRecognizer {
  public:
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr double kAllowableMovement = 10.0;

    ~TapGestureRecognizer() override;

    long numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(long taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    long numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(long touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    bool isDiscrete() const override { return true; }
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void reset() override;

  private:
    void cancelTimer();

    long tapsRequired_ = 1;
    long touchesRequired_ = 1;
    long taps_ = 0;
    long fingersDown_ = 0;
    long fingersThisTap_ = 0;
    Point start_;
    bool hasStart_ = false;
    std::uint64_t timer_ = 0;
};

}  // namespace ui
