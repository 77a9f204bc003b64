#include "platform/foundation/UserDefaultsRecord.h"

#include "platform/foundation/UserDefaults.h"

namespace foundation {

UserDefaultsRecord::UserDefaultsRecord(std::string prefix) : prefix_(std::move(prefix)) {}

std::string UserDefaultsRecord::transformKey(const std::string& name) const {
    return prefix_ + "." + name;
}

UserDefaults& UserDefaultsRecord::store() const {
    return UserDefaults::standard();
}

Json UserDefaultsRecord::valueForKey(const std::string& name) const {
    auto value = store().objectForKey(transformKey(name));
    return value ? std::move(*value) : Json(nullptr);
}

void UserDefaultsRecord::setValue(const Json& value, const std::string& name) {
    store().setObject(value, transformKey(name));
}

std::optional<std::string> UserDefaultsRecord::stringForKey(const std::string& name) const {
    return store().stringForKey(transformKey(name));
}

bool UserDefaultsRecord::boolForKey(const std::string& name) const {
    return store().boolForKey(transformKey(name));
}

std::int64_t UserDefaultsRecord::integerForKey(const std::string& name) const {
    return store().integerForKey(transformKey(name));
}

std::optional<double> UserDefaultsRecord::dateForKey(const std::string& name) const {
    return store().dateForKey(transformKey(name));
}

void UserDefaultsRecord::setString(const std::optional<std::string>& value,
                                   const std::string& name) {
    setValue(value ? Json(*value) : Json(nullptr), name);
}

void UserDefaultsRecord::setBool(bool value, const std::string& name) {
    store().setBool(value, transformKey(name));
}

void UserDefaultsRecord::setInteger(std::int64_t value, const std::string& name) {
    store().setInteger(value, transformKey(name));
}

void UserDefaultsRecord::setDate(const std::optional<double>& secondsSince1970,
                                 const std::string& name) {
    if (secondsSince1970) {
        store().setDate(*secondsSince1970, transformKey(name));
    } else {
        store().removeObjectForKey(transformKey(name));
    }
}

void UserDefaultsRecord::registerDefaults(const Json& defaults) {
    if (!defaults.is_object())
        return;
    Json keyed = Json::object();
    for (const auto& [name, value] : defaults.items())
        keyed[transformKey(name)] = value;
    store().registerDefaults(keyed);
}

bool UserDefaultsRecord::save() {
    return store().synchronize();
}

}  // namespace foundation
