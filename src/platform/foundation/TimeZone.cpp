/*
 * Turns identifiers into time zones and offsets by way of ICU. A TimeZone holds just its
 * identifier, and the ICU zone is built anew for each offset asked for. Identifiers from outside
 * are checked against ICU's database before an object is made from them.
 */
#include "platform/foundation/TimeZone.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"

namespace foundation {

namespace {

std::unique_ptr<icu::TimeZone> icuZone(const std::string& identifier) {
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
}

// ICU answers an identifier it does not know with its "unknown" zone instead of failing, so
// comparing with that zone is the test.
bool isKnown(const std::string& identifier) {
    if (identifier.empty())
        return false;
    auto zone = icuZone(identifier);
    return *zone != icu::TimeZone::getUnknown();
}

std::string hostZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    std::string id;
    if (zone) {
        icu::UnicodeString name;
        zone->getID(name);
        name.toUTF8String(id);
    }
    return isKnown(id) ? id : "GMT";
}

}  // namespace

TimeZone TimeZone::gmt() {
    return TimeZone("GMT");
}

TimeZone TimeZone::utc() {
    return TimeZone("UTC");
}

TimeZone TimeZone::system() {
    // A setting that ICU does not know is passed over like a missing one, and so is $TZ below.
    if (auto setting = Config::shared().optionalString("timeZone"); setting && isKnown(*setting)) {
        return TimeZone(*setting);
    }
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        // POSIX allows a colon in front: ":Asia/Tokyo" is looked up as "Asia/Tokyo".
        std::string id(tz[0] == ':' ? tz + 1 : tz);
        if (isKnown(id))
            return TimeZone(id);
    }
    // The host is asked once per process; the setting and $TZ are read at each call.
    static const std::string host = hostZone();
    return TimeZone(host);
}

TimeZone TimeZone::current() {
    return system();
}

std::optional<TimeZone> TimeZone::named(const std::string& identifier) {
    if (!isKnown(identifier))
        return std::nullopt;
    return TimeZone(identifier);
}

// The sign is written apart from the absolute value: -12600 is 210 minutes and gives "GMT-0330".
// Seconds short of a full minute are dropped.
TimeZone TimeZone::withSecondsFromGMT(int seconds) {
    int minutes = std::abs(seconds) / 60;
    char text[32];
    std::snprintf(text, sizeof text, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return TimeZone(text);
}

int TimeZone::secondsFromGMT(double date) const {
    auto zone = icuZone(identifier_);
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds, both for the date and the offsets; `false` says the date is in
    // GMT, not local time.
    zone->getOffset(date * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status))
        return 0;
    return (raw + dst) / 1000;
}

int TimeZone::secondsFromGMT() const {
    return secondsFromGMT(Clock::current().now());
}

}  // namespace foundation
