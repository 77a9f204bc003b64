#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Utf16.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextEditHistory.h"

namespace foundation {
class Timer;
}

namespace ui {

// The platform's keyboard traits, with its numbering.
enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
    Twitter = 9,
    WebSearch = 10,
};
enum class KeyboardAppearance { Default = 0, Dark = 1, Light = 2 };
enum class ReturnKeyType {
    Default = 0,
    Go,
    Google,
    Join,
    Next,
    Route,
    Search,
    Send,
    Yahoo,
    Done,
    EmergencyCall
};
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };
enum class TextAutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

using TextPosition = std::size_t;  // a place in the text, in UTF-16 units

// The caret's moves of a desktop's keys (TextInput::moveCaret).
enum class CaretMove : int {
    CharacterBackward,
    CharacterForward,
    WordBackward,
    WordForward,
    LineUp,
    LineDown,
    LineStart,
    LineEnd,
    DocumentStart,
    DocumentEnd,
};

// What text fields and text views share: the text, its traits, the selection and the
// marked (uncommitted) text in UTF-16 units, first responder and the keyboard, and the
// typing operations. Typing asks the subclass's delegate exactly as a key press would;
// setting the text in code asks nobody.
class TextInput : public Control {
  public:
    using Control::Control;
    ~TextInput() override;

    const std::string& text() const { return text_; }
    virtual void setText(const std::optional<std::string>& text);
    // The text with attributes; when set, the text becomes its string.
    std::optional<graphics::AttributedString> attributedText() const;
    virtual void setAttributedText(const std::optional<graphics::AttributedString>& text);
    std::size_t length() const;  // UTF-16 units
    // What is drawn: the text, or with secure entry one bullet per character as a person
    // sees one (an emoji, a letter with its marks, a flag: one bullet each).
    std::string displayText() const;
    bool hasText() const { return !text_.empty(); }

    const graphics::Font& font() const { return font_; }
    void setFont(const graphics::Font& font) {
        font_ = font;
        setNeedsDisplay();
    }
    const graphics::Color& textColor() const { return textColor_; }
    void setTextColor(const graphics::Color& color) {
        textColor_ = color;
        setNeedsDisplay();
    }
    graphics::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(graphics::TextAlignment alignment) {
        alignment_ = alignment;
        setNeedsDisplay();
    }

    // Traits.
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) { keyboardAppearance_ = appearance; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    bool secureTextEntry() const { return secure_; }
    // A secure text keeps no history of its edits.
    void setSecureTextEntry(bool secure) {
        secure_ = secure;
        if (secure)
            history_.clear();
        setNeedsDisplay();
    }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKeyAutomatically_ = on; }
    // The return key is off while the text is empty and it enables automatically.
    bool isReturnKeyEnabled() const { return !enablesReturnKeyAutomatically_ || hasText(); }

    // A view shown instead of the keys (a date picker), and a bar above them.
    std::shared_ptr<View> inputView() const override { return inputView_; }
    void setInputView(const std::shared_ptr<View>& view) { inputView_ = view; }
    std::shared_ptr<View> inputAccessoryView() const override { return inputAccessoryView_; }
    void setInputAccessoryView(const std::shared_ptr<View>& view) { inputAccessoryView_ = view; }
    // The height the keyboard takes for this input.
    double keyboardHeight() const;

    // Selection and marked text, in UTF-16 units. A selection of length 0 is the caret.
    foundation::Range selectedRange() const { return selected_; }
    void setSelectedRange(foundation::Range range);
    // Absent when no text is marked.
    std::optional<foundation::Range> markedTextRange() const { return marked_; }
    // The text of a range (clamped).
    std::string textInRange(foundation::Range range) const;

    // Positions, the way the caret is saved and restored.
    TextPosition beginningOfDocument() const { return 0; }
    TextPosition endOfDocument() const { return length(); }
    // Absent when the result would leave the text.
    std::optional<TextPosition> positionFromPosition(TextPosition position, long offset) const;
    long offsetFromPosition(TextPosition from, TextPosition toPosition) const;
    foundation::Range textRangeFromPosition(TextPosition from, TextPosition toPosition) const;
    foundation::Range selectedTextRange() const { return selected_; }
    void setSelectedTextRange(foundation::Range range) { setSelectedRange(range); }

    // The caret is a thin bar whose middle is where two characters meet, so that it covers
    // neither: a point wide, drawn on whole pixels (one at scale 1, two at scale 2).
    static constexpr double kCaretWidth = 1;
    // The caret's rectangle at a position, in this view's coordinates: always finite.
    virtual Rect caretRectForPosition(TextPosition position) const;
    // The caret position nearest to a point in this view's coordinates (where a click
    // puts the caret).
    virtual TextPosition closestPositionToPoint(Point point) const;

    // The caret blinks while the input is edited, and only then: each edit or move of the
    // caret, each key and each click shows it and starts the blinking again; after
    // kCaretRestSeconds without any it stays lit and the blinking stops (as a desktop's caret
    // does, ten seconds as GTK's), so that an untouched window does no work.
    static constexpr double kCaretBlinkSeconds = 0.5;
    static constexpr double kCaretRestSeconds = 10.0;
    // Whether the caret is drawn now: while edited, with no text selected, in the lit half
    // of its blink.
    bool isCaretShown() const;
    bool isCaretBlinking() const { return caretTimer_ != nullptr; }
    // A key or a click of the person's while the input is edited: the caret shows and blinks
    // again for the quiet time, as a desktop's caret wakes at every key, whatever the key does.
    void wakeCaret();
    // Draws what editing shows over the text: the selection, tinted, and the caret when it
    // shows. The renderer calls it after the view's own drawing, so that no subclass that
    // draws its text itself loses them.
    void drawEditingMarks() const;
    // The rectangles the selection covers, one per line, in this view's coordinates.
    std::vector<Rect> selectionRects() const;
    // The bounds, and the caret and the selection where they lie outside them.
    Rect drawingExtent() const override;

    // First responder.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override { return firstResponder_; }
    bool isEditing() const { return firstResponder_; }

    // Typing. Each goes through the delegate as the key would; false when vetoed or when
    // this input is not being edited.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // Replaces the marked text (or the selection) with `text`, kept marked; the selection
    // moves to `selectedRange` within it. An empty text removes the marked text.
    bool setMarkedText(const std::string& text, foundation::Range selectedRange);
    // Commits the marked text.
    bool unmarkText();
    virtual bool pressReturn() = 0;
    // Deletes the selection, else the character after the caret.
    bool deleteForward();

    // Undo and redo of the edits made while editing (typing, deleting, pasting, cutting; see
    // TextEditHistory), each an edit like the one it reverts: the delegate is asked and may
    // refuse, and the change is reported. An undo puts the selection back as it was before the
    // edit; a redo leaves the caret after what it made again. Setting another text in code
    // forgets the history (the same text styled anew keeps it); a secure text keeps none.
    // False when there is nothing to undo (redo), the delegate refused, or this input is not
    // being edited.
    bool undo();
    bool redo();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }

    // The caret's moves of a desktop's keys: by character (Left, Right), by word (Ctrl
    // with them), to the line above or below (Up, Down), to the start or end of the line
    // (Home, End) or of the text (Ctrl+Home, Ctrl+End). Extending (Shift) moves the free
    // end of the selection and keeps the other; otherwise a selection collapses to the
    // end the move goes towards. False when the input is not edited.
    bool moveCaret(CaretMove move, bool extend = false);
    // A click at a point (this view's coordinates): one places the caret there, two select
    // the word there, three the whole text.
    void clickAt(Point point, int clickCount);

    // The edit menu's actions: "cut:", "copy:", "paste:", "select:", "selectAll:". A
    // subclass that answers no for all of them never shows the menu.
    virtual bool canPerformAction(const std::string& action, const Object* withSender) const;
    // Runs an edit action when canPerformAction allows it (the menu's buttons and tests).
    bool performEditAction(const std::string& action);
    // What a long press does: shows the shared edit menu when some action is possible.
    bool showEditMenu();

    // Ends editing inside this view; `force` resigns without asking the delegate.
    bool endEditing(bool force) override;
    void willMoveToWindow(Window* newWindow) override;
    // A long press on an input on the screen shows the edit menu.
    void didMoveToWindow() override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

  protected:
    // The delegate's answers and the notices to it, per subclass.
    virtual bool askShouldBeginEditing() { return true; }
    virtual void notifyDidBeginEditing() {}
    virtual bool askShouldEndEditing() { return true; }
    virtual void notifyDidEndEditing() {}
    virtual bool askShouldChange(foundation::Range range, const std::string& replacement) {
        return true;
    }
    virtual void notifyDidChange() {}
    virtual void notifyDidChangeSelection() {}
    // Whether the return key types a line break (text views) or only presses return.
    virtual bool returnKeyInsertsNewline() const { return true; }

    // Replaces `range` and moves the caret after the replacement, after asking.
    // `markedSelection`, for marked text: the selection within the replacement; the
    // replacement is then marked before the change is reported.
    bool replace(foundation::Range range, const std::string& replacement,
                 std::optional<foundation::Range> markedSelection = std::nullopt);
    void setTextSilently(std::string text);
    // Draws the caret (when it shows) at the selection, in this view's coordinates.
    void drawCaret() const;
    // Where the caret's bar may be drawn (on whole pixels, beside where the characters
    // meet), in this view's coordinates.
    Rect caretMarkArea() const;
    // The attributes set with the text, until an edit or a plain text replaces them.
    const std::optional<graphics::AttributedString>& styledText() const { return attributed_; }

    // The position a caret move reaches from `from`, the geometry of lines being the
    // subclass's (one line in a text field).
    virtual TextPosition positionForMove(CaretMove move, TextPosition from) const;
    // Whether the input has more than one line (Up and Down move between them).
    virtual bool isMultiline() const { return false; }
    // After the caret moved: a subclass keeps it in view.
    virtual void caretDidMove() {}

  private:
    // How an edit reaches the history: recorded as a step of `kind`, or the undo or redo of
    // the step at the end of the history.
    enum class Replay { No, Undo, Redo };
    struct Edit {
        explicit Edit(TextEditHistory::Kind kind,
                      std::optional<foundation::Range> markedSelection = std::nullopt)
            : kind(kind), markedSelection(markedSelection) {}
        TextEditHistory::Kind kind;
        std::optional<foundation::Range> markedSelection;
        Replay replay = Replay::No;
        // Where the selection goes (else after the replacement).
        std::optional<foundation::Range> selectionAfter;
    };
    bool applyEdit(foundation::Range range, const std::string& replacement, const Edit& edit);
    bool insertTextAs(const std::string& text, TextEditHistory::Kind kind);
    bool replayStep(Replay which);

    void startCaretBlink();
    void stopCaretBlink();
    void caretBlinked();
    // Where each character of the text starts, in UTF-16 units, then the text's length: the
    // bullet k of a secure text stands for the units from entry k to entry k + 1.
    std::vector<std::size_t> characterStarts() const;

    std::string text_;
    std::optional<graphics::AttributedString> attributed_;
    graphics::Font font_ = graphics::Font::systemFont(17);
    graphics::Color textColor_ = graphics::Color::black();
    graphics::TextAlignment alignment_ = graphics::TextAlignment::Left;
    KeyboardType keyboardType_ = KeyboardType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    bool secure_ = false;
    bool enablesReturnKeyAutomatically_ = false;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> inputAccessoryView_;
    foundation::Range selected_{0, 0};
    // The fixed end of a selection made by extending moves, while the selection is the
    // one those moves left (`anchoredSelection_`); the x the caret keeps across Up/Down.
    TextPosition anchor_ = 0;
    foundation::Range anchoredSelection_{foundation::NotFound, 0};
    double goalX_ = -1;
    std::optional<foundation::Range> marked_;
    TextEditHistory history_;
    // Where the last edit left the selection: a typed run goes on from there only.
    foundation::Range runSelection_{foundation::NotFound, 0};
    bool firstResponder_ = false;
    bool forcing_ = false;
    bool longPressInstalled_ = false;
    bool caretLit_ = true;
    double caretRestsAt_ = 0;
    std::shared_ptr<foundation::Timer> caretTimer_;
};

}  // namespace ui
