#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

namespace {
constexpr double kClearButtonWidth = 22;
}

TextField::TextField() = default;
TextField::TextField(const Rect& frame) : TextInput(frame) {}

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
    return false;
}

bool TextField::isClearButtonShown() const {
    return hasText() && showsSideView(clearButtonMode_);
}

bool TextField::pressClearButton() {
    if (!isClearButtonShown())
        return false;
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this))
        return false;
    setText(std::string());
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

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

Rect TextField::textRectForBounds(const Rect& bounds) const {
    double left = bounds.x();
    double right = bounds.x() + bounds.width();
    if (leftView_ && showsSideView(leftViewMode_))
        left += leftView_->frame().width();
    if (rightView_ && showsSideView(rightViewMode_))
        right -= rightView_->frame().width();
    else if (isClearButtonShown())
        right -= kClearButtonWidth;
    return Rect(left, bounds.y(), std::max(0.0, right - left), bounds.height());
}

Rect TextField::caretRectForPosition(TextPosition position) const {
    Rect caret = TextInput::caretRectForPosition(position);
    caret.origin.x += textRectForBounds(bounds()).x();
    return caret;
}

void TextField::drawRect(const Rect&) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const Rect b = bounds();
    double padding = 0;
    switch (borderStyle_) {
        case TextBorderStyle::RoundedRect:
            context->setFillColor(graphics::Color::white());
            context->fillRoundedRect(b, 5);
            context->setStrokeColor(graphics::Color::rgb255(200, 200, 204));
            context->setLineWidth(1);
            context->beginPath();
            context->addRoundedRect({b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1}, 5);
            context->strokePath();
            padding = 6;
            break;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            context->setStrokeColor(borderStyle_ == TextBorderStyle::Line
                                        ? graphics::Color::black()
                                        : graphics::Color::rgb255(150, 150, 154));
            context->setLineWidth(1);
            context->strokeRect({b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1});
            padding = 4;
            break;
        case TextBorderStyle::None:
            break;
    }
    const bool placeholder = isShowingPlaceholder();
    const std::string shown = placeholder ? *placeholder_ : displayText();
    if (shown.empty())
        return;
    Rect box = textRectForBounds(b);
    box = {box.x() + padding, box.y(), std::max(0.0, box.width() - 2 * padding), box.height()};
    const double lineHeight = font().lineHeight();
    context->save();
    context->clipToRect(box);
    graphics::TextLayout::draw(
        *context, shown,
        {box.x(), box.y() + (box.height() - lineHeight) / 2, box.width(), lineHeight}, font(),
        placeholder ? graphics::Color::rgb255(180, 180, 186) : textColor(),
        graphics::LineBreakMode::Clip, textAlignment(), 1);
    context->restore();
}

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
}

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

bool TextField::askShouldChange(foundation::Range range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->textField(*this, range, replacement);
}

void TextField::notifyDidChange() {
    sendActionsForControlEvents(ControlEventEditingChanged);
}

}  // namespace ui
