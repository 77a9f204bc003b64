/*
 * Keeps an inset and confines the label's text to the rectangle it leaves.
 */
#include "app/uikit/KVTInsetLabel.h"

void KVTInsetLabel::setInset(const graphics::EdgeInsets& inset) {
    inset_ = inset;
    setNeedsDisplay();
}

graphics::Rect KVTInsetLabel::textRectForBounds(const graphics::Rect& bounds,
                                                long limitedToNumberOfLines) const {
    graphics::Rect inner = graphics::EdgeInsetsInsetRect(bounds, inset_);
    graphics::Rect text = ui::Label::textRectForBounds(inner, limitedToNumberOfLines);
    // Pins the text to the inner top left corner, wherever the base class placed it.
    text.origin = inner.origin;
    return text;
}
