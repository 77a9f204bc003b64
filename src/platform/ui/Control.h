#pragma once

#include <functional>
#include <vector>

#include "platform/ui/TargetAction.h"
#include "platform/ui/View.h"

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into control events and sends the actions registered for
// them. The same target and action registered twice is one registration.
class Control : public View {
  public:
    using View::View;
    using Handler = std::function<void(Control& sender)>;

    template <class T, class Action>
    void addTarget(T* target, Action action, unsigned forControlEvents) {
        addPair(TargetAction::make(target, action), forControlEvents);
    }
    template <class T, class Action>
    void addTarget(const std::shared_ptr<T>& target, Action action, unsigned forControlEvents) {
        addTarget(target.get(), action, forControlEvents);
    }
    // Removes the events from `target`'s pairs (every target when null).
    void removeTarget(const void* target, unsigned forControlEvents);
    template <class T, class Action>
    void removeTarget(T* target, Action action, unsigned forControlEvents) {
        removePair(TargetAction::make(target, action), forControlEvents);
    }
    // Block handlers, each one distinct.
    void addEventHandler(Handler handler, unsigned forControlEvents);
    void removeEventHandlersForControlEvents(unsigned controlEvents);
    // The number of registrations (pairs and handlers) for any of the events.
    std::size_t numberOfActionsForControlEvents(unsigned controlEvents) const;
    unsigned allControlEvents() const;

    void sendActionsForControlEvents(unsigned controlEvents);

    unsigned state() const;
    bool isEnabled() const { return enabled_; }
    bool enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    bool selected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    bool highlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) {
        hAlign_ = a;
        setNeedsLayout();
    }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) {
        vAlign_ = a;
        setNeedsLayout();
    }

    // Tracking hooks for subclasses (sliders and switches follow the finger).
    virtual bool beginTrackingWithTouch(Touch& touch, const Event* event) { return true; }
    virtual bool continueTrackingWithTouch(Touch& touch, const Event* event) { return true; }
    virtual void endTrackingWithTouch(Touch* touch, const Event* event) {}
    virtual void cancelTrackingWithEvent(const Event* event) {}

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    // A control keeps its own single taps from tap recognisers of the views around it.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

  protected:
    virtual void stateDidChange() {
        // A control draws its state (a button's background, a slider's thumb).
        setNeedsDisplay();
        setNeedsLayout();
    }

  private:
    struct Registration {
        TargetAction action;
        unsigned events;
    };
    void addPair(TargetAction pair, unsigned events);
    // A tap that ends inside this control ends the editing of another input (the desktop).
    void endEditingElsewhere();
    void removePair(const TargetAction& pair, unsigned events);

    std::vector<Registration> registrations_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
