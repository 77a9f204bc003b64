/*
 * Keeps an editable text with its selection, marked (composed) text, undo history and blinking
 * caret, and serves keys, input methods, clicks and the edit menu. Typing, deleting, cutting,
 * pasting, composing and undo all end in applyEdit, which asks askShouldChange, records the step,
 * replaces the text, sets the selection and calls notifyDidChange; setText goes round that path.
 * Positions count UTF-16 units although the text is stored as UTF-8. Typing and deleting need
 * becomeFirstResponder to have succeeded. Drawing, caret moves and clicks share the virtual
 * caretRectForPosition and closestPositionToPoint, so a subclass that shifts its text must
 * override both.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextBoundaries.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {

using foundation::Range;
namespace utf16 = foundation::utf16;

using TextBoundaries::previousCharacterStart;
using TextBoundaries::splitsPair;
using TextBoundaries::wholeCodePoints;

// Where two characters meet, at a caret.
double middleOf(const Rect& caret) {
    // Caret rectangles are centred on the boundary between characters, so the middle, not the left
    // edge, is the text's coordinate.
    return caret.x() + caret.width() / 2;
}

}  // namespace

// Only the timer and the keyboard's hold are let go here. The editing hooks are not called, since
// the subclass part of the object is already gone.
TextInput::~TextInput() {
    if (caretTimer_)
        caretTimer_->invalidate();
    if (firstResponder_ && foundation::Shared<Keyboard>::exists())
        Keyboard::shared().releaseFirstResponder(this);
}

// A selection that is not empty replaces the caret, and the blink matters only while this is the
// first responder.
bool TextInput::isCaretShown() const {
    return firstResponder_ && caretLit_ && selected_.length == 0;
}

void TextInput::drawCaret() const {
    graphics::Context* context = graphics::Context::current();
    if (!context || !isCaretShown())
        return;
    const Rect caret = caretRectForPosition(selected_.location);
    Rect bar = caret;
    const graphics::AffineTransform toPixels = context->transform();
    // Rounding to pixels makes sense only without rotation, skew or mirroring; under other
    // transforms the bar is filled as it is.
    if (toPixels.b == 0 && toPixels.c == 0 && toPixels.a > 0 && toPixels.d > 0) {
        // On whole pixels, as many as the bar's width rounds to, around where the characters
        // meet: a bar smeared over a third pixel would darken the letter beside it.
        const double pixels = std::max(1.0, std::round(caret.width() * toPixels.a));
        // At a scale of 2 with no offset, a bar 1.5 wide around x 10 covers 3 pixels: round(20 -
        // 1.5) is 19, so it is filled from 9.5 to 11.
        const double left = std::round(middleOf(caret) * toPixels.a + toPixels.tx - pixels / 2);
        const double top = std::round(caret.y() * toPixels.d + toPixels.ty);
        const double bottom = std::round(caret.maxY() * toPixels.d + toPixels.ty);
        bar = Rect((left - toPixels.tx) / toPixels.a, (top - toPixels.ty) / toPixels.d,
                   pixels / toPixels.a, std::max(1.0, bottom - top) / toPixels.d);
    }
    context->setFillColor(tintColor().value_or(graphics::Color::rgb255(0, 122, 255)));
    context->fillRect({bar.x(), bar.y(), bar.width(), bar.height()});
}

// Draws the selection's tint and then the caret; drawCaret itself declines when there is a
// selection, so at most one of the two appears.
void TextInput::drawEditingMarks() const {
    graphics::Context* context = graphics::Context::current();
    if (!context || !firstResponder_)
        return;
    if (selected_.length > 0) {
        const graphics::Color tint = tintColor().value_or(graphics::Color::rgb255(0, 122, 255));
        context->setFillColor(tint.withAlpha(0.28));
        for (const Rect& r : selectionRects())
            context->fillRect({r.x(), r.y(), r.width(), r.height()});
    }
    drawCaret();
}

// The area that drawing may touch: the bounds, widened while editing by the caret's mark and the
// selection, which can both reach past the bounds.
Rect TextInput::drawingExtent() const {
    Rect extent = bounds();
    if (!firstResponder_)
        return extent;
    // The bar is put on whole pixels beside where the characters meet.
    extent = RectUnion(extent, caretMarkArea());
    for (const Rect& r : selectionRects())
        extent = RectUnion(extent, r);
    return extent;
}

Rect TextInput::caretMarkArea() const {
    // Negative insets grow the rectangle by 2 on the left and right and 1 above and below. That
    // leaves room for the bar's rounding to pixels, so a blink's redraw covers the bar.
    return RectInset(caretRectForPosition(selected_.location), -2, -1);
}

// Built from the caret rectangles at the two ends, so it follows whatever geometry a subclass
// gives them. An empty selection gives no rectangles.
std::vector<Rect> TextInput::selectionRects() const {
    std::vector<Rect> rects;
    if (selected_.length == 0)
        return rects;
    const Rect first = caretRectForPosition(selected_.location);
    const Rect last = caretRectForPosition(selected_.end());
    const double firstX = middleOf(first), lastX = middleOf(last);
    // Two carets less than half a unit apart in height stand on one line, and a single rectangle
    // is enough.
    if (std::abs(first.y() - last.y()) < 0.5) {
        rects.emplace_back(firstX, first.y(), std::max(0.0, lastX - firstX), first.height());
        return rects;
    }
    // Over several lines: the rest of the first, the whole of those between, the start of
    // the last.
    const Rect b = bounds();
    // A point far to the left on the last line finds that line's first position, whose caret tells
    // where lines begin.
    const double left = middleOf(
        caretRectForPosition(closestPositionToPoint({b.x() - 1e6, last.y() + last.height() / 2})));
    // The right edge mirrors the left margin: with bounds from 0 to 200 and lines beginning at 5,
    // it is 195.
    const double right = b.maxX() - left + b.x();
    rects.emplace_back(firstX, first.y(), std::max(0.0, right - firstX), first.height());
    // Neighbouring lines have no gap between them, so the middle band is added only when at least
    // one full line lies between.
    if (last.y() > first.maxY() + 0.5)
        rects.emplace_back(left, first.maxY(), std::max(0.0, right - left),
                           last.y() - first.maxY());
    rects.emplace_back(left, last.y(), std::max(0.0, lastX - left), last.height());
    return rects;
}

// Each call lights the caret, moves the time of rest forward and replaces the timer, so the caret
// stays lit for a full period after the latest key or click.
void TextInput::startCaretBlink() {
    caretLit_ = true;
    caretRestsAt_ = foundation::Clock::current().now() + kCaretRestSeconds;
    setNeedsDisplay();
    if (caretTimer_)
        caretTimer_->invalidate();
    // The timer's closure holds the input weakly; a repeating timer with a strong pointer would
    // keep the view alive.
    std::weak_ptr<TextInput> weak = self<TextInput>();
    caretTimer_ =
        foundation::Timer::scheduledTimer(kCaretBlinkSeconds, true, [weak](foundation::Timer&) {
            if (auto input = weak.lock())
                input->caretBlinked();
        });
}

void TextInput::wakeCaret() {
    if (firstResponder_)
        startCaretBlink();
}

void TextInput::stopCaretBlink() {
    if (caretTimer_)
        caretTimer_->invalidate();
    caretTimer_.reset();
    // Left lit so that the next editing begins with a visible caret; until then isCaretShown hides
    // it because this is no longer the first responder.
    caretLit_ = true;
    setNeedsDisplay();
}

void TextInput::caretBlinked() {
    if (!firstResponder_) {
        stopCaretBlink();
        return;
    }
    // The small tolerance lets a tick that falls on the time of rest count as past it despite
    // rounding in the clock's sums.
    if (foundation::Clock::current().now() >= caretRestsAt_ - 1e-9) {
        // At rest: lit for good, and nothing more to do until the next key.
        if (caretTimer_)
            caretTimer_->invalidate();
        caretTimer_.reset();
        caretLit_ = true;
    } else {
        caretLit_ = !caretLit_;
    }
    // A blink changes the bar alone.
    setNeedsDisplayInRect(caretMarkArea());
}

void TextInput::setText(const std::optional<std::string>& text) {
    // The attributed text is dropped afterwards, so that attributedText builds one from the new
    // string. A missing text counts as empty.
    setTextSilently(text.value_or(std::string()));
    attributed_.reset();
}

// Replaces the text without asking askShouldChange or calling a notify hook. The caret goes to the
// end and any composing ends, since the old ranges may not fit the new text.
void TextInput::setTextSilently(std::string text) {
    // A new text set in code is a new start: the edits before it no longer fit it. The same
    // text set again (styled anew, as a screen colouring its hashtags does after each edit)
    // keeps them.
    if (text != text_)
        history_.clear();
    text_ = std::move(text);
    selected_ = {length(), 0};
    marked_.reset();
    setNeedsDisplay();
    if (firstResponder_)
        startCaretBlink();
}

// Without a styled text of its own, the plain text is returned in the current font and colour.
std::optional<graphics::AttributedString> TextInput::attributedText() const {
    if (attributed_)
        return attributed_;
    return graphics::AttributedString(text_, font_, textColor_);
}

void TextInput::setAttributedText(const std::optional<graphics::AttributedString>& text) {
    setTextSilently(text ? text->string() : std::string());
    // Set after the plain string, which holds the same characters. Each applied edit drops it
    // again, since its styling would no longer match the text.
    attributed_ = text;
}

std::size_t TextInput::length() const {
    return utf16::length(text_);
}

// Gives the UTF-16 offset where each character starts, with the text's length as a last entry. A
// two-unit emoji followed by "a" gives 0, 2, 3; an empty text gives just 0.
std::vector<std::size_t> TextInput::characterStarts() const {
    const std::u16string units = utf16::fromUtf8(text_);
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < units.size(); at = TextBoundaries::nextCharacterEnd(units, at))
        starts.push_back(at);
    starts.push_back(units.size());
    return starts;
}

std::string TextInput::displayText() const {
    if (!secure_)
        return text_;
    std::string bullets;
    // Counting from 1 skips the closing entry, so there is one bullet per character, not per unit,
    // and none for an empty text.
    for (std::size_t i = 1, n = characterStarts().size(); i < n; ++i)
        bullets += "\u2022";
    return bullets;
}

// An input view replaces the keyboard's standard height, and an accessory view adds to it.
// becomeFirstResponder passes the sum on when it takes the keyboard.
double TextInput::keyboardHeight() const {
    double height = inputView_ ? inputView_->frame().height() : Keyboard::kHeight;
    if (inputAccessoryView_)
        height += inputAccessoryView_->frame().height();
    return height;
}

// Accepts any range and fits it to the text: one that is not found becomes a caret at the end, and
// {3, 10} in a text of 5 becomes {3, 2}.
void TextInput::setSelectedRange(Range range) {
    const std::size_t n = length();
    if (!range.found())
        range = {n, 0};
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    // Half a character can be neither selected nor typed over.
    range = wholeCodePoints(utf16::fromUtf8(text_), range);
    // An unchanged selection neither restarts the blink nor sends a notice; callers that need the
    // caret woken do so themselves.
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
    // Signed arithmetic lets a step before the start come out negative and be refused instead of
    // wrapping to a huge position. The offset counts UTF-16 units, so the result may fall inside a
    // character.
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
    // The ends may come in either order: from 7 to 2 gives {2, 5}.
    if (toPosition < from)
        std::swap(from, toPosition);
    return {from, toPosition - from};
}

// Measures the text before the position as one line, starting at x 0, and centres the line in the
// bounds. Positions past the end count as the end.
Rect TextInput::caretRectForPosition(TextPosition position) const {
    position = std::min(position, length());
    double x = 0;
    if (secure_) {
        // A secure field shows one bullet per character: as many before the caret as the
        // characters that start before it.
        const auto starts = characterStarts();
        // For starts 0, 2, 3, position 2 finds entry 1 and so one bullet; position 3 passes both
        // starts and gives two. The closing entry is left out of the search. A bullet is one
        // UTF-16 unit, so the count serves as an offset.
        const auto before = static_cast<std::size_t>(
            std::lower_bound(starts.begin(), starts.end() - 1, position) - starts.begin());
        x = graphics::TextLayout::sizeOfLine(utf16::substringTo(displayText(), before), font_)
                .width;
    } else {
        x = graphics::TextLayout::sizeOfLine(utf16::substringTo(text_, position), font_).width;
    }
    const double lineHeight = font_.lineHeight();
    const double y = std::max(0.0, (bounds().height() - lineHeight) / 2);
    return Rect(x - kCaretWidth / 2, y, kCaretWidth, lineHeight);
}

TextPosition TextInput::closestPositionToPoint(Point point) const {
    const graphics::AttributedString shown(displayText(), font_, textColor_);
    // Only x matters, as the text is measured on one line of unlimited width.
    const std::size_t index = graphics::TextLayout::caretIndexAtPoint(
        shown, graphics::TextLayout::unlimited, {point.x, 0});
    if (secure_) {
        // Bullet k stands for the character that starts at entry k.
        const auto starts = characterStarts();
        // The index counts bullets and is turned back into an offset in the real text; the closing
        // entry stands for a point past the last bullet.
        return starts[std::min(index, starts.size() - 1)];
    }
    return std::min(length(), index);
}

// Works out where a move leads without changing anything. Character, word and document moves come
// from the text alone; line moves need the drawn geometry and are left to the second switch.
TextPosition TextInput::positionForMove(CaretMove move, TextPosition from) const {
    const std::u16string units = utf16::fromUtf8(text_);
    from = std::min(from, units.size());
    switch (move) {
        case CaretMove::CharacterBackward:
            return from == 0 ? 0 : previousCharacterStart(units, from);
        case CaretMove::CharacterForward:
            return from >= units.size() ? units.size()
                                        : TextBoundaries::nextCharacterEnd(units, from);
        case CaretMove::WordBackward:
            // A secure text has no words to show: the move goes to the start.
            return secure_ ? 0 : TextBoundaries::previousWordStart(units, from);
        case CaretMove::WordForward:
            return secure_ ? units.size() : TextBoundaries::nextWordEnd(units, from);
        case CaretMove::DocumentStart:
            return 0;
        case CaretMove::DocumentEnd:
            return units.size();
        default:
            break;
    }
    // Lines, by the drawn geometry: the caret's line is the row at its middle.
    const Rect caret = caretRectForPosition(from);
    const double middle = caret.y() + caret.height() / 2;
    const Rect b = bounds();
    switch (move) {
        case CaretMove::LineStart:
            // A point far beyond the edge at the line's height lands on that line's first or last
            // position.
            return closestPositionToPoint({b.x() - 1e6, middle});
        case CaretMove::LineEnd:
            return closestPositionToPoint({b.maxX() + 1e6, middle});
        case CaretMove::LineUp:
        case CaretMove::LineDown: {
            if (!isMultiline())
                return move == CaretMove::LineUp ? 0 : units.size();
            // A remembered goal column keeps the caret's x over several vertical moves, so passing
            // a short line does not pull it to the left for good. A negative goal means none is
            // set.
            const double x = goalX_ >= 0 ? goalX_ : middleOf(caret);
            const double y = move == CaretMove::LineUp ? caret.y() - caret.height() / 2
                                                       : caret.maxY() + caret.height() / 2;
            const TextPosition to = closestPositionToPoint({x, y});
            // From the first or last line the move goes to the end of the text that way.
            if (std::abs(caretRectForPosition(to).y() - caret.y()) < 0.5)
                return move == CaretMove::LineUp ? 0 : units.size();
            return to;
        }
        default:
            return from;
    }
}

bool TextInput::moveCaret(CaretMove move, bool extend) {
    if (!firstResponder_)
        return false;
    // Composing is committed first, so the move starts from a plain caret behind the composed
    // text.
    if (marked_)
        unmarkText();
    // Typing after a move must become an undo step of its own.
    history_.endRun();
    const bool vertical = move == CaretMove::LineUp || move == CaretMove::LineDown;
    const bool backward = move == CaretMove::CharacterBackward || move == CaretMove::WordBackward ||
                          move == CaretMove::LineUp || move == CaretMove::LineStart ||
                          move == CaretMove::DocumentStart;
    // The fixed end stays while the selection is the one the extending moves left.
    if (!(anchoredSelection_ == selected_))
        anchor_ = selected_.location;
    TextPosition moving = selected_.location;
    // When extending, the end opposite the anchor moves: with {2, 3} and anchor 2 it is 5, so a
    // step forward gives {2, 4}. Otherwise the move starts from the side it heads for.
    if (selected_.length > 0)
        moving = extend ? (anchor_ == selected_.location ? selected_.end() : selected_.location)
                        : (backward ? selected_.location : selected_.end());
    if (!vertical)
        goalX_ = -1;
    else if (goalX_ < 0)
        goalX_ = middleOf(caretRectForPosition(moving));
    TextPosition to = moving;
    // Left or right on a selection only drops it, leaving the caret at its start or end without a
    // further step.
    const bool collapseOnly =
        !extend && selected_.length > 0 &&
        (move == CaretMove::CharacterBackward || move == CaretMove::CharacterForward);
    if (!collapseOnly)
        to = positionForMove(move, moving);
    // Kept over setSelectedRange, whose notice runs overridable code, so that the next vertical
    // move still finds its column.
    const double keptGoal = goalX_;
    if (extend) {
        // The moving end may cross the anchor: with the anchor at 2, moving to 1 selects {1, 1},
        // and the next extending move goes on from 1.
        const TextPosition from = std::min(anchor_, to);
        setSelectedRange({from, std::max(anchor_, to) - from});
        anchoredSelection_ = selected_;
    } else {
        setSelectedRange({to, 0});
        anchor_ = to;
        anchoredSelection_ = selected_;
    }
    goalX_ = keptGoal;
    caretDidMove();
    return true;
}

void TextInput::clickAt(Point point, int clickCount) {
    if (!firstResponder_)
        return;
    if (marked_)
        unmarkText();
    history_.endRun();
    goalX_ = -1;
    const TextPosition at = closestPositionToPoint(point);
    // Three clicks take the whole text and two take a word; in a secure text two take everything,
    // so no word boundary shows through the bullets.
    if (clickCount >= 3) {
        setSelectedRange({0, length()});
    } else if (clickCount == 2) {
        setSelectedRange(secure_ ? foundation::Range{0, length()}
                                 : TextBoundaries::wordAround(utf16::fromUtf8(text_), at));
    } else {
        setSelectedRange({at, 0});
    }
    // Later extending moves start from here: the anchor is the selection's start, and the
    // remembered selection tells moveCaret that the anchor still holds.
    anchor_ = selected_.location;
    anchoredSelection_ = selected_;
    // A click where the caret already stands wakes it too.
    startCaretBlink();
}

bool TextInput::deleteForward() {
    if (!firstResponder_)
        return false;
    const std::u16string units = utf16::fromUtf8(text_);
    Range range = wholeCodePoints(units, selected_);
    if (range.length == 0) {
        // At the end of the text there is nothing to delete, and askShouldChange is not asked.
        if (range.location >= units.size())
            return false;
        range = {range.location,
                 TextBoundaries::nextCharacterEnd(units, range.location) - range.location};
    }
    marked_.reset();
    // The kind goes to the undo history: deleting one character at a caret is told apart from
    // removing a selection.
    const auto kind = selected_.length > 0 ? TextEditHistory::Kind::Other
                                           : TextEditHistory::Kind::DeletingForward;
    if (!applyEdit(range, "", Edit(kind)))
        return false;
    // The caret stays where it was: before what followed it.
    return true;
}

bool TextInput::canBecomeFirstResponder() const {
    return isEnabled() && !isHidden();
}

bool TextInput::becomeFirstResponder() {
    if (firstResponder_)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // The hook is asked before the keyboard is taken, so a refusal leaves the keyboard's state as
    // it was.
    if (!askShouldBeginEditing())
        return false;
    auto me = self<Responder>();
    if (!me)
        return false;
    if (!Keyboard::shared().takeFirstResponder(me, keyboardHeight()))
        return false;
    // Set before the did-begin hook, so code run from there already finds the input editing. The
    // caret starts at the end of the text.
    firstResponder_ = true;
    selected_ = {length(), 0};
    history_.endRun();
    startCaretBlink();
    notifyDidBeginEditing();
    return true;
}

bool TextInput::resignFirstResponder() {
    if (!firstResponder_)
        return true;
    // A forced end skips the question but still sends the did-end notice.
    if (!forcing_ && !askShouldEndEditing())
        return false;
    // Cleared before the keyboard is released and the notice is sent, so a repeated call from
    // either returns at once.
    firstResponder_ = false;
    marked_.reset();
    stopCaretBlink();
    Keyboard::shared().releaseFirstResponder(this);
    notifyDidEndEditing();
    return true;
}

bool TextInput::endEditing(bool force) {
    // The flag holds only for the resigning, so later unforced calls ask again.
    if (firstResponder_ && force) {
        forcing_ = true;
        resignFirstResponder();
        forcing_ = false;
    }
    return View::endEditing(force);
}

void TextInput::willMoveToWindow(Window* newWindow) {
    Control::willMoveToWindow(newWindow);
    // Leaving the window ends editing by force, since a refusal would leave the keyboard attached
    // to a view that is in no window.
    if (!newWindow && firstResponder_)
        endEditing(true);
}

void TextInput::didMoveToWindow() {
    Control::didMoveToWindow();
    // The long press is added once, at the first entry into a window. The flag is set only after
    // self() gave a pointer, so a failed try is repeated at the next entry.
    if (longPressInstalled_ || !windowPointer())
        return;
    auto me = self<TextInput>();
    if (!me)
        return;
    longPressInstalled_ = true;
    auto press = std::make_shared<LongPressGestureRecognizer>();
    std::weak_ptr<TextInput> weak = me;
    press->addHandler([weak](GestureRecognizer& recognizer) {
        // The handler belongs to a recognizer that this view is given, so a strong pointer in it
        // would form a cycle.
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
    if (!isEnabled())
        return;
    // Becoming first responder puts the caret at the end; with a physical keyboard, clickAt then
    // moves it to the touched place.
    if (!firstResponder_ && !becomeFirstResponder())
        return;
    // A click puts the caret where it lands (as a desktop's fields do), not at the end.
    if (!touches.empty() && Keyboard::shared().isPhysical())
        clickAt(touches.front()->locationInView(this), touches.front()->tapCount());
}

bool TextInput::replace(Range range, const std::string& replacement,
                        std::optional<Range> markedSelection) {
    return applyEdit(range, replacement, Edit(TextEditHistory::Kind::Other, markedSelection));
}

// The range is cut to the text first, so the hook, the history and the replacement all see the
// same one. A refusal returns before anything changes.
bool TextInput::applyEdit(Range range, const std::string& replacement, const Edit& edit) {
    const std::size_t n = length();
    range.location = std::min(range.location, n);
    range.length = std::min(range.length, n - range.location);
    if (!askShouldChange(range, replacement))
        return false;
    // Undo and redo replay known steps and must not be recorded again. Secure text is never
    // recorded, and an edit that neither removes nor adds leaves no step.
    if (edit.replay == Replay::No && !secure_ && (range.length > 0 || !replacement.empty())) {
        // A run goes on only from where its last edit left the selection (a screen may set it
        // back there after restyling its text); anywhere else an edit starts a step of its own.
        if (!(selected_ == runSelection_))
            history_.endRun();
        // Recorded before the text changes, because the removed characters and the earlier
        // selection are read from the current state.
        history_.record(edit.kind, range, textInRange(range), replacement, selected_);
    }
    text_ = utf16::replacing(text_, range, replacement);
    attributed_.reset();
    const std::size_t replacementLength = utf16::length(replacement);
    // By default the caret ends up behind the new text: replacing {2, 3} with "ab" puts it at 4.
    selected_ = {range.location + replacementLength, 0};
    // Undo brings back the selection from before the edit, fitted to the restored text and to
    // whole code points.
    if (edit.selectionAfter) {
        const std::size_t end = length();
        const std::size_t location = std::min(edit.selectionAfter->location, end);
        selected_ =
            wholeCodePoints(utf16::fromUtf8(text_),
                            {location, std::min(edit.selectionAfter->length, end - location)});
    }
    // Moved before the change is reported, so that what the delegate does then is recorded
    // after it.
    if (edit.replay == Replay::Undo)
        history_.didUndo();
    else if (edit.replay == Replay::Redo)
        history_.didRedo();
    const auto& markedSelection = edit.markedSelection;
    if (markedSelection && replacementLength > 0) {
        // The delegate sees the composed text as marked, with its caret inside it.
        marked_ = Range{range.location, replacementLength};
        // The selection counts from the start of the composed text: "ka" inserted at 5 with {2, 0}
        // marks {5, 2} and puts the caret at 7. A location that is not found means its end.
        const std::size_t location =
            std::min(markedSelection->found() ? markedSelection->location : replacementLength,
                     replacementLength);
        selected_ = {range.location + location,
                     std::min(markedSelection->length, replacementLength - location)};
    }
    // Taken after every adjustment above, since the next edit compares its selection with this one
    // to decide whether it continues the run.
    runSelection_ = selected_;
    setNeedsDisplay();
    if (firstResponder_)
        startCaretBlink();
    notifyDidChange();
    return true;
}

bool TextInput::insertText(const std::string& text) {
    return insertTextAs(text, TextEditHistory::Kind::Typing);
}

bool TextInput::insertTextAs(const std::string& text, TextEditHistory::Kind kind) {
    if (!firstResponder_)
        return false;
    // Only a lone newline counts as the return key; the result is then that of pressReturn.
    if (text == "\n" && !returnKeyInsertsNewline())
        return pressReturn();
    // Composed text is replaced as a whole when there is any, otherwise the selection. The marking
    // is cleared first, as applyEdit leaves it alone here, and put back if the edit is refused.
    const Range range = marked_ ? *marked_ : selected_;
    const auto marked = marked_;
    marked_.reset();
    if (!applyEdit(range, text, Edit(kind))) {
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
        // With a pair at 0 and 1 and the caret at 1, the end moves to 2 and the range becomes {0,
        // 2}.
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
    // Inside the marked text an input method is composing: that is typing.
    const auto kind = marked                 ? TextEditHistory::Kind::Typing
                      : selected_.length > 0 ? TextEditHistory::Kind::Other
                                             : TextEditHistory::Kind::DeletingBackward;
    if (!applyEdit(range, "", Edit(kind)))
        return false;
    if (marked) {
        // Deleting inside the marked text shortens it; elsewhere the marking ends.
        if (range.location >= marked->location && range.end() <= marked->end() &&
            marked->length > range.length) {
            // Marked text {3, 4} with {6, 1} deleted becomes {3, 3}. Deleting all of it fails the
            // length test and ends the marking.
            marked_ = Range{marked->location, marked->length - range.length};
        } else {
            marked_.reset();
        }
    }
    return true;
}

// Each call replaces the previous composed text or, at the start, the selection. An empty text
// leaves nothing marked and so cancels the composing.
bool TextInput::setMarkedText(const std::string& text, Range selectedRange) {
    if (!firstResponder_)
        return false;
    const Range range = marked_ ? *marked_ : selected_;
    const auto marked = marked_;
    marked_.reset();
    if (!applyEdit(range, text, Edit(TextEditHistory::Kind::Typing, selectedRange))) {
        marked_ = marked;
        return false;
    }
    return true;
}

// Cut and copy are refused for secure text, which keeps its characters off the pasteboard. The
// selecting actions need some text that is not yet selected.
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
        // Read before the edit removes it, but put on the pasteboard only once the edit is
        // accepted, so a refused cut leaves the pasteboard as it was.
        const std::string cut = textInRange(selected_);
        if (!applyEdit(selected_, "", Edit(TextEditHistory::Kind::Other)))
            return false;
        pasteboard.setString(cut);
        return true;
    }
    if (action == "paste:")
        return insertTextAs(pasteboard.string().value_or(std::string()),
                            TextEditHistory::Kind::Other);
    if (action == "selectAll:") {
        setSelectedRange({0, length()});
        return true;
    }
    if (action == "select:") {
        // The word around the caret: back to the previous and on to the next blank.
        const std::u16string units = utf16::fromUtf8(text_);
        std::size_t start = std::min(selected_.location, units.size());
        std::size_t end = start;
        // In "one two" with the caret at 5, the start goes back to 4 and the end on to 7,
        // selecting {4, 3}. Only spaces and newlines count as blanks.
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

// Commits the composed text as it stands. The characters stay the same; the caret goes behind
// them, and both the selection and the change are reported.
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

bool TextInput::undo() {
    return replayStep(Replay::Undo);
}

bool TextInput::redo() {
    return replayStep(Replay::Redo);
}

// Runs a recorded step backwards or forwards through applyEdit, so the delegate can refuse it; the
// history moves only when the edit goes through.
bool TextInput::replayStep(Replay which) {
    if (!firstResponder_ || secure_)
        return false;
    // What an input method was composing is taken as typed, then undone with the rest.
    if (marked_)
        unmarkText();
    const auto step = which == Replay::Undo ? history_.nextUndo() : history_.nextRedo();
    if (!step)
        return false;
    const std::string& now = which == Replay::Undo ? step->inserted : step->removed;
    const std::string& then = which == Replay::Undo ? step->removed : step->inserted;
    // The range covers what the step left in the text. For "abc" typed at 2, undo looks for "abc"
    // at {2, 3} and replaces it with nothing; redo looks for the empty text there and inserts
    // "abc".
    const Range range{step->location, utf16::length(now)};
    if (textInRange(range) != now) {
        // The text changed in a way the history did not see: it no longer applies.
        history_.clear();
        return false;
    }
    Edit edit(TextEditHistory::Kind::Other);
    edit.replay = which;
    // Redo sets no selection and keeps applyEdit's default, the caret behind the inserted text.
    if (which == Replay::Undo)
        edit.selectionAfter = step->selectionBefore;
    if (!applyEdit(range, then, edit))
        return false;
    caretDidMove();
    return true;
}

}  // namespace ui
