/*
 * Reads the service's timestamps into seconds and writes seconds as local time, with a new
 * formatter for each call.
 */
#include "app/news/NoticeTime.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"

std::optional<double> NoticeTime::dateFromString(const std::string& timestamp) {
    foundation::DateFormatter reader = foundation::DateFormatter::gregorian();
    // The POSIX locale keeps the user's region and clock settings from changing how the pattern is
    // read.
    reader.setLocaleIdentifier("en_US_POSIX");
    reader.setTimeZone(foundation::TimeZone::gmt());
    reader.setDateFormat("yyyy-MM-dd HH:mm:ss.SSS");
    return reader.dateFromString(timestamp);
}

std::string NoticeTime::displayText(double date) {
    foundation::DateFormatter writer = foundation::DateFormatter::gregorian();
    writer.setLocaleIdentifier("en_US_POSIX");
    // In a zone at GMT+9, 23:30 GMT shows as 08:30 of the next day.
    writer.setTimeZone(foundation::TimeZone::system());
    writer.setDateFormat("yy/MM/dd HH:mm");
    return writer.stringFromDate(date);
}
