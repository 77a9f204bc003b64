/*
 * Reads and writes the account's settings in the standard user defaults. Both directions check the
 * property name against the list LRVUserAccount supplies and then turn it into the store's key, so
 * a name outside that list never reaches the store.
 */
#include "app/service/LRVUserAccountDefaults.h"

#include <algorithm>

#include "app/service/LRVUserAccount.h"
#include "platform/foundation/UserDefaults.h"

const std::vector<std::string>& LRVUserAccountDefaults::allPropertyKeys() {
    return LRVUserAccount::keysForUserDefaults();
}

bool LRVUserAccountDefaults::hasPropertyKey(const std::string& key) {
    const auto& keys = allPropertyKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string LRVUserAccountDefaults::transformKey(const std::string& key) {
    // This one setting goes without the prefix. Changing either form of key would leave values
    // already stored under the old one unread.
    if (key == "devicePushNotificationsEnabled")
        return "setting_Notification";
    return "LRVUserAccount." + key;
}

Json LRVUserAccountDefaults::valueForKey(const std::string& key) const {
    if (!hasPropertyKey(key))
        return nullptr;
    auto value = foundation::UserDefaults::standard().objectForKey(transformKey(key));
    return value ? *value : Json(nullptr);
}

void LRVUserAccountDefaults::setValue(const Json& value, const std::string& key) {
    if (!hasPropertyKey(key))
        return;
    auto& store = foundation::UserDefaults::standard();
    if (value.is_null()) {
        store.removeObjectForKey(transformKey(key));
    } else {
        store.setObject(value, transformKey(key));
    }
}
