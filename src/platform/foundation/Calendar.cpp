/*
 * Converts between seconds since 1970 and calendar fields with ICU's Gregorian calendar. Each
 * operation builds its own ICU calendar for zone_, so calls share no ICU state, and converts
 * seconds to milliseconds on the way in and back on the way out. Reading and moving dates use a
 * lenient calendar, while building a date from components uses a strict one that rejects
 * impossible fields. ICU calls do nothing once status holds a failure, so one check after a run of
 * them is enough.
 */
#include "platform/foundation/Calendar.h"

#include <cmath>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Locale.h"

namespace foundation {

namespace {

std::unique_ptr<icu::GregorianCalendar> icuCalendar(const TimeZone& zone, bool lenient) {
    UErrorCode status = U_ZERO_ERROR;
    // The ICU calendar takes ownership of the time zone object created here.
    auto calendar = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.identifier())),
        icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return nullptr;
    calendar->setLenient(lenient);
    return calendar;
}

UDate millis(double date) {
    // Rounds to the nearest millisecond, also before 1970: -0.0006 s becomes floor(-0.6 + 0.5) =
    // -1, where truncation would give 0.
    return std::floor(date * 1000.0 + 0.5);
}

}  // namespace

Calendar Calendar::gregorian(TimeZone zone) {
    return Calendar(std::move(zone), Locale::currentLocaleIdentifier());
}

Calendar Calendar::current() {
    return gregorian(TimeZone::current());
}

DateComponents Calendar::components(double date) const {
    DateComponents parts;
    auto calendar = icuCalendar(zone_, true);
    if (!calendar)
        return parts;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(millis(date), status);
    auto field = [&](UCalendarDateFields f) { return calendar->get(f, status); };
    parts.era = field(UCAL_ERA);
    parts.year = field(UCAL_YEAR);
    // ICU counts months from 0, DateComponents from 1; date() subtracts the 1 again.
    parts.month = field(UCAL_MONTH) + 1;
    parts.day = field(UCAL_DATE);
    parts.hour = field(UCAL_HOUR_OF_DAY);
    parts.minute = field(UCAL_MINUTE);
    parts.second = field(UCAL_SECOND);
    parts.weekday = field(UCAL_DAY_OF_WEEK);  // UCAL_SUNDAY is 1
    if (U_FAILURE(status))
        return DateComponents{};
    return parts;
}

std::optional<double> Calendar::date(const DateComponents& parts) const {
    auto calendar = icuCalendar(zone_, false);
    if (!calendar)
        return std::nullopt;
    // A new ICU calendar holds the current time; without clearing it, the present milliseconds
    // would leak into the result.
    calendar->clear();
    calendar->set(UCAL_ERA, parts.era.value_or(icu::GregorianCalendar::AD));
    calendar->set(UCAL_YEAR, parts.year.value_or(1));
    calendar->set(UCAL_MONTH, parts.month.value_or(1) - 1);
    calendar->set(UCAL_DATE, parts.day.value_or(1));
    calendar->set(UCAL_HOUR_OF_DAY, parts.hour.value_or(0));
    calendar->set(UCAL_MINUTE, parts.minute.value_or(0));
    calendar->set(UCAL_SECOND, parts.second.value_or(0));
    UErrorCode status = U_ZERO_ERROR;
    // The fields are checked only here, so 30 February fails at this call and not when it is set.
    // The weekday in parts is not consulted.
    UDate time = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return time / 1000.0;
}

double Calendar::startOfDay(double date) const {
    auto calendar = icuCalendar(zone_, true);
    if (!calendar)
        return date;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(millis(date), status);
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    // Without this the fraction of the second would survive: in UTC, 90061.5 must give 86400.
    calendar->set(UCAL_MILLISECOND, 0);
    UDate time = calendar->getTime(status);
    return U_FAILURE(status) ? date : time / 1000.0;
}

int Calendar::weekday(double date) const {
    return components(date).weekday.value_or(1);
}

bool Calendar::isSameDay(double a, double b) const {
    DateComponents x = components(a);
    DateComponents y = components(b);
    // The era matters because years count from 1 on both sides of it: 1 BC and AD 1 have the same
    // year number.
    return x.era == y.era && x.year == y.year && x.month == y.month && x.day == y.day;
}

double Calendar::dateByAddingDays(double date, int days) const {
    auto calendar = icuCalendar(zone_, true);
    if (!calendar)
        return date + days * 86400.0;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(millis(date), status);
    // Moves the date field and not a fixed span, so a day on which clocks go forward an hour adds
    // 82800 seconds. The fallbacks count 86400 for every day.
    calendar->add(UCAL_DATE, days, status);
    UDate time = calendar->getTime(status);
    return U_FAILURE(status) ? date + days * 86400.0 : time / 1000.0;
}

}  // namespace foundation
