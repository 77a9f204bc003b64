#pragma once

#include <optional>
#include <string>

#include "platform/foundation/TimeZone.h"

namespace foundation {

// The parts of a moment in a calendar. Absent fields are not set (when building a date
// they read as the start of their unit: month 1, day 1, hour 0 …).
struct DateComponents {
    std::optional<int> era{};
    std::optional<int> year{};
    std::optional<int> month{};  // 1 … 12
    std::optional<int> day{};    // 1 … 31
    std::optional<int> hour{};   // 0 … 23
    std::optional<int> minute{};
    std::optional<int> second{};
    std::optional<int> weekday{};  // 1 = Sunday … 7 = Saturday (read only)

    bool operator==(const DateComponents&) const = default;
};

// The Gregorian calendar in a time zone. Dates are seconds since 1970 (the clock's unit).
class Calendar {
  public:
    // The Gregorian calendar in `zone`.
    static Calendar gregorian(TimeZone zone = TimeZone::current());
    // The user's calendar: Gregorian, the current time zone and locale.
    static Calendar current();

    const TimeZone& timeZone() const { return zone_; }
    void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }
    // Kept for formatters; it does not change Gregorian arithmetic.
    const std::string& localeIdentifier() const { return locale_; }
    void setLocaleIdentifier(std::string identifier) { locale_ = std::move(identifier); }

    // Every field of `date`.
    DateComponents components(double date) const;
    // The moment the components name in this calendar's zone; nullopt when a field is
    // out of its range (month 13, day 32, …).
    std::optional<double> date(const DateComponents& components) const;

    // Midnight of the day of `date`.
    double startOfDay(double date) const;
    int weekday(double date) const;
    bool isSameDay(double a, double b) const;
    // `date` moved by whole calendar days (keeping the local time of day).
    double dateByAddingDays(double date, int days) const;

  private:
    Calendar(TimeZone zone, std::string locale)
        : zone_(std::move(zone)), locale_(std::move(locale)) {}
    TimeZone zone_;
    std::string locale_;
};

}  // namespace foundation
