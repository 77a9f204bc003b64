#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/foundation/Calendar.h"
#include "platform/ui/Control.h"

namespace ui {

class Label;

enum class DatePickerMode { Time = 0, Date = 1, DateAndTime = 2 };

// A picker of a day: three wheels (month, day, year) in the Gregorian calendar of the
// user's time zone, each showing the value before, the chosen one in a band and the one
// after. A tap on a wheel above or below the band turns it by one; the date stays inside
// the minimum and maximum, and a turn that changes it sends value-changed. Only the date
// mode is drawn; the time of day of a set date is kept.
class DatePicker : public Control {
  public:
    static constexpr double kHeight = 216.0;

    DatePicker();
    explicit DatePicker(const Rect& frame);
    ~DatePicker() override;

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
    // Seconds since 1970.
    double date() const { return date_; }
    void setDate(double date) { setDate(date, false); }
    // Clamped to the range.
    void setDate(double date, bool animated);
    const std::optional<double>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(const std::optional<double>& date);
    const std::optional<double>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(const std::optional<double>& date);

    // Turns wheel 0 (month), 1 (day) or 2 (year) by `steps`, as taps do.
    void turnWheel(int wheel, int steps);

    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    void layoutSubviews() override;

  private:
    void setUp();
    double clamped(double date) const;
    void updateWheels();

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    double date_ = 0;
    std::optional<double> minimumDate_;
    std::optional<double> maximumDate_;
    foundation::Calendar calendar_;
    std::shared_ptr<View> band_;
    // Per wheel: the value before, the chosen one, the one after.
    std::array<std::array<std::shared_ptr<Label>, 3>, 3> labels_;
};

}  // namespace ui
