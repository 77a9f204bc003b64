/*
 * Supplies the identifiers that usage-log records carry. The installation's is read from the user
 * defaults and the device's from the keychain, and each is made and stored when the read finds
 * nothing usable. The object caches nothing, so every call goes back to the store or the system.
 */
#include "app/shell/KVTUserLogManager.h"

#include <cstdio>

#include "platform/foundation/Machine.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/security/Keychain.h"

namespace {

constexpr const char* kUUIDKey = "KVTUserLogUUIDIdentifier";
constexpr const char* kVendorUUIDAccount = "KVTUserLogVendorUUIDIdentifier";

}  // namespace

KVTUserLogManager& KVTUserLogManager::sharedManager() {
    return foundation::Shared<KVTUserLogManager>::instance();
}

std::string KVTUserLogManager::UUIDString() {
    auto& defaults = foundation::UserDefaults::standard();
    // An empty stored string counts as missing and is replaced.
    if (auto stored = defaults.stringForKey(kUUIDKey); stored && !stored->empty())
        return *stored;
    std::string uuid = foundation::uuidString();
    defaults.setObject(uuid, kUUIDKey);
    defaults.synchronize();
    return uuid;
}

std::optional<std::string> KVTUserLogManager::groupUUIDString() {
    auto& keychain = security::Keychain::shared();
    // Matched by its account alone, as the library has always stored it.
    security::KeychainQuery query;
    query.itemClass = security::kSecClassGenericPassword;
    query.account = kVendorUUIDAccount;
    if (auto item = keychain.find(query)) {
        std::string text(item->data.begin(), item->data.end());
        // Bytes that are not valid UTF-8 are treated like a missing item, and a new identifier is
        // tried below.
        if (foundation::text::isValidUtf8(text))
            return text;
    }
    std::string uuid = foundation::uuidString();
    security::KeychainItem item;
    item.account = kVendorUUIDAccount;
    item.accessible = security::kSecAttrAccessibleAfterFirstUnlock;
    item.data.assign(uuid.begin(), uuid.end());
    foundation::Error error;
    // The new identifier is returned only once it is stored; otherwise each call could report a
    // different device.
    if (!keychain.add(item, &error)) {
        std::fprintf(stderr, "[ERROR] Couldn't add the Keychain Item. result = %ld account = %s\n",
                     error.code, kVendorUUIDAccount);
        return std::nullopt;
    }
    return uuid;
}

std::string KVTUserLogManager::machine() const {
    return foundation::machineIdentifier();
}
