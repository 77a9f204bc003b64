#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf16.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

namespace {

namespace utf16 = foundation::utf16;
using graphics::TextLayout;

// Lines a hard line (no line breaks) takes at `width`; an empty one still takes a line.
int visualLines(const std::string& line, const graphics::Font& font, double width) {
    if (line.empty())
        return 1;
    return std::max(1, TextLayout::measure(line, font, {width, TextLayout::unlimited}).lineCount);
}

// Where the last visual line of `line` starts (byte offset), wrapping word by word the
// way the layout does, and how many lines come before it.
std::size_t lastLineStart(const std::string& line, const graphics::Font& font, double width,
                          int* linesBefore) {
    *linesBefore = 0;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t next = line.find(' ', pos);
        next = next == std::string::npos ? line.size() : next + 1;
        const std::string candidate = line.substr(start, next - start);
        // A trailing blank may hang past the edge.
        std::string trimmed = candidate;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        if (start != pos && TextLayout::sizeOfLine(trimmed, font).width > width) {
            start = pos;
            ++*linesBefore;
        }
        pos = next;
    }
    return start;
}

}  // namespace

TextView::TextView() = default;
TextView::TextView(const Rect& frame) : TextInput(frame) {}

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
    if (!hasText()) {
        drawCaret();
        return;
    }
    const double width = textWidth(bounds().width());
    // Height 0: every line; what lies outside the visible bounds is clipped away.
    const graphics::Rect box(textContainerInset_.left + kLineFragmentPadding,
                             textContainerInset_.top, width, 0);
    context->save();
    context->clipToRect(bounds());
    if (const auto& styled = styledText(); styled && !isSecureTextEntry()) {
        // Colours and fonts of ranges (highlighted mentions and hashtags), wrapped and
        // aligned as the plain text would be.
        graphics::AttributedString wrapped = *styled;
        graphics::ParagraphStyle paragraph = wrapped.paragraphStyle();
        paragraph.lineBreakMode = graphics::LineBreakMode::WordWrap;
        paragraph.alignment = textAlignment();
        wrapped.setParagraphStyle(paragraph);
        TextLayout::draw(*context, wrapped, box);
    } else {
        TextLayout::draw(*context, displayText(), box, font(), textColor(),
                         graphics::LineBreakMode::WordWrap, textAlignment());
    }
    context->restore();
    drawCaret();
}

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

Rect TextView::caretRectForPosition(TextPosition position) const {
    position = std::min(position, length());
    const std::string before = utf16::substringTo(text(), position);
    const double width = textWidth(bounds().width());
    const std::size_t lastBreak = before.rfind('\n');
    int line = 0;
    std::size_t from = 0;
    while (lastBreak != std::string::npos && from <= lastBreak) {
        const std::size_t end = before.find('\n', from);
        line += visualLines(before.substr(from, end - from), font(), width);
        from = end + 1;
    }
    const std::string last = before.substr(from);
    int linesBefore = 0;
    const std::size_t start = lastLineStart(last, font(), width, &linesBefore);
    line += linesBefore;
    const double x = std::min(width, TextLayout::sizeOfLine(last.substr(start), font()).width);
    const double lineHeight = font().lineHeight();
    return Rect(textContainerInset_.left + kLineFragmentPadding + x,
                textContainerInset_.top + line * lineHeight, 2, lineHeight);
}

void TextView::scrollRangeToVisible(foundation::Range range) {
    if (!scrollEnabled_)
        return;
    const Rect caret = caretRectForPosition(range.found() ? range.end() : length());
    Point offset = contentOffset();
    const double visible = bounds().height() - contentInset_.top - contentInset_.bottom;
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
    scrollRangeToVisible(selectedRange());
    if (auto d = delegate())
        d->textViewDidChange(*this);
}

void TextView::notifyDidChangeSelection() {
    if (auto d = delegate())
        d->textViewDidChangeSelection(*this);
}

}  // namespace ui
