#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/graphics/Context.h"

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

void Slider::drawRect(const Rect&) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    const Rect track = trackRectForBounds(b);
    const Rect thumb = thumbRectForBounds(b, track, value_);
    const double split = thumb.origin.x + thumb.size.width / 2;
    const double middle = track.origin.y + track.size.height / 2;
    auto part = [&](const graphics::Image& image, const graphics::Color& tint, double x0,
                    double x1) {
        if (x1 <= x0)
            return;
        if (!image.empty()) {
            const double h = image.pointHeight();
            context->drawImageInRect(image, {x0, middle - h / 2, x1 - x0, h});
        } else {
            context->setFillColor(tint);
            context->fillRect({x0, track.origin.y, x1 - x0, track.size.height});
        }
    };
    part(minimumTrackImageForState(state()),
         minTint_.value_or(graphics::Color::rgb255(0, 122, 255)), track.origin.x, split);
    part(maximumTrackImageForState(state()),
         maxTint_.value_or(graphics::Color::rgb255(182, 182, 182)), split,
         track.origin.x + track.size.width);
    const graphics::Image image = thumbImageForState(state());
    if (!image.empty()) {
        const double w = image.pointWidth(), h = image.pointHeight();
        context->drawImageInRect(image,
                                 {split - w / 2, b.origin.y + (b.size.height - h) / 2, w, h});
        return;
    }
    context->setFillColor(graphics::Color::rgb255(200, 200, 200));
    context->fillEllipse({thumb.origin.x, thumb.origin.y, thumb.size.width, thumb.size.height});
    context->setFillColor(graphics::Color::white());
    context->fillEllipse(
        {thumb.origin.x + 0.5, thumb.origin.y + 0.5, thumb.size.width - 1, thumb.size.height - 1});
}

Rect Slider::drawingExtent() const {
    // As drawRect places them.
    const Rect b = bounds();
    const Rect track = trackRectForBounds(b);
    const Rect thumb = thumbRectForBounds(b, track, value_);
    const double middle = track.origin.y + track.size.height / 2;
    Rect extent = RectUnion(b, RectUnion(track, thumb));
    for (const graphics::Image& image :
         {minimumTrackImageForState(state()), maximumTrackImageForState(state())}) {
        if (!image.empty())
            extent = RectUnion(extent, Rect(track.x(), middle - image.pointHeight() / 2,
                                            track.width(), image.pointHeight()));
    }
    const graphics::Image image = thumbImageForState(state());
    if (!image.empty()) {
        const double w = image.pointWidth(), h = image.pointHeight();
        const double split = thumb.origin.x + thumb.size.width / 2;
        extent = RectUnion(extent, Rect(split - w / 2, b.y() + (b.height() - h) / 2, w, h));
    }
    return extent;
}

Size Slider::sizeThatFits(Size size) {
    return {size.width > 0 ? size.width : 118, 31};
}

}  // namespace ui
