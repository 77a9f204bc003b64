#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Object.h"

namespace ui {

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
};

}  // namespace ui
