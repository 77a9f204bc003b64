/*
 * Lays out, draws and scrolls editable text of several lines, taking text, selection and editing
 * from TextInput. Drawing, caret, hit testing and line bands all lay out the string from
 * laidOutText at the width from textWidth, so a position and a point map onto the same lines. The
 * scroll offset is the origin of the bounds. After an edit or a caret move, scrollRangeToVisible
 * works out a new offset from the caret's rectangle, by the least distance or by whole lines.
 * Questions and notices go on to the delegate, and without one each question is answered yes.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf16.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

namespace {

using graphics::TextLayout;

}  // namespace

TextView::TextView() = default;
TextView::TextView(const Rect& frame) : TextInput(frame) {}

// Ending is forced, so the delegate cannot keep a read-only view in editing. The flag is set
// first, so canBecomeFirstResponder already refuses while editing ends.
void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder())
        endEditing(true);
}

bool TextView::canBecomeFirstResponder() const {
    return editable_ && TextInput::canBecomeFirstResponder();
}

void TextView::setContentOffset(Point offset, bool animated) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

// Never under 1, so a view narrower than its insets and padding still gives the layout a positive
// width.
double TextView::textWidth(double viewWidth) const {
    return std::max(1.0, viewWidth - textContainerInset_.left - textContainerInset_.right -
                             2 * kLineFragmentPadding);
}

Size TextView::contentSize() const {
    const double width = bounds().width();
    double height = 0;
    if (hasText()) {
        height = TextLayout::measure(text(), font(), {textWidth(width), TextLayout::unlimited})
                     .size.height;
        // The empty line that a final line break opens is added to the measured height, leaving
        // room for the caret there.
        if (text().back() == '\n')
            height += font().lineHeight();
    } else {
        height = font().lineHeight();
    }
    return {width, std::ceil(height + textContainerInset_.top + textContainerInset_.bottom)};
}

void TextView::drawRect(const Rect& rect) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    if (!hasText())
        return;
    // The box stays at the insets whatever the offset, since scrolling moves the bounds and not
    // the text.
    const double width = textWidth(bounds().width());
    // Height 0: every line; what lies outside the visible bounds is clipped away.
    const graphics::Rect box(textContainerInset_.left + kLineFragmentPadding,
                             textContainerInset_.top, width, 0);
    context->save();
    context->clipToRect(shownContent());
    // Colours and fonts of ranges (highlighted mentions and hashtags) included.
    TextLayout::draw(*context, laidOutText(), box);
    context->restore();
}

// A width of zero or less means the present width. The width used is returned as it is, not
// narrowed to the text.
Size TextView::sizeThatFits(Size size) {
    const double width = size.width > 0 ? size.width : bounds().width();
    double height =
        hasText() ? TextLayout::measure(text(), font(), {textWidth(width), TextLayout::unlimited})
                        .size.height
                  : font().lineHeight();
    if (hasText() && text().back() == '\n')
        height += font().lineHeight();
    return {width, std::ceil(height + textContainerInset_.top + textContainerInset_.bottom)};
}

// Styled text is passed over during secure entry, because it would show the real characters where
// displayText gives bullets. The view's alignment replaces the one in the styled text's paragraph
// style.
graphics::AttributedString TextView::laidOutText() const {
    // The text as drawRect lays it out: the styled text when it has one, wrapped by word.
    graphics::AttributedString shown =
        styledText() && !isSecureTextEntry()
            ? *styledText()
            : graphics::AttributedString(displayText(), font(), textColor());
    graphics::ParagraphStyle paragraph = shown.paragraphStyle();
    paragraph.lineBreakMode = graphics::LineBreakMode::WordWrap;
    paragraph.alignment = textAlignment();
    shown.setParagraphStyle(paragraph);
    return shown;
}

Rect TextView::caretRectForPosition(TextPosition position) const {
    position = std::min(position, length());
    const double width = textWidth(bounds().width());
    const double left = textContainerInset_.left + kLineFragmentPadding;
    const double lineHeight = font().lineHeight();
    // The bar's middle where the characters meet.
    if (!hasText())
        return Rect(left - kCaretWidth / 2, textContainerInset_.top, kCaretWidth, lineHeight);
    const Rect caret = TextLayout::caretRect(laidOutText(), width, position);
    // An x beyond the text width is held at the right edge, keeping the caret inside the
    // container. With characters meeting at x 100, the 1 point bar starts at 99.5.
    return Rect(left + std::min(width, caret.x()) - kCaretWidth / 2,
                textContainerInset_.top + caret.y(), kCaretWidth,
                caret.height() > 0 ? caret.height() : lineHeight);
}

TextPosition TextView::closestPositionToPoint(Point point) const {
    if (!hasText())
        return 0;
    // Takes off the same left and top that caretRectForPosition adds, so the two must change
    // together.
    const double left = textContainerInset_.left + kLineFragmentPadding;
    return std::min(length(), TextLayout::caretIndexAtPoint(
                                  laidOutText(), textWidth(bounds().width()),
                                  {point.x - left, point.y - textContainerInset_.top}));
}

void TextView::caretDidMove() {
    scrollRangeToVisible({selectedRange().location, 0});
}

void TextView::scrollRangeToVisible(foundation::Range range) {
    if (!scrollEnabled_)
        return;
    // The end of the range is what comes into view, or the end of the text when the range is not
    // found.
    const Rect caret = caretRectForPosition(range.found() ? range.end() : length());
    Point offset = contentOffset();
    if (wholeLines_) {
        offset.y = wholeLineOffset(caret);
        setContentOffset(offset);
        return;
    }
    const double visible = bounds().height() - contentInset_.top - contentInset_.bottom;
    // Moves only as far as needed. With no content insets, 100 points visible, offset 0, a caret
    // at y 110 of height 20 and a bottom container inset of 8, the bottom is 138 and the offset
    // becomes 38.
    if (caret.y() < offset.y + contentInset_.top) {
        offset.y = caret.y() - contentInset_.top;
    } else if (caret.y() + caret.height() + textContainerInset_.bottom >
               offset.y + contentInset_.top + visible) {
        offset.y =
            caret.y() + caret.height() + textContainerInset_.bottom - visible - contentInset_.top;
    }
    offset.y = std::max(-contentInset_.top, offset.y);
    setContentOffset(offset);
}

// Bands are in content coordinates, container inset included. At least one is returned even for
// empty text, which firstBandFrom and its callers rely on when they index without checking.
std::vector<Rect> TextView::lineBands() const {
    std::vector<Rect> bands;
    if (hasText())
        bands = TextLayout::lineBands(laidOutText(), textWidth(bounds().width()));
    if (bands.empty())
        bands.emplace_back(0, 0, bounds().width(), font().lineHeight());
    for (Rect& band : bands)
        band.origin.y += textContainerInset_.top;
    return bands;
}

namespace {

// Within a hundredth of a point: the same place.
constexpr double kNear = 0.01;

// The first of `bands` whose top is at or below `y`; the last one when none is.
std::size_t firstBandFrom(const std::vector<Rect>& bands, double y) {
    for (std::size_t k = 0; k < bands.size(); ++k) {
        if (bands[k].y() >= y - kNear)
            return k;
    }
    return bands.size() - 1;
}

}  // namespace

// Finds the offset that puts a line's top exactly at the container's top with the caret's line in
// the room below. With five 20 point lines, no insets, room 50, offset 0 and the caret in the
// fourth line, the first line shown goes from 0 to 2, and the offset is 40.
double TextView::wholeLineOffset(const Rect& caret) const {
    const auto bands = lineBands();
    const double top = contentInset_.top + textContainerInset_.top;
    const double room = bounds().height() - contentInset_.top - contentInset_.bottom -
                        textContainerInset_.top - textContainerInset_.bottom;
    // The caret's line, and the line at the container's top now.
    const double middle = caret.y() + caret.height() / 2;
    std::size_t line = bands.size() - 1;
    for (std::size_t k = 0; k < bands.size(); ++k) {
        if (middle < bands[k].maxY()) {
            line = k;
            break;
        }
    }
    std::size_t first = firstBandFrom(bands, contentOffset().y + top);
    const auto fits = [&](std::size_t from, std::size_t to) {
        return bands[to].maxY() - bands[from].y() <= room + kNear;
    };
    if (line < first)
        first = line;
    // Stops at the caret's line even when that line alone is taller than the room.
    while (first < line && !fits(first, line))
        ++first;
    // No room left empty below the last line while lines above are hidden.
    while (first > 0 && fits(first - 1, bands.size() - 1))
        --first;
    return bands[first].y() - top;
}

// The area drawRect clips to. In whole-line mode it ends at the last line that fits completely, so
// no line is cut at the bottom, but the first line counts even if it is too tall.
Rect TextView::shownContent() const {
    const Rect b = bounds();
    if (!wholeLines_)
        return b;
    const auto bands = lineBands();
    const double top = b.y() + contentInset_.top + textContainerInset_.top;
    const double bottom = b.maxY() - contentInset_.bottom - textContainerInset_.bottom + kNear;
    const std::size_t first = firstBandFrom(bands, top);
    double end = bands[first].maxY();
    for (std::size_t k = first + 1; k < bands.size() && bands[k].maxY() <= bottom; ++k)
        end = bands[k].maxY();
    const Rect shown = RectIntersection(b, Rect(b.x(), top, b.width(), std::max(0.0, end - top)));
    // With no overlap the result is an empty rectangle at the bounds' origin, so nothing is drawn.
    return RectIsNull(shown) ? Rect(b.origin, {}) : shown;
}

// The line break is typed like other text, so the delegate may refuse it and the result is then
// false.
bool TextView::pressReturn() {
    return insertText("\n");
}

bool TextView::askShouldBeginEditing() {
    auto d = delegate();
    return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::notifyDidBeginEditing() {
    if (auto d = delegate())
        d->textViewDidBeginEditing(*this);
}

bool TextView::askShouldEndEditing() {
    auto d = delegate();
    return !d || d->textViewShouldEndEditing(*this);
}

void TextView::notifyDidEndEditing() {
    if (auto d = delegate())
        d->textViewDidEndEditing(*this);
}

bool TextView::askShouldChange(foundation::Range range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->textView(*this, range, replacement);
}

void TextView::notifyDidChange() {
    // Scrolls before telling the delegate, so an offset the delegate sets in its handler stands.
    scrollRangeToVisible(selectedRange());
    if (auto d = delegate())
        d->textViewDidChange(*this);
}

void TextView::notifyDidChangeSelection() {
    if (auto d = delegate())
        d->textViewDidChangeSelection(*this);
}

}  // namespace ui
