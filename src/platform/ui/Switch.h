#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

// An on/off control: a tap that ends inside flips it and sends value-changed.
class Switch : public Control {
  public:
    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    bool on() const { return on_; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);

    const std::optional<graphics::Color>& onTintColor() const { return onTintColor_; }
    void setOnTintColor(const std::optional<graphics::Color>& color) {
        onTintColor_ = color;
        setNeedsDisplay();
    }
    const std::optional<graphics::Color>& thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(const std::optional<graphics::Color>& color) {
        thumbTintColor_ = color;
        setNeedsDisplay();
    }
    const graphics::Image& onImage() const { return onImage_; }
    void setOnImage(const graphics::Image& image) { onImage_ = image; }
    const graphics::Image& offImage() const { return offImage_; }
    void setOffImage(const graphics::Image& image) { offImage_ = image; }

    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    Size sizeThatFits(Size size) override { return {51, 31}; }
    void drawRect(const Rect& rect) override;

  private:
    bool on_ = false;
    std::optional<graphics::Color> onTintColor_;
    std::optional<graphics::Color> thumbTintColor_;
    graphics::Image onImage_;
    graphics::Image offImage_;
};

}  // namespace ui
