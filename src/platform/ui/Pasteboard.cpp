#include "platform/ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
    return foundation::Shared<Pasteboard>::instance();
}

// Putting one kind of item replaces whatever was there, text or image.
void Pasteboard::setString(const std::optional<std::string>& text) {
    string_ = text;
    image_.reset();
    ++changeCount_;
}

void Pasteboard::setImage(const std::optional<graphics::Image>& image) {
    image_ = image;
    string_.reset();
    ++changeCount_;
}

}  // namespace ui
