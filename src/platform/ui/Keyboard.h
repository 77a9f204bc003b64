#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Shared.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Responder;
class TextInput;
class View;

// The keyboard and the first responder it types into. On a phone the keys are drawn: they
// rise when a text input becomes first responder and go when the last one resigns,
// posting the keyboard will/did show and hide notifications with its begin and end frames
// (screen coordinates), duration and curve. Moving first responder from one input to
// another keeps it up without notifications. The first responder's input and accessory
// views, when it has any, lie where the keys would, at the bottom of the key window, so
// that they can be touched.
//
// With a physical keyboard (the desktop) no keys are drawn and nothing moves for them:
// only an input or accessory view takes room at the bottom (and is announced as the keys
// would be); Escape ends editing and Tab moves to the next input of the screen.
//
// The display's key presses and tests type through insertText/deleteBackward/
// setMarkedText/unmarkText/pressReturn/pressEscape/pressTab, which reach the first
// responder exactly as the keys would.
class Keyboard {
  public:
    static constexpr double kHeight = 216.0;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr long kAnimationCurve = 7;  // the keyboard's own curve

    static Keyboard& shared();

    // Whether the keys are physical ones (the desktop) rather than drawn on the screen.
    // Turning it on while the drawn keys are up puts them away.
    bool isPhysical() const { return physical_; }
    void setPhysical(bool physical);

    bool isVisible() const { return visible_; }
    // Whether editing puts something over the bottom of the screen that content must make
    // way for: the drawn keys of a phone (from before the first input takes them), or an
    // input or accessory view that is up. A desktop's physical keys take no room, so that a
    // screen that moves its content when editing begins asks this first and moves nothing
    // for keys that are not there.
    bool coversScreen() const { return !physical_ || visible_; }
    // The frame while up; below the screen while down. An input view or accessory view of
    // the first responder replaces or adds to the keys' height.
    Rect frame() const;
    double visibleHeight() const { return visible_ ? height_ : 0; }

    // The current first responder, or null.
    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    std::shared_ptr<TextInput> textInput() const;

    // Typing into the first responder; false when nothing takes the input.
    bool insertText(const std::string& text);
    bool deleteBackward();
    bool setMarkedText(const std::string& text, std::size_t selectedLocation,
                       std::size_t selectedLength);
    bool unmarkText();
    bool pressReturn();
    // Ends editing of the first responder (asking it, as a tap elsewhere would); false when
    // nothing is edited or it stays.
    bool pressEscape();
    // Makes the next (or, backwards, the previous) text input of the first responder's
    // screen first responder, in reading order (top to bottom, then left to right), among
    // those shown that can take it; false when there is none.
    bool pressTab(bool backwards = false);

    // A desktop's editing keys, the way every field and text view takes them: the arrows,
    // Home and End move the caret (by word and to the text's ends with Ctrl, extending the
    // selection with Shift), Backspace and Delete delete, Ctrl+A selects all, Ctrl+C, X
    // and V copy, cut and paste through the pasteboard, Ctrl+Z undoes and Ctrl+Shift+Z (or
    // Ctrl+Y) redoes the input's edits, Return, Escape and Tab act as above. False when no
    // input takes the key (it is then the window's to use).
    enum class Key {
        Left,
        Right,
        Up,
        Down,
        Home,
        End,
        Backspace,
        Delete,
        Return,
        Escape,
        Tab,
        A,
        C,
        X,
        V,
        Z,
        Y,
    };
    static constexpr unsigned kShift = 1;
    static constexpr unsigned kControl = 2;
    // Alt: a key held with it is the window's, never the text's (Alt+Left goes back).
    static constexpr unsigned kAlt = 4;
    bool pressKey(Key key, unsigned modifiers = 0);

    // Called by responders as they gain and give up first responder.
    // Makes `responder` first, asking the current one to resign; false when it refuses.
    bool takeFirstResponder(const std::shared_ptr<Responder>& responder, double height);
    void releaseFirstResponder(const Responder* responder);

  private:
    friend class foundation::Shared<Keyboard>;
    Keyboard() = default;
    // What takes room at the bottom for `responder`, given the drawn keys' `height`.
    double roomFor(const std::shared_ptr<Responder>& responder, double height) const;
    void show(double height);
    void hide();
    void post(const char* name, const Rect& begin, const Rect& end);
    void hostInputViews(const std::shared_ptr<Responder>& responder);
    void removeInputViews();

    std::weak_ptr<Responder> firstResponder_;
    bool visible_ = false;
    bool switching_ = false;
    bool physical_ = false;
    double height_ = kHeight;
    unsigned generation_ = 0;
    std::shared_ptr<View> inputHost_;
};

}  // namespace ui
