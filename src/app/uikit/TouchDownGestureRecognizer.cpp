/*
 * Sets the gesture's state directly from the touch callbacks, so recognition waits for neither
 * movement nor lift.
 */
#include "app/uikit/TouchDownGestureRecognizer.h"

void TouchDownGestureRecognizer::touchesBegan(const ui::TouchSet&, const ui::Event*) {
    // Without this check a second finger could set Recognized again.
    if (state() == ui::GestureRecognizerState::Possible)
        setState(ui::GestureRecognizerState::Recognized);
}

void TouchDownGestureRecognizer::touchesMoved(const ui::TouchSet&, const ui::Event*) {
    setState(ui::GestureRecognizerState::Failed);
}

void TouchDownGestureRecognizer::touchesEnded(const ui::TouchSet&, const ui::Event*) {
    setState(ui::GestureRecognizerState::Failed);
}
