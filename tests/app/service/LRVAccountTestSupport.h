#pragma once

#include <cstdint>
#include <string>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSData+LRVUtilities.h"
#include "platform/security/Base64.h"
#include "platform/security/Keychain.h"
#include "support/StandInAccounts.h"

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

// Base64 of the text under the service's token cipher, and back.
inline std::string encipher(const std::string& plain, const std::string& key) {
    return testsupport::StandInAccounts::encipher(plain, key);
}
inline std::string decipher(const std::string& base64, const std::string& key) {
    auto cipher = security::Base64::decode(base64);
    if (!cipher)
        return "<bad base64>";
    auto plain = LRVUtilities::AES128DecryptWithKey(*cipher, key, std::nullopt, false);
    return plain ? std::string(plain->begin(), plain->end()) : "<no plain text>";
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
inline void makeMember(LRVMutableUserAccount& copy) {
    copy.setLevel(1);
    copy.setSNSIdentifier(123);
    copy.setSNSToken("token");
    copy.setIDSToken("ids");
    copy.setIDSEmergencyToken(kEmergencyToken);
    copy.setIDSUserID("user");
}

// A copy that holds a valid member: the device values and makeMember's.
inline LRVMutableUserAccount memberCopy() {
    LRVMutableUserAccount copy;
    copy.setDeviceUUID(kDeviceUUID);
    copy.setDeviceLanguageCode("en");
    makeMember(copy);
    return copy;
}

// Signs member `identifier` in on the running account (token "token-<identifier>"); the
// account's observers are told as after a login.
inline void becomeMember(std::int64_t identifier) {
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [&](LRVMutableUserAccount& m) {
            m.setLevel(1);
            m.setSNSIdentifier(identifier);
            m.setSNSToken("token-" + std::to_string(identifier));
            m.setIDSToken("ids-token");
            m.setIDSEmergencyToken(kEmergencyToken);
            m.setIDSUserID("ids-user");
        });
}

}  // namespace accounttest
