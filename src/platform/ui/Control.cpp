#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Keyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextInput.h"

namespace ui {

void Control::addPair(TargetAction pair, unsigned events) {
    for (auto& r : registrations_) {
        if (r.action.sameAs(pair)) {
            r.events |= events;
            return;
        }
    }
    registrations_.push_back({std::move(pair), events});
}

void Control::removePair(const TargetAction& pair, unsigned events) {
    for (auto& r : registrations_) {
        if (r.action.sameAs(pair))
            r.events &= ~events;
    }
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [](const Registration& r) { return r.events == 0; }),
                         registrations_.end());
}

void Control::removeTarget(const void* target, unsigned forControlEvents) {
    for (auto& r : registrations_) {
        if (!r.action.isHandler() && r.action.sameTarget(target))
            r.events &= ~forControlEvents;
    }
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [](const Registration& r) { return r.events == 0; }),
                         registrations_.end());
}

void Control::addEventHandler(Handler handler, unsigned forControlEvents) {
    registrations_.push_back(
        {TargetAction::handler([handler = std::move(handler)](const std::shared_ptr<Object>& s) {
             if (auto* c = dynamic_cast<Control*>(s.get()))
                 handler(*c);
         }),
         forControlEvents});
}

void Control::removeEventHandlersForControlEvents(unsigned controlEvents) {
    for (auto& r : registrations_) {
        if (r.action.isHandler())
            r.events &= ~controlEvents;
    }
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [](const Registration& r) { return r.events == 0; }),
                         registrations_.end());
}

std::size_t Control::numberOfActionsForControlEvents(unsigned controlEvents) const {
    return static_cast<std::size_t>(std::count_if(
        registrations_.begin(), registrations_.end(),
        [&](const auto& r) { return (r.events & controlEvents) != 0 && r.action.alive(); }));
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (auto& r : registrations_)
        all |= r.events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned controlEvents) {
    auto sender = self<Object>();
    auto snapshot = registrations_;
    for (auto& r : snapshot) {
        if (r.events & controlEvents)
            r.action.invoke(sender);
    }
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_)
        s |= ControlStateHighlighted;
    if (!enabled_)
        s |= ControlStateDisabled;
    if (selected_)
        s |= ControlStateSelected;
    return s;
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (!enabled)
        highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    stateDidChange();
}

void Control::touchesBegan(const TouchSet& touches, const Event* event) {
    if (!enabled_ || touches.empty()) {
        View::touchesBegan(touches, event);
        return;
    }
    auto keep = self<Control>();
    auto& touch = *touches.front();
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(touch, event);
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touch.tapCount() > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event) {
    if (!enabled_ || touches.empty()) {
        View::touchesMoved(touches, event);
        return;
    }
    auto keep = self<Control>();
    auto& touch = *touches.front();
    bool inside = pointInside(touch.locationInView(this), event);
    bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_)
        tracking_ = continueTrackingWithTouch(touch, event);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    if (inside && !was)
        events |= ControlEventTouchDragEnter;
    if (!inside && was)
        events |= ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event) {
    if (!enabled_ || touches.empty()) {
        View::touchesEnded(touches, event);
        return;
    }
    auto keep = self<Control>();
    auto& touch = *touches.front();
    bool inside = pointInside(touch.locationInView(this), event);
    touchInside_ = inside;
    if (tracking_)
        endTrackingWithTouch(&touch, event);
    tracking_ = false;
    setHighlighted(false);
    if (inside)
        endEditingElsewhere();
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::endEditingElsewhere() {
    // On a desktop a click on a control takes the keyboard from the text being edited, and
    // the control acts in the same click: nothing must be dismissed first. (On a phone the
    // keys stay up until the screen puts them away.)
    auto& keyboard = Keyboard::shared();
    if (!keyboard.isPhysical() || dynamic_cast<TextInput*>(this))
        return;
    auto input = keyboard.textInput();
    if (!input)
        return;
    // A control of the input's own (its clear button, a side view) edits it.
    for (const View* v = this; v; v = v->superviewPointer()) {
        if (v == input.get())
            return;
    }
    input->resignFirstResponder();
}

void Control::touchesCancelled(const TouchSet& touches, const Event* event) {
    auto keep = self<Control>();
    if (tracking_)
        cancelTrackingWithEvent(event);
    tracking_ = false;
    touchInside_ = false;
    bool wasHighlighted = highlighted_;
    setHighlighted(false);
    if (enabled_ && wasHighlighted)
        sendActionsForControlEvents(ControlEventTouchCancel);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
    if (tap && enabled_ && recognizer.viewPointer() != this && tap->numberOfTapsRequired() == 1 &&
        tap->numberOfTouchesRequired() == 1 && (allControlEvents() & ControlEventTouchUpInside)) {
        return false;
    }
    return View::gestureRecognizerShouldBegin(recognizer);
}

}  // namespace ui
