#include "platform/ui/Pasteboard.h"

#include <utility>

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
    return foundation::Shared<Pasteboard>::instance();
}

std::optional<std::string> Pasteboard::string() const {
    if (image_ || !desktop_.read)
        return string_;
    return desktop_.read();
}

// Putting one kind of item replaces whatever was there, text or image.
void Pasteboard::setString(const std::optional<std::string>& text) {
    string_ = text;
    image_.reset();
    ++changeCount_;
    if (desktop_.write)
        desktop_.write(text.value_or(std::string()));
}

void Pasteboard::setDesktopClipboard(DesktopClipboard clipboard) {
    desktop_ = std::move(clipboard);
}

void Pasteboard::setImage(const std::optional<graphics::Image>& image) {
    image_ = image;
    string_.reset();
    ++changeCount_;
}

}  // namespace ui
