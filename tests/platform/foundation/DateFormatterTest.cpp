/*
 * Checks turning instants, held as seconds since 1970 in a double, into text and back, along with
 * the calendar and time zone arithmetic beneath. The fixture makes Tokyo the configured zone and
 * en_US the locale, so a formatter or calendar given no zone of its own works nine hours ahead of
 * UTC. Tests that need another zone set it on the object. Expected values mostly derive from two
 * fixed instants by adding or subtracting seconds, and text that can't be parsed is expected to
 * give an empty optional.
 */
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "support/TestFixture.h"

using namespace foundation;

namespace {

constexpr double k2014_05_06_070809 = 1399360089.0;  // 2014-05-06 07:08:09 UTC
constexpr double k2026_01_01 = 1767225600.0;         // a Thursday, 00:00 UTC

// The zone is set explicitly because the configured one is Tokyo, which would shift the results by
// nine hours.
DateFormatter gmtFormatter(const std::string& pattern) {
    DateFormatter formatter = DateFormatter::gregorian();
    formatter.setDateFormat(pattern);
    formatter.setTimeZone(TimeZone::gmt());
    return formatter;
}

}  // namespace

class DateFormatterTest : public testsupport::Fixture {
  protected:
    // The base set-up runs first, so these two settings are written on top of whatever it
    // prepares. Tokyo has no daylight saving, so its offset is 9 * 3600 seconds at the instants
    // used here.
    void SetUp() override {
        Fixture::SetUp();
        Config::shared().set("timeZone", "Asia/Tokyo");
        Config::shared().set("locale", "en_US");
    }
};

// The pattern has to match the text from start to end, and the fields must name a real day: 30
// February is refused, not rolled on into March.
TEST_F(DateFormatterTest, StrictParsingInGmt) {
    DateFormatter formatter = gmtFormatter("yyyy-MM-dd HH:mm:ss");
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"2014-05-06 07:08:09", k2014_05_06_070809},
        {"2014-05-06", std::nullopt},                // date only
        {"2014-05-06 07:08", std::nullopt},          // seconds missing
        {"2014-05-06 07:08:09 junk", std::nullopt},  // trailing text
        {"2014/05/06 07:08:09", std::nullopt},       // other separators
        {"2014-02-30 00:00:00", std::nullopt},       // no such day
        {"2014-05-06T07:08:09", std::nullopt},
        {"", std::nullopt},
        {"not a date", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter.dateFromString(c.text), c.expected) << c.text;
}

TEST_F(DateFormatterTest, FirstNineteenCharactersOfAServiceTimestamp) {
    std::string stamp = "2014-05-06 07:08:09.123456";
    DateFormatter formatter = gmtFormatter("yyyy-MM-dd HH:mm:ss");
    // The date takes 10 characters, the space 1 and the time 8, so 19 characters end just before
    // the fraction. Uncut, the remaining ".123456" counts as trailing text and parsing fails.
    EXPECT_EQ(formatter.dateFromString(stamp.substr(0, 19)), k2014_05_06_070809);
    EXPECT_EQ(formatter.dateFromString(stamp), std::nullopt);
    DateFormatter millis = gmtFormatter("yyyy-MM-dd HH:mm:ss.SSS");
    EXPECT_DOUBLE_EQ(*millis.dateFromString("2014-05-06 07:08:09.250"), k2014_05_06_070809 + 0.25);
}

TEST_F(DateFormatterTest, FormatsPatternsInTheirZones) {
    DateFormatter utc = DateFormatter::gregorian();
    utc.setDateFormat("yyyy-MM-dd HH:mm:ss");
    utc.setTimeZone(TimeZone::utc());
    // Twelve hours on, 07:08:09 becomes 19:08:09, which tells HH from a twelve-hour field.
    EXPECT_EQ(utc.stringFromDate(k2014_05_06_070809 + 12 * 3600), "2014-05-06 19:08:09");

    DateFormatter local;  // user locale, current (Tokyo) zone
    local.setDateFormat("HH:mm");
    EXPECT_EQ(local.stringFromDate(k2014_05_06_070809), "16:08");
    local.setDateFormat("yyyy/MM/dd HH:mm");
    EXPECT_EQ(local.stringFromDate(k2014_05_06_070809), "2014/05/06 16:08");
    local.setDateFormat("yy/MM/dd HH:mm");
    // One second before the new year in UTC is 23:59:59 on 31 December 2025. Nine hours later it
    // is 08:59:59 on 1 January in Tokyo, so the zone has to be applied before the year is taken,
    // and the seconds are dropped, not rounded up.
    EXPECT_EQ(local.stringFromDate(k2026_01_01 - 1), "26/01/01 08:59");
    local.setDateFormat("yyyy'-'MM'-'dd");
    EXPECT_EQ(local.stringFromDate(k2026_01_01), "2026-01-01");
}

// Numeric patterns in the neutral locale and a zone without offset are worked out without ICU;
// the same patterns in another locale with the same digits go through ICU. Both must agree
// across leap days, century years, the rounding of milliseconds, times before 1970 and the
// ends of the range (where the direct way hands over to ICU).
TEST_F(DateFormatterTest, ZeroPaddedNumbersInUtcAreThoseOfIcu) {
    // 951782400 opens 29 February 2000 and 951868799 is its last second. 4107542399 and 4107542400
    // lie either side of the step from 28 February to 1 March 2100, which is no leap year. Rounded
    // to milliseconds, 1399360089.9996 reaches the next whole second while 1399360089.9994 stays
    // at .999. -11676096000 is the start of the year 1600, and 253402300799 the last second of
    // 9999.
    const double instants[] = {
        0.0,
        1.0,
        -1.0,
        -0.0004,
        0.4996,
        951782400.0,
        951868799.0,
        4107542399.0,
        4107542400.0,
        k2014_05_06_070809,
        1399360089.9996,
        1399360089.9994,
        -2208988800.0,
        -2208988799.5,
        -11676096000.0,
        -11676096000.001,
        -12000000000.0,
        253402300799.0,
        253402300799.9996,
        253402300800.0,
        1e300,
        -1e300,
    };
    // Quoted literals, a two-digit year and an unpadded month and day stand beside the plain
    // padded fields.
    const char* patterns[] = {"yyyy-MM-dd HH:mm:ss", "dd.MM.yyyy", "HH:mm",    "yyyyMMddHHmmss",
                              "yyyy/MM/dd - ss",     "yyyy'-'MM",  "yy-MM-dd", "yyyy-M-d"};
    for (const char* zone : {"UTC", "GMT"}) {
        for (const char* pattern : patterns) {
            // Both formatters get the same zone, calendar and pattern; only the locale differs,
            // and it decides which way the text is produced.
            DateFormatter direct = DateFormatter::gregorian(*TimeZone::named(zone));
            direct.setLocaleIdentifier("en_US_POSIX");
            direct.setDateFormat(pattern);
            DateFormatter icu = DateFormatter::gregorian(*TimeZone::named(zone));
            icu.setLocaleIdentifier("en_GB");
            icu.setDateFormat(pattern);
            for (double instant : instants) {
                SCOPED_TRACE(std::string(zone) + " " + pattern + " " + std::to_string(instant));
                EXPECT_EQ(direct.stringFromDate(instant), icu.stringFromDate(instant));
            }
        }
    }
    // Agreement alone would not show an error common to both ways, so two results are also held
    // against fixed text. -1.0 must round down to the last second of 1969, not towards zero.
    DateFormatter neutral = DateFormatter::gregorian(TimeZone::utc());
    neutral.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(neutral.stringFromDate(951868799.0), "2000-02-29 23:59:59");
    EXPECT_EQ(neutral.stringFromDate(-1.0), "1969-12-31 23:59:59");
}

TEST_F(DateFormatterTest, ParsesDayAsStartOfDayInTheDeviceZone) {
    DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd");
    // With no time in the pattern the result is midnight in Tokyo, which is 15:00 UTC on the day
    // before.
    EXPECT_EQ(formatter.dateFromString("2026-01-01"), k2026_01_01 - 9 * 3600);
}

TEST_F(DateFormatterTest, ParsesIsoTextInUtcWithThePosixLocale) {
    DateFormatter formatter = DateFormatter::gregorian();
    formatter.setLocaleIdentifier("en_US_POSIX");
    formatter.setTimeZone(TimeZone::utc());
    // The quoted T and Z are plain characters to match. Z does not choose the zone, which comes
    // from setTimeZone.
    formatter.setDateFormat("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
    EXPECT_EQ(formatter.dateFromString("2014-05-06T07:08:09Z"), k2014_05_06_070809);
    EXPECT_EQ(formatter.dateFromString("2014-05-06 07:08:09"), std::nullopt);
}

TEST_F(DateFormatterTest, OddLocaleIdentifiersStillFormat) {
    for (const char* id : {"jp_JP", "ja_JP", "", "xx"}) {
        DateFormatter formatter;
        formatter.setLocaleIdentifier(id);
        // The GMT zone arrives with the calendar here. Were it not taken over, the configured
        // Tokyo zone would give 16:08:09.
        formatter.setCalendar(Calendar::gregorian(TimeZone::gmt()));
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        EXPECT_EQ(formatter.stringFromDate(k2014_05_06_070809), "2014-05-06 07:08:09") << id;
        EXPECT_EQ(formatter.dateFromString("2014-05-06 07:08:09"), k2014_05_06_070809) << id;
    }
}

TEST_F(DateFormatterTest, DateStylesWithoutTime) {
    DateFormatter formatter;
    formatter.setLocaleIdentifier("en_US");
    formatter.setTimeZone(TimeZone::gmt());
    formatter.setDateStyle(DateFormatter::Style::Medium);
    EXPECT_EQ(formatter.stringFromDate(k2014_05_06_070809), "May 6, 2014");
    formatter.setDateStyle(DateFormatter::Style::Long);
    // Medium and long agree because May is as short as its own abbreviation.
    EXPECT_EQ(formatter.stringFromDate(k2014_05_06_070809), "May 6, 2014");
    // Changing the locale keeps the style already set, and the text is laid out anew for Japanese.
    formatter.setLocaleIdentifier("ja_JP");
    EXPECT_EQ(formatter.stringFromDate(k2014_05_06_070809), "2014年5月6日");
}

TEST_F(DateFormatterTest, CopiesAreIndependent) {
    DateFormatter a = gmtFormatter("HH:mm");
    DateFormatter b = a;
    // Changing the copy's pattern must not reach the formatter it was copied from.
    b.setDateFormat("yyyy");
    EXPECT_EQ(a.stringFromDate(k2014_05_06_070809), "07:08");
    EXPECT_EQ(b.stringFromDate(k2014_05_06_070809), "2014");
}

// Formatters with one pattern but different zones run at the same time, so a zone leaking through
// the shared format would show up as a wrong hour or a wrong instant.
TEST_F(DateFormatterTest, SamePatternInOtherZonesFromManyThreads) {
    DateFormatter gmt = gmtFormatter("yyyy-MM-dd HH:mm:ss");
    DateFormatter tokyo = gmtFormatter("yyyy-MM-dd HH:mm:ss");
    tokyo.setTimeZone(*TimeZone::named("Asia/Tokyo"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value because it changes while the threads run; the
        // rest is captured by reference and must outlive them.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // A fresh formatter shares its built format with the two above.
                DateFormatter fresh = gmtFormatter("yyyy-MM-dd HH:mm:ss");
                if (t % 2)
                    fresh.setTimeZone(*TimeZone::named("Asia/Tokyo"));
                const DateFormatter& fixed = (t % 2) ? tokyo : gmt;
                std::string expected = (t % 2) ? "2014-05-06 16:08:09" : "2014-05-06 07:08:09";
                if (fixed.stringFromDate(k2014_05_06_070809) != expected)
                    ++wrong;
                if (fresh.dateFromString(expected) != k2014_05_06_070809)
                    ++wrong;
            }
        });
    }
    // Joining comes before the count is read and before the captured locals go away. A thread
    // destroyed while still joinable would end the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

class CalendarTest : public DateFormatterTest {};

TEST_F(CalendarTest, WeekdayNumbersStartOnSunday) {
    Calendar gmt = Calendar::gregorian(TimeZone::gmt());
    // Sunday is 1 and Saturday 7, so Thursday is 5 and the numbers wrap after the third entry.
    const int expected[] = {5, 6, 7, 1, 2, 3, 4};  // 2026-01-01 is a Thursday
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(gmt.weekday(k2026_01_01 + day * 86400.0 + 3600), expected[day]) << day;
    }
    // 23:30 UTC on Saturday is already Sunday in Tokyo.
    double saturdayLate = k2026_01_01 + 2 * 86400.0 + 23.5 * 3600;
    EXPECT_EQ(gmt.weekday(saturdayLate), 7);
    EXPECT_EQ(Calendar::current().weekday(saturdayLate), 1);
}

TEST_F(CalendarTest, ComponentsAndStartOfDay) {
    Calendar tokyo = Calendar::gregorian(*TimeZone::named("Asia/Tokyo"));
    // 07:08:09 UTC plus nine hours is 16:08:09 on the same day.
    DateComponents parts = tokyo.components(k2014_05_06_070809);
    EXPECT_EQ(parts.year, 2014);
    EXPECT_EQ(parts.month, 5);
    EXPECT_EQ(parts.day, 6);
    EXPECT_EQ(parts.hour, 16);
    EXPECT_EQ(parts.minute, 8);
    EXPECT_EQ(parts.second, 9);
    EXPECT_EQ(parts.weekday, 3);                                    // Tuesday
    EXPECT_EQ(tokyo.startOfDay(k2014_05_06_070809), 1399302000.0);  // 2014-05-06 00:00 +09:00
    // Fields left out count as zero, so this is midnight in Tokyo. Month 13 below gives no date
    // instead of running into the next year.
    EXPECT_EQ(tokyo.date({.year = 2014, .month = 5, .day = 6}), 1399302000.0);
    EXPECT_EQ(tokyo.date({.year = 2014, .month = 13, .day = 1}), std::nullopt);
    // A day holds its first second up to 86399 seconds later; at 86400 the next one begins.
    EXPECT_TRUE(tokyo.isSameDay(1399302000.0, 1399302000.0 + 86399));
    EXPECT_FALSE(tokyo.isSameDay(1399302000.0, 1399302000.0 + 86400));
    EXPECT_EQ(tokyo.dateByAddingDays(k2014_05_06_070809, -1), k2014_05_06_070809 - 86400);
}

TEST_F(CalendarTest, TimeZones) {
    EXPECT_EQ(TimeZone::gmt().secondsFromGMT(), 0);
    EXPECT_EQ(TimeZone::utc().secondsFromGMT(k2026_01_01), 0);
    EXPECT_EQ(TimeZone::system().identifier(), "Asia/Tokyo");
    EXPECT_EQ(TimeZone::current().secondsFromGMT(), 9 * 3600);
    EXPECT_EQ(TimeZone::named("No/Such_Zone"), std::nullopt);
    // Five and a half hours behind GMT: both parts carry the minus sign, giving -19800.
    EXPECT_EQ(TimeZone::withSecondsFromGMT(-5 * 3600 - 1800).secondsFromGMT(), -5 * 3600 - 1800);
    // The present offset follows daylight saving.
    TimeZone london = *TimeZone::named("Europe/London");
    EXPECT_EQ(london.secondsFromGMT(k2026_01_01), 0);
    // Without an argument the offset is taken at the clock's present time, so the clock is moved.
    // 180 days on is 30 June 2026, when London is one hour ahead.
    clock().set(k2026_01_01 + 180 * 86400.0);  // July
    EXPECT_EQ(london.secondsFromGMT(), 3600);
}
