#include "platform/ui/TextInput.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"

namespace ui {

namespace {

using foundation::Range;
namespace utf16 = foundation::utf16;

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Code points that attach to the character before them.
bool attachesToPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || c == 0x200D || c == 0xFE0E || c == 0xFE0F ||
           c == 0x3099 || c == 0x309A || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// Whether `index` falls between the two halves of a surrogate pair.
bool splitsPair(const std::u16string& units, std::size_t index) {
    return index > 0 && index < units.size() && isLowSurrogate(units[index]) &&
           isHighSurrogate(units[index - 1]);
}

// `range` grown so that neither end falls inside a surrogate pair; a caret goes to the
// start of its character.
Range wholeCodePoints(const std::u16string& units, Range range) {
    std::size_t start = std::min(range.location, units.size());
    std::size_t end = std::min(range.end(), units.size());
    if (splitsPair(units, start))
        --start;
    if (range.length == 0)
        return {start, 0};
    if (splitsPair(units, end))
        ++end;
    return {start, end - start};
}

// The start of the code point that ends at `end` (exclusive), and that code point.
std::size_t previousCodePoint(const std::u16string& units, std::size_t end, char32_t* point) {
    std::size_t start = end - 1;
    char32_t c = units[start];
    if (isLowSurrogate(units[start]) && start > 0 && isHighSurrogate(units[start - 1])) {
        --start;
        c = 0x10000 + ((char32_t(units[start]) - 0xD800) << 10) +
            (char32_t(units[start + 1]) - 0xDC00);
    }
    *point = c;
    return start;
}

// The start of the user-perceived character before `end`: a surrogate pair, an emoji with
// its modifiers and joined parts, or a letter with its marks go as one.
std::size_t previousCharacterStart(const std::u16string& units, std::size_t end) {
    char32_t c = 0;
    std::size_t start = previousCodePoint(units, end, &c);
    while (start > 0) {
        char32_t before = 0;
        const std::size_t beforeStart = previousCodePoint(units, start, &before);
        if (!attachesToPrevious(c) && before != 0x200D)
            break;
        start = beforeStart;
        c = before;
    }
    return start;
}

}  // namespace

TextInput::~TextInput() {
    if (caretTimer_)
        caretTimer_->invalidate();
    if (firstResponder_ && foundation::Shared<Keyboard>::exists())
        Keyboard::shared().releaseFirstResponder(this);
}

bool TextInput::isCaretShown() const {
    return firstResponder_ && caretLit_ && selected_.length == 0;
}

void TextInput::drawCaret() const {
    graphics::Context* context = graphics::Context::current();
    if (!context || !isCaretShown())
        return;
    const Rect caret = caretRectForPosition(selected_.location);
    context->setFillColor(tintColor().value_or(graphics::Color::rgb255(0, 122, 255)));
    context->fillRect({caret.x(), caret.y(), caret.width(), caret.height()});
}

void TextInput::startCaretBlink() {
    caretLit_ = true;
    caretRestsAt_ = foundation::Clock::current().now() + kCaretRestSeconds;
    setNeedsDisplay();
    if (caretTimer_)
        caretTimer_->invalidate();
    std::weak_ptr<TextInput> weak = self<TextInput>();
    caretTimer_ =
        foundation::Timer::scheduledTimer(kCaretBlinkSeconds, true, [weak](foundation::Timer&) {
            if (auto input = weak.lock())
                input->caretBlinked();
        });
}

void TextInput::stopCaretBlink() {
    if (caretTimer_)
        caretTimer_->invalidate();
    caretTimer_.reset();
    caretLit_ = true;
    setNeedsDisplay();
}

void TextInput::caretBlinked() {
    if (!firstResponder_) {
        stopCaretBlink();
        return;
    }
    if (foundation::Clock::current().now() >= caretRestsAt_ - 1e-9) {
        // At rest: lit for good, and nothing more to do until the next key.
        if (caretTimer_)
            caretTimer_->invalidate();
        caretTimer_.reset();
        caretLit_ = true;
    } else {
        caretLit_ = !caretLit_;
    }
    setNeedsDisplay();
}

void TextInput::setText(const std::optional<std::string>& text) {
    setTextSilently(text.value_or(std::string()));
    attributed_.reset();
}

void TextInput::setTextSilently(std::string text) {
    text_ = std::move(text);
    selected_ = {length(), 0};
    marked_.reset();
    setNeedsDisplay();
    if (firstResponder_)
        startCaretBlink();
}

std::optional<graphics::AttributedString> TextInput::attributedText() const {
    if (attributed_)
        return attributed_;
    return graphics::AttributedString(text_, font_, textColor_);
}

void TextInput::setAttributedText(const std::optional<graphics::AttributedString>& text) {
    setTextSilently(text ? text->string() : std::string());
    attributed_ = text;
}

std::size_t TextInput::length() const {
    return utf16::length(text_);
}

std::string TextInput::displayText() const {
    if (!secure_)
        return text_;
    std::string bullets;
    for (std::size_t i = 0, n = length(); i < n; ++i)
        bullets += "\u2022";
    return bullets;
}

double TextInput::keyboardHeight() const {
    double height = inputView_ ? inputView_->frame().height() : Keyboard::kHeight;
    if (inputAccessoryView_)
        height += inputAccessoryView_->frame().height();
    return height;
}

void TextInput::setSelectedRange(Range range) {
    const std::size_t n = length();
    if (!range.found())
        range = {n, 0};
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    // Half a character can be neither selected nor typed over.
    range = wholeCodePoints(utf16::fromUtf8(text_), range);
    if (range == selected_)
        return;
    selected_ = range;
    if (firstResponder_)
        startCaretBlink();
    notifyDidChangeSelection();
}

std::string TextInput::textInRange(Range range) const {
    return utf16::substring(text_, range);
}

std::optional<TextPosition> TextInput::positionFromPosition(TextPosition position,
                                                            long offset) const {
    const long target = static_cast<long>(position) + offset;
    if (target < 0 || target > static_cast<long>(length()))
        return std::nullopt;
    return static_cast<TextPosition>(target);
}

long TextInput::offsetFromPosition(TextPosition from, TextPosition toPosition) const {
    return static_cast<long>(toPosition) - static_cast<long>(from);
}

Range TextInput::textRangeFromPosition(TextPosition from, TextPosition toPosition) const {
    const std::size_t n = length();
    from = std::min(from, n);
    toPosition = std::min(toPosition, n);
    if (toPosition < from)
        std::swap(from, toPosition);
    return {from, toPosition - from};
}

Rect TextInput::caretRectForPosition(TextPosition position) const {
    position = std::min(position, length());
    double x = 0;
    if (secure_) {
        // A secure field shows one bullet per character.
        x = graphics::TextLayout::sizeOfLine(utf16::substringTo(displayText(), position), font_)
                .width;
    } else {
        x = graphics::TextLayout::sizeOfLine(utf16::substringTo(text_, position), font_).width;
    }
    const double lineHeight = font_.lineHeight();
    const double y = std::max(0.0, (bounds().height() - lineHeight) / 2);
    return Rect(x, y, 2, lineHeight);
}

bool TextInput::canBecomeFirstResponder() const {
    return isEnabled() && !isHidden();
}

bool TextInput::becomeFirstResponder() {
    if (firstResponder_)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (!askShouldBeginEditing())
        return false;
    auto me = self<Responder>();
    if (!me)
        return false;
    if (!Keyboard::shared().takeFirstResponder(me, keyboardHeight()))
        return false;
    firstResponder_ = true;
    selected_ = {length(), 0};
    startCaretBlink();
    notifyDidBeginEditing();
    return true;
}

bool TextInput::resignFirstResponder() {
    if (!firstResponder_)
        return true;
    if (!forcing_ && !askShouldEndEditing())
        return false;
    firstResponder_ = false;
    marked_.reset();
    stopCaretBlink();
    Keyboard::shared().releaseFirstResponder(this);
    notifyDidEndEditing();
    return true;
}

bool TextInput::endEditing(bool force) {
    if (firstResponder_ && force) {
        forcing_ = true;
        resignFirstResponder();
        forcing_ = false;
    }
    return View::endEditing(force);
}

void TextInput::willMoveToWindow(Window* newWindow) {
    Control::willMoveToWindow(newWindow);
    if (!newWindow && firstResponder_)
        endEditing(true);
}

void TextInput::didMoveToWindow() {
    Control::didMoveToWindow();
    if (longPressInstalled_ || !windowPointer())
        return;
    auto me = self<TextInput>();
    if (!me)
        return;
    longPressInstalled_ = true;
    auto press = std::make_shared<LongPressGestureRecognizer>();
    std::weak_ptr<TextInput> weak = me;
    press->addHandler([weak](GestureRecognizer& recognizer) {
        auto input = weak.lock();
        if (!input || recognizer.state() != GestureRecognizerState::Began || !input->isEnabled())
            return;
        if (!input->isFirstResponder() && !input->becomeFirstResponder())
            return;
        input->showEditMenu();
    });
    addGestureRecognizer(press);
}

void TextInput::touchesEnded(const TouchSet& touches, const Event* event) {
    Control::touchesEnded(touches, event);
    if (isEnabled() && !firstResponder_)
        becomeFirstResponder();
}

bool TextInput::replace(Range range, const std::string& replacement,
                        std::optional<Range> markedSelection) {
    const std::size_t n = length();
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    if (!askShouldChange(range, replacement))
        return false;
    text_ = utf16::replacing(text_, range, replacement);
    attributed_.reset();
    const std::size_t replacementLength = utf16::length(replacement);
    selected_ = {range.location + replacementLength, 0};
    if (markedSelection && replacementLength > 0) {
        // The delegate sees the composed text as marked, with its caret inside it.
        marked_ = Range{range.location, replacementLength};
        const std::size_t location =
            std::min(markedSelection->found() ? markedSelection->location : replacementLength,
                     replacementLength);
        selected_ = {range.location + location,
                     std::min(markedSelection->length, replacementLength - location)};
    }
    setNeedsDisplay();
    if (firstResponder_)
        startCaretBlink();
    notifyDidChange();
    return true;
}

bool TextInput::insertText(const std::string& text) {
    if (!firstResponder_)
        return false;
    if (text == "\n" && !returnKeyInsertsNewline())
        return pressReturn();
    const Range range = marked_ ? *marked_ : selected_;
    const auto marked = marked_;
    marked_.reset();
    if (!replace(range, text)) {
        marked_ = marked;
        return false;
    }
    return true;
}

bool TextInput::deleteBackward() {
    if (!firstResponder_)
        return false;
    // A caret or selection inside a surrogate pair (an input method may leave one there)
    // takes the whole pair: half of it would be no character at all.
    const std::u16string units = utf16::fromUtf8(text_);
    Range range = selected_;
    if (range.length == 0) {
        std::size_t end = std::min(range.location, units.size());
        if (splitsPair(units, end))
            ++end;
        if (end == 0)
            return false;
        const std::size_t start = previousCharacterStart(units, end);
        range = {start, end - start};
    } else {
        range = wholeCodePoints(units, range);
    }
    auto marked = marked_;
    if (!replace(range, ""))
        return false;
    if (marked) {
        // Deleting inside the marked text shortens it; elsewhere the marking ends.
        if (range.location >= marked->location && range.end() <= marked->end() &&
            marked->length > range.length) {
            marked_ = Range{marked->location, marked->length - range.length};
        } else {
            marked_.reset();
        }
    }
    return true;
}

bool TextInput::setMarkedText(const std::string& text, Range selectedRange) {
    if (!firstResponder_)
        return false;
    const Range range = marked_ ? *marked_ : selected_;
    const auto marked = marked_;
    marked_.reset();
    if (!replace(range, text, selectedRange)) {
        marked_ = marked;
        return false;
    }
    return true;
}

bool TextInput::canPerformAction(const std::string& action, const Object* withSender) const {
    if (action == "cut:" || action == "copy:")
        return selected_.length > 0 && !secure_;
    if (action == "paste:")
        return firstResponder_ && Pasteboard::generalPasteboard().string().has_value();
    if (action == "select:" || action == "selectAll:")
        return hasText() && selected_.length < length();
    return false;
}

bool TextInput::performEditAction(const std::string& action) {
    if (!canPerformAction(action, this))
        return false;
    MenuController::sharedMenuController().setMenuVisible(false, false);
    auto& pasteboard = Pasteboard::generalPasteboard();
    if (action == "copy:") {
        pasteboard.setString(textInRange(selected_));
        return true;
    }
    if (action == "cut:") {
        const std::string cut = textInRange(selected_);
        if (!replace(selected_, ""))
            return false;
        pasteboard.setString(cut);
        return true;
    }
    if (action == "paste:")
        return insertText(pasteboard.string().value_or(std::string()));
    if (action == "selectAll:") {
        setSelectedRange({0, length()});
        return true;
    }
    if (action == "select:") {
        // The word around the caret: back to the previous and on to the next blank.
        const std::u16string units = utf16::fromUtf8(text_);
        std::size_t start = std::min(selected_.location, units.size());
        std::size_t end = start;
        while (start > 0 && units[start - 1] != u' ' && units[start - 1] != u'\n')
            --start;
        while (end < units.size() && units[end] != u' ' && units[end] != u'\n')
            ++end;
        setSelectedRange({start, end - start});
        return true;
    }
    return false;
}

bool TextInput::showEditMenu() {
    static const char* const actions[] = {"cut:", "copy:", "paste:", "select:", "selectAll:"};
    bool any = false;
    for (const char* action : actions)
        any = canPerformAction(action, this) || any;
    if (any)
        MenuController::sharedMenuController().setMenuVisible(true, true);
    return any;
}

bool TextInput::unmarkText() {
    if (!marked_)
        return false;
    selected_ = {marked_->end(), 0};
    marked_.reset();
    if (firstResponder_)
        startCaretBlink();
    notifyDidChangeSelection();
    // Committing is a change of the text as the delegate sees it.
    notifyDidChange();
    return true;
}

}  // namespace ui
