/*
 * Converts between text and seconds since 1970, mostly through ICU. A formatter builds its Engine
 * on first use, and its setters discard it so that the next use picks up the new settings. The
 * Engine points to a Prototype shared through a process-wide cache, and use() locks that and sets
 * the zone before each conversion. stringFromDate first tries plain arithmetic for numeric
 * patterns in UTC or GMT and turns to ICU when that declines. The formatter's own mutex is taken
 * before the cache's or the prototype's.
 */
#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Locale.h"

namespace foundation {

namespace {

// A built ICU format, shared by every formatter with the same pattern, locale and
// styles. Its calendar carries the zone of the last formatter that used it.
struct Prototype {
    // Guards the format and the zone name: formatting and parsing both change the calendar inside
    // the format.
    std::mutex mutex;
    std::unique_ptr<icu::DateFormat> format;
    std::string zone;
};

}  // namespace

struct DateFormatter::Engine {
    std::shared_ptr<Prototype> prototype;
    std::unique_ptr<icu::TimeZone> zone;
    std::string zoneId;

    // Runs `work` on the shared format set to this formatter's zone.
    template <class Work>
    void use(Work&& work) {
        // Without a format the work is not run, so callers keep their initial result: empty text
        // or nullopt.
        if (!prototype || !prototype->format)
            return;
        std::lock_guard lock(prototype->mutex);
        // Formatters with different zones may share this format, so the lock is held from this
        // check until the work ends. Otherwise another thread could switch the zone in between.
        if (prototype->zone != zoneId) {
            prototype->format->setTimeZone(*zone);
            prototype->zone = zoneId;
        }
        work(*prototype->format);
    }
};

namespace {

// The neutral locale: fixed English names and ASCII digits whatever the user's settings.
constexpr const char* kSystemLocale = "en_US_POSIX";

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
        case DateFormatter::Style::Short:
            return icu::DateFormat::kShort;
        case DateFormatter::Style::Medium:
            return icu::DateFormat::kMedium;
        case DateFormatter::Style::Long:
            return icu::DateFormat::kLong;
        case DateFormatter::Style::Full:
            return icu::DateFormat::kFull;
        case DateFormatter::Style::None:
            break;
    }
    return icu::DateFormat::kNone;
}

}  // namespace

DateFormatter::DateFormatter()
    : locale_(Locale::currentLocaleIdentifier()), zone_(TimeZone::current()) {}

DateFormatter::DateFormatter(std::string locale, TimeZone zone)
    : locale_(std::move(locale)), zone_(std::move(zone)) {}

DateFormatter DateFormatter::gregorian() {
    return gregorian(TimeZone::system());
}

DateFormatter DateFormatter::gregorian(TimeZone zone) {
    return DateFormatter(std::string(), std::move(zone));
}

// The mutex and the engine are left out: the copy starts with its own mutex and builds an engine
// when first used.
DateFormatter::DateFormatter(const DateFormatter& other)
    : pattern_(other.pattern_),
      locale_(other.locale_),
      zone_(other.zone_),
      dateStyle_(other.dateStyle_),
      timeStyle_(other.timeStyle_) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) {
        std::lock_guard lock(mutex_);
        pattern_ = other.pattern_;
        locale_ = other.locale_;
        zone_ = other.zone_;
        dateStyle_ = other.dateStyle_;
        timeStyle_ = other.timeStyle_;
        // The old engine was built from the replaced settings.
        engine_.reset();
    }
    return *this;
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::invalidate() {
    std::lock_guard lock(mutex_);
    engine_.reset();
}

void DateFormatter::setDateFormat(std::string pattern) {
    pattern_ = std::move(pattern);
    invalidate();
}

void DateFormatter::setLocaleIdentifier(std::string identifier) {
    locale_ = std::move(identifier);
    invalidate();
}

void DateFormatter::setTimeZone(TimeZone zone) {
    zone_ = std::move(zone);
    invalidate();
}

void DateFormatter::setCalendar(const Calendar& calendar) {
    setTimeZone(calendar.timeZone());
}

void DateFormatter::setDateStyle(Style style) {
    dateStyle_ = style;
    invalidate();
}

void DateFormatter::setTimeStyle(Style style) {
    timeStyle_ = style;
    invalidate();
}

namespace {

// Building an ICU format loads the locale's data, which costs far more than a parse:
// models make a formatter per timestamp, so built formats are kept by pattern, locale
// and styles and shared.
std::shared_ptr<Prototype> prototypeFor(const std::string& pattern, const std::string& localeId,
                                        DateFormatter::Style dateStyle,
                                        DateFormatter::Style timeStyle) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Prototype>> prototypes;
    // The separator keeps pattern and locale apart, so that two different pairs don't run together
    // into one key. Each style is a single digit, 0 to 4, and needs none.
    std::string key = pattern + '\x1f' + localeId + '\x1f' +
                      std::to_string(static_cast<int>(dateStyle)) +
                      std::to_string(static_cast<int>(timeStyle));
    // Held while building too, so threads asking for the same key build it once.
    std::lock_guard lock(mutex);
    auto found = prototypes.find(key);
    if (found != prototypes.end())
        return found->second;
    // ICU reads "jp_JP" and other odd identifiers as a language it may not know,
    // falling back to the root data: the Gregorian fields are the same either way.
    std::string id = localeId.empty() ? kSystemLocale : localeId;
    icu::Locale locale = icu::Locale::createCanonical(id.c_str());
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    // ICU calls do nothing when handed a failed status, so a failure to set the keyword must not
    // carry over into building the format.
    status = U_ZERO_ERROR;
    auto prototype = std::make_shared<Prototype>();
    // A pattern wins over the styles. With neither, the format has an empty pattern and writes
    // empty text.
    if (!pattern.empty() ||
        (dateStyle == DateFormatter::Style::None && timeStyle == DateFormatter::Style::None)) {
        prototype->format = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(pattern), locale, status);
        // The prototype is still cached with no format, so a bad pattern isn't built again at each
        // use.
        if (U_FAILURE(status))
            prototype->format.reset();
    } else {
        prototype->format.reset(icu::DateFormat::createDateTimeInstance(
            icuStyle(dateStyle), icuStyle(timeStyle), locale));
    }
    if (prototype->format) {
        status = U_ZERO_ERROR;
        auto calendar = std::make_unique<icu::GregorianCalendar>(locale, status);
        if (U_SUCCESS(status))
            prototype->format->adoptCalendar(calendar.release());
        // Leniency is kept in the calendar, so this must follow adoptCalendar. Strict parsing
        // refuses 31 February instead of rolling it into March.
        prototype->format->setLenient(false);
    }
    // Formatters already holding a prototype keep it alive through their shared pointer; only the
    // cache forgets it.
    if (prototypes.size() > 64)
        prototypes.clear();  // patterns are few; never grow unbounded
    prototypes.emplace(std::move(key), prototype);
    return prototype;
}

}  // namespace

DateFormatter::Engine& DateFormatter::engine() const {
    if (engine_)
        return *engine_;
    engine_ = std::make_unique<Engine>();
    engine_->prototype = prototypeFor(pattern_, locale_, dateStyle_, timeStyle_);
    // ICU returns its unknown zone, which behaves as GMT, for an identifier it doesn't know, not
    // null, so use() can dereference this.
    engine_->zone.reset(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_.identifier())));
    engine_->zoneId = zone_.identifier();
    return *engine_;
}

namespace {

// Year, month and day of a day counted from 1970-01-01 in the Gregorian calendar.
void civilFromDays(long long days, long long& year, int& month, int& day) {
    days += 719468;
    // Division truncates toward zero; the subtraction makes it round down for negative days, so
    // that dayOfEra stays within 0 to 146096.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives whole years.
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, month lengths repeat every five months, 153 days. (153 * shifted + 2) / 5 is
    // the number of days before a month: 31 for April, where shifted is 1.
    const long long shifted = (5 * dayOfYear + 2) / 153;  // March is 0
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    // January and February close the shifted year but belong to the next calendar year.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Needs a value of zero or more and a width of at most 8, the buffer's size. Digits beyond the
// width are dropped; 7 at width 2 gives "07".
void appendDigits(std::string& out, long long value, int width) {
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

// The text of `date` for a pattern of zero-padded numbers only ("yyyy-MM-dd HH:mm:ss") in a
// zone without offset, worked out directly: the same text ICU gives, without loading ICU's
// locale data and calendar, which a log stamp at start-up would otherwise pay for. Nothing for
// any other pattern, and for years outside 1600-9999 (ICU's calendar is Julian before 1582).
std::optional<std::string> zeroPaddedNumbers(const std::string& pattern, double date) {
    constexpr double kFirstMillisecond = -11676096000000.0;  // 1600-01-01 00:00:00
    constexpr double kEndMillisecond = 253402300800000.0;    // 10000-01-01 00:00:00
    constexpr long long kDay = 86400000;
    // Rounded exactly as for ICU in stringFromDate, so both paths name the same second.
    const double milliseconds = std::floor(date * 1000.0 + 0.5);
    // Written as a negation so that NaN is refused too, before the cast to an integer.
    if (!(milliseconds >= kFirstMillisecond && milliseconds < kEndMillisecond))
        return std::nullopt;
    const auto total = static_cast<long long>(milliseconds);
    // Rounds down before 1970 as well: -1 ms is day -1 with 86399999 ms into it, 23:59:59 on 31
    // December 1969.
    const long long days = total >= 0 ? total / kDay : -((-total + kDay - 1) / kDay);
    const long long ofDay = total - days * kDay;
    long long year = 0;
    int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size();) {
        const char letter = pattern[i];
        std::size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == letter)
            ++count;
        i += count;
        const auto byte = static_cast<unsigned char>(letter);
        // Quotes start literal text in ICU patterns, so those go to ICU, as do control and
        // non-ASCII bytes.
        if (byte == '\'' || byte < 0x20 || byte >= 0x7f)
            return std::nullopt;
        const bool isLetter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        if (!isLetter) {
            out.append(count, letter);
            continue;
        }
        if (letter == 'y' && count == 4) {
            appendDigits(out, year, 4);
            continue;
        }
        // Other widths mean unpadded numbers or names, such as M or MMM.
        if (count != 2)
            return std::nullopt;
        switch (letter) {
            case 'M':
                appendDigits(out, month, 2);
                break;
            case 'd':
                appendDigits(out, day, 2);
                break;
            case 'H':
                // No remainder is needed: ofDay is less than one day, so this is at most 23.
                appendDigits(out, ofDay / 3600000, 2);
                break;
            case 'm':
                appendDigits(out, ofDay / 60000 % 60, 2);
                break;
            case 's':
                appendDigits(out, ofDay / 1000 % 60, 2);
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string DateFormatter::stringFromDate(double date) const {
    std::lock_guard lock(mutex_);
    // The direct path writes ASCII digits and applies no offset, so it needs the neutral locale
    // and one of these two exact zone names.
    if (!pattern_.empty() && (locale_.empty() || locale_ == kSystemLocale) &&
        (zone_.identifier() == "UTC" || zone_.identifier() == "GMT")) {
        if (auto text = zeroPaddedNumbers(pattern_, date))
            return *std::move(text);
    }
    icu::UnicodeString text;
    engine().use(
        [&](icu::DateFormat& format) { format.format(std::floor(date * 1000.0 + 0.5), text); });
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<double> DateFormatter::dateFromString(std::string_view text) const {
    std::lock_guard lock(mutex_);
    if (text.empty())
        return std::nullopt;
    icu::UnicodeString subject = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::optional<double> result;
    engine().use([&](icu::DateFormat& format) {
        // parse() stops quietly at the first text it can't use. Checking that it reached the end
        // refuses "2024-01-05x" for "yyyy-MM-dd". Both positions count UTF-16 units, not the bytes
        // of the input.
        icu::ParsePosition position(0);
        UDate date = format.parse(subject, position);
        if (position.getErrorIndex() < 0 && position.getIndex() == subject.length())
            result = date / 1000.0;
    });
    return result;
}

}  // namespace foundation
