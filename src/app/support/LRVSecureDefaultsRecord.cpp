/*
 * Keeps secrets in the keychain and moves clear copies out of the user defaults when they are
 * read. Both methods use the transformed key as the keychain account.
 */
#include "app/support/LRVSecureDefaultsRecord.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"

std::optional<std::string> LRVSecureDefaultsRecord::secretForKey(const std::string& name) const {
    const std::string account = transformKey(name);
    auto& keychain = security::Keychain::shared();
    // A clear copy wins over the keychain. If the keychain refuses it, it stays and the next read
    // tries again.
    if (auto legacy = stringForKey(name)) {
        // The clear copy goes once the keychain holds it.
        if (keychain.setString(*legacy, account, kKeychainService))
            store().removeObjectForKey(account);
        return legacy;
    }
    return keychain.stringForAccount(account, kKeychainService);
}

void LRVSecureDefaultsRecord::setSecret(const std::optional<std::string>& value,
                                        const std::string& name) {
    const std::string account = transformKey(name);
    auto& keychain = security::Keychain::shared();
    // The clear copy is overwritten first; otherwise secretForKey would prefer it to the new
    // value.
    setValue(Json(nullptr), name);
    if (value)
        keychain.setString(*value, account, kKeychainService);
    else
        keychain.deleteItem(account, kKeychainService);
}
