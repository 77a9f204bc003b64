/*
 * Fits the button to its title each time one is set and then applies the background again for that
 * state, with insets that match the fixed caps.
 */
#include "app/timeline/PostViewButton.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"

namespace {

const ui::EdgeInsets kCapInsets{0, 30, 0, 10};

}  // namespace

void PostViewButton::setTitle(const std::optional<std::string>& title, unsigned forState) {
    // A missing title is measured as empty text. A title 60 points wide gives a frame of 100, and
    // the insets of 30 and 10 leave exactly 60 for it.
    const auto measured = graphics::TextLayout::sizeOfText(
        title.value_or(""), titleLabel()->font(), {200, 35}, graphics::LineBreakMode::Clip);
    ui::Rect frame = this->frame();
    frame.size.width = measured.width + 40;
    setFrame(frame);
    ui::Button::setTitle(title, forState);
    setBackgroundImage(backgroundImageForState(forState), forState);
    setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    setTitleEdgeInsets({5, 30, 5, 10});
}

void PostViewButton::setBackgroundImage(const graphics::Image& image, unsigned forState) {
    ui::Button::setBackgroundImage(image.resizableImage(kCapInsets), forState);
}
