#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
class UserDefaults;
template <class T>
class Shared;
}  // namespace foundation

// Typed access to the application's preferences. An absent key reads as NO, 0 or nothing;
// arrays are kept as keyed archives (so their elements may be model objects); every
// write and removal is flushed to disk before it returns.
class UserDefaultManager {
  public:
    static UserDefaultManager& sharedManager();

    // The store every operation works on: the standard user defaults.
    foundation::UserDefaults& ud() const;

    bool getBoolValueForKey(const std::string& key) const;
    void setBoolValue(bool value, const std::string& withKey);
    std::int32_t getIntegerValueForKey(const std::string& key) const;
    void setIntegerValue(std::int32_t value, const std::string& withKey);
    std::optional<Json> getObjectForKey(const std::string& key) const;
    // A null value removes the key.
    void setObjectValue(const Json& value, const std::string& withKey);
    // nullopt when absent, or when the stored value is not a readable archive of an array.
    std::optional<foundation::ArchiveValue::Array> getArrayForKey(const std::string& key) const;
    void setArrayValue(const foundation::ArchiveValue::Array& value, const std::string& withKey);
    std::optional<Json> getDictionaryForKey(const std::string& key) const;
    void setDictionaryValue(const Json& value, const std::string& withKey);
    void removeObjectForKey(const std::string& key);

    // A copy in which every top-level null is replaced by "" (no key is removed).
    static Json removeNullObjectFromDictionary(const Json& dictionary);

  private:
    friend class foundation::Shared<UserDefaultManager>;
    UserDefaultManager() = default;
};
