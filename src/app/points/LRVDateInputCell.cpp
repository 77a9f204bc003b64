/*
 * Shows a date as text and edits it through a picker that takes the keyboard's place. The picker
 * holds the only copy of the date, so whatever changes it has to call updateLabel afterwards.
 * Taking and giving up the keyboard goes through the shared ui::Keyboard, with firstResponder_
 * recording whether this cell holds it. Of the methods here, only datePickerValueChanged calls the
 * dateChanged_ block.
 */
#include "app/points/LRVDateInputCell.h"

#include "app/points/LRVSurveyInputViewAccessory.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

LRVDateInputCell::LRVDateInputCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    textLabel()->setFont(graphics::Font::systemFont(15));
    const double now = foundation::Clock::current().now();
    datePicker_ = std::make_shared<ui::DatePicker>();
    datePicker_->setDatePickerMode(ui::DatePickerMode::Date);
    // Nothing later than the moment of creation can be picked until setMinDate gives another
    // maximum.
    datePicker_->setMaximumDate(now);
    datePicker_->setDate(now);
    datePicker_->addTarget(this, &LRVDateInputCell::datePickerValueChanged,
                           ui::ControlEventValueChanged);
    accessory_ = std::make_shared<LRVSurveyInputViewAccessory>();
    // Captures a plain pointer: the cell owns the accessory, so an owning capture would form a
    // cycle and keep both alive.
    accessory_->setCompletion([this] { resignFirstResponder(); });
    updateLabel();
}

LRVDateInputCell::~LRVDateInputCell() {
    // Otherwise the keyboard would go on serving a cell that is gone.
    if (firstResponder_)
        ui::Keyboard::shared().releaseFirstResponder(this);
}

double LRVDateInputCell::date() const {
    return datePicker_->date();
}

void LRVDateInputCell::setDate(double date) {
    datePicker_->setDate(date);
    updateLabel();
}

void LRVDateInputCell::setMinDate(double minDate, double maxDate) {
    datePicker_->setMinimumDate(minDate);
    datePicker_->setMaximumDate(maxDate);
    // The label is read back from the picker in case the new range moved its date.
    updateLabel();
}

bool LRVDateInputCell::becomeFirstResponder() {
    if (firstResponder_)
        return true;
    // Fails, leaving the flag false, when no shared pointer to the cell can be had or the keyboard
    // refuses. The height asked for is picker and bar together.
    auto me = self<LRVDateInputCell>();
    if (!me || !ui::Keyboard::shared().takeFirstResponder(
                   me, datePicker_->frame().height() + accessory_->frame().height()))
        return false;
    firstResponder_ = true;
    return true;
}

bool LRVDateInputCell::resignFirstResponder() {
    if (!firstResponder_)
        return true;
    // Cleared before the release, so a nested call would return at the check above.
    firstResponder_ = false;
    ui::Keyboard::shared().releaseFirstResponder(this);
    return true;
}

std::shared_ptr<ui::View> LRVDateInputCell::inputView() const {
    return datePicker_;
}

std::shared_ptr<ui::View> LRVDateInputCell::inputAccessoryView() const {
    return accessory_;
}

void LRVDateInputCell::datePickerValueChanged() {
    updateLabel();
    if (dateChanged_)
        dateChanged_(datePicker_->date());
}

void LRVDateInputCell::updateLabel() {
    foundation::DateFormatter formatter;
    // Fixed, so that the device's calendar setting does not change the year shown.
    formatter.setCalendar(foundation::Calendar::gregorian());
    formatter.setDateStyle(foundation::DateFormatter::Style::Long);
    formatter.setTimeStyle(foundation::DateFormatter::Style::None);
    textLabel()->setText(formatter.stringFromDate(datePicker_->date()));
}
