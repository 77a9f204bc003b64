/*
 * Reads and writes typed numbers in JSON dictionaries. Setters all go through store, which decides
 * whether the target may be changed; getters look the member up and leave the conversion to the
 * platform's JSON readers. The typed pairs share the same storage, so a value set with one type
 * can be read as another.
 */
#include "app/support/NSDictionary+Helper.h"

#include "platform/foundation/Json.h"

namespace Helper {
namespace {

// A null target becomes an empty dictionary first, so a setter can start one. An array, text or
// number is left untouched and the value is dropped without a report. An existing key is
// overwritten.
void store(Json& dictionary, const std::string& key, Json value) {
    if (dictionary.is_null())
        dictionary = Json::object();
    if (!dictionary.is_object())
        return;
    dictionary[key] = std::move(value);
}

const Json* member(const Json& dictionary, const std::string& key) {
    return foundation::json::get(dictionary, key);
}

}  // namespace

void setInteger(Json& dictionary, std::int32_t value, const std::string& forKey) {
    store(dictionary, forKey, value);
}
std::int32_t integerForKey(const Json& dictionary, const std::string& key) {
    // The reading is narrowed to 32 bits; longlongForKey returns the same reading as 64 bits, for
    // identifiers that may be larger.
    return static_cast<std::int32_t>(foundation::json::integerFromValue(member(dictionary, key)));
}
void setFloat(Json& dictionary, float value, const std::string& forKey) {
    store(dictionary, forKey, value);
}
float floatForKey(const Json& dictionary, const std::string& key) {
    return static_cast<float>(
        foundation::json::numberFromValue(member(dictionary, key)).value_or(0));
}
void setDouble(Json& dictionary, double value, const std::string& forKey) {
    store(dictionary, forKey, value);
}
double doubleForKey(const Json& dictionary, const std::string& key) {
    return foundation::json::numberFromValue(member(dictionary, key)).value_or(0);
}
void setLongLong(Json& dictionary, std::int64_t value, const std::string& forKey) {
    store(dictionary, forKey, value);
}
std::int64_t longlongForKey(const Json& dictionary, const std::string& key) {
    return foundation::json::integerFromValue(member(dictionary, key));
}
void setBool(Json& dictionary, bool value, const std::string& forKey) {
    store(dictionary, forKey, value);
}
bool boolForKey(const Json& dictionary, const std::string& key) {
    return foundation::json::boolFromValue(member(dictionary, key));
}

}  // namespace Helper
