/*
 * Holds a label's text and style and works out how much room the text takes, leaving the layout
 * itself to graphics::TextLayout. The setters here store a value and, apart from
 * setMinimumFontSize, ask for a redraw. When a size is measured through measureText, a non-empty
 * attributed text wins over the plain one. sizeThatFits measures at the full font size, while
 * textRectForBounds first asks fittingFontSize how far a single line has shrunk.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextLayout.h"

namespace ui {

namespace {

// All text measuring of the UI layer goes through here.
Size measureText(const Label& label, const std::optional<std::string>& text,
                 const std::optional<graphics::AttributedString>& attributed,
                 const graphics::Font& font, Size constraint, long lines, LineBreakMode mode) {
    graphics::Size box{constraint.width, constraint.height};
    graphics::TextLayout::Metrics m;
    // An attributed text brings its own fonts and line breaking, so `font` and `mode` count for
    // plain text only.
    if (attributed && !attributed->empty()) {
        m = graphics::TextLayout::measure(*attributed, box, static_cast<int>(lines));
    } else if (text && !text->empty()) {
        m = graphics::TextLayout::measure(*text, font, box, mode, static_cast<int>(lines));
    } else {
        return {0, 0};
    }
    (void)label;
    // Rounded up to whole units, so a width of 40.2 becomes 41 and a view given this size doesn't
    // cut the last glyph.
    return {std::ceil(m.size.width), std::ceil(m.size.height)};
}

}  // namespace

Label::Label() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(const std::optional<std::string>& text) {
    text_ = text;
    // The two texts must not disagree: a new plain text drops the attributed one, which would
    // otherwise win in measureText.
    if (text)
        attributedText_.reset();
    setNeedsDisplay();
}

void Label::setAttributedText(const std::optional<graphics::AttributedString>& text) {
    attributedText_ = text;
    // The plain copy keeps text() in step and gives fittingFontSize, which reads text_ alone,
    // something to measure.
    if (text)
        text_ = text->string();
    else
        text_.reset();
    setNeedsDisplay();
}

void Label::setFont(const graphics::Font& font) {
    font_ = font;
    markAppearanceValueSet("font");
    setNeedsDisplay();
}

void Label::setTextColor(const graphics::Color& color) {
    textColor_ = color;
    markAppearanceValueSet("textColor");
    setNeedsDisplay();
}

void Label::setShadowColor(const std::optional<graphics::Color>& color) {
    shadowColor_ = color;
    markAppearanceValueSet("shadowColor");
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    markAppearanceValueSet("shadowOffset");
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(long lines) {
    numberOfLines_ = std::max(0L, lines);
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
    // Kept as a ratio, so the minimum follows later font changes: 15 on a 20-point font stores
    // 0.75, which means 7.5 once the font is 10 points. The test avoids dividing by a zero point
    // size.
    minimumScaleFactor_ = font_.pointSize() > 0 ? size / font_.pointSize() : 0;
}

double Label::fittingFontSize() const {
    double size = font_.pointSize();
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || !text_ || text_->empty())
        return size;
    double width = bounds().size.width;
    // Without a scale factor the minimum equals the full size, so the loop below doesn't run and
    // the text keeps its size.
    double minimum = minimumScaleFactor_ > 0 ? size * minimumScaleFactor_ : size;
    auto fits = [&](double s) {
        return graphics::TextLayout::measure(
                   *text_, font_.withSize(s),
                   {graphics::TextLayout::unlimited, graphics::TextLayout::unlimited})
                   .size.width <= width;
    };
    if (fits(size))
        return size;
    // Half-point steps down to the minimum.
    for (double s = size - 0.5; s > minimum; s -= 0.5) {
        if (fits(s))
            return s;
    }
    return minimum;
}

Rect Label::textRectForBounds(const Rect& bounds, long limitedToNumberOfLines) const {
    // At the size the text is drawn at: a text set smaller to fit is centred as drawn.
    const double size = fittingFontSize();
    Size s = measureText(*this, text_, attributedText_,
                         size != font_.pointSize() ? font_.withSize(size) : font_, bounds.size,
                         limitedToNumberOfLines, lineBreakMode_);
    return Rect(bounds.origin,
                Size{std::min(s.width, bounds.size.width), std::min(s.height, bounds.size.height)});
}

Rect Label::drawingExtent() const {
    const Rect b = bounds();
    // A line is drawn whole from the top even where the bounds are lower; room for one well
    // over the font's own (a fallback font's, or an attributed text's larger type).
    const double line = 3 * font_.pointSize() + 4;
    return Rect(b.x(), b.y(), b.width(), b.height() + line);
}

std::optional<std::string> Label::accessibilityLabel() const {
    if (auto label = View::accessibilityLabel())
        return label;
    if (attributedText_ && !attributedText_->string().empty())
        return attributedText_->string();
    return text_;
}

Size Label::sizeThatFits(Size size) {
    // A single line is measured at its natural width whatever the caller offers, so the result may
    // be wider than `size`.
    double width = numberOfLines_ == 1
                       ? graphics::TextLayout::unlimited
                       : (size.width > 0 ? size.width : graphics::TextLayout::unlimited);
    // For wrapped text the preferred width takes precedence over the width passed in.
    if (numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0)
        width = preferredMaxLayoutWidth_;
    return measureText(*this, text_, attributedText_, font_,
                       Size{width, graphics::TextLayout::unlimited}, numberOfLines_,
                       lineBreakMode_);
}

}  // namespace ui
