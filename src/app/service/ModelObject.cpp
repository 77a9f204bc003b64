/*
 * Reads single values out of a service dictionary and moves optional values in and out of a keyed
 * archive, on behalf of the models that derive from ModelObject. The JSON readers look a key up
 * first and convert second, and absence travels as nullopt, except in boolForKey, whose result has
 * no absent state. The encode helpers write no entry for an absent value. No helper keeps state,
 * so a subclass may call them in whatever order suits it.
 */
#include "app/service/ModelObject.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Utf16.h"

namespace json = foundation::json;

namespace {
// The initialiser runs for its side effect at start-up; the constant only gives the call a place
// at namespace scope.
const bool modelObjectRegistered = foundation::Coding::registerClass<ModelObject>("ModelObject");
}

std::shared_ptr<ModelObject> ModelObject::initWithDictionary(const Json& dictionary) {
    return make<ModelObject>(dictionary);
}

// The base has no fields of its own. Subclasses such as Post still call both coder methods first,
// so a field added here would reach their archives.
void ModelObject::encodeWithCoder(foundation::KeyedArchiver&) const {}

void ModelObject::initWithCoder(foundation::KeyedUnarchiver&) {}

std::optional<double> ModelObject::dateFromString(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    // Cuts off whatever follows the seconds, because the format below covers exactly 19
    // characters: "2014-03-05 10:20:30.0" loses its ".0". A shorter text goes to the formatter
    // whole.
    const std::string head =
        foundation::utf16::length(*text) > 19 ? foundation::utf16::substringTo(*text, 19) : *text;
    // A formatter per call: one shared formatter would have to be guarded for callers
    // on other threads, and these dates are read once per answer.
    foundation::DateFormatter formatter = foundation::DateFormatter::gregorian();
    formatter.setLocaleIdentifier("");
    formatter.setTimeZone(foundation::TimeZone::gmt());
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter.dateFromString(head);
}

std::optional<std::int64_t> ModelObject::numberForKey(const Json& dictionary, const char* key) {
    const Json* value = json::get(dictionary, key);
    // Asked first because integerFromValue returns a bare integer and could not report a missing
    // key.
    if (!json::numberFromValue(value))
        return std::nullopt;
    return json::integerFromValue(value);
}

std::optional<std::string> ModelObject::stringForKey(const Json& dictionary, const char* key) {
    return json::stringFromValue(json::get(dictionary, key));
}

std::optional<bool> ModelObject::flagForKey(const Json& dictionary, const char* key) {
    const Json* value = json::get(dictionary, key);
    // Stricter than boolForKey: a text such as "1" is absent here, while boolForKey hands whatever
    // it finds to the conversion.
    if (!value || !(value->is_number() || value->is_boolean()))
        return std::nullopt;
    return json::boolFromValue(value);
}

bool ModelObject::boolForKey(const Json& dictionary, const char* key) {
    return json::boolFromValue(json::get(dictionary, key));
}

std::optional<Json> ModelObject::arrayForKey(const Json& dictionary, const char* key) {
    const Json* value = json::get(dictionary, key);
    if (!json::isArray(value))
        return std::nullopt;
    return *value;
}

void ModelObject::encodeNumber(foundation::KeyedArchiver& coder,
                               const std::optional<std::int64_t>& value, const char* key) {
    // Leaving the entry out keeps an absent value distinct from a stored 0.
    if (value)
        coder.encodeObject(foundation::ArchiveValue::int64(*value), key);
}

void ModelObject::encodeFlag(foundation::KeyedArchiver& coder, const std::optional<bool>& value,
                             const char* key) {
    if (value)
        coder.encodeObject(foundation::ArchiveValue::boolean(*value), key);
}

void ModelObject::encodeDate(foundation::KeyedArchiver& coder, const std::optional<double>& value,
                             const char* key) {
    if (value)
        coder.encodeObject(foundation::ArchiveValue::date(*value), key);
}

std::optional<std::int64_t> ModelObject::decodeNumber(foundation::KeyedUnarchiver& coder,
                                                      const char* key) {
    return coder.decodeObject(key).integerValue();
}

std::optional<bool> ModelObject::decodeFlag(foundation::KeyedUnarchiver& coder, const char* key) {
    return coder.decodeObject(key).boolValue();
}

std::optional<Json> ModelObject::decodeJsonArray(foundation::KeyedUnarchiver& coder,
                                                 const char* key) {
    const foundation::ArchiveValue value = coder.decodeObject(key);
    // Callers such as Post iterate the result as an array, so a value of another kind must not get
    // through.
    if (value.kind() != foundation::ArchiveValue::Kind::Array)
        return std::nullopt;
    return value.toJson();
}
