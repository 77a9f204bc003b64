#include "platform/ui/Slider.h"

#include <algorithm>

namespace ui {

namespace {

graphics::Image pick(const std::map<unsigned, graphics::Image>& images, unsigned state) {
    auto it = images.find(state);
    if (it == images.end())
        it = images.find(ControlStateNormal);
    return it == images.end() ? graphics::Image() : it->second;
}

}  // namespace

Slider::Slider() : Control(Rect(0, 0, 118, 31)) {}

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double value, bool) {
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    minimum_ = v;
    if (maximum_ < minimum_)
        maximum_ = minimum_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    maximum_ = v;
    if (minimum_ > maximum_)
        minimum_ = maximum_;
    setValue(value_);
}

graphics::Image Slider::thumbImageForState(unsigned state) const {
    return pick(thumbImages_, state);
}
graphics::Image Slider::minimumTrackImageForState(unsigned state) const {
    return pick(minTrack_, state);
}
graphics::Image Slider::maximumTrackImageForState(unsigned state) const {
    return pick(maxTrack_, state);
}

double Slider::thumbWidth() const {
    auto thumb = thumbImageForState(state());
    return thumb.empty() ? 28.0 : thumb.pointWidth();
}

Rect Slider::trackRectForBounds(const Rect& b) const {
    return Rect(b.origin.x, b.origin.y + (b.size.height - 2) / 2, b.size.width, 2);
}

Rect Slider::thumbRectForBounds(const Rect& b, const Rect& track, double value) const {
    double w = thumbWidth();
    double span = maximum_ > minimum_ ? (value - minimum_) / (maximum_ - minimum_) : 0;
    double x = track.origin.x + span * (track.size.width - w);
    return Rect(x, b.origin.y + (b.size.height - w) / 2, w, w);
}

void Slider::follow(Touch& touch) {
    Rect track = trackRectForBounds(bounds());
    double w = thumbWidth();
    double usable = std::max(1.0, track.size.width - w);
    double x = touch.locationInView(this).x - track.origin.x - w / 2;
    double v = minimum_ + std::clamp(x / usable, 0.0, 1.0) * (maximum_ - minimum_);
    if (v == value_)
        return;
    setValue(v);
    if (continuous_)
        sendActionsForControlEvents(ControlEventValueChanged);
    else
        changedWhileTracking_ = true;
}

bool Slider::beginTrackingWithTouch(Touch& touch, const Event*) {
    changedWhileTracking_ = false;
    follow(touch);
    return true;
}

bool Slider::continueTrackingWithTouch(Touch& touch, const Event*) {
    follow(touch);
    return true;
}

void Slider::endTrackingWithTouch(Touch*, const Event*) {
    if (changedWhileTracking_)
        sendActionsForControlEvents(ControlEventValueChanged);
    changedWhileTracking_ = false;
}

Size Slider::sizeThatFits(Size size) {
    return {size.width > 0 ? size.width : 118, 31};
}

}  // namespace ui
