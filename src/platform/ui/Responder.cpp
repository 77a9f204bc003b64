/*
 * Each default handler passes its touches and event unchanged to the next responder, so an
 * unhandled touch climbs the chain until an override keeps it or nextResponder returns null, where
 * it is dropped.
 */
#include "platform/ui/Responder.h"

namespace ui {

void Responder::touchesBegan(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event* event) {
    if (auto* next = nextResponder())
        next->touchesCancelled(touches, event);
}

}  // namespace ui
