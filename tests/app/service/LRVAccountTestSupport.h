#pragma once

#include <cstdint>
#include <string>

#include "app/service/LRVMutableUserAccount.h"
#include "platform/security/Keychain.h"

namespace accounttest {

inline constexpr const char* kDeviceUUID = "0123456789ABCDEF-4444-5555-666666666666";
inline constexpr const char* kEmergencyToken = "abcdefghijklmnop";

inline void storeItem(const std::string& account, const std::string& value,
                      const char* service = "Lirvane") {
    security::Keychain::shared().setString(value, account, service);
}

inline std::optional<std::string> storedItem(const std::string& account,
                                             const char* service = "Lirvane") {
    return security::Keychain::shared().stringForAccount(account, service);
}

// A complete member as a previous run would have left it in the keychain.
inline void storeMember(std::int64_t identifier) {
    storeItem("level", "1");
    storeItem("uuid", kDeviceUUID);
    storeItem("locale", "en");
    storeItem("identifier", std::to_string(identifier));
    storeItem("snsToken", "service-token");
    storeItem("idsToken", "ids-token", "LirvaneIDS");
    storeItem("emergencyToken", kEmergencyToken, "LirvaneIDS");
    storeItem("idsUserId", "ids-user", "LirvaneIDS");
}

// A device-only user with its device values.
inline void storeDeviceOnly() {
    storeItem("level", "0");
    storeItem("uuid", kDeviceUUID);
    storeItem("locale", "en");
}

// Makes a copy the member 123 with its tokens, at level 1.
inline void becomeMember(LRVMutableUserAccount& copy) {
    copy.setLevel(1);
    copy.setSNSIdentifier(123);
    copy.setSNSToken("token");
    copy.setIDSToken("ids");
    copy.setIDSEmergencyToken(kEmergencyToken);
    copy.setIDSUserID("user");
}

// A copy that holds a valid member: the device values and becomeMember's.
inline LRVMutableUserAccount memberCopy() {
    LRVMutableUserAccount copy;
    copy.setDeviceUUID(kDeviceUUID);
    copy.setDeviceLanguageCode("en");
    becomeMember(copy);
    return copy;
}

}  // namespace accounttest
