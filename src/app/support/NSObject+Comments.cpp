/*
 * Turns a time into a short relative text and measures the height of wrapped text. The elapsed
 * time chooses the wording, from the smallest unit up, so each test relies on the ones before it
 * having failed. For posts, isToday and isYesterday add the local calendar day to that choice,
 * while notifications go by elapsed time alone.
 */
#include "app/support/NSObject+Comments.h"

#include <cmath>
#include <cstdint>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/TextLayout.h"

namespace Comments {

namespace {

// Elapsed time in the units the texts use, each in single precision.
struct Elapsed {
    float minutes, hours, days, months;
};

Elapsed elapsedSince(double date) {
    double s = foundation::Clock::current().now() - date;
    // A month is a flat 30 days (2592000 seconds): 45 days give 1.5, which whole() cuts to 1.
    return {float(s / 60), float(s / 3600), float(s / 86400), float(s / 2592000)};
}

int whole(float value) {
    return int(std::floor(value));
}

std::string text(const char* key) {
    return foundation::localizedString(key);
}

// A text that takes one whole number, in the form its count reads ("1 hour ago").
std::string counted(const char* key, int count) {
    return foundation::format(foundation::localizedStringForCount(key, count), count);
}

std::string formatted(double date, const char* pattern) {
    foundation::DateFormatter formatter;
    formatter.setDateFormat(pattern);
    return formatter.stringFromDate(date);
}

// Shifts the time to local seconds, then counts whole days. With an offset of 32400, the time
// 54000 gives 86400 / 86400 = 1, while 53999 is still day 0.
std::int64_t dayNumber(double date, int offset) {
    return std::int64_t(date + offset) / 86400;
}

}  // namespace

std::string dateStringWithDateString(double date) {
    Elapsed e = elapsedSince(date);
    // A date slightly ahead of the clock has a negative elapsed time and gets this text too.
    if (e.hours < 1 && e.minutes < 3)
        return text("SNS_CREATED_TIME_TYPE_1");
    if (e.hours < 1)
        return counted("SNS_CREATED_TIME_TYPE_2", whole(e.minutes));
    // Less than 24 hours is not enough here: a post of 23:00 read at 08:00 is 9 hours old but
    // fails isToday, and so falls to the next test.
    if (e.days < 1 && isToday(date))
        return counted("SNS_CREATED_TIME_TYPE_3", whole(e.hours));
    if (e.days < 2 && isYesterday(date))
        return foundation::format(text("SNS_CREATED_TIME_TYPE_4"), formatted(date, "HH:mm"));
    // What arrives here is neither under an hour old nor from today or yesterday, so a weekday
    // name with the time is enough to place it.
    if (e.days < 7) {
        int weekday = foundation::Calendar::current().weekday(date);
        std::string name = text(("SNS_CREATED_TIME_WEEKDAY_" + std::to_string(weekday)).c_str());
        return foundation::format(text("SNS_CREATED_TIME_TYPE_5"), name, formatted(date, "HH:mm"));
    }
    return formatted(date, "yyyy/MM/dd HH:mm");
}

std::string notificationDateStringWithDate(double date) {
    Elapsed e = elapsedSince(date);
    if (e.hours < 1)
        return counted("SNS_CREATED_TIME_TYPE_2", whole(e.minutes));
    if (e.days < 1)
        return counted("SNS_CREATED_TIME_TYPE_3", whole(e.hours));
    // 29 days still read as days and 30 become 1 month; months have no upper limit, so 400 days
    // give 13.
    if (e.months < 1)
        return counted("SNS_CREATED_TIME_TYPE_6", whole(e.days));
    return counted("SNS_CREATED_TIME_TYPE_7", whole(e.months));
}

bool isToday(double date) {
    double now = foundation::Clock::current().now();
    int offset = foundation::TimeZone::system().secondsFromGMT(now);
    return dayNumber(date, offset) == dayNumber(now, offset);
}

bool isYesterday(double date) {
    double now = foundation::Clock::current().now();
    int offset = foundation::TimeZone::system().secondsFromGMT(now);
    return dayNumber(now, offset) == dayNumber(date, offset) + 1;
}

double labelHeightWithContents(const std::optional<std::string>& contents, double withWidth,
                               const graphics::Font& withFont) {
    // Just a missing text gives 0 outright; an empty one is still measured.
    if (!contents)
        return 0;
    return graphics::TextLayout::sizeOfText(*contents, withFont, {withWidth, 20000},
                                            graphics::LineBreakMode::WordWrap)
        .height;
}

}  // namespace Comments
