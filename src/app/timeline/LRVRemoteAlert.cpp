/*
 * Turns one alert of the settings into an object, archives and restores it, and picks its message
 * for the device's language. Dates are parsed once, on the way in from JSON, and then kept as
 * instants, so a restored alert keeps its window even if the time zone has changed. The two coder
 * methods mirror each other key by key and have to be changed together.
 */
#include "app/timeline/LRVRemoteAlert.h"

#include "app/timeline/LRVRemoteAlertMessage.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace {

// Nothing here reads the flag: it exists for its initializer, which registers the class during
// static initialization.
const bool remoteAlertRegistered =
    foundation::Coding::registerClass<LRVRemoteAlert>("LRVRemoteAlert");

// Alert times are the device's local times.
std::optional<double> date(const Json& dictionary, const char* key) {
    auto value = foundation::json::optionalString(dictionary, key);
    if (!value)
        return std::nullopt;
    auto formatter = foundation::DateFormatter::gregorian();
    // The zone decides the instant: "09:00:00" read in UTC+9 lies nine hours before the same text
    // read in UTC.
    formatter.setTimeZone(foundation::TimeZone::current());
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter.dateFromString(*value);
}

void encodeDate(foundation::KeyedArchiver& coder, const std::optional<double>& date,
                const char* key) {
    // A missing date leaves no key in the archive.
    if (date)
        coder.encodeObject(foundation::ArchiveValue::date(*date), key);
}

}  // namespace

std::shared_ptr<LRVRemoteAlert> LRVRemoteAlert::initWithDictionary(const Json& dictionary) {
    // Only a value that is not an object is refused: an object lacking every key still gives an
    // alert, with its fields unset.
    if (!dictionary.is_object())
        return nullptr;
    auto alert = std::make_shared<LRVRemoteAlert>();
    alert->alertId_ = foundation::json::optionalString(dictionary, "alertId");
    alert->fromVer_ = foundation::json::optionalString(dictionary, "fromVer");
    alert->imageurl_ = foundation::json::optionalString(dictionary, "imageurl");
    alert->startDate_ = date(dictionary, "startDate");
    alert->endDate_ = date(dictionary, "endDate");
    if (const Json* messages = foundation::json::get(dictionary, "messages");
        messages && messages->is_array()) {
        for (const auto& entry : *messages) {
            if (auto message = LRVRemoteAlertMessage::initWithDictionary(entry))
                alert->messages_.push_back(std::move(message));
        }
    }
    return alert;
}

void LRVRemoteAlert::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(alertId_, "alertId");
    encodeDate(coder, startDate_, "startDate");
    encodeDate(coder, endDate_, "endDate");
    coder.encodeObject(fromVer_, "fromVer");
    coder.encodeObject(imageurl_, "imageurl");
    coder.encodeObject(foundation::ArchiveValue(messages_), "messages");
}

void LRVRemoteAlert::initWithCoder(foundation::KeyedUnarchiver& coder) {
    alertId_ = coder.decodeString("alertId");
    startDate_ = coder.decodeDate("startDate");
    endDate_ = coder.decodeDate("endDate");
    fromVer_ = coder.decodeString("fromVer");
    imageurl_ = coder.decodeString("imageurl");
    messages_ = coder.decodeArrayOfObjectsOfClass<LRVRemoteAlertMessage>("messages");
}

std::shared_ptr<LRVRemoteAlertMessage> LRVRemoteAlert::messageForLocale() const {
    const auto languages = foundation::Locale::preferredLanguages();
    // Only the first preferred language counts, and it has to match exactly: with "fr" first and
    // messages for "en" and "ja" the result is null. "en" is used only when the device lists no
    // language at all.
    const std::string language = languages.empty() ? "en" : languages.front();
    for (const auto& message : messages_) {
        if (message->locale() == language)
            return message;
    }
    return nullptr;
}
