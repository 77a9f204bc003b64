/*
 * Measures the title again whenever its text or font changes and resizes the label to fit, keeping
 * its origin and capping the width at kMaximumWidth.
 */
#include "app/account/LRVSNSNavigationTitleLabel.h"

#include <algorithm>

#include "app/support/NSString+LRVUtilities.h"

LRVSNSNavigationTitleLabel::LRVSNSNavigationTitleLabel(const ui::Rect& frame) : ui::Label(frame) {
    setAdjustsFontSizeToFitWidth(true);
    // The scale is relative to labelFontSize(), so a title in a font of that size shrinks to 10
    // points at the lowest.
    setMinimumScaleFactor(10.0 / graphics::Font::labelFontSize());
    setBackgroundColor(graphics::Color::clear());
    setClipsToBounds(true);
    setTextAlignment(graphics::TextAlignment::Center);
}

void LRVSNSNavigationTitleLabel::setTitleFont(const graphics::Font& font) {
    markAppearanceValueSet("titleFont");
    setFont(font);
    // The class-wide font arrives when the label enters the window, after its text.
    fitToText();
}

void LRVSNSNavigationTitleLabel::setFontColor(const graphics::Color& color) {
    markAppearanceValueSet("fontColor");
    setTextColor(color);
}

void LRVSNSNavigationTitleLabel::setText(const std::optional<std::string>& text) {
    ui::Label::setText(text);
    fitToText();
}

void LRVSNSNavigationTitleLabel::fitToText() {
    // No text gives a zero size. A line measured at 300 points gets a 220 point frame, one of 150
    // keeps 150.
    graphics::Size size =
        text() ? LRVUtilities::sizeForOneLineTextWithFont(*text(), font()) : graphics::Size{0, 0};
    ui::Rect f = frame();
    setFrame(ui::Rect(f.x(), f.y(), std::min(size.width, kMaximumWidth), size.height));
}
