#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/TimeZone.h"

namespace foundation {

// Dates to text and back with an explicit pattern ("yyyy-MM-dd HH:mm:ss", ICU pattern
// letters) or with date and time styles, in a locale, a calendar and a time zone.
// Parsing is strict: the whole text must match the pattern, or the result is nullopt.
// One formatter may be shared between threads.
class DateFormatter {
  public:
    enum class Style { None, Short, Medium, Long, Full };

    // The user's locale, the current calendar and time zone.
    DateFormatter();
    // The Gregorian calendar, the neutral system locale (not the user's) and the system
    // time zone.
    static DateFormatter gregorian();
    // The same in `zone`, without looking up the system's.
    static DateFormatter gregorian(TimeZone zone);

    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    ~DateFormatter();

    const std::string& dateFormat() const { return pattern_; }
    void setDateFormat(std::string pattern);
    // An empty identifier is the neutral system locale.
    const std::string& localeIdentifier() const { return locale_; }
    void setLocaleIdentifier(std::string identifier);
    const TimeZone& timeZone() const { return zone_; }
    void setTimeZone(TimeZone zone);
    // The calendar's time zone becomes the formatter's as well.
    void setCalendar(const Calendar& calendar);
    // Used when no pattern is set.
    void setDateStyle(Style style);
    void setTimeStyle(Style style);

    std::string stringFromDate(double date) const;
    std::optional<double> dateFromString(std::string_view text) const;

  private:
    struct Engine;
    DateFormatter(std::string locale, TimeZone zone);
    void invalidate();
    Engine& engine() const;  // caller holds mutex_

    std::string pattern_;
    std::string locale_;
    TimeZone zone_;
    Style dateStyle_ = Style::None;
    Style timeStyle_ = Style::None;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Engine> engine_;
};

}  // namespace foundation
