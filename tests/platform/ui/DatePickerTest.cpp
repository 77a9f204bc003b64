/*
 * Checks the date picker's range, its wheels and its use as the input view of a text field. Dates
 * are built and taken apart with the Gregorian calendar, so the tests compare calendar parts or
 * whole time values. Turning a wheel moves one part of the date, then the result is brought back
 * to a real day within the limits, and handlers hear of it only if the date differs.
 */
#include "platform/ui/DatePicker.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Calendar.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

namespace {

class DatePickerTest : public uitest::PresentingFixture {
  protected:
    static double day(int year, int month, int dayOfMonth) {
        foundation::DateComponents c;
        c.year = year;
        c.month = month;
        c.day = dayOfMonth;
        // A fixed hour makes two calls for the same day give equal values, which the exact
        // comparisons below rely on.
        c.hour = 12;
        return *foundation::Calendar::gregorian().date(c);
    }
    static foundation::DateComponents parts(double date) {
        return foundation::Calendar::gregorian().components(date);
    }
};

TEST_F(DatePickerTest, TheDateStaysInsideTheRange) {
    auto shared = std::make_shared<ui::DatePicker>();
    ui::DatePicker& picker = *shared;
    picker.setMaximumDate(day(2020, 6, 15));
    picker.setMinimumDate(day(2000, 1, 1));
    // No date has been set yet: the one the picker started with is pulled back to the maximum.
    EXPECT_EQ(picker.date(), day(2020, 6, 15));
    picker.setDate(day(1990, 3, 3));
    EXPECT_EQ(picker.date(), day(2000, 1, 1));
    picker.setDate(day(2010, 3, 3));
    EXPECT_EQ(picker.date(), day(2010, 3, 3));
}

TEST_F(DatePickerTest, TurningAWheelKeepsADayOfTheMonthAndTellsOnlyOfChanges) {
    auto shared = std::make_shared<ui::DatePicker>();
    ui::DatePicker& picker = *shared;
    picker.setDatePickerMode(ui::DatePickerMode::Date);
    int changes = 0;
    picker.addEventHandler([&](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);
    picker.setMaximumDate(day(2021, 12, 31));
    // Setting limits and dates in code sends no event; the three changes counted below are the
    // three wheel turns alone.
    picker.setDate(day(2020, 1, 31));
    picker.turnWheel(0, 1);  // February of a leap year has 29 days
    EXPECT_EQ(parts(picker.date()).month, 2);
    EXPECT_EQ(parts(picker.date()).day, 29);
    picker.turnWheel(1, 1);  // the day wheel goes round
    EXPECT_EQ(parts(picker.date()).day, 1);
    picker.turnWheel(2, 1);
    EXPECT_EQ(parts(picker.date()).year, 2021);
    EXPECT_EQ(changes, 3);
    // The year would become 2022, so the date is clamped to 31 December 2021. It was on the 1st
    // before, so this counts as the fourth change; the same turn repeated ends on the same date
    // and sends nothing.
    picker.turnWheel(2, 1);  // past the maximum: clamped back, no change
    EXPECT_EQ(picker.date(), day(2021, 12, 31));
    EXPECT_EQ(changes, 4);
    picker.turnWheel(2, 1);
    EXPECT_EQ(changes, 4);
}

TEST_F(DatePickerTest, APickerAsInputViewLiesAtTheBottomOfTheWindowAndTakesTaps) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(0, 100, 200, 30));
    root->view()->addSubview(field);
    auto picker = std::make_shared<ui::DatePicker>();
    picker->setDate(day(2001, 5, 10));
    auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 44));
    field->setInputView(picker);
    field->setInputAccessoryView(bar);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(ui::Keyboard::shared().frame().height(), ui::DatePicker::kHeight + 44);
    ASSERT_TRUE(picker->window());
    const ui::Rect frame = picker->convertRectToView(picker->bounds(), nullptr);
    // The window is 568 points high; the picker fills its bottom and is stretched to the full
    // width, with the accessory bar resting directly on top.
    EXPECT_EQ(frame, (ui::Rect{0, 568 - ui::DatePicker::kHeight, 320, ui::DatePicker::kHeight}));
    EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr).maxY(), frame.y());

    // A tap below the band of the year wheel moves on a year; one on the band does nothing.
    window->tap({300, frame.maxY() - 20});
    EXPECT_EQ(parts(picker->date()).year, 2002);
    window->tap({300, frame.y() + frame.height() / 2});
    EXPECT_EQ(parts(picker->date()).year, 2002);
    // The month wheel is on the left, and a tap above the band goes back one: May becomes April.
    window->tap({50, frame.y() + 20});
    EXPECT_EQ(parts(picker->date()).month, 4);

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(picker->window());
    EXPECT_FALSE(bar->window());
}

}  // namespace
