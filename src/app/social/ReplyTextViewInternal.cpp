/*
 * Draws a placeholder over a text view and adjusts what reaches the base class when text or insets
 * are set. The placeholder setters only store their value and request a redraw; drawRect later
 * reads all three.
 */
#include "app/social/ReplyTextViewInternal.h"

#include <utility>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

void ReplyTextViewInternal::setDisplayPlaceHolder(bool on) {
    displayPlaceHolder_ = on;
    setNeedsDisplay();
}

void ReplyTextViewInternal::setPlaceholder(std::optional<std::string> text) {
    placeholder_ = std::move(text);
    setNeedsDisplay();
}

void ReplyTextViewInternal::setPlaceholderColor(std::optional<graphics::Color> color) {
    placeholderColor_ = std::move(color);
    setNeedsDisplay();
}

// The base setter runs with scrolling on; the previous setting is then restored, so a
// non-scrolling view stays so.
void ReplyTextViewInternal::setText(const std::optional<std::string>& text) {
    const bool scrolling = isScrollEnabled();
    setScrollEnabled(true);
    ui::TextView::setText(text);
    setScrollEnabled(scrolling);
}

void ReplyTextViewInternal::setAttributedText(
    const std::optional<graphics::AttributedString>& text) {
    const bool scrolling = isScrollEnabled();
    setScrollEnabled(true);
    ui::TextView::setAttributedText(text);
    setScrollEnabled(scrolling);
}

void ReplyTextViewInternal::setContentInset(const ui::EdgeInsets& inset) {
    ui::EdgeInsets adjusted = inset;
    adjusted.top = 0;
    // Strictly above 8: a bottom of 8 is kept, 9 becomes 0. Left and right pass through unchanged.
    if (adjusted.bottom > 8)
        adjusted.bottom = 0;
    ui::TextView::setContentInset(adjusted);
}

void ReplyTextViewInternal::drawRect(const ui::Rect& rect) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    ui::TextView::drawRect(rect);
    // The text itself isn't checked here, so the flag must be cleared once there is some.
    if (displayPlaceHolder_ && placeholder_ && placeholderColor_) {
        // Sized from bounds, not the dirty rect: 200 by 36 gives 184 by 20.
        const ui::Rect box(8, 8, bounds().width() - 16, bounds().height() - 16);
        context->save();
        context->clipToRect(box);
        graphics::TextLayout::draw(*context, *placeholder_, box, font(), *placeholderColor_);
        context->restore();
    }
}
