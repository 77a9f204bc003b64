/*
 * Routes typing and editing keys to a weakly held first responder and tracks what covers the
 * bottom of the screen. Responders come and go through takeFirstResponder and
 * releaseFirstResponder, which host or remove their input views and call show or hide when the
 * visible state must change. Those two set the state first, post the will-notification at once and
 * the did-notification after the animation. The generation counter lets a delayed block notice
 * that the keyboard has turned since.
 */
#include "platform/ui/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

Json frameJson(const Rect& r) {
    return Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

// On a screen 800 high, a height of 216 gives a top of 584 when up and 800, just past the bottom
// edge, when down.
Rect frameFor(double height, bool up) {
    const Rect screen = Screen::mainScreen().bounds();
    const double top = up ? screen.height() - height : screen.height();
    return Rect(0, top, screen.width(), height);
}

}  // namespace

Keyboard& Keyboard::shared() {
    return foundation::Shared<Keyboard>::instance();
}

Rect Keyboard::frame() const {
    return frameFor(height_, visible_);
}

// Null when there is no first responder, when it has been destroyed, or when it is not a text
// input; the typing methods below then return false.
std::shared_ptr<TextInput> Keyboard::textInput() const {
    return std::dynamic_pointer_cast<TextInput>(firstResponder_.lock());
}

bool Keyboard::insertText(const std::string& text) {
    auto input = textInput();
    return input && input->insertText(text);
}

bool Keyboard::deleteBackward() {
    auto input = textInput();
    return input && input->deleteBackward();
}

bool Keyboard::setMarkedText(const std::string& text, std::size_t selectedLocation,
                             std::size_t selectedLength) {
    auto input = textInput();
    return input && input->setMarkedText(text, {selectedLocation, selectedLength});
}

bool Keyboard::unmarkText() {
    auto input = textInput();
    return input && input->unmarkText();
}

bool Keyboard::pressReturn() {
    auto input = textInput();
    return input && input->pressReturn();
}

bool Keyboard::pressEscape() {
    auto current = firstResponder_.lock();
    // Agreeing to resign is not enough: the place must also be empty afterwards, so the result is
    // false if a responder still holds it.
    return current && current->resignFirstResponder() && !firstResponder_.lock();
}

namespace {

// Whether `view` and every view above it show and take touches.
bool isReachable(const View& view) {
    for (const View* v = &view; v; v = v->superviewPointer()) {
        if (v->isHidden() || v->alpha() <= 0.01 || !v->isUserInteractionEnabled())
            return false;
    }
    return true;
}

// Adds inputs in tree order, a parent before its children. A hidden view drops its whole subtree
// here; transparency and disabled touches are left to isReachable.
void collectInputs(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
    if (view->isHidden())
        return;
    if (auto input = std::dynamic_pointer_cast<TextInput>(view))
        out.push_back(view);
    for (const auto& sub : view->subviews())
        collectInputs(sub, out);
}

}  // namespace

bool Keyboard::pressTab(bool backwards) {
    auto current = std::dynamic_pointer_cast<View>(firstResponder_.lock());
    if (!current || !current->windowPointer())
        return false;
    // The screen: the view of the nearest controller above, else the whole window.
    std::shared_ptr<View> scope = current;
    while (!scope->viewController() && scope->superview())
        scope = scope->superview();
    std::vector<std::shared_ptr<View>> inputs;
    collectInputs(scope, inputs);
    // The current input stays in the list even if it could not be chosen now, because its position
    // is the starting point for the move.
    std::erase_if(inputs, [&](const std::shared_ptr<View>& view) {
        return view != current && (!isReachable(*view) || !view->canBecomeFirstResponder());
    });
    // Reading order, by the top left corner on the screen.
    auto place = [](const std::shared_ptr<View>& view) {
        const Rect r = view->convertRectToView(view->bounds(), nullptr);
        // Rounding puts fields with nearly equal tops on one line: 99.8 and 100.2 both become 100,
        // so the left edge decides their order.
        return std::pair<double, double>{std::round(r.y()), std::round(r.x())};
    };
    // A stable sort keeps tree order for inputs at the same rounded place.
    std::stable_sort(inputs.begin(), inputs.end(),
                     [&](const auto& a, const auto& b) { return place(a) < place(b); });
    auto at = std::find(inputs.begin(), inputs.end(), current);
    // Reached when the current view is not a text input or lies in a hidden subtree.
    if (at == inputs.end())
        return false;
    if (backwards) {
        // The move does not wrap round: going back from the first input, or forward from the last,
        // returns false.
        if (at == inputs.begin())
            return false;
        return (*std::prev(at))->becomeFirstResponder();
    }
    if (std::next(at) == inputs.end())
        return false;
    return (*std::next(at))->becomeFirstResponder();
}

bool Keyboard::pressKey(Key key, unsigned modifiers) {
    // Runs for each key, even one that is then refused because Alt is held.
    if (auto input = textInput())
        input->wakeCaret();
    if (modifiers & kAlt)
        return false;
    const bool shift = (modifiers & kShift) != 0;
    const bool control = (modifiers & kControl) != 0;
    // These keys come before the check for a text input because Escape can also end a first
    // responder that is not one.
    switch (key) {
        case Key::Return:
            return pressReturn();
        case Key::Escape:
            return pressEscape();
        case Key::Tab:
            return pressTab(shift);
        default:
            break;
    }
    auto input = textInput();
    if (!input)
        return false;
    switch (key) {
        case Key::Left:
            return input->moveCaret(
                control ? CaretMove::WordBackward : CaretMove::CharacterBackward, shift);
        case Key::Right:
            return input->moveCaret(control ? CaretMove::WordForward : CaretMove::CharacterForward,
                                    shift);
        case Key::Up:
            return input->moveCaret(CaretMove::LineUp, shift);
        case Key::Down:
            return input->moveCaret(CaretMove::LineDown, shift);
        case Key::Home:
            return input->moveCaret(control ? CaretMove::DocumentStart : CaretMove::LineStart,
                                    shift);
        case Key::End:
            return input->moveCaret(control ? CaretMove::DocumentEnd : CaretMove::LineEnd, shift);
        case Key::Backspace:
            return input->deleteBackward();
        case Key::Delete:
            return input->deleteForward();
        case Key::A:
            // Without Ctrl the test stops before the action runs and the key is reported as not
            // taken, as with the other letters below.
            return control && input->performEditAction("selectAll:");
        case Key::C:
            return control && input->performEditAction("copy:");
        case Key::X:
            return control && input->performEditAction("cut:");
        case Key::V:
            return control && input->performEditAction("paste:");
        case Key::Z:
            return control && (shift ? input->redo() : input->undo());
        case Key::Y:
            return control && input->redo();
        default:
            return false;
    }
}

void Keyboard::setPhysical(bool physical) {
    if (physical == physical_)
        return;
    physical_ = physical;
    auto current = firstResponder_.lock();
    if (!current)
        return;
    // What takes room changes with the kind of keys: drawn keys go (or come back).
    auto input = std::dynamic_pointer_cast<TextInput>(current);
    // A first responder that is not a text input has no keyboard height of its own, so the last
    // height used stands in for it.
    const double height = roomFor(current, input ? input->keyboardHeight() : height_);
    if (height <= 0) {
        if (visible_)
            hide();
    } else if (!visible_) {
        show(height);
    }
}

// With drawn keys the given height is returned as it is, and no accessory height is added. With
// physical keys only the responder's own views count: an accessory 44 high and no input view give
// 44, and neither gives 0, which the callers take as nothing to show.
double Keyboard::roomFor(const std::shared_ptr<Responder>& responder, double height) const {
    if (!physical_)
        return height;
    // Only what the responder brings of its own shows; the keys themselves are not drawn.
    double room = 0;
    if (auto input = responder ? responder->inputView() : nullptr)
        room += input->frame().height();
    if (auto accessory = responder ? responder->inputAccessoryView() : nullptr)
        room += accessory->frame().height();
    return room;
}

// The current responder is asked first; if it refuses, the method returns before it stores the new
// responder or touches the views and the height.
bool Keyboard::takeFirstResponder(const std::shared_ptr<Responder>& responder, double height) {
    auto current = firstResponder_.lock();
    if (current && current != responder) {
        // While this is set, releaseFirstResponder clears the place but neither removes the views
        // nor hides the keyboard. Without it, moving between two inputs would send the keyboard
        // down and up again, with notifications each time.
        switching_ = true;
        const bool resigned = current->resignFirstResponder();
        switching_ = false;
        if (!resigned)
            return false;
    }
    firstResponder_ = responder;
    hostInputViews(responder);
    height = roomFor(responder, height);
    if (height <= 0) {
        if (visible_)
            hide();
    } else if (!visible_) {
        show(height);
    } else if (height != height_) {
        // The old frame is read before height_ changes, since frame() is computed from it. On a
        // screen 800 high, growing from 216 to 260 moves the top from 584 to 540. The keyboard is
        // up already, so both notifications go out at once.
        const Rect begin = frame();
        height_ = height;
        post(foundation::kKeyboardWillShowNotification, begin, frame());
        post(foundation::kKeyboardDidShowNotification, begin, frame());
    }
    return true;
}

void Keyboard::releaseFirstResponder(const Responder* responder) {
    auto current = firstResponder_.lock();
    // A late call from a responder that has already been replaced is ignored. An empty place
    // passes, so the views and the keyboard are still cleared away when the weak pointer has
    // expired.
    if (current.get() != responder && current)
        return;
    firstResponder_.reset();
    if (switching_)
        return;
    removeInputViews();
    if (visible_)
        hide();
}

void Keyboard::show(double height) {
    height_ = height;
    const Rect begin = frameFor(height_, false);
    const Rect end = frameFor(height_, true);
    // Set before posting, so that an observer that asks for frame() during the will-notification
    // gets the raised one.
    visible_ = true;
    // If show makes this 1 and hide follows within 0.25 seconds and makes it 2, the block from
    // show finds a different number and posts nothing.
    const unsigned generation = ++generation_;
    post(foundation::kKeyboardWillShowNotification, begin, end);
    // The did-notification follows the animation, unless the keyboard turned meanwhile.
    std::weak_ptr<Keyboard> weak = foundation::Shared<Keyboard>::pointer();
    foundation::dispatch::after(kAnimationDuration, [weak, generation, begin, end] {
        auto keyboard = weak.lock();
        if (keyboard && keyboard->generation_ == generation && keyboard->visible_)
            keyboard->post(foundation::kKeyboardDidShowNotification, begin, end);
    });
}

// Mirrors show. The height is kept, so frame() still has a size below the screen, while
// visibleHeight() turns to 0.
void Keyboard::hide() {
    const Rect begin = frameFor(height_, true);
    const Rect end = frameFor(height_, false);
    visible_ = false;
    const unsigned generation = ++generation_;
    post(foundation::kKeyboardWillHideNotification, begin, end);
    // The did-notification follows the animation, unless the keyboard turned meanwhile.
    std::weak_ptr<Keyboard> weak = foundation::Shared<Keyboard>::pointer();
    foundation::dispatch::after(kAnimationDuration, [weak, generation, begin, end] {
        auto keyboard = weak.lock();
        if (keyboard && keyboard->generation_ == generation && !keyboard->visible_)
            keyboard->post(foundation::kKeyboardDidHideNotification, begin, end);
    });
}

// Puts the accessory above the input view in one container along the bottom of the key window.
// Each keeps its own height and is stretched to the window's width. In a window 800 high, an
// accessory of 44 and an input view of 216 give a container at 540, with the input view starting
// 44 down inside it.
void Keyboard::hostInputViews(const std::shared_ptr<Responder>& responder) {
    // The views of the previous responder go first, even when nothing replaces them.
    removeInputViews();
    auto input = responder ? responder->inputView() : nullptr;
    auto accessory = responder ? responder->inputAccessoryView() : nullptr;
    auto window = Application::sharedApplication().keyWindow();
    if ((!input && !accessory) || !window)
        return;
    const Rect bounds = window->bounds();
    const double accessoryHeight = accessory ? accessory->frame().height() : 0;
    const double inputHeight = input ? input->frame().height() : 0;
    const double height = accessoryHeight + inputHeight;
    inputHost_ =
        std::make_shared<View>(Rect(bounds.x(), bounds.maxY() - height, bounds.width(), height));
    inputHost_->setBackgroundColor(std::nullopt);
    if (accessory) {
        accessory->setFrame({0, 0, bounds.width(), accessoryHeight});
        inputHost_->addSubview(accessory);
    }
    if (input) {
        input->setFrame({0, accessoryHeight, bounds.width(), inputHeight});
        inputHost_->addSubview(input);
    }
    window->addSubview(inputHost_);
}

void Keyboard::removeInputViews() {
    if (!inputHost_)
        return;
    // Iterates over a copy, since removing a view changes the container's own list. Each view is
    // detached by itself, so that it is free to be hosted again.
    const auto views = inputHost_->subviews();
    for (const auto& view : views)
        view->removeFromSuperview();
    inputHost_->removeFromSuperview();
    inputHost_.reset();
}

// Both frames travel as JSON objects in the user info, next to the duration and the curve, so
// will- and did-notifications share one shape.
void Keyboard::post(const char* name, const Rect& begin, const Rect& end) {
    foundation::Notification note;
    note.name = name;
    note.userInfo = Json{{foundation::kKeyboardFrameBeginUserInfoKey, frameJson(begin)},
                         {foundation::kKeyboardFrameEndUserInfoKey, frameJson(end)},
                         {foundation::kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                         {foundation::kKeyboardAnimationCurveUserInfoKey, kAnimationCurve}};
    foundation::NotificationCenter::defaultCenter().post(note);
}

}  // namespace ui
