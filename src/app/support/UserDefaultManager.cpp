/*
 * Reads and writes typed preferences through one shared object that holds no values itself. Each
 * operation goes to the standard store, and each setter flushes after its write. Scalars and
 * dictionaries are stored directly, while arrays pass through a keyed archiver on the way in and
 * out.
 */
#include "app/support/UserDefaultManager.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"

UserDefaultManager& UserDefaultManager::sharedManager() {
    return foundation::Shared<UserDefaultManager>::instance();
}

foundation::UserDefaults& UserDefaultManager::ud() const {
    return foundation::UserDefaults::standard();
}

bool UserDefaultManager::getBoolValueForKey(const std::string& key) const {
    // Presence is tested before the typed read, so an absent key gives false without relying on
    // the store's own fallback.
    if (!ud().objectForKey(key))
        return false;
    return ud().boolForKey(key);
}

void UserDefaultManager::setBoolValue(bool value, const std::string& withKey) {
    ud().setBool(value, withKey);
    ud().synchronize();
}

std::int32_t UserDefaultManager::getIntegerValueForKey(const std::string& key) const {
    if (!ud().objectForKey(key))
        return 0;
    // setIntegerValue takes 32 bits, so numbers written through it survive this narrowing.
    return static_cast<std::int32_t>(ud().integerForKey(key));
}

void UserDefaultManager::setIntegerValue(std::int32_t value, const std::string& withKey) {
    ud().setInteger(value, withKey);
    ud().synchronize();
}

std::optional<Json> UserDefaultManager::getObjectForKey(const std::string& key) const {
    return ud().objectForKey(key);
}

void UserDefaultManager::setObjectValue(const Json& value, const std::string& withKey) {
    ud().setObject(value, withKey);
    ud().synchronize();
}

std::optional<foundation::ArchiveValue::Array> UserDefaultManager::getArrayForKey(
    const std::string& key) const {
    auto data = ud().dataForKey(key);
    if (!data)
        return std::nullopt;
    // Data that is not an archive of an array reads as nothing rather than failing.
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
    // The null test must stay first, since data that cannot be unarchived has no kind to ask for.
    if (!root || root->kind() != foundation::ArchiveValue::Kind::Array)
        return std::nullopt;
    // Copies the elements out, because the unarchived root goes away on return.
    return *root->elements();
}

void UserDefaultManager::setArrayValue(const foundation::ArchiveValue::Array& value,
                                       const std::string& withKey) {
    auto data =
        foundation::KeyedArchiver::archivedDataWithRootObject(foundation::ArchiveValue(value));
    // An archive the writer refused is not stored: the previous value stays readable.
    if (data.empty())
        return;
    ud().setData(data, withKey);
    ud().synchronize();
}

std::optional<Json> UserDefaultManager::getDictionaryForKey(const std::string& key) const {
    return ud().dictionaryForKey(key);
}

void UserDefaultManager::setDictionaryValue(const Json& value, const std::string& withKey) {
    // Nulls become "" before storing, so their keys are still present when the dictionary is read
    // back.
    ud().setObject(removeNullObjectFromDictionary(value), withKey);
    ud().synchronize();
}

void UserDefaultManager::removeObjectForKey(const std::string& key) {
    ud().removeObjectForKey(key);
    ud().synchronize();
}

// {"a": null, "b": 1} becomes {"a": "", "b": 1}. Nulls inside nested values stay, and input that
// is not an object gives an empty object.
Json UserDefaultManager::removeNullObjectFromDictionary(const Json& dictionary) {
    Json result = Json::object();
    if (!dictionary.is_object())
        return result;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        result[it.key()] = it->is_null() ? Json("") : *it;
    }
    return result;
}
