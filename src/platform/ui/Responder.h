#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Object.h"

#include <memory>

namespace ui {

class View;

// Something in the responder chain: views and view controllers. Touches a responder
// does not handle go on to the next one.
class Responder : public Object {
  public:
    virtual Responder* nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
    // Shown by the keyboard while this is first responder: a view instead of the keys
    // (a date picker) and a bar above them.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }
    virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }
};

}  // namespace ui
