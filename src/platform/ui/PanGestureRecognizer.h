#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins when the fingers have moved kHysteresis points from where they went down;
// reports the translation from that point and the velocity of the last move.
class PanGestureRecognizer : public GestureRecognizer {
  public:
    static constexpr double kHysteresis = 10.0;

    long minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(long n) { minimumTouches_ = n; }
    long maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(long n) { maximumTouches_ = n; }

    // In the coordinates of `view` (window when null).
    Point translationInView(const View* view) const;
    Point translationInView(const std::shared_ptr<View>& view) const {
        return translationInView(view.get());
    }
    Point translationInView(std::nullptr_t) const {
        return translationInView(static_cast<const View*>(nullptr));
    }
    void setTranslation(Point translation, const View* inView);
    void setTranslation(Point translation, std::nullptr_t) {
        setTranslation(translation, static_cast<const View*>(nullptr));
    }
    void setTranslation(Point translation, const std::shared_ptr<View>& inView) {
        setTranslation(translation, inView.get());
    }
    // Points per second.
    Point velocityInView(const View* view) const;
    Point velocityInView(const std::shared_ptr<View>& view) const {
        return velocityInView(view.get());
    }
    Point velocityInView(std::nullptr_t) const {
        return velocityInView(static_cast<const View*>(nullptr));
    }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void reset() override;

  private:
    long minimumTouches_ = 1;
    long maximumTouches_ = 1 << 30;
    Point origin_;  // window coordinates
    Point last_;
    double lastTime_ = 0;
    Point velocity_;  // window coordinates per second
};

}  // namespace ui
