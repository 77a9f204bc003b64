/*
 * Declares a date row that keeps no date field of its own: date(), the label and the change block
 * all take the value from the picker.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/TableViewCell.h"

namespace ui {
class DatePicker;
}
class LRVSurveyInputViewAccessory;

// A questionnaire row showing a date; as first responder its keyboard is a date picker
// with a done bar.
class LRVDateInputCell : public ui::TableViewCell {
  public:
    using DateChanged = std::function<void(double date)>;

    LRVDateInputCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~LRVDateInputCell() override;

    double date() const;
    void setDate(double date);
    // Replaces both ends of the range, including the maximum set at construction.
    void setMinDate(double minDate, double maxDate);
    // A new block replaces the earlier one; an empty one turns reporting off.
    void setDateChanged(DateChanged block) { dateChanged_ = std::move(block); }
    std::shared_ptr<ui::DatePicker> datePicker() const { return datePicker_; }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override { return firstResponder_; }
    std::shared_ptr<ui::View> inputView() const override;
    std::shared_ptr<ui::View> inputAccessoryView() const override;

  private:
    void datePickerValueChanged();
    void updateLabel();

    std::shared_ptr<ui::DatePicker> datePicker_;
    std::shared_ptr<LRVSurveyInputViewAccessory> accessory_;
    DateChanged dateChanged_;
    // True from a successful becomeFirstResponder until resignFirstResponder; the destructor
    // relies on it.
    bool firstResponder_ = false;
};
