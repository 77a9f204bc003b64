#pragma once

#include <string>

namespace display {

// What a view that takes typing offers the display: the display sends the keyboard's
// text to the window's first responder when it implements this.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool hasText() const = 0;
    // UTF-8 text typed (a character, or a composed string).
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};

}  // namespace display
