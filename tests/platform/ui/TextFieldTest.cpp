/*
 * Drives a text field through its calls, and at times through window touches and the shared
 * keyboard, then checks its text, selection, delegate calls and drawn pixels. Edits made as a user
 * would need the field to be first responder and are put to the delegate, which logs the question
 * and may refuse; text set in code skips both. Positions and lengths are UTF-16 units throughout,
 * so an emoji counts two or more. The caret tests move time on by hand with advance, since
 * blinking and resting depend on timers.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"

namespace {

using foundation::Range;

// Records the calls and answers as told.
class RecordingFieldDelegate : public ui::TextFieldDelegate {
  public:
    // In the order they came, questions and notices alike, so that a test can compare the whole
    // sequence.
    std::vector<std::string> calls;
    bool allowBegin = true;
    bool allowEnd = true;
    bool allowReturn = true;
    // In UTF-16 units, not characters. The default is far above what the tests type, so it refuses
    // nothing until a test lowers it.
    std::size_t maxLength = 1000;

    bool textFieldShouldBeginEditing(ui::TextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(ui::TextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("didEnd"); }
    bool textFieldShouldReturn(ui::TextField&) override {
        calls.push_back("return");
        return allowReturn;
    }
    bool textField(ui::TextField& field, Range range, const std::string& replacement) override {
        // Logged before the answer is worked out, so a refused change is in the list as well.
        calls.push_back("change " + std::to_string(range.location) + "," +
                        std::to_string(range.length) + " '" + replacement + "'");
        // The length limit a screen applies: the text as it would become.
        const std::string next = foundation::utf16::replacing(field.text(), range, replacement);
        return foundation::utf16::length(next) <= maxLength;
    }
};

// Gives each test a new field with the recording delegate attached. The field is in no window at
// first; tests that send touches place it in one themselves.
class TextFieldTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 200, 30));
        delegate = std::make_shared<RecordingFieldDelegate>();
        field->setDelegate(delegate);
    }
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<RecordingFieldDelegate> delegate;
};

TEST_F(TextFieldTest, TypingGoesThroughTheDelegateInUtf16Units) {
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->insertText("a"));
    EXPECT_TRUE(field->insertText("😀"));  // two units
    EXPECT_TRUE(field->insertText("日"));
    EXPECT_EQ(field->text(), "a😀日");
    // One unit for "a", two for the emoji, one for the kanji: 1 + 2 + 1 = 4, though a person sees
    // three characters.
    EXPECT_EQ(field->length(), 4u);
    EXPECT_EQ(field->selectedRange(), (Range{4, 0}));
    // The last change is asked for at 3 because the emoji took units 1 and 2.
    const std::vector<std::string> expected = {"shouldBegin", "didBegin", "change 0,0 'a'",
                                               "change 1,0 '😀'", "change 3,0 '日'"};
    EXPECT_EQ(delegate->calls, expected);
}

TEST_F(TextFieldTest, DeleteBackwardRemovesWholeCharacters) {
    struct Case {
        std::string text;
        std::string after;
        // In UTF-16 units. The thumb and its skin tone take two each, which gives {1, 4}; the
        // family is three emoji of two units and two joiners of one, 3 * 2 + 2 = 8.
        Range range;  // what the delegate is asked about
    };
    const std::vector<Case> cases = {
        {"ab", "a", {1, 1}},
        {"a😀", "a", {1, 2}},
        {"a👍🏽", "a", {1, 4}},            // emoji with skin tone
        {"a👨‍👩‍👧", "a", {1, 8}},  // joined family
        {"e\u0301", "", {0, 2}},               // letter with accent
        {"日本", "日", {1, 1}},
    };
    for (const auto& c : cases) {
        // Setting the text leaves the caret at its end, so the delete below acts on the last
        // character.
        field->setText(c.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        // Drops the calls made by beginning to edit, so the one call counted below is the change
        // itself.
        delegate->calls.clear();
        EXPECT_TRUE(field->deleteBackward()) << c.text;
        EXPECT_EQ(field->text(), c.after) << c.text;
        ASSERT_EQ(delegate->calls.size(), 1u);
        EXPECT_EQ(delegate->calls[0], "change " + std::to_string(c.range.location) + "," +
                                          std::to_string(c.range.length) + " ''");
        // Ends editing so that the next case sets its text and begins anew, as the first one did.
        field->resignFirstResponder();
    }
}

TEST_F(TextFieldTest, VetoedChangeLeavesTextAndSelection) {
    delegate->maxLength = 3;
    field->setText("ab");
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->insertText("c"));
    // The refusal comes back as false from insertText, and the caret stays at 3 with the text
    // untouched.
    EXPECT_FALSE(field->insertText("d"));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->selectedRange(), (Range{3, 0}));
    // Replacing a selection keeps the length.
    field->setSelectedRange({1, 1});
    // The selected "b" goes as "X" comes in, so the length is 3 - 1 + 1 = 3 and passes the limit
    // that stopped "d".
    EXPECT_TRUE(field->insertText("X"));
    EXPECT_EQ(field->text(), "aXc");
    // The caret stands behind the inserted "X", not at the end of the text.
    EXPECT_EQ(field->selectedRange(), (Range{2, 0}));
}

TEST_F(TextFieldTest, MarkedTextIsReplacedThenCommitted) {
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("x");
    // Kana composition: each step replaces the marked text.
    EXPECT_TRUE(field->setMarkedText("に", {1, 0}));
    EXPECT_EQ(field->markedTextRange(), (Range{1, 1}));
    // The caret is given relative to the composed text: {2, 0} in text marked from 1 puts the
    // field's own selection at 3.
    EXPECT_TRUE(field->setMarkedText("にほ", {2, 0}));
    EXPECT_EQ(field->markedTextRange(), (Range{1, 2}));
    EXPECT_EQ(field->selectedRange(), (Range{3, 0}));
    EXPECT_TRUE(field->setMarkedText("日本", {2, 0}));
    EXPECT_EQ(field->text(), "x日本");
    // Committing only drops the mark. Text and caret stay as they are and the delegate is not
    // asked again, which is why the last call below is still the replacement of {1, 2}.
    EXPECT_TRUE(field->unmarkText());
    EXPECT_FALSE(field->markedTextRange().has_value());
    EXPECT_EQ(field->selectedRange(), (Range{3, 0}));
    // The delegate saw each replacement of the marked range.
    EXPECT_EQ(delegate->calls.back(), "change 1,2 '日本'");
    // Text typed over marked text replaces it.
    field->setMarkedText("😀", {2, 0});
    // The composition starts at the caret left by the commit, 3, and the emoji takes two units.
    EXPECT_EQ(field->markedTextRange(), (Range{3, 2}));
    field->insertText("!");
    EXPECT_EQ(field->text(), "x日本!");
    EXPECT_FALSE(field->markedTextRange().has_value());
}

TEST_F(TextFieldTest, ReturnAsksTheDelegateAndSendsEndOnExit) {
    int exits = 0;
    field->addEventHandler([&](ui::Control&) { ++exits; }, ui::ControlEventEditingDidEndOnExit);
    ASSERT_TRUE(field->becomeFirstResponder());
    // True means the delegate let the return through, not that text went in.
    EXPECT_TRUE(field->insertText("\n"));  // the return key, not a line break
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(exits, 1);
    delegate->allowReturn = false;
    // A refusal stops the event as well: the count stays at the 1 of the first return.
    EXPECT_FALSE(field->pressReturn());
    EXPECT_EQ(exits, 1);
}

TEST_F(TextFieldTest, ReturnKeyOffWhileEmptyWhenEnabledAutomatically) {
    field->setEnablesReturnKeyAutomatically(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The delegate would allow it; it is the empty text that stops the key. The same call goes
    // through once "a" is typed.
    EXPECT_FALSE(field->pressReturn());
    field->insertText("a");
    EXPECT_TRUE(field->pressReturn());
}

TEST_F(TextFieldTest, SettingTextInCodeAsksNobody) {
    field->setText("hello");
    EXPECT_TRUE(delegate->calls.empty());
    // The caret goes behind the new text, so a test that wants it elsewhere has to set the
    // selection after the text.
    EXPECT_EQ(field->selectedRange(), (Range{5, 0}));
    // Typing needs first responder.
    EXPECT_FALSE(field->insertText("x"));
    EXPECT_EQ(field->text(), "hello");
}

TEST_F(TextFieldTest, BeginAndEndCanBeRefused) {
    delegate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    delegate->allowBegin = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate->allowEnd = false;
    // The delegate's no leaves the field first responder, so editing goes on and didEnd is not due
    // yet.
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    // endEditing with force does not ask.
    field->endEditing(true);
    EXPECT_FALSE(field->isFirstResponder());
    // Forcing skips the question but not the notice: the delegate still learns that editing ended.
    EXPECT_EQ(delegate->calls.back(), "didEnd");
}

TEST_F(TextFieldTest, DisabledFieldDoesNotEdit) {
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextFieldTest, ClearButtonAsksThenEmpties) {
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setText("abc");
    // The text alone is not enough: in this mode the button waits until the field is being edited.
    EXPECT_FALSE(field->isClearButtonShown());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isClearButtonShown());
    EXPECT_TRUE(field->pressClearButton());
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, LeftViewPadsTheTextAndTheCaret) {
    auto padding = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 20));
    field->setLeftView(padding);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    EXPECT_DOUBLE_EQ(field->textRectForBounds(field->bounds()).x(), 10);
    field->setText("ab");
    const ui::Rect start = field->caretRectForPosition(0);
    const ui::Rect end = field->caretRectForPosition(2);
    // The caret is a bar centred on its position, so it is the middle, not the left edge, that
    // lies at the 10 points of padding.
    EXPECT_DOUBLE_EQ(start.x() + start.width() / 2, 10);
    EXPECT_GT(end.x(), start.x());
    EXPECT_GT(end.height(), 0);
}

TEST_F(TextFieldTest, ABorderedFieldDrawsItsBorderAndTextOrPlaceholder) {
    field->setFrame({0, 0, 200, 40});
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    auto draw = [&] {
        graphics::Context context(graphics::Size{200, 40}, false, 1);
        // drawRect draws into the context on top of the stack, so the push has to come before it
        // and the pop after it, leaving the stack as it was for the next draw.
        graphics::Context::push(context);
        field->drawRect(field->bounds());
        graphics::Context::pop();
        return context.makeImage();
    };
    // The darkest pixel of columns x0..x1 (inside the border's top and bottom edges for
    // the text's area).
    auto darkest = [](const graphics::Image& image, int x0, int x1) {
        // Only the first channel is read, which is enough to rank white, grey and black. 255 back
        // means no pixel was darker than white.
        int best = 255;
        const int edge = x0 == 0 ? 0 : 3;
        for (int y = edge; y < image.height() - edge; ++y) {
            for (int x = x0; x < x1; ++x)
                best = std::min<int>(best, image.pixel(x, y)[0]);
        }
        return best;
    };
    EXPECT_LT(darkest(draw(), 0, 3), 230) << "the border";
    // Columns 10 to 190 stay clear of the sides of the border, so this is the blank level the
    // placeholder and the text are compared with.
    EXPECT_EQ(darkest(draw(), 10, 190), 255) << "nothing to show";
    field->setPlaceholder(std::string("Nickname"));
    int placeholder = darkest(draw(), 10, 190);
    EXPECT_LT(placeholder, 230);
    // The lower bound tells the grey placeholder from real text, which must come out below 100.
    EXPECT_GT(placeholder, 100) << "grey";
    field->setText(std::string("Alice"));
    EXPECT_LT(darkest(draw(), 10, 190), 100) << "the text in black";
    field->setSecureTextEntry(true);
    EXPECT_EQ(field->displayText(), "•••••");
}

// A secure field draws one bullet for what a person sees as one character, however many
// code units it takes; the caret stands after as many bullets as characters lie before it,
// and a click between bullets lands between those characters.
TEST_F(TextFieldTest, ASecureFieldShowsOneBulletPerCharacterAPersonSees) {
    struct Case {
        const char* text;
        const char* bullets;
        std::size_t afterFirst;  // where the first character ends, in UTF-16 units
    };
    const Case cases[] = {
        {"", "", 0},       {"a", "•", 1},         {"😀", "•", 2},
        {"a😀b", "•••", 1}, {"😀b", "••", 2},       {"👍🏽x", "••", 4},
        {"🇯🇵", "•", 4},    {"e\u0301t", "••", 2}, {"👩‍👩‍👧", "•", 8},
    };
    field->setSecureTextEntry(true);
    // Measured in the field's own font, as the expected caret positions are multiples of this
    // width.
    const double bullet = graphics::TextLayout::sizeOfLine("•", field->font()).width;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        field->setText(std::string(c.text));
        EXPECT_EQ(field->displayText(), c.bullets);
        // An empty text has no first character for the caret to stand behind, so the position
        // checks do not apply.
        if (field->length() == 0)
            continue;
        // Naming TextInput calls its version of the method instead of the field's own. The bar's
        // middle is expected one bullet from the start, however many units the first character
        // takes: 2 for "😀b", 4 for the thumb.
        const double first = field->ui::TextInput::caretRectForPosition(c.afterFirst).x() +
                             field->ui::TextInput::caretRectForPosition(c.afterFirst).width() / 2;
        EXPECT_NEAR(first, bullet, 0.01) << "one bullet before the caret";
        // A little past the first bullet is nearer to the gap behind it than to the next one, so
        // the click must give the end of the first character: 2 in "😀b", not 1 inside the pair.
        EXPECT_EQ(field->ui::TextInput::closestPositionToPoint({bullet * 1.1, 0}), c.afterFirst);
        // A point far to the right falls to the end of the text, counted in units of the real text
        // and not in bullets.
        EXPECT_EQ(field->ui::TextInput::closestPositionToPoint({1e4, 0}), field->length());
    }
}

TEST_F(TextFieldTest, PositionsAndRanges) {
    field->setText("a😀b");
    EXPECT_EQ(field->positionFromPosition(field->beginningOfDocument(), 3),
              std::optional<ui::TextPosition>(3));
    // The text is 4 units long, so 5 lies past the end and -1 before the start. Both give no
    // position instead of the nearest one.
    EXPECT_FALSE(field->positionFromPosition(0, 5).has_value());
    EXPECT_FALSE(field->positionFromPosition(0, -1).has_value());
    // The ends may come in either order: 3 and 1 make the range that starts at 1 and is 2 long.
    EXPECT_EQ(field->textRangeFromPosition(3, 1), (Range{1, 2}));
    EXPECT_EQ(field->offsetFromPosition(0, 4), 4);
    field->setSelectedTextRange({1, 2});
    EXPECT_EQ(field->textInRange(field->selectedTextRange()), "😀");
    // Out-of-range selections are clamped.
    field->setSelectedRange({10, 3});
    // The start is brought back to 4, the end of the text, where no units are left to select, so
    // the length becomes 0.
    EXPECT_EQ(field->selectedRange(), (Range{4, 0}));
}

TEST_F(TextFieldTest, EditMenuCopiesAndPastes) {
    field->setText("hello world");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({0, 5});
    EXPECT_TRUE(field->performEditAction("copy:"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), std::optional<std::string>("hello"));
    // Takes the selection away first, so the paste goes in at the end and "hello" at the start
    // stays.
    field->setSelectedRange({11, 0});
    EXPECT_TRUE(field->performEditAction("paste:"));
    EXPECT_EQ(field->text(), "hello worldhello");
    EXPECT_TRUE(field->showEditMenu());
    EXPECT_TRUE(ui::MenuController::sharedMenuController().isMenuVisible());
}

// A field that never offers the edit menu, so nothing can be pasted into it.
class NoMenuField : public ui::TextField {
  public:
    // Besides refusing every action this hides the shared menu, so merely asking closes a menu
    // that is already up.
    bool canPerformAction(const std::string&, const ui::Object*) const override {
        ui::MenuController::sharedMenuController().setMenuVisible(false);
        return false;
    }
};

TEST_F(TextFieldTest, FieldWithoutMenuRefusesPaste) {
    auto noMenu = std::make_shared<NoMenuField>();
    // Puts text on the pasteboard so that a refused paste is due to the field and not to there
    // being nothing to paste.
    ui::Pasteboard::generalPasteboard().setString("123");
    ASSERT_TRUE(noMenu->becomeFirstResponder());
    EXPECT_FALSE(noMenu->showEditMenu());
    EXPECT_FALSE(noMenu->performEditAction("paste:"));
    EXPECT_EQ(noMenu->text(), "");
    EXPECT_FALSE(ui::MenuController::sharedMenuController().isMenuVisible());
}

TEST_F(TextFieldTest, LongPressShowsTheMenuUnlessTheFieldRefuses) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = showInWindow(root);
    field->setFrame(ui::Rect(10, 100, 200, 30));
    field->setText("hello");
    auto noMenu = std::make_shared<NoMenuField>();
    noMenu->setFrame(ui::Rect(10, 200, 200, 30));
    noMenu->setText("12345");
    root->view()->addSubview(field);
    root->view()->addSubview(noMenu);
    auto& menu = ui::MenuController::sharedMenuController();

    // The point is inside the field that refuses, which covers y 200 to 230. It goes first, while
    // the menu is still hidden, so a menu seen after it could only be its own.
    window->touch(ui::TouchPhase::Began, {20, 210});
    advance(1);
    window->touch(ui::TouchPhase::Ended, {20, 210});
    EXPECT_FALSE(menu.isMenuVisible());

    window->touch(ui::TouchPhase::Began, {20, 110});
    // Holds the touch for a second with no move or lift, which makes it a long press. The menu is
    // checked before the touch ends, as it comes up while the finger is down.
    advance(1);
    EXPECT_TRUE(menu.isMenuVisible());
    // The long press also began editing; the test never calls becomeFirstResponder itself.
    EXPECT_TRUE(field->isFirstResponder());
    window->touch(ui::TouchPhase::Ended, {20, 110});
}

TEST_F(TextFieldTest, SecureEntryDoesNotCopy) {
    field->setSecureTextEntry(true);
    field->setText("secret");
    ASSERT_TRUE(field->becomeFirstResponder());
    // Everything is selected, so the copy is refused for the secure entry and not for an empty
    // selection.
    field->setSelectedRange({0, 6});
    EXPECT_FALSE(field->performEditAction("copy:"));
    EXPECT_EQ(field->displayText(), "••••••");
    EXPECT_GT(field->caretRectForPosition(6).x(), field->caretRectForPosition(0).x());
}

TEST_F(TextFieldTest, TapBeginsEditingThroughTheWindow) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = showInWindow(root);
    field->setFrame(ui::Rect(10, 100, 200, 30));
    root->view()->addSubview(field);
    window->tap({20, 110});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), field);
    // Leaving the window ends editing.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

// The leftmost and rightmost columns holding ink of the text's colour (pure red).
std::pair<int, int> redColumns(const graphics::Image& image) {
    // Starts with left past the last column and right before the first, so an image with no red
    // comes back with left greater than right.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // Pale or half transparent pixels at the edge of a letter do not count, so the columns
            // found may lie slightly inside the true edge. The callers allow a few pixels for
            // that.
            if (p[3] >= 128 && p[0] > 150 && p[1] < 90 && p[2] < 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST_F(TextFieldTest, TheCaretStandsWhereTheTextIsDrawn) {
    struct Case {
        const char* name;
        ui::TextBorderStyle border;
        double leftView;  // width of a left view shown always; 0 for none
        graphics::TextAlignment alignment;
    };
    const Case cases[] = {
        {"plain", ui::TextBorderStyle::None, 0, graphics::TextAlignment::Left},
        {"rounded", ui::TextBorderStyle::RoundedRect, 0, graphics::TextAlignment::Left},
        {"line with margin", ui::TextBorderStyle::Line, 10, graphics::TextAlignment::Left},
        {"bezel", ui::TextBorderStyle::Bezel, 0, graphics::TextAlignment::Left},
        {"rounded, centred", ui::TextBorderStyle::RoundedRect, 0, graphics::TextAlignment::Center},
        {"rounded, right", ui::TextBorderStyle::RoundedRect, 10, graphics::TextAlignment::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = std::make_shared<ui::TextField>(ui::Rect(0, 0, 200, 40));
        shown->setBorderStyle(c.border);
        shown->setTextAlignment(c.alignment);
        shown->setTextColor(graphics::Color::rgb255(255, 0, 0));
        if (c.leftView > 0) {
            shown->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, c.leftView, 20)));
            shown->setLeftViewMode(ui::TextFieldViewMode::Always);
        }
        // "H" has an upright stem at either side, so the outermost ink lies close to both ends of
        // the text.
        shown->setText("HIH");
        const auto [left, right] = redColumns(uitest::drawnByItself(*shown));
        // Fails when nothing red was drawn, before the positions below are compared with
        // meaningless columns.
        ASSERT_LE(left, right);
        // The caret before the first letter touches its left edge, after the last its right
        // (the bar's middle is where the letters meet).
        const auto middle = [&](std::size_t at) {
            const ui::Rect bar = shown->caretRectForPosition(at);
            return bar.x() + bar.width() / 2;
        };
        EXPECT_NEAR(middle(0), left, 2.5);
        // The last inked column is itself part of the letter, so the letter's right edge is one
        // further on.
        EXPECT_NEAR(middle(3), right + 1, 3);
        const ui::Rect caret = shown->caretRectForPosition(0);
        EXPECT_NEAR(caret.y() + caret.height() / 2, 20, 1);  // centred like the line
    }
}

TEST_F(TextFieldTest, ALongTextSlidesToKeepTheCaretInTheField) {
    field->setTextColor(graphics::Color::rgb255(255, 0, 0));
    ASSERT_TRUE(field->becomeFirstResponder());
    // Forty of these letters are wider than the 200 points of the field. They go in one at a time,
    // so the text has to slide as the caret moves on.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(field->insertText("m"));
    const ui::Rect caret = field->caretRectForPosition(field->selectedRange().location);
    EXPECT_LE(caret.maxX(), field->bounds().width());
    EXPECT_GT(caret.x(), field->bounds().width() - 20);
    // What shows is the end of the text, up to the caret.
    const auto [left, right] = redColumns(uitest::drawnByItself(*field));
    EXPECT_NEAR(right + 1, caret.x(), 3);
    // Not edited, it shows its start again.
    field->resignFirstResponder();
    // The caret is still at the end of the text; it is the end of editing that brings the start
    // back into view.
    EXPECT_LE(redColumns(uitest::drawnByItself(*field)).first, 2);
}

TEST_F(TextFieldTest, TheCaretBlinksOnlyWhileEditedAndRestsAfterAWhile) {
    ui::Keyboard::shared().setPhysical(true);
    auto caretInk = [&] {
        // Finds the caret by its blue. Black text and its grey edges never have much blue with
        // little red, so they add nothing to the count.
        return uitest::countInk(uitest::drawnByItself(*field, 2),
                                [](int r, int g, int b) { return b > 200 && r < 60; });
    };
    field->setText("ab");
    EXPECT_FALSE(field->isCaretShown());
    EXPECT_EQ(caretInk(), 0);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isCaretBlinking());
    EXPECT_TRUE(field->isCaretShown());
    EXPECT_GT(caretInk(), 0);
    advance(ui::TextInput::kCaretBlinkSeconds);
    EXPECT_FALSE(field->isCaretShown());
    EXPECT_EQ(caretInk(), 0);
    // Going dark has to ask for a redraw, or the old bar would stay on the screen.
    EXPECT_TRUE(field->needsDisplay());
    advance(ui::TextInput::kCaretBlinkSeconds);
    EXPECT_TRUE(field->isCaretShown());

    // A key shows it at once and starts the blinking again.
    advance(ui::TextInput::kCaretBlinkSeconds);
    // The caret must be in its dark half here, or the key below could not be seen to light it.
    ASSERT_FALSE(field->isCaretShown());
    ASSERT_TRUE(field->insertText("c"));
    EXPECT_TRUE(field->isCaretShown());
    // Less than one full period since the key, so the lit half it started is not over.
    advance(ui::TextInput::kCaretBlinkSeconds * 0.8);
    EXPECT_TRUE(field->isCaretShown());

    // Untouched for a while it stays lit, and nothing runs any more.
    advance(ui::TextInput::kCaretRestSeconds + 1);
    EXPECT_TRUE(field->isCaretShown());
    EXPECT_FALSE(field->isCaretBlinking());
    // The caret ends its blinking lit, and its timer is gone instead of running on unseen.
    EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), 0u);
    // An edit wakes the resting caret just as it restarts a blinking one.
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_TRUE(field->isCaretBlinking());

    // A selection shows no caret.
    field->setSelectedRange({0, 2});
    EXPECT_FALSE(field->isCaretShown());

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isCaretBlinking());
    EXPECT_FALSE(field->isCaretShown());
    EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), 0u);
}

// A desktop's caret wakes at every key and click, whatever the key does: one that leaves the
// text and the caret as they are (the caret already at the start, a shortcut with nothing to
// act on) or a click where the caret already stands shows it and starts the blink again.
TEST_F(TextFieldTest, AnyKeyOrClickWakesTheRestingCaret) {
    ui::Keyboard::shared().setPhysical(true);
    field->setText("ab");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({0, 0});
    const ui::Rect caret = field->caretRectForPosition(0);
    // The middle of the bar, so that the click resolves to position 0, where the caret already is.
    const ui::Point atTheStart{caret.x() + caret.width() / 2, caret.y() + caret.height() / 2};
    const struct {
        const char* what;
        std::function<void()> act;
    } wakers[] = {
        {"Home at the start", [] { ui::Keyboard::shared().pressKey(ui::Keyboard::Key::Home); }},
        {"Ctrl+C with nothing selected",
         [] { ui::Keyboard::shared().pressKey(ui::Keyboard::Key::C, ui::Keyboard::kControl); }},
        {"a click where the caret stands", [&] { field->clickAt(atTheStart, 1); }},
    };
    for (const auto& waker : wakers) {
        SCOPED_TRACE(waker.what);
        // Waits until the caret rests again in each round, so that waking it can only be the work
        // of this round's act.
        advance(ui::TextInput::kCaretRestSeconds + 1);
        ASSERT_FALSE(field->isCaretBlinking());
        waker.act();
        EXPECT_EQ(field->selectedRange(), (Range{0, 0}));
        EXPECT_TRUE(field->isCaretBlinking());
        EXPECT_TRUE(field->isCaretShown());
    }
}

TEST_F(TextFieldTest, NoEditLeavesHalfACharacter) {
    // A caret or selection asked for inside a surrogate pair covers the whole pair.
    struct Case {
        std::string text;
        Range asked;
        // A caret asked for inside a pair moves in front of it: {2, 0} becomes {1, 0}, so the
        // delete takes the "a". A selection grows at both ends instead: {1, 2} over two emoji
        // becomes {0, 4}.
        Range selected;
        std::string afterDelete;
    };
    const std::vector<Case> cases = {
        {"a😀b", {2, 0}, {1, 0}, "😀b"},
        {"a😀b", {2, 1}, {1, 2}, "ab"},
        {"😀😀", {1, 2}, {0, 4}, ""},
        {"a😀", {3, 0}, {3, 0}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        field->setText(c.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setSelectedRange(c.asked);
        EXPECT_EQ(field->selectedRange(), c.selected);
        ASSERT_TRUE(field->deleteBackward());
        EXPECT_EQ(field->text(), c.afterDelete);
        field->resignFirstResponder();
    }

    // An input method may put its caret inside what it composes: deleting there takes the
    // whole character, never half of it.
    field->setText("x");
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(field->setMarkedText("😀", {1, 0}));
    // Inside marked text the caret is kept where the input method put it, 1 + 1 = 2, between the
    // two halves of the emoji.
    ASSERT_EQ(field->selectedRange(), (Range{2, 0}));
    delegate->calls.clear();
    ASSERT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "x");
    // One question, and for both units from 1, although the caret stood at 2.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"change 1,2 ''"});
    EXPECT_EQ(field->text().find("\xEF\xBF\xBD"), std::string::npos);  // no replacement mark
}

}  // namespace
