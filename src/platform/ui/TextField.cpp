/*
 * Lays out and draws a one-line text field and turns its editing steps into delegate questions and
 * control events. TextInput holds the text, selection and caret and calls the ask and notify hooks
 * here; a missing delegate counts as consent. Geometry runs through one chain: textRectForBounds
 * takes off the side views, textBox the border's padding, and textOrigin adds the alignment or the
 * slide of a long text. Drawing, caret placing and hit testing rest on that chain and have to
 * agree. View modes depend on whether the field is edited, so beginning and ending both ask for a
 * new layout.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

namespace {
// Width kept free at the right of the text while the clear button shows.
constexpr double kClearButtonWidth = 22;
}

TextField::TextField() = default;
TextField::TextField(const Rect& frame) : TextInput(frame) {}

// The side views and the clear button share this rule. Its answer changes with isEditing(), so
// whatever starts or ends editing must lay out again.
bool TextField::showsSideView(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    // Reached only by a value outside the enumerators, which then shows nothing.
    return false;
}

bool TextField::isClearButtonShown() const {
    // An empty field has nothing to clear, so even the mode Always gives no button until there is
    // text.
    return hasText() && showsSideView(clearButtonMode_);
}

bool TextField::pressClearButton() {
    if (!isClearButtonShown())
        return false;
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this))
        return false;
    // Setting the text in code reports no change and drops the undo history, so the changed event
    // is sent by hand on the next line.
    setText(std::string());
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

// The old view leaves the hierarchy before the new one enters, so two left views are never
// subviews together. A null view just removes the old one.
void TextField::setLeftView(const std::shared_ptr<View>& view) {
    if (leftView_)
        leftView_->removeFromSuperview();
    leftView_ = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TextField::setRightView(const std::shared_ptr<View>& view) {
    if (rightView_)
        rightView_->removeFromSuperview();
    rightView_ = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

// With bounds 200 wide at x 0, a left view of 30 and the clear button showing, the text gets x 30
// to 178, a width of 148.
Rect TextField::textRectForBounds(const Rect& bounds) const {
    double left = bounds.x();
    double right = bounds.x() + bounds.width();
    if (leftView_ && showsSideView(leftViewMode_))
        left += leftView_->frame().width();
    // A right view that shows takes the clear button's place. One that its mode hides leaves that
    // room to the button.
    if (rightView_ && showsSideView(rightViewMode_))
        right -= rightView_->frame().width();
    else if (isClearButtonShown())
        right -= kClearButtonWidth;
    // Side views wider than the field together leave an empty rectangle, not one of negative
    // width.
    return Rect(left, bounds.y(), std::max(0.0, right - left), bounds.height());
}

double TextField::borderPadding() const {
    switch (borderStyle_) {
        case TextBorderStyle::RoundedRect:
            return 6;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            return 4;
        case TextBorderStyle::None:
            break;
    }
    return 0;
}

// The padding comes off both sides: a text rectangle at x 30, 148 wide, with a rounded border
// gives a box at x 36, 136 wide.
Rect TextField::textBox() const {
    const Rect rect = textRectForBounds(bounds());
    const double padding = borderPadding();
    return {rect.x() + padding, rect.y(), std::max(0.0, rect.width() - 2 * padding), rect.height()};
}

double TextField::textShift(const Rect& box, double textWidth) const {
    // While edited, a text longer than the box slides left so that the caret stays in it.
    if (!isEditing() || textWidth <= box.width())
        return 0;
    // The base class's caret is measured from the start of the text. This class's own override
    // would call textOrigin, which calls back here without end.
    const Rect caret = TextInput::caretRectForPosition(selectedRange().location);
    const double at = caret.x() + caret.width() / 2;
    // The slide brings the caret to 2 units inside the right edge. In a box of 100 with a text of
    // 150, a caret at 150 gives 52, the most allowed; one at 60 gives -38, clamped to 0, so the
    // text's start shows.
    return std::clamp(at + 2 - box.width(), 0.0, textWidth - box.width() + 2);
}

double TextField::textOrigin() const {
    // Where the drawn text starts: inside the border's padding, after what the alignment
    // leaves on the left, less what a long text slid away.
    const Rect box = textBox();
    // An empty text counts as 0 wide, which puts the caret of an empty centred field in the middle
    // of the box.
    const double textWidth =
        hasText() ? graphics::TextLayout::sizeOfLine(displayText(), font()).width : 0;
    double start = box.x();
    if (textWidth <= box.width()) {
        if (textAlignment() == graphics::TextAlignment::Center)
            start += (box.width() - textWidth) / 2;
        else if (textAlignment() == graphics::TextAlignment::Right)
            start += box.width() - textWidth;
    } else {
        start -= textShift(box, textWidth);
    }
    return start;
}

// Moves the base class's caret, measured from the start of the text, to where drawRect puts that
// text. The height is one line, centred like the text.
Rect TextField::caretRectForPosition(TextPosition position) const {
    const Rect box = textBox();
    const Rect caret = TextInput::caretRectForPosition(position);
    const double lineHeight = font().lineHeight();
    // Its middle where the characters meet, inside the text's box, the bar inside the field.
    const double width = caret.width();
    // The upper bounds here and below are never less than the lower ones, as std::clamp requires,
    // even when the box or field is narrower than the bar.
    const double at =
        std::clamp(textOrigin() + caret.x() + width / 2, box.x(), std::max(box.x(), box.maxX()));
    const Rect b = bounds();
    const double x = std::clamp(at - width / 2, b.x(), std::max(b.x(), b.maxX() - width));
    return Rect(x, box.y() + (box.height() - lineHeight) / 2, width, lineHeight);
}

TextPosition TextField::closestPositionToPoint(Point point) const {
    // The inverse of the caret's placing: taking off the same origin turns a point in the view
    // into one measured from the text's start.
    return TextInput::closestPositionToPoint({point.x - textOrigin(), point.y});
}

void TextField::drawRect(const Rect&) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    switch (borderStyle_) {
        case TextBorderStyle::RoundedRect:
            context->setFillColor(graphics::Color::white());
            context->fillRoundedRect(b, 5);
            context->setStrokeColor(graphics::Color::rgb255(200, 200, 204));
            context->setLineWidth(1);
            context->beginPath();
            // A line of width 1 is centred on its path, so half a unit of inset keeps the whole
            // stroke inside the bounds.
            context->addRoundedRect({b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1}, 5);
            context->strokePath();
            break;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            context->setStrokeColor(borderStyle_ == TextBorderStyle::Line
                                        ? graphics::Color::black()
                                        : graphics::Color::rgb255(150, 150, 154));
            context->setLineWidth(1);
            context->strokeRect({b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1});
            break;
        case TextBorderStyle::None:
            break;
    }
    const bool placeholder = isShowingPlaceholder();
    // isShowingPlaceholder is true only when a placeholder is set, so the dereference has a value.
    const std::string shown = placeholder ? *placeholder_ : displayText();
    const Rect box = textBox();
    if (!shown.empty()) {
        const double lineHeight = font().lineHeight();
        const graphics::Color color =
            placeholder ? graphics::Color::rgb255(180, 180, 186) : textColor();
        context->save();
        context->clipToRect(box);
        const double width =
            placeholder ? 0 : graphics::TextLayout::sizeOfLine(shown, font()).width;
        // A placeholder is never slid. A slid text is drawn at its full width and aligned left,
        // since the shift already fixes where it starts; the clip trims what lies outside the box.
        if (const double shift = placeholder ? 0 : textShift(box, width); shift > 0) {
            graphics::TextLayout::draw(
                *context, shown,
                {box.x() - shift, box.y() + (box.height() - lineHeight) / 2, width + 1, lineHeight},
                font(), color, graphics::LineBreakMode::Clip, graphics::TextAlignment::Left, 1);
        } else {
            // Here the layout applies the alignment itself, and textOrigin has to arrive at the
            // same start or the caret would stand beside the letters.
            graphics::TextLayout::draw(
                *context, shown,
                {box.x(), box.y() + (box.height() - lineHeight) / 2, box.width(), lineHeight},
                font(), color, graphics::LineBreakMode::Clip, textAlignment(), 1);
        }
        context->restore();
    }
}

// Side views keep their own size and are centred vertically: one 20 high in a field of 44 goes to
// y 12. A view its mode rules out is hidden but stays a subview.
void TextField::layoutSubviews() {
    TextInput::layoutSubviews();
    const Rect b = bounds();
    if (leftView_) {
        const Size s = leftView_->frame().size;
        leftView_->setFrame(Rect(b.x(), b.y() + (b.height() - s.height) / 2, s.width, s.height));
        leftView_->setHidden(!showsSideView(leftViewMode_));
    }
    if (rightView_) {
        const Size s = rightView_->frame().size;
        rightView_->setFrame(Rect(b.x() + b.width() - s.width, b.y() + (b.height() - s.height) / 2,
                                  s.width, s.height));
        rightView_->setHidden(!showsSideView(rightViewMode_));
    }
    // The text's box is what the side views leave.
    setNeedsDisplay();
}

// TextInput's insertion comes here for a lone newline. The event goes out only if the delegate
// agrees, and the field stays in editing unless a listener ends it.
bool TextField::pressReturn() {
    if (!isEditing() || !isReturnKeyEnabled())
        return false;
    auto d = delegate();
    const bool answer = d ? d->textFieldShouldReturn(*this) : true;
    if (answer)
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return answer;
}

bool TextField::askShouldBeginEditing() {
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::notifyDidBeginEditing() {
    // Cleared before the delegate and the event's listeners hear of the beginning, so they already
    // see the empty text.
    if (clearsOnBeginEditing_)
        setText(std::string());
    setNeedsLayout();
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

bool TextField::askShouldEndEditing() {
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::notifyDidEndEditing() {
    setNeedsLayout();
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

// applyEdit asks this with a range already cut to the text's length and with the text still
// unchanged. False drops the edit.
bool TextField::askShouldChange(foundation::Range range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->textField(*this, range, replacement);
}

void TextField::notifyDidChange() {
    sendActionsForControlEvents(ControlEventEditingChanged);
}

}  // namespace ui
