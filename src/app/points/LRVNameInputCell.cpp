/*
 * Lays out two text fields over stretchable backgrounds and passes their edits to one callback per
 * field. Field events reach the cell through a small forwarding delegate, and the cell tells the
 * fields apart by address. The text lives only in the fields, with no copy in the cell. Validity
 * is decided by the caller, and the cell just stores the flag and recolours the field.
 */
#include "app/points/LRVNameInputCell.h"

#include "app/points/LRVSurveyInputViewAccessory.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace {

constexpr double kFieldGap = 10;
constexpr double kSideMargin = 15;

// Holds a plain reference to the cell, so it must not be used after the cell is gone. The cell
// keeps it alive through fieldDelegate_.
class FieldDelegate : public ui::TextFieldDelegate {
  public:
    explicit FieldDelegate(LRVNameInputCell& cell) : cell_(cell) {}
    bool textField(ui::TextField& field, foundation::Range range,
                   const std::string& replacement) override {
        return cell_.textField(field, range, replacement);
    }
    bool textFieldShouldReturn(ui::TextField& field) override {
        return cell_.textFieldShouldReturn(field);
    }
    void textFieldDidEndEditing(ui::TextField& field) override {
        cell_.textFieldDidEndEditing(field);
    }

  private:
    LRVNameInputCell& cell_;
};

}  // namespace

// The 10-point caps on each side keep their shape while the middle stretches to the field's size.
graphics::Image LRVNameInputCell::fieldBackgroundImage(bool valid) {
    return graphics::Image::named(valid ? "s_form_half" : "s_form_half_red")
        .resizableImage({10, 10, 10, 10}, graphics::ResizingMode::Stretch);
}

LRVNameInputCell::LRVNameInputCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setUp();
}

LRVNameInputCell::~LRVNameInputCell() = default;

void LRVNameInputCell::setUp() {
    setBackgroundColor(std::nullopt);
    contentView()->setBackgroundColor(std::nullopt);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Must exist before the loop below, which hands it to both fields.
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    for (bool last : {true, false}) {
        auto background = std::make_shared<ui::ImageView>(fieldBackgroundImage(true));
        auto field = std::make_shared<ui::TextField>(ui::Rect{0, 0, 140, 40});
        field->setFont(graphics::Font::systemFont(15));
        field->setBackgroundColor(std::nullopt);
        // A left margin for the text.
        auto margin = std::make_shared<ui::View>(ui::Rect{0, 0, 10, field->frame().height()});
        margin->setBackgroundColor(std::nullopt);
        field->setLeftView(margin);
        // Always keeps the margin in place whether or not the field is being edited, so the text
        // does not shift.
        field->setLeftViewMode(ui::TextFieldViewMode::Always);
        // The key label matches what textFieldShouldReturn does: the last name leads on to the
        // first name, and the first name ends the input.
        field->setReturnKeyType(last ? ui::ReturnKeyType::Next : ui::ReturnKeyType::Done);
        auto accessory = std::make_shared<LRVSurveyInputViewAccessory>();
        // The field holds the accessory and the accessory holds this block, so a strong capture
        // would form a cycle and keep the field alive.
        std::weak_ptr<ui::TextField> weakField = field;
        accessory->setCompletion([weakField] {
            if (auto f = weakField.lock())
                f->resignFirstResponder();
        });
        field->setInputAccessoryView(accessory);
        field->setDelegate(fieldDelegate_);
        // The background goes in before its field so that it is drawn behind the text.
        contentView()->addSubview(background);
        contentView()->addSubview(field);
        (last ? lastNameTextField_ : firstNameTextField_) = field;
        (last ? lastNameBackground_ : firstNameBackground_) = background;
    }
}

void LRVNameInputCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // Splits what remains after the margins and the gap equally. With a content width of 320 each
    // field gets (320 - 30 - 10) / 2 = 140, so they span 15 to 155 and 165 to 305.
    const double width = (b.width() - 2 * kSideMargin - kFieldGap) / 2;
    const double height = 40;
    const double y = b.y() + (b.height() - height) / 2;
    const ui::Rect lastFrame{b.x() + kSideMargin, y, width, height};
    const ui::Rect firstFrame{lastFrame.maxX() + kFieldGap, y, width, height};
    lastNameBackground_->setFrame(lastFrame);
    lastNameTextField()->setFrame(lastFrame);
    firstNameBackground_->setFrame(firstFrame);
    firstNameTextField()->setFrame(firstFrame);
}

std::optional<std::string> LRVNameInputCell::lastName() const {
    return lastNameTextField()->text();
}

// Writes straight to the field: the length limit is not checked here and the cell does not call
// the change block itself.
void LRVNameInputCell::setLastName(const std::optional<std::string>& name) {
    lastNameTextField()->setText(name);
}

std::optional<std::string> LRVNameInputCell::firstName() const {
    return firstNameTextField()->text();
}

void LRVNameInputCell::setFirstName(const std::optional<std::string>& name) {
    firstNameTextField()->setText(name);
}

void LRVNameInputCell::setIsLastNameValid(bool valid) {
    lastNameValid_ = valid;
    recolour(*lastNameTextField(), *lastNameBackground_, valid);
}

void LRVNameInputCell::setIsFirstNameValid(bool valid) {
    firstNameValid_ = valid;
    recolour(*firstNameTextField(), *firstNameBackground_, valid);
}

void LRVNameInputCell::recolour(ui::TextField& field, ui::ImageView& background, bool valid) {
    field.setTextColor(valid ? graphics::Color::black() : graphics::Color::rgb255(244, 70, 76));
    background.setImage(fieldBackgroundImage(valid));
}

void LRVNameInputCell::setLastNamePlaceholder(
    const std::optional<std::string>& lastNamePlaceholder,
    const std::optional<std::string>& firstNamePlaceholder) {
    lastNameTextField()->setPlaceholder(lastNamePlaceholder);
    // The placeholder doubles as the accessibility label, so the field can still be identified
    // once typed text hides the placeholder.
    lastNameTextField()->setAccessibilityLabel(lastNamePlaceholder);
    firstNameTextField()->setPlaceholder(firstNamePlaceholder);
    firstNameTextField()->setAccessibilityLabel(firstNamePlaceholder);
}

bool LRVNameInputCell::textField(ui::TextField& textField, foundation::Range range,
                                 const std::string& replacement) {
    // The field asks before it applies the edit, so its own text is still the old one and the
    // resulting text has to be worked out here.
    const std::string result = foundation::utf16::replacing(textField.text(), range, replacement);
    // The whole resulting text is measured, not just the typed part. With a limit of 5, adding one
    // letter to "Smith" gives 6 and is refused without a report. A character outside the basic
    // plane, such as many emoji, counts as 2.
    if (maximumCharactersAllowed_ > 0 &&
        foundation::utf16::length(result) > maximumCharactersAllowed_)
        return false;
    // During this callback lastName() and firstName() still return the text from before the edit,
    // so the block should use the text it is given.
    report(textField, result);
    return true;
}

bool LRVNameInputCell::textFieldShouldReturn(ui::TextField& textField) {
    if (&textField == lastNameTextField().get())
        firstNameTextField()->becomeFirstResponder();
    else
        textField.resignFirstResponder();
    return true;
}

void LRVNameInputCell::textFieldDidEndEditing(ui::TextField& textField) {
    const std::string trimmed = foundation::text::trimmed(textField.text());
    // Stored before reporting, so the getters already return the trimmed text when the block runs.
    textField.setText(trimmed);
    report(textField, trimmed);
}

// A field that is not the last-name field is treated as the first-name one. Without a block set
// for it, the change is dropped silently.
void LRVNameInputCell::report(ui::TextField& field, const std::string& text) {
    const Changed& changed =
        &field == lastNameTextField().get() ? lastNameChanged_ : firstNameChanged_;
    if (changed)
        changed(*this, text);
}
