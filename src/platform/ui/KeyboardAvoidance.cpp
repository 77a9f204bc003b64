/*
 * Keeps the bottom inset of a scroll view in step with the keyboard and scrolls the first
 * responder into the part left showing. It remembers only the share it added itself, so insets set
 * by others survive when that share is changed or taken back.
 */
#include "platform/ui/KeyboardAvoidance.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ui {

KeyboardAvoidance::KeyboardAvoidance(const std::shared_ptr<ScrollView>& scrollView)
    : scrollView_(scrollView) {}

KeyboardAvoidance::~KeyboardAvoidance() {
    // The observers capture this object, so they must be removed before it goes.
    stop();
}

void KeyboardAvoidance::start() {
    if (started_)
        return;
    started_ = true;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, foundation::kKeyboardWillShowNotification, nullptr,
                       [this](const foundation::Notification&) { keyboardWillShow(); });
    center.addObserver(this, foundation::kKeyboardWillHideNotification, nullptr,
                       [this](const foundation::Notification&) { keyboardWillHide(); });
    // A keyboard that is already up will not announce itself again, so its frame is applied at
    // once.
    if (Keyboard::shared().isVisible())
        keyboardWillShow();
}

void KeyboardAvoidance::stop() {
    if (!started_)
        return;
    started_ = false;
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    keyboardWillHide();
}

void KeyboardAvoidance::keyboardWillShow() {
    auto scrollView = scrollView_.lock();
    if (!scrollView || !scrollView->window())
        return;
    // The keyboard's frame is in screen coordinates, which are the window's.
    const Rect keyboard = Keyboard::shared().frame();
    const Rect frame = scrollView->convertRectToView(scrollView->bounds(), nullptr);
    const double covered = std::max(0.0, frame.maxY() - keyboard.y());
    EdgeInsets insets = scrollView->contentInset();
    // The old share is swapped for the new one. With an inset of 20, a cover of 196 gives 216; if
    // the cover then grows to 240, the result is 260.
    insets.bottom += covered - (adjusted_ ? addedInset_ : 0);
    addedInset_ = covered;
    adjusted_ = true;
    scrollView->setContentInset(insets);
    scrollFirstResponderIntoView();
}

void KeyboardAvoidance::keyboardWillHide() {
    auto scrollView = scrollView_.lock();
    // Without an earlier adjustment there is nothing to take back.
    if (!adjusted_ || !scrollView)
        return;
    EdgeInsets insets = scrollView->contentInset();
    insets.bottom -= addedInset_;
    adjusted_ = false;
    addedInset_ = 0;
    scrollView->setContentInset(insets);
}

void KeyboardAvoidance::scrollFirstResponderIntoView() {
    auto scrollView = scrollView_.lock();
    auto view = std::dynamic_pointer_cast<View>(Keyboard::shared().firstResponder());
    if (!scrollView || !view || !view->isDescendantOfView(scrollView))
        return;
    // The part of the scroll view above the keyboard is what shows.
    const Rect rect = view->convertRectToView(view->bounds(), scrollView);
    Point offset = scrollView->contentOffset();
    // A height of 600 with a bottom inset of 196 leaves 404 showing, so a view ending at 500 moves
    // an offset of 0 to 96.
    const double visible = scrollView->bounds().height() - scrollView->contentInset().bottom;
    if (rect.maxY() > offset.y + visible)
        offset.y = rect.maxY() - visible;
    // Tested last, so a view taller than the showing part ends up with its top in sight.
    if (rect.y() < offset.y)
        offset.y = rect.y();
    if (offset != scrollView->contentOffset())
        scrollView->setContentOffset(offset, true);
}

}  // namespace ui
