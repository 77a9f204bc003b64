#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextInput.h"

namespace ui {

class TextField;

class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField& textField) {}
    virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
    virtual void textFieldDidEndEditing(TextField& textField) {}
    // Asked before every edit: typing, deleting, pasting and marked text.
    virtual bool textField(TextField& textField, foundation::Range shouldChangeCharactersInRange,
                           const std::string& replacementString) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& textField) { return true; }
    virtual bool textFieldShouldReturn(TextField& textField) { return true; }
};

enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// A one-line text input. Edits send the editing control events (did begin, changed, did
// end, did end on exit for the return key) besides the delegate calls.
class TextField : public TextInput {
  public:
    TextField();
    explicit TextField(const Rect& frame);

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }

    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::optional<std::string>& placeholder) {
        placeholder_ = placeholder;
        setNeedsDisplay();
    }
    // Whether the placeholder is what shows.
    bool isShowingPlaceholder() const { return !hasText() && placeholder_.has_value(); }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style) {
        borderStyle_ = style;
        setNeedsDisplay();
    }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }

    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode) {
        clearButtonMode_ = mode;
        setNeedsLayout();
    }
    bool isClearButtonShown() const;
    // A press of the clear button: asks the delegate, then empties the text.
    bool pressClearButton();

    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(const std::shared_ptr<View>& view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode) {
        leftViewMode_ = mode;
        setNeedsLayout();
    }
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(const std::shared_ptr<View>& view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode) {
        rightViewMode_ = mode;
        setNeedsLayout();
    }

    // Where the text goes: the bounds less the side views that show.
    Rect textRectForBounds(const Rect& bounds) const;
    Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    Rect caretRectForPosition(TextPosition position) const override;
    TextPosition closestPositionToPoint(Point point) const override;

    bool pressReturn() override;
    void layoutSubviews() override;
    // The border, then the text (or the placeholder, in grey) on one line, centred
    // vertically in the text rectangle, and the caret while edited.
    void drawRect(const Rect& rect) override;

  protected:
    bool askShouldBeginEditing() override;
    void notifyDidBeginEditing() override;
    bool askShouldEndEditing() override;
    void notifyDidEndEditing() override;
    bool askShouldChange(foundation::Range range, const std::string& replacement) override;
    void notifyDidChange() override;
    bool returnKeyInsertsNewline() const override { return false; }

  private:
    bool showsSideView(TextFieldViewMode mode) const;
    // Space the border leaves inside it on each side.
    double borderPadding() const;
    // Where the one line of text lies: the text rectangle inside the border's padding.
    Rect textBox() const;
    // How far a text of `textWidth` wider than `box` is slid left to keep the caret in it.
    double textShift(const Rect& box, double textWidth) const;
    // Where the drawn text's first character starts, in this view's coordinates.
    double textOrigin() const;

    std::weak_ptr<TextFieldDelegate> delegate_;
    std::optional<std::string> placeholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool clearsOnBeginEditing_ = false;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> leftView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
};

}  // namespace ui
