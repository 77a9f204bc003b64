#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <map>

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
        if (!prototype || !prototype->format)
            return;
        std::lock_guard lock(prototype->mutex);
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

DateFormatter DateFormatter::gregorian() {
    DateFormatter formatter;
    formatter.locale_.clear();
    formatter.zone_ = TimeZone::system();
    return formatter;
}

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
    std::string key = pattern + '\x1f' + localeId + '\x1f' +
                      std::to_string(static_cast<int>(dateStyle)) +
                      std::to_string(static_cast<int>(timeStyle));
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
    status = U_ZERO_ERROR;
    auto prototype = std::make_shared<Prototype>();
    if (!pattern.empty() ||
        (dateStyle == DateFormatter::Style::None && timeStyle == DateFormatter::Style::None)) {
        prototype->format = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(pattern), locale, status);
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
        prototype->format->setLenient(false);
    }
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
    engine_->zone.reset(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_.identifier())));
    engine_->zoneId = zone_.identifier();
    return *engine_;
}

std::string DateFormatter::stringFromDate(double date) const {
    std::lock_guard lock(mutex_);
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
        icu::ParsePosition position(0);
        UDate date = format.parse(subject, position);
        if (position.getErrorIndex() < 0 && position.getIndex() == subject.length())
            result = date / 1000.0;
    });
    return result;
}

}  // namespace foundation
