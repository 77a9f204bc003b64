#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"

namespace foundation {

class UserDefaults;

// A record whose properties live in the standard user defaults: each property is read
// and written under a key the record derives from the property name ("<prefix>.<name>"
// unless a subclass maps a name otherwise). Nothing is held in memory; a value set is in
// the store at once, and save() flushes the store.
class UserDefaultsRecord {
  public:
    explicit UserDefaultsRecord(std::string prefix);
    virtual ~UserDefaultsRecord() = default;

    const std::string& prefix() const { return prefix_; }
    // The user-defaults key of a property.
    virtual std::string transformKey(const std::string& name) const;

    // The stored (or registered) value of a property; null when there is none.
    Json valueForKey(const std::string& name) const;
    // Stores the value; null removes the key.
    void setValue(const Json& value, const std::string& name);

    // Typed readings, lenient as the store's own: absent reads as nullopt, NO or 0.
    std::optional<std::string> stringForKey(const std::string& name) const;
    bool boolForKey(const std::string& name) const;
    std::int64_t integerForKey(const std::string& name) const;
    std::optional<double> dateForKey(const std::string& name) const;
    void setString(const std::optional<std::string>& value, const std::string& name);
    void setBool(bool value, const std::string& name);
    void setInteger(std::int64_t value, const std::string& name);
    void setDate(const std::optional<double>& secondsSince1970, const std::string& name);

    // Registers default values (a dictionary from property name to value) under the
    // properties' keys.
    void registerDefaults(const Json& defaults);
    // Flushes the store; false when that failed.
    bool save();

    UserDefaults& store() const;

  private:
    std::string prefix_;
};

}  // namespace foundation
