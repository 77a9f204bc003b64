/*
 * Sizes labels to one line of their own text, capped at the screen's width. Creation and both
 * resizing calls share that one measurement.
 */
#include "app/uikit/UILabel+Helper.h"

#include <algorithm>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace Helper {

namespace {

graphics::Size textSize(const ui::Label& label) {
    graphics::Size size = graphics::TextLayout::sizeOfLine(label.text().value_or(""), label.font());
    size.width = std::min(size.width, ui::Screen::mainScreen().bounds().width());
    return size;
}

}  // namespace

std::shared_ptr<ui::Label> labelWithText(const std::string& text) {
    auto label = std::make_shared<ui::Label>();
    label->setBackgroundColor(graphics::Color::clear());
    label->setText(text);
    // The text has to be set first, because textSize reads it back from the label. A 500-point
    // line on a 320-point screen gets a 320-point frame, which the font settings below then have
    // to fit.
    label->setFrame({{0, 0}, textSize(*label)});
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(10);
    return label;
}

void reSize(ui::Label& label) {
    graphics::Rect frame = label.frame();
    frame.size = textSize(label);
    label.setFrame(frame);
}

void reSizeFixCenter(ui::Label& label) {
    // Read before resizing, which keeps the origin and so moves the centre: growing from 100 to
    // 140 points wide at x 0 shifts it from 50 to 70.
    graphics::Point center = label.center();
    reSize(label);
    label.setCenter(center);
}

}  // namespace Helper
