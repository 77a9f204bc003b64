/*
 * Drives text inputs through the shared keyboard, the pasteboard and simulated taps, and checks
 * the text, selection, caret drawing and undo history that result. The editing tests put a field
 * or a text view in a window, make it first responder, play a list of typing steps and compare the
 * state afterwards; many do so from tables of cases run for both kinds of input. Selections are a
 * start and a length in UTF-16 units, with length 0 for a bare caret. The keyboard and the
 * pasteboard are shared objects, so a test sets the state it depends on before it plays its steps.
 * Later tests read pixels of the drawn input, and a second fixture checks how a tap on a form ends
 * the editing or reaches a button.
 */
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

using foundation::Range;
using Key = ui::Keyboard::Key;
constexpr unsigned kShift = ui::Keyboard::kShift;
constexpr unsigned kCtrl = ui::Keyboard::kControl;

// One step of typing: a text typed, or a key with its modifiers.
struct Press {
    Key key;
    // Defaults to none, so Press{Key::Left} is the bare key. Modifiers are bits joined with |, as
    // in kShift | kCtrl.
    unsigned modifiers = 0;
};
using TypingStep = std::variant<std::string, Press>;

enum class InputKind { Field, View };

// Returning true lets the field go on with its own handling of Return; the count shows that the
// delegate was asked once for each press.
class ReturnCounter : public ui::TextFieldDelegate {
  public:
    bool textFieldShouldReturn(ui::TextField&) override {
        ++returns;
        return true;
    }
    int returns = 0;
};

// Tests here start with a physical keyboard and an empty screen. Inputs are added by edited() and,
// where a test loops over cases, taken off the screen again at the end of each round.
class DesktopEditingTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The flag sits on the shared keyboard and FormTapTest switches it both ways, so it is set
        // here for each test instead of being assumed.
        ui::Keyboard::shared().setPhysical(true);
        root = std::make_shared<ui::ViewController>();
        window = showInWindow(root);
    }

    // An input of `kind` on the screen, edited, holding `text` with the caret at its end.
    std::shared_ptr<ui::TextInput> edited(InputKind kind, const std::string& text) {
        std::shared_ptr<ui::TextInput> input;
        if (kind == InputKind::Field)
            input = std::make_shared<ui::TextField>(ui::Rect(10, 80, 280, 30));
        else
            input = std::make_shared<ui::TextView>(ui::Rect(10, 80, 280, 200));
        root->view()->addSubview(input);
        // Focus has to come before the text, because the keyboard types into the input being
        // edited. Both checks are of the non-fatal kind, so the input is returned even when one
        // fails. With an empty `text` the insertion is still expected to report true.
        EXPECT_TRUE(input->becomeFirstResponder());
        // The text is typed, not set, so it enters the undo history. Tests that need an empty
        // history pass "" here and call setText afterwards.
        EXPECT_TRUE(ui::Keyboard::shared().insertText(text));
        return input;
    }

    // Sends each step to whichever input is being edited. A string step goes in as one insertion,
    // however many letters it has, and a Press goes in as a key. The results of both calls are
    // dropped, so a test that cares whether a key was taken calls pressKey itself.
    static void play(const std::vector<TypingStep>& steps) {
        auto& keyboard = ui::Keyboard::shared();
        for (const TypingStep& step : steps) {
            if (const auto* text = std::get_if<std::string>(&step))
                keyboard.insertText(*text);
            else
                keyboard.pressKey(std::get<Press>(step).key, std::get<Press>(step).modifiers);
        }
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
};

// Each case types its text, which leaves the caret at the end, then plays its steps and compares
// both text and selection.
TEST_F(DesktopEditingTest, KeysMoveTheCaretSelectAndEditInEveryInput) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TypingStep> steps;
        std::string after;
        // Start and length, not start and end: {3, 2} in "hello" is the "lo". The direction of the
        // selection is not visible here; only a later shifted key shows which end is free.
        Range selection;
    };
    const Press left{Key::Left}, right{Key::Right}, home{Key::Home}, end{Key::End};
    const Press shiftLeft{Key::Left, kShift}, shiftRight{Key::Right, kShift};
    // Positions count UTF-16 units while the arrows step over whole characters. In "😀a", Home and
    // Right pass the emoji's two units, and typing "b" puts the caret at 3. Ctrl+Left stops at
    // word starts: from the end of "#tag, word" it goes to 6, then over the space, comma and "tag"
    // to 1, just after the "#". Ctrl+Right stops at word ends: 3, then 7 in "one two three".
    const std::vector<Case> cases = {
        {"left three times then a letter", "#sunset", {left, left, left, "Z"}, "#sunZset", {5, 0}},
        {"left twice, a letter, end", "abcd", {left, left, "X", end}, "abXcd", {5, 0}},
        {"right at the end stays", "ab", {right, "c"}, "abc", {3, 0}},
        {"left at the start stays", "ab", {home, left, "c"}, "cab", {1, 0}},
        {"home then a letter", "hello", {home, "X"}, "Xhello", {1, 0}},
        {"ctrl+home and ctrl+end",
         "hello",
         {Press{Key::Home, kCtrl}, Press{Key::End, kCtrl}, "!"},
         "hello!",
         {6, 0}},
        {"ctrl+left goes by word",
         "one two three",
         {Press{Key::Left, kCtrl}},
         "one two three",
         {8, 0}},
        {"ctrl+left twice",
         "one two three",
         {Press{Key::Left, kCtrl}, Press{Key::Left, kCtrl}},
         "one two three",
         {4, 0}},
        {"ctrl+left passes punctuation",
         "#tag, word",
         {Press{Key::Left, kCtrl}, Press{Key::Left, kCtrl}},
         "#tag, word",
         {1, 0}},
        {"ctrl+right goes to the word's end",
         "one two three",
         {home, Press{Key::Right, kCtrl}, Press{Key::Right, kCtrl}},
         "one two three",
         {7, 0}},
        {"shift+left selects", "hello", {shiftLeft, shiftLeft}, "hello", {3, 2}},
        {"backspace deletes the selection",
         "hello",
         {shiftLeft, shiftLeft, Press{Key::Backspace}},
         "hel",
         {3, 0}},
        {"delete deletes the selection",
         "hello",
         {home, shiftRight, Press{Key::Delete}},
         "ello",
         {0, 0}},
        {"delete takes the character after", "abc", {home, Press{Key::Delete}}, "bc", {0, 0}},
        {"delete at the end does nothing", "abc", {Press{Key::Delete}}, "abc", {3, 0}},
        {"typing replaces the selection",
         "hello",
         {Press{Key::Left, kShift | kCtrl}, "bye"},
         "bye",
         {3, 0}},
        {"shift moves the free end back over the anchor",
         "hello",
         {home, shiftRight, shiftRight, shiftRight, shiftLeft},
         "hello",
         {0, 2}},
        {"shift+end from the middle",
         "hello",
         {home, right, Press{Key::End, kShift}},
         "hello",
         {1, 4}},
        {"left collapses a selection to its start",
         "hello",
         {shiftLeft, shiftLeft, left},
         "hello",
         {3, 0}},
        {"right collapses a selection to its end",
         "hello",
         {home, shiftRight, shiftRight, right},
         "hello",
         {2, 0}},
        {"ctrl+a selects everything", "hello", {Press{Key::A, kCtrl}}, "hello", {0, 5}},
        {"ctrl+a then typing", "hello", {Press{Key::A, kCtrl}, "x"}, "x", {1, 0}},
        {"a plain letter key is no shortcut", "hello", {Press{Key::A}}, "hello", {5, 0}},
        {"copy and paste",
         "abc",
         {Press{Key::A, kCtrl}, Press{Key::C, kCtrl}, end, Press{Key::V, kCtrl}},
         "abcabc",
         {6, 0}},
        {"cut and paste",
         "abc",
         {home, shiftRight, Press{Key::X, kCtrl}, end, Press{Key::V, kCtrl}},
         "bca",
         {3, 0}},
        {"an emoji is one step", "a😀", {left, "b"}, "ab😀", {2, 0}},
        {"an emoji is one step forward", "😀a", {home, right, "b"}, "😀ba", {3, 0}},
        {"a letter with its mark is one step", "e\u0301x", {left, left, "a"}, "ae\u0301x", {1, 0}},
    };
    for (InputKind kind : {InputKind::Field, InputKind::View}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == InputKind::Field ? " (field)" : " (view)"));
            // The pasteboard outlives a case. Emptied here, it can give the paste cases only what
            // they copied or cut themselves.
            ui::Pasteboard::generalPasteboard().setString(std::nullopt);
            auto input = edited(kind, c.text);
            play(c.steps);
            EXPECT_EQ(input->text(), c.after);
            EXPECT_EQ(input->selectedRange(), c.selection);
            // Taken off the screen so that the next case's input, made with the same frame origin,
            // does not share its place with this one.
            input->removeFromSuperview();
        }
    }
}

// Vertical movement works on lines as laid out, so the test covers typed line breaks first, then
// lines that come from wrapping, then a field with its single line.
TEST_F(DesktopEditingTest, UpDownHomeAndEndFollowTheLinesOfATextView) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TypingStep> steps;
        // Only a place is needed, since the steps hold no Shift and the expected selection is
        // always empty.
        std::size_t caret;
    };
    const Press up{Key::Up}, down{Key::Down}, home{Key::Home}, end{Key::End};
    // The caret starts at the end of the last line. In "abcd\nx\nabcd" that is 11, column 4: the
    // first Up stops after the "x" at 6, and the second returns to column 4 of the first line, at
    // 4, so the wanted column must survive the short line. In "abcd\nabcd", Ctrl+Home, Right and
    // Down go 0, 1, 6, as the second line starts at 5.
    const std::vector<Case> cases = {
        {"up keeps the column", "abcd\nabcd", {Press{Key::Left}, up}, 3},
        {"up from the first line goes to the start", "abcd\nefgh", {up, up}, 0},
        {"down from the last line goes to the end",
         "abcd\nefgh",
         {Press{Key::Home, kCtrl}, down, down},
         9},
        {"down keeps the column",
         "abcd\nabcd",
         {Press{Key::Home, kCtrl}, Press{Key::Right}, down},
         6},
        {"up to a shorter line stops at its end", "ab\nefgh", {up}, 2},
        {"the column is kept past a short line", "abcd\nx\nabcd", {up, up}, 4},
        {"home goes to the line's start", "abcd\nefgh", {home}, 5},
        {"end goes to the line's end, before its break",
         "abcd\nefgh",
         {Press{Key::Home, kCtrl}, end},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = edited(InputKind::View, c.text);
        play(c.steps);
        EXPECT_EQ(input->selectedRange(), (Range{c.caret, 0}));
        input->removeFromSuperview();
    }
    // A line wrapped by the layout: Home and End keep to the line as drawn.
    auto wrapped = edited(InputKind::View,
                          "one two three four five six seven eight nine ten eleven twelve "
                          "thirteen fourteen fifteen sixteen seventeen eighteen");
    // The caret's y tells which drawn line a position belongs to. The line's start depends on the
    // font's metrics, so it is found from the layout instead of being written as a number.
    const double lastLine = wrapped->caretRectForPosition(wrapped->length()).y();
    ASSERT_GT(lastLine, wrapped->caretRectForPosition(0).y()) << "the text must wrap";
    std::size_t lineStart = wrapped->length();
    // Walks back while the position before still has its caret on the last line. It stops at the
    // first position of that line, which is where Home must go.
    while (lineStart > 0 && wrapped->caretRectForPosition(lineStart - 1).y() == lastLine)
        --lineStart;
    play({Press{Key::Home}});
    EXPECT_EQ(wrapped->selectedRange(), (Range{lineStart, 0}));
    play({Press{Key::End}});
    EXPECT_EQ(wrapped->selectedRange(), (Range{wrapped->length(), 0}));
    // Left from the start of the last line steps onto the line above, and Home then goes to the
    // start of that one. The place must be above the last line and yet not 0, which also needs the
    // text to wrap into at least three lines.
    play({Press{Key::Home}, Press{Key::Left}, Press{Key::Home}});
    EXPECT_LT(wrapped->caretRectForPosition(wrapped->selectedRange().location).y(), lastLine);
    EXPECT_GT(wrapped->selectedRange().location, 0u);
    wrapped->removeFromSuperview();

    // A text field has one line: up and down go to its ends.
    auto field = edited(InputKind::Field, "abcd");
    play({Press{Key::Up}});
    EXPECT_EQ(field->selectedRange(), (Range{0, 0}));
    play({Press{Key::Down}});
    EXPECT_EQ(field->selectedRange(), (Range{4, 0}));
}

// In a field, Return asks the delegate and leaves the text alone; in a text view it types a line
// break at the caret.
TEST_F(DesktopEditingTest, ReturnActsAsTheInputSays) {
    auto counter = std::make_shared<ReturnCounter>();
    // edited() returns the common base type, and setDelegate for a field's delegate needs the
    // field itself.
    auto field = std::dynamic_pointer_cast<ui::TextField>(edited(InputKind::Field, "ab"));
    field->setDelegate(counter);
    EXPECT_TRUE(ui::Keyboard::shared().pressKey(Key::Return));
    EXPECT_EQ(counter->returns, 1);
    EXPECT_EQ(field->text(), "ab");
    field->removeFromSuperview();

    auto view = edited(InputKind::View, "ab");
    // Moves the caret between the two letters, so the break has to land at the caret and not
    // merely at the end: "ab" becomes "a\nb".
    ui::Keyboard::shared().pressKey(Key::Left);
    EXPECT_TRUE(ui::Keyboard::shared().pressKey(Key::Return));
    EXPECT_EQ(view->text(), "a\nb");
}

// The second input is both added after the first and placed below it, so Tab has a clear next one.
// Shift+Tab goes back, and Escape ends the editing without passing it on.
TEST_F(DesktopEditingTest, TabAndShiftTabMoveBetweenTheScreensInputs) {
    auto first = edited(InputKind::Field, "");
    auto second = std::make_shared<ui::TextView>(ui::Rect(10, 300, 280, 60));
    root->view()->addSubview(second);
    EXPECT_TRUE(ui::Keyboard::shared().pressKey(Key::Tab));
    EXPECT_TRUE(second->isFirstResponder());
    // In a text view too Tab moves on rather than typing.
    EXPECT_EQ(second->text(), "");
    EXPECT_TRUE(ui::Keyboard::shared().pressKey(Key::Tab, kShift));
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().pressKey(Key::Escape));
    EXPECT_FALSE(first->isFirstResponder());
    // Nothing edited: the keys are nobody's.
    EXPECT_FALSE(ui::Keyboard::shared().pressKey(Key::Left));
    EXPECT_FALSE(ui::Keyboard::shared().pressKey(Key::A, kCtrl));
}

// Copy and cut must both leave the pasteboard as it was, and cut must not remove the text either.
TEST_F(DesktopEditingTest, ASecureFieldGivesNothingToTheClipboard) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(edited(InputKind::Field, ""));
    field->setSecureTextEntry(true);
    ui::Keyboard::shared().insertText("secret");
    // A known value is put there first, so that a write of an empty string would show up as well
    // as a write of the secret.
    ui::Pasteboard::generalPasteboard().setString("before");
    play({Press{Key::A, kCtrl}, Press{Key::C, kCtrl}, Press{Key::X, kCtrl}});
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "before");
    EXPECT_EQ(field->text(), "secret");
    // By word it goes to the ends: the words are not shown.
    play({Press{Key::End}, Press{Key::Left, kCtrl}});
    EXPECT_EQ(field->selectedRange(), (Range{0, 0}));
}

// Covers what makes one undo step. Typing in a row joins into one run, as do deletions in a row; a
// caret move, a paste, a cut or a change between typing and deleting starts a new step. Undo
// restores the selection along with the text.
TEST_F(DesktopEditingTest, CtrlZAndCtrlShiftZUndoAndRedoTheEditsInEveryInput) {
    struct Case {
        const char* name;
        std::string text;  // set in code: where the history starts
        std::vector<TypingStep> steps;
        std::string after;
        Range selection;
    };
    // Two chords redo, Ctrl+Shift+Z and Ctrl+Y, and the cases use both.
    const Press undo{Key::Z, kCtrl}, redo{Key::Z, kCtrl | kShift}, redoY{Key::Y, kCtrl};
    const Press left{Key::Left}, home{Key::Home}, backspace{Key::Backspace};
    const Press shiftLeft{Key::Left, kShift}, paste{Key::V, kCtrl};
    // Follow "undo all, redo all": "one", Left to 2, then "two" gives "ontwoe" with the caret at
    // 5. The first undo removes "two", the second "one"; the two redos bring them back in the
    // order they were typed, ending at 5 again. Where a step replaced a selection, its undo
    // selects the old text once more, as {3, 2} for the "lo" of "hello", while its redo leaves a
    // bare caret after the new text.
    const std::vector<Case> cases = {
        {"nothing typed, nothing to undo", "ab", {undo}, "ab", {2, 0}},
        {"nothing undone, nothing to redo", "ab", {"c", redo}, "abc", {3, 0}},
        {"a typed run is one step", "ab", {"c", "d", "e", undo}, "ab", {2, 0}},
        {"and comes back whole", "ab", {"c", "d", "e", undo, redo}, "abcde", {5, 0}},
        {"ctrl+y redoes too", "ab", {"c", "d", undo, redoY}, "abcd", {4, 0}},
        {"z and y without ctrl are no shortcut",
         "ab",
         {"c", Press{Key::Z}, Press{Key::Y}},
         "abc",
         {3, 0}},
        {"a caret move ends the run", "ab", {"c", left, "x", undo}, "abc", {2, 0}},
        {"each run is undone in turn", "ab", {"c", left, "x", undo, undo}, "ab", {2, 0}},
        {"backspaces are one step",
         "hello",
         {backspace, backspace, backspace, undo},
         "hello",
         {5, 0}},
        {"typing after backspaces is another", "abc", {backspace, "x", undo}, "ab", {2, 0}},
        {"deletes forward are one step",
         "hello",
         {home, Press{Key::Delete}, Press{Key::Delete}, undo},
         "hello",
         {0, 0}},
        {"a paste is a step of its own", "ab", {"c", paste, undo}, "abc", {3, 0}},
        {"the paste comes back", "ab", {"c", paste, undo, redo}, "abcXY", {5, 0}},
        {"a paste over a selection gives it back selected",
         "hello",
         {shiftLeft, shiftLeft, paste, undo},
         "hello",
         {3, 2}},
        {"a cut gives back the text, selected",
         "hello",
         {shiftLeft, shiftLeft, Press{Key::X, kCtrl}, undo},
         "hello",
         {3, 2}},
        {"the cut again",
         "hello",
         {shiftLeft, shiftLeft, Press{Key::X, kCtrl}, undo, redo},
         "hel",
         {3, 0}},
        {"a selection typed over comes back selected",
         "hello",
         {Press{Key::A, kCtrl}, "b", "y", "e", undo},
         "hello",
         {0, 5}},
        {"and the typing over it again",
         "hello",
         {Press{Key::A, kCtrl}, "b", "y", "e", undo, redo},
         "bye",
         {3, 0}},
        {"a selection deleted is one step, the backspaces after it another",
         "hello",
         {shiftLeft, shiftLeft, backspace, backspace, undo},
         "hel",
         {3, 0}},
        {"a new edit ends what could be redone", "ab", {"c", undo, "x", redo}, "abx", {3, 0}},
        {"undo all, redo all", "", {"one", left, "two", undo, undo, redo, redo}, "ontwoe", {5, 0}},
        {"a character and its mark come back whole",
         "",
         {"e\u0301", undo, redo},
         "e\u0301",
         {2, 0}},
    };
    for (InputKind kind : {InputKind::Field, InputKind::View}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == InputKind::Field ? " (field)" : " (view)"));
            // What the paste cases insert: "abc" becomes "abcXY" with the caret at 5. The cut
            // cases overwrite it, so it is set anew for each case.
            ui::Pasteboard::generalPasteboard().setString("XY");
            auto input = edited(kind, "");
            // Text set in code leaves nothing to undo, so the history holds the steps alone. The
            // caret ends up after the text, as the first case shows with {2, 0} for "ab".
            input->setText(c.text);
            play(c.steps);
            EXPECT_EQ(input->text(), c.after);
            EXPECT_EQ(input->selectedRange(), c.selection);
            input->removeFromSuperview();
        }
    }
}

// Marked text is provisional: each setMarkedText replaces the one before, and insertText replaces
// the marked text with the final one. None of the passing stages may become an undo step.
TEST_F(DesktopEditingTest, AnInputMethodsComposingIsUndoneWithTheTypingAroundIt) {
    auto input = edited(InputKind::Field, "");
    auto& keyboard = ui::Keyboard::shared();
    keyboard.insertText("a");
    // The two numbers place the selection inside the marked text, here an empty one after its only
    // letter.
    keyboard.setMarkedText("k", 1, 0);
    keyboard.setMarkedText("ka", 2, 0);
    keyboard.insertText("\u304B");
    keyboard.insertText("b");
    ASSERT_EQ(input->text(), "a\u304Bb");
    play({Press{Key::Z, kCtrl}});
    // One undo clears everything, because the letter before, the composed character and the letter
    // after all belong to a single typed run.
    EXPECT_EQ(input->text(), "");
    play({Press{Key::Z, kCtrl | kShift}});
    EXPECT_EQ(input->text(), "a\u304Bb");
    // Undone while still composing: the composed text is taken as typed first.
    input->setText("");
    keyboard.insertText("a");
    keyboard.setMarkedText("k", 1, 0);
    play({Press{Key::Z, kCtrl}});
    EXPECT_EQ(input->text(), "");
    // The mark has to go along with the text; a range left behind would point into text that is no
    // longer there.
    EXPECT_FALSE(input->markedTextRange().has_value());
}

// A length cap as screens set one, counting the editing-changed events of a field and the
// did-change calls of a text view.
class CappingDelegate : public ui::TextFieldDelegate, public ui::TextViewDelegate {
  public:
    // Both overloads hand over to allows(), so a field and a text view are judged and recorded
    // alike.
    bool textField(ui::TextField& field, Range range, const std::string& replacement) override {
        return allows(field.text(), range, replacement);
    }
    bool textView(ui::TextView& view, Range range, const std::string& replacement) override {
        return allows(view.text(), range, replacement);
    }
    // Only a text view reports changes this way. For a field the test adds an editing-changed
    // handler that raises the same counter.
    void textViewDidChange(ui::TextView&) override { ++changes; }

    // The longest length still allowed, in UTF-16 units. The test changes it between an undo and a
    // redo.
    std::size_t cap = 5;
    int changes = 0;
    // One entry for each question, as "location,length 'replacement'". "0,5 ''" asks to remove the
    // first five units.
    std::vector<std::string> asked;

  private:
    // Notes the question before judging it, so refused edits are listed too. The length is taken
    // from the text as it would be after the edit: adding "f" to "abcde" gives 6, over a cap of 5,
    // and is refused, while exactly 5 passes.
    bool allows(const std::string& text, Range range, const std::string& replacement) {
        asked.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + " '" +
                        replacement + "'");
        return foundation::utf16::length(foundation::utf16::replacing(text, range, replacement)) <=
               cap;
    }
};

// Undo and redo take the same path as typing: the delegate is asked first, and a change is
// reported only when the edit goes through.
TEST_F(DesktopEditingTest, AnUndoOrRedoIsAnEditTheDelegateAllowsAndHears) {
    for (InputKind kind : {InputKind::Field, InputKind::View}) {
        SCOPED_TRACE(kind == InputKind::Field ? "field" : "view");
        auto delegate = std::make_shared<CappingDelegate>();
        auto input = edited(kind, "");
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) {
            field->setDelegate(delegate);
            // The lambda holds its own shared pointer to the delegate, so the counter lives as
            // long as the handler.
            field->addEventHandler([delegate](ui::Control&) { ++delegate->changes; },
                                   ui::ControlEventEditingChanged);
        } else {
            std::dynamic_pointer_cast<ui::TextView>(input)->setDelegate(delegate);
        }
        play({"abc", "de", "f"});
        EXPECT_EQ(input->text(), "abcde") << "the cap holds for typing";
        // Typing has already asked and reported, so both records are emptied to leave only what
        // the undo does.
        delegate->asked.clear();
        delegate->changes = 0;
        play({Press{Key::Z, kCtrl}});
        EXPECT_EQ(input->text(), "");
        // "abc" and "de" were typed as one run, so the delegate gets a single question for all
        // five units instead of one for each insertion.
        EXPECT_EQ(delegate->asked, (std::vector<std::string>{"0,5 ''"}));
        EXPECT_EQ(delegate->changes, 1);
        // The cap lowered meanwhile: the redo would pass it, and is refused, and stays.
        delegate->cap = 4;
        play({Press{Key::Z, kCtrl | kShift}});
        EXPECT_EQ(input->text(), "");
        EXPECT_EQ(delegate->changes, 1);
        // A refused redo must not be used up: it stays available and succeeds below once the cap
        // allows it.
        EXPECT_TRUE(input->canRedo());
        // At the cap itself it passes.
        delegate->cap = 5;
        play({Press{Key::Y, kCtrl}});
        EXPECT_EQ(input->text(), "abcde");
        // Only the last entry is compared, since the refused redo was put to the delegate as well
        // and is in the list before it.
        EXPECT_EQ(delegate->asked.back(), "0,0 'abcde'");
        EXPECT_EQ(delegate->changes, 2);
        input->removeFromSuperview();
    }
}

// Colours the text anew after each edit, as the comment and caption views colour their
// hashtags: the same string set again, the selection put back where it was.
class Restyler : public ui::TextViewDelegate {
  public:
    void textViewDidChange(ui::TextView& view) override {
        // Read before the text is replaced and set again after it, so the caret stays where the
        // edit left it. Without this the next letter could go in at another place.
        const Range selection = view.selectedRange();
        graphics::AttributedString styled(view.text(), view.font(), view.textColor());
        // Colours the first unit only, which in this test is the "#" that stands there throughout.
        styled.setColor(graphics::Color::rgb255(230, 40, 120), {0, 1});
        view.setAttributedText(styled);
        view.setSelectedRange(selection);
    }
};

// The view is restyled after each letter, in the middle of a typed run. Setting an equal string
// must neither clear the history nor split the run, so one undo still removes all of "abc".
TEST_F(DesktopEditingTest, TheSameTextStyledAnewKeepsTheHistory) {
    auto restyler = std::make_shared<Restyler>();
    auto view = std::dynamic_pointer_cast<ui::TextView>(edited(InputKind::View, ""));
    // Set before the delegate is attached and in code, so the history starts empty at "#xy" with
    // the caret at 3.
    view->setText("#xy");
    view->setDelegate(restyler);
    // Left goes to 2, the letters make "#xabcy" with the caret at 5, and the undo returns to "#xy"
    // at 2. The redo below leads back to 5.
    play({Press{Key::Left}, "a", "b", "c", Press{Key::Z, kCtrl}});
    EXPECT_EQ(view->text(), "#xy");
    EXPECT_EQ(view->selectedRange(), (Range{2, 0}));
    play({Press{Key::Z, kCtrl | kShift}});
    EXPECT_EQ(view->text(), "#xabcy");
    EXPECT_EQ(view->selectedRange(), (Range{5, 0}));
}

// Three things empty the history or keep it empty: turning secure entry on, typing while it is on,
// and setting the text in code.
TEST_F(DesktopEditingTest, ASecureFieldOrATextSetInCodeLeavesNothingToUndo) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(edited(InputKind::Field, "typed"));
    field->setSecureTextEntry(true);
    EXPECT_FALSE(field->canUndo()) << "what was typed before it became secure is forgotten";
    ui::Keyboard::shared().insertText("secret");
    EXPECT_FALSE(field->canUndo());
    // With nothing to undo, the shortcut must leave the text as it is, including the part typed
    // before the field became secure.
    play({Press{Key::Z, kCtrl}});
    EXPECT_EQ(field->text(), "typedsecret");
    field->setSecureTextEntry(false);
    ui::Keyboard::shared().insertText("abc");
    // Shows that history is kept again once secure entry is off; otherwise the check after setText
    // would prove nothing.
    ASSERT_TRUE(field->canUndo());
    field->setText("set in code");
    EXPECT_FALSE(field->canUndo());
    play({Press{Key::Z, kCtrl}});
    EXPECT_EQ(field->text(), "set in code");
    // Not being edited, it undoes nothing.
    ui::Keyboard::shared().insertText("!");
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->undo());
    EXPECT_EQ(field->text(), "set in code!");
}

// The pasteboard is joined to a pair of functions, the first to read the outside clipboard and the
// second to write it. A paste has to ask the first, and a copy has to reach the second.
TEST_F(DesktopEditingTest, TheDesktopClipboardIsReadAndWritten) {
    std::string desktop = "from another program";
    // Both functions refer to the local `desktop`, so they must not stay in the shared pasteboard
    // after the test returns.
    ui::Pasteboard::generalPasteboard().setDesktopClipboard(
        {[&] { return std::optional<std::string>(desktop); },
         [&](const std::string& text) { desktop = text; }});
    auto input = edited(InputKind::View, "x");
    play({Press{Key::V, kCtrl}});
    EXPECT_EQ(input->text(), "xfrom another program");
    play({Press{Key::A, kCtrl}, Press{Key::C, kCtrl}});
    EXPECT_EQ(desktop, "xfrom another program");
    // Unhooks the functions while `desktop` still exists. The checks above are non-fatal, so a
    // failing one does not skip this line.
    ui::Pasteboard::generalPasteboard().setDesktopClipboard({});
}

TEST_F(DesktopEditingTest, AClickPlacesTheCaretAndADoubleClickSelectsAWord) {
    for (InputKind kind : {InputKind::Field, InputKind::View}) {
        SCOPED_TRACE(kind == InputKind::Field ? "field" : "view");
        auto input = edited(kind, "alpha beta gamma");
        // Editing is ended first, so the tap has to do both: start the editing and place the
        // caret.
        ASSERT_TRUE(input->resignFirstResponder());
        // Where the caret after "alpha b" stands, a click lands on the caret's spot.
        const ui::Rect target = input->caretRectForPosition(7);
        // A point just right of the caret and halfway down its height, turned from the input's
        // coordinates into the window's, where taps are given.
        const ui::Point inWindow =
            input->convertPointToView({target.x() + 1, target.y() + target.height() / 2}, nullptr);
        window->tap(inWindow);
        EXPECT_TRUE(input->isFirstResponder());
        EXPECT_EQ(input->selectedRange(), (Range{7, 0}));
        // Again at once: the second click of a double-click.
        window->tap(inWindow);
        EXPECT_EQ(input->selectedRange(), (Range{6, 4}));
        // Lets enough time pass for the next tap to count as a new single click and not as a third
        // one.
        advance(1);
        const ui::Rect start = input->caretRectForPosition(0);
        window->tap(input->convertPointToView({start.x(), start.y() + 2}, nullptr));
        EXPECT_EQ(input->selectedRange(), (Range{0, 0}));
        input->removeFromSuperview();
    }
}

// The columns of the caret's blue in a picture of the input.
std::pair<int, int> caretColumns(const graphics::Image& image) {
    // Starting values that no pixel can give: if no column matches, left stays greater than right,
    // which the caller checks. Otherwise both ends are included in the result.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // Accepts pixels at least half opaque whose blue is high, red low and green in the
            // middle. The bounds leave some room for soft edges while keeping dark or neutral text
            // out.
            if (p[3] >= 128 && p[2] > 200 && p[0] < 60 && p[1] > 90 && p[1] < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// Compares the drawn caret with the place the layout reports for it, also in an empty input, where
// there is no letter to measure from.
TEST_F(DesktopEditingTest, TheCaretIsDrawnAtTheInsertionPointWithTextAndWithout) {
    struct Case {
        InputKind kind;
        std::string text;
        int lefts;  // Left presses after typing
    };
    // In "one\ntwo" no Left leaves the caret at 7 on the second line, and five put it at 2 on the
    // first, so both lines are tried.
    const std::vector<Case> cases = {
        {InputKind::Field, "", 0},        {InputKind::Field, "hello", 0},
        {InputKind::Field, "hello", 3},   {InputKind::View, "", 0},
        {InputKind::View, "hello", 0},    {InputKind::View, "hello", 3},
        {InputKind::View, "one\ntwo", 0}, {InputKind::View, "one\ntwo", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.kind == InputKind::Field ? "field '" : "view '") + c.text + "' left " +
                     std::to_string(c.lefts));
        auto input = edited(c.kind, c.text);
        for (int i = 0; i < c.lefts; ++i)
            ui::Keyboard::shared().pressKey(Key::Left);
        ASSERT_TRUE(input->isCaretShown());
        const ui::Rect caret = input->caretRectForPosition(input->selectedRange().location);
        const auto [left, right] = caretColumns(uitest::drawnByItself(*input));
        // Fatal, because with no caret found the columns are only the starting values and the
        // checks after it would mean nothing.
        ASSERT_LE(left, right) << "no caret drawn";
        EXPECT_NEAR(left, caret.x(), 1);
        EXPECT_LE(right - left, 3);
        input->removeFromSuperview();
    }
}

// Finds the caret by comparing two pictures, one in each half of the blink, so it does not depend
// on the caret's colour. It then checks the bar's width, its place, and that no letter lies under
// it.
TEST_F(DesktopEditingTest, TheCaretIsAThinBarBetweenTwoLettersThatCoversNeither) {
    struct Case {
        InputKind kind;
        std::string text;
        // In "Outside" place 4 is between "s" and "i"; in "mini" place 3 is before the last "i".
        // Narrow letters leave the least room for the bar.
        std::size_t at;  // the caret's place: before the narrow letter
        double scale;
        // One point wide at any scale, so the pixels follow the scale: 1 at scale 1, 2 at scale 2.
        int pixels;  // the bar's width
    };
    const std::vector<Case> cases = {
        {InputKind::Field, "Outside", 4, 1, 1}, {InputKind::Field, "Outside", 4, 2, 2},
        {InputKind::View, "Outside", 4, 1, 1},  {InputKind::View, "Outside", 4, 2, 2},
        {InputKind::Field, "lil", 1, 2, 2},     {InputKind::Field, "mini", 3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.kind == InputKind::Field ? "field '" : "view '") + c.text + "' at " +
                     std::to_string(c.at) + " scale " + std::to_string(int(c.scale)));
        auto input = edited(c.kind, c.text);
        input->setTextColor(graphics::Color::rgb255(255, 0, 0));
        input->setSelectedRange({c.at, 0});
        ASSERT_TRUE(input->isCaretShown());
        const ui::Rect caret = input->caretRectForPosition(c.at);
        EXPECT_DOUBLE_EQ(caret.width(), 1);
        const graphics::Image lit = uitest::drawnByItself(*input, c.scale);
        // The other half of the blink: the same text without the caret.
        advance(ui::TextInput::kCaretBlinkSeconds);
        ASSERT_FALSE(input->isCaretShown());
        const graphics::Image unlit = uitest::drawnByItself(*input, c.scale);
        std::vector<int> columns;
        for (int x = 0; x < lit.width(); ++x) {
            for (int y = 0; y < lit.height(); ++y) {
                // Compares the four bytes of one pixel. A single differing pixel is enough to
                // count the column, hence the break; each column is added once, in rising order.
                if (!std::equal(lit.pixel(x, y), lit.pixel(x, y) + 4, unlit.pixel(x, y))) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        ASSERT_FALSE(columns.empty()) << "no caret drawn";
        EXPECT_EQ(int(columns.size()), c.pixels);
        // Holds only if the columns have no gap between them: the span from first to last equals
        // their count.
        EXPECT_EQ(columns.back() - columns.front() + 1, int(columns.size()));
        // Where the letters meet, inside the bar.
        const double middle = (caret.x() + caret.width() / 2) * c.scale;
        EXPECT_GE(middle, columns.front());
        EXPECT_LE(middle, columns.back() + 1);
        // No letter has ink where the bar is: both stay whole (a letter's edge may fade into
        // the bar's pixels below what an eye sees, a sixteenth).
        int covered = 0;
        // Looks at the picture without the caret, since in the other one the bar itself would
        // count as ink. The value read is the pixel's opacity, which is 0 where nothing was drawn.
        for (int x : columns)
            for (int y = 0; y < unlit.height(); ++y)
                covered += unlit.pixel(x, y)[3] > 16;
        EXPECT_EQ(covered, 0);
        input->removeFromSuperview();
    }
}

// The input drawn over a white ground, as a screen shows it.
graphics::Image drawnOnWhite(ui::TextInput& input) {
    graphics::Context context(input.bounds().size, true, 1);
    // Makes the context the current one for the drawing calls below. It must be popped again, or
    // later drawing would go into this picture.
    graphics::Context::push(context);
    context.setFillColor(graphics::Color::white());
    context.fillRect({0, 0, input.bounds().width(), input.bounds().height()});
    // Moves the origin of the bounds to the picture's corner, so that an input whose bounds do not
    // start at 0, 0 is still drawn inside it.
    context.translate(-input.bounds().x(), -input.bounds().y());
    input.drawRect(input.bounds());
    // Called after the text, so that the selection's tint lies over the letters.
    input.drawEditingMarks();
    graphics::Context::pop();
    return context.makeImage();
}

// Goes from a selection on one line to one that reaches the second line, then to none, checking
// the rectangles and the tinted pixels.
TEST_F(DesktopEditingTest, ASelectionIsDrawnTintedOverItsText) {
    auto input = edited(InputKind::View, "first line\nsecond line");
    // The caret starts at the end of the second line, column 11. The first line has only 10
    // letters, so Up stops at 10, and Shift+Ctrl+Home selects from there back to 0.
    play({Press{Key::Up}, Press{Key::Home, kShift | kCtrl}});
    ASSERT_EQ(input->selectedRange(), (Range{0, 10}));
    EXPECT_FALSE(input->isCaretShown());
    const auto rects = input->selectionRects();
    ASSERT_EQ(rects.size(), 1u);
    // Asks for clearly more blue than red. The white ground has equal parts of both and so does
    // not count.
    const auto tinted = [](int r, int g, int b) { return b > 200 && r > 120 && b - r > 40; };
    const int selected = uitest::countInk(drawnOnWhite(*input), tinted);
    // A third of the rectangle's area is a loose lower bound, as letters under the tint take some
    // of its pixels out of the count.
    EXPECT_GT(selected, int(rects[0].width() * rects[0].height() / 3));
    // Over two lines: the rest of the first line and the start of the second.
    play({Press{Key::Down, kShift}});
    EXPECT_EQ(input->selectionRects().size(), 2u);
    // Collapsed: no tint left (the caret's soft edges aside).
    play({Press{Key::Right}});
    EXPECT_LT(uitest::countInk(drawnOnWhite(*input), tinted), 6);
}

}  // namespace

namespace {

// A form as the screens make one: a field, a button, and while the field edits a tap
// recogniser on the screen's view that ends the editing.
class FormTapTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        root = std::make_shared<ui::ViewController>();
        window = showInWindow(root);
        field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 280, 30));
        button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({20, 150, 280, 44});
        // Notes whether the field was still being edited at the moment the button acted, which is
        // what differs between desktop and phone.
        button->addEventHandler(
            [this](ui::Control&) {
                ++pressed;
                editingWhenPressed = field->isFirstResponder();
            },
            ui::ControlEventTouchUpInside);
        root->view()->addSubview(field);
        root->view()->addSubview(button);
        field->addEventHandler(
            [this](ui::Control&) {
                // A new recogniser for each start of editing. It goes on the screen's view, so it
                // hears taps that fall outside the field and the button.
                closer = std::make_shared<ui::TapGestureRecognizer>();
                closer->addHandler([this](ui::GestureRecognizer&) {
                    ++closerTaps;
                    // Ends the field's editing, which fires the editing-ended handler below and so
                    // removes this recogniser while its own handler is still running.
                    root->view()->endEditing(true);
                });
                root->view()->addGestureRecognizer(closer);
            },
            ui::ControlEventEditingDidBegin);
        // Keeps the recogniser on the view only while the field edits. `closer` is not cleared
        // here, so the object lives on until the next editing replaces it.
        field->addEventHandler(
            [this](ui::Control&) { root->view()->removeGestureRecognizer(closer); },
            ui::ControlEventEditingDidEnd);
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::TapGestureRecognizer> closer;
    int pressed = 0;
    int closerTaps = 0;
    bool editingWhenPressed = false;
};

// A single tap must be enough to press the button during editing. Whether the field keeps its
// focus then depends on the kind of keyboard.
TEST_F(FormTapTest, ATapOnAControlWhileEditingActsAtOnce) {
    struct Case {
        const char* name;
        bool desktop;
        ui::Point at;
        int pressed;
        bool editingWhenPressed;
        bool editingAfter;
        int closerTaps;
    };
    // The point 160, 172 is inside the button, which spans 150 to 194 in height, and 160, 300 is
    // below both controls. On the desktop the button case expects the editing to be over before
    // the button's handler runs; on the phone the field is still edited during it and after.
    // Neither button case lets the closer fire, so the tap goes to the button alone.
    const std::vector<Case> cases = {
        {"desktop: the button ends the editing and acts", true, {160, 172}, 1, false, false, 0},
        {"desktop: elsewhere the screen ends the editing", true, {160, 300}, 0, false, false, 1},
        {"phone: the button acts, the keys stay", false, {160, 172}, 1, true, true, 0},
        {"phone: elsewhere the screen puts the keys away", false, {160, 300}, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Keyboard::shared().setPhysical(c.desktop);
        // The fixture lives through all the cases, so the records are cleared before each one.
        pressed = closerTaps = 0;
        editingWhenPressed = false;
        // The middle of the field, which spans 100 to 130. This tap starts the editing and with it
        // puts the closer in place.
        window->tap({160, 115});
        ASSERT_TRUE(field->isFirstResponder());
        // Keeps the second tap from being taken together with the first.
        advance(1);
        window->tap(c.at);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(editingWhenPressed, c.editingWhenPressed);
        EXPECT_EQ(field->isFirstResponder(), c.editingAfter);
        EXPECT_EQ(closerTaps, c.closerTaps);
        // The phone's button case leaves the field in editing. Ending it here also removes the
        // closer, so the next case begins with a fresh start of editing.
        field->resignFirstResponder();
        advance(1);
    }
}

}  // namespace
