#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {

constexpr double kRowHeight = 36;

// The number of days of a month: the last day that stays in it.
int daysInMonth(const foundation::Calendar& calendar, int year, int month) {
    for (int day = 31; day > 28; --day) {
        foundation::DateComponents c;
        c.year = year;
        c.month = month;
        c.day = day;
        c.hour = 12;
        auto date = calendar.date(c);
        if (date && calendar.components(*date).month == month)
            return day;
    }
    return 28;
}

std::string monthName(int month) {
    // In the user's language.
    foundation::DateFormatter formatter;
    auto calendar = foundation::Calendar::gregorian();
    formatter.setCalendar(calendar);
    formatter.setDateFormat("MMMM");
    foundation::DateComponents c;
    c.year = 2001;
    c.month = month;
    c.day = 15;
    c.hour = 12;
    return formatter.stringFromDate(calendar.date(c).value_or(0));
}

}  // namespace

DatePicker::DatePicker() : DatePicker(Rect(0, 0, 320, kHeight)) {}

DatePicker::DatePicker(const Rect& frame)
    : Control(frame), calendar_(foundation::Calendar::gregorian()) {
    setUp();
}

DatePicker::~DatePicker() = default;

void DatePicker::setUp() {
    setBackgroundColor(graphics::Color::white());
    date_ = foundation::Clock::current().now();
    band_ = std::make_shared<View>();
    band_->setBackgroundColor(graphics::Color::rgb255(236, 236, 240));
    band_->setUserInteractionEnabled(false);
    addSubview(band_);
    for (auto& wheel : labels_) {
        for (std::size_t row = 0; row < wheel.size(); ++row) {
            auto label = std::make_shared<Label>();
            label->setTextAlignment(graphics::TextAlignment::Center);
            label->setFont(row == 1 ? graphics::Font::systemFont(20)
                                    : graphics::Font::systemFont(17));
            label->setTextColor(row == 1 ? graphics::Color::black()
                                         : graphics::Color::rgb255(170, 170, 170));
            label->setUserInteractionEnabled(false);
            addSubview(label);
            wheel[row] = label;
        }
    }
    updateWheels();
}

double DatePicker::clamped(double date) const {
    if (maximumDate_)
        date = std::min(date, *maximumDate_);
    if (minimumDate_)
        date = std::max(date, *minimumDate_);
    return date;
}

void DatePicker::setDate(double date, bool) {
    date_ = clamped(date);
    updateWheels();
}

void DatePicker::setMinimumDate(const std::optional<double>& date) {
    minimumDate_ = date;
    setDate(date_);
}

void DatePicker::setMaximumDate(const std::optional<double>& date) {
    maximumDate_ = date;
    setDate(date_);
}

void DatePicker::turnWheel(int wheel, int steps) {
    foundation::DateComponents c = calendar_.components(date_);
    int year = c.year.value_or(1970), month = c.month.value_or(1), day = c.day.value_or(1);
    switch (wheel) {
        case 0:
            month = (month - 1 + steps % 12 + 12) % 12 + 1;
            break;
        case 1: {
            const int days = daysInMonth(calendar_, year, month);
            day = (day - 1 + steps % days + days) % days + 1;
            break;
        }
        case 2:
            year += steps;
            break;
        default:
            return;
    }
    day = std::min(day, daysInMonth(calendar_, year, month));
    c.year = year;
    c.month = month;
    c.day = day;
    c.weekday.reset();
    auto moved = calendar_.date(c);
    if (!moved)
        return;
    const double before = date_;
    setDate(*moved);
    if (date_ != before)
        sendActionsForControlEvents(ControlEventValueChanged);
}

void DatePicker::endTrackingWithTouch(Touch* touch, const Event* event) {
    if (!touch)
        return;
    const Point point = touch->locationInView(this);
    if (!pointInside(point, event))
        return;
    const Rect b = bounds();
    const double middle = b.y() + b.height() / 2;
    if (std::abs(point.y - middle) <= kRowHeight / 2)
        return;
    const int wheel = std::clamp(int((point.x - b.x()) / (b.width() / 3)), 0, 2);
    turnWheel(wheel, point.y < middle ? -1 : 1);
}

void DatePicker::layoutSubviews() {
    Control::layoutSubviews();
    const Rect b = bounds();
    const double middle = b.y() + b.height() / 2;
    band_->setFrame({b.x(), middle - kRowHeight / 2, b.width(), kRowHeight});
    const double width = b.width() / 3;
    for (std::size_t wheel = 0; wheel < labels_.size(); ++wheel) {
        for (std::size_t row = 0; row < 3; ++row) {
            const double y = middle - kRowHeight / 2 + (double(row) - 1) * kRowHeight * 1.5;
            labels_[wheel][row]->setFrame({b.x() + width * wheel, y, width, kRowHeight});
        }
    }
}

void DatePicker::updateWheels() {
    const foundation::DateComponents c = calendar_.components(date_);
    const int year = c.year.value_or(1970), month = c.month.value_or(1), day = c.day.value_or(1);
    const int days = daysInMonth(calendar_, year, month);
    for (int row = 0; row < 3; ++row) {
        const int step = row - 1;
        labels_[0][row]->setText(monthName((month - 1 + step + 12) % 12 + 1));
        labels_[1][row]->setText(std::to_string((day - 1 + step + days) % days + 1));
        labels_[2][row]->setText(std::to_string(year + step));
    }
    setNeedsLayout();
}

}  // namespace ui
