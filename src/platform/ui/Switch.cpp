#include "platform/ui/Switch.h"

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

}  // namespace ui
