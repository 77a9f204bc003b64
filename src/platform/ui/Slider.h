#pragma once

#include <map>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

// A value between a minimum and a maximum, set by dragging along the track. Sends
// value-changed while dragging (when continuous) or once at the end.
class Slider : public Control {
  public:
    Slider();
    explicit Slider(const Rect& frame);

    double value() const { return value_; }
    void setValue(double value) { setValue(value, false); }
    void setValue(double value, bool animated);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double v);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }

    void setThumbImage(const graphics::Image& image, unsigned forState) {
        thumbImages_[forState] = image;
    }
    graphics::Image thumbImageForState(unsigned state) const;
    void setMinimumTrackImage(const graphics::Image& image, unsigned forState) {
        minTrack_[forState] = image;
    }
    graphics::Image minimumTrackImageForState(unsigned state) const;
    void setMaximumTrackImage(const graphics::Image& image, unsigned forState) {
        maxTrack_[forState] = image;
    }
    graphics::Image maximumTrackImageForState(unsigned state) const;
    const std::optional<graphics::Color>& minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(const std::optional<graphics::Color>& c) { minTint_ = c; }
    const std::optional<graphics::Color>& maximumTrackTintColor() const { return maxTint_; }
    void setMaximumTrackTintColor(const std::optional<graphics::Color>& c) { maxTint_ = c; }

    // The track and thumb within the bounds.
    Rect trackRectForBounds(const Rect& bounds) const;
    Rect thumbRectForBounds(const Rect& bounds, const Rect& trackRect, double value) const;

    bool beginTrackingWithTouch(Touch& touch, const Event* event) override;
    bool continueTrackingWithTouch(Touch& touch, const Event* event) override;
    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    Size sizeThatFits(Size size) override;
    // The track (the minimum part up to the thumb's centre, the maximum part after it)
    // and the thumb, from their images or, without them, in the tint colours.
    void drawRect(const Rect& rect) override;
    // The bounds, and the track's and the thumb's pictures where they are larger.
    Rect drawingExtent() const override;

  private:
    void follow(Touch& touch);
    double thumbWidth() const;

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    bool changedWhileTracking_ = false;
    std::map<unsigned, graphics::Image> thumbImages_;
    std::map<unsigned, graphics::Image> minTrack_;
    std::map<unsigned, graphics::Image> maxTrack_;
    std::optional<graphics::Color> minTint_;
    std::optional<graphics::Color> maxTint_;
};

}  // namespace ui
