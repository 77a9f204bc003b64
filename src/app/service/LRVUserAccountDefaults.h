#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Json.h"

// The five account settings that live in the standard user defaults rather than the
// keychain. Each property is a number read from and written to one key of the store; an
// absent key reads as null, and writing null removes the key.
class LRVUserAccountDefaults {
  public:
    // The record's own property names.
    static const std::vector<std::string>& allPropertyKeys();
    static bool hasPropertyKey(const std::string& key);

    // "setting_Notification" for the push switch, else "LRVUserAccount." + the name.
    static std::string transformKey(const std::string& key);

    // The stored value of a property (null when absent or not a property of the record).
    Json valueForKey(const std::string& key) const;
    // Stores the value of a property; null removes the stored key.
    void setValue(const Json& value, const std::string& key);

    Json devicePushNotificationsEnabled() const {
        return valueForKey("devicePushNotificationsEnabled");
    }
    Json SNSUserNameVisibility() const { return valueForKey("SNSUserNameVisibility"); }
    Json SNSPushNotificationFromLikes() const {
        return valueForKey("SNSPushNotificationFromLikes");
    }
    Json SNSPushNotificationFromComments() const {
        return valueForKey("SNSPushNotificationFromComments");
    }
    Json SNSPushNotificationFromFollows() const {
        return valueForKey("SNSPushNotificationFromFollows");
    }
};
