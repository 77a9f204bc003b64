#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Shared.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Responder;
class TextInput;
class View;

// The software keyboard and the first responder it types into. It rises when a text input
// becomes first responder and goes when the last one resigns, posting the keyboard
// will/did show and hide notifications with its begin and end frames (screen
// coordinates), duration and curve. Moving first responder from one input to another
// keeps it up without notifications. The first responder's input and accessory views,
// when it has any, lie where the keys would, at the bottom of the key window, so that
// they can be touched. The display's key presses and tests type through
// insertText/deleteBackward/setMarkedText/unmarkText/pressReturn, which reach the first
// responder exactly as the keys would.
class Keyboard {
  public:
    static constexpr double kHeight = 216.0;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr long kAnimationCurve = 7;  // the keyboard's own curve

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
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

    // Called by responders as they gain and give up first responder.
    // Makes `responder` first, asking the current one to resign; false when it refuses.
    bool takeFirstResponder(const std::shared_ptr<Responder>& responder, double height);
    void releaseFirstResponder(const Responder* responder);

  private:
    friend class foundation::Shared<Keyboard>;
    Keyboard() = default;
    void show(double height);
    void hide();
    void post(const char* name, const Rect& begin, const Rect& end);
    void hostInputViews(const std::shared_ptr<Responder>& responder);
    void removeInputViews();

    std::weak_ptr<Responder> firstResponder_;
    bool visible_ = false;
    bool switching_ = false;
    double height_ = kHeight;
    unsigned generation_ = 0;
    std::shared_ptr<View> inputHost_;
};

}  // namespace ui
