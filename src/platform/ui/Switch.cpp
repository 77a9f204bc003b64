#include "platform/ui/Switch.h"

#include "platform/graphics/Context.h"

namespace ui {

Switch::Switch() : Control(Rect(0, 0, 51, 31)) {}

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, Size{51, 31})) {}

void Switch::setOn(bool on, bool animated) {
    if (on_ == on)
        return;
    on_ = on;
    if (animated) {
        Transition t;
        t.duration = 0.2;
        layer().addAnimation(t, "toggle");
    }
    setNeedsDisplay();
}

void Switch::endTrackingWithTouch(Touch* touch, const Event* event) {
    if (!touch || !pointInside(touch->locationInView(this), event))
        return;
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEventValueChanged);
}

// A rounded track, green (or the on tint) when on, light grey when off, and a white
// thumb at the end it points to.
void Switch::drawRect(const Rect&) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    const double radius = b.size.height / 2;
    context->setFillColor(on_ ? onTintColor_.value_or(graphics::Color::rgb255(76, 217, 100))
                              : graphics::Color::rgb255(229, 229, 234));
    context->fillRoundedRect(b, radius);
    const double side = b.size.height - 4;
    const double x = on_ ? b.origin.x + b.size.width - side - 2 : b.origin.x + 2;
    context->setFillColor(graphics::Color::rgb255(200, 200, 200));
    context->fillEllipse({x - 0.5, b.origin.y + 1.5, side + 1, side + 1});
    context->setFillColor(thumbTintColor_.value_or(graphics::Color::white()));
    context->fillEllipse({x, b.origin.y + 2, side, side});
}

}  // namespace ui
