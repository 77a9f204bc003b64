/*
 * Answers account requests from one shared, mutex-guarded device slot, and falls back to fixed
 * answers while the slot is empty. Each operation takes its own reference to the device, does its
 * work at once and then posts the handler to the main queue, so effects are in place before a
 * handler runs. requestAccess has to come before accounts(), because it sets the store's own flag
 * that accounts() checks.
 */
#include "platform/kits/TwitterAccountStore.h"

#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shared.h"

namespace kits {
namespace {

foundation::Error storeError(long code, const char* description) {
    return foundation::Error(kAccountStoreErrorDomain, code,
                             {{foundation::kLocalizedDescriptionKey, description}});
}

foundation::Error noStore() {
    return storeError(kAccountStoreNoStore, "this system keeps no Twitter accounts");
}

// The scripted device, when one stands in for the system's store.
struct DeviceRegistry {
    std::mutex mutex;
    std::shared_ptr<TwitterAccountStore::Device> device;
};

DeviceRegistry& registry() {
    return foundation::Shared<DeviceRegistry>::instance();
}

}  // namespace

void TwitterAccountStore::setDevice(std::shared_ptr<Device> device) {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.device = std::move(device);
}

// Returns a counted reference, so a device replaced by setDevice stays alive for an operation
// already using it. The mutex covers the slot, not the fields of the device.
std::shared_ptr<TwitterAccountStore::Device> TwitterAccountStore::device() {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    return shared.device;
}

void TwitterAccountStore::requestAccess(AccessHandler handler) {
    bool granted = true;
    std::optional<foundation::Error> error;
    if (auto scripted = device()) {
        granted = scripted->grantsAccess;
        error = scripted->accessError;
    }
    // Set before the handler is queued, so accounts() already sees the answer when called from the
    // handler. A later refusal clears an earlier grant.
    granted_ = granted;
    if (handler) {
        foundation::dispatch::main(
            [handler = std::move(handler), granted, error] { handler(granted, error); });
    }
}

std::vector<DeviceTwitterAccount> TwitterAccountStore::accounts() const {
    auto scripted = device();
    // A store that has not asked for access looks the same to the caller as a device without
    // accounts: both give an empty list.
    if (!granted_ || !scripted)
        return {};
    return scripted->accounts;
}

void TwitterAccountStore::saveAccount(const DeviceTwitterAccount& account, const std::string& token,
                                      const std::string& secret, SaveHandler handler) {
    std::optional<foundation::Error> error;
    auto scripted = device();
    if (!scripted || !scripted->keepsAccounts) {
        error = noStore();
    } else {
        bool held = false;
        // User names are compared exactly, so two that differ in case count as different accounts.
        for (const auto& kept : scripted->accounts)
            held = held || kept.username == account.username;
        if (held) {
            error = storeError(kAccountStoreDuplicate, "the device holds this account already");
        } else {
            DeviceTwitterAccount saved = account;
            // An account without an identifier gets one from its position: with two accounts held,
            // the third becomes "device-3". A given identifier is kept.
            if (saved.identifier.empty())
                saved.identifier = "device-" + std::to_string(scripted->accounts.size() + 1);
            // The token and secret passed separately replace whatever the account argument
            // carried.
            saved.token = token;
            saved.tokenSecret = secret;
            scripted->accounts.push_back(std::move(saved));
        }
    }
    if (handler) {
        foundation::dispatch::main(
            [handler = std::move(handler), error] { handler(!error.has_value(), error); });
    }
}

void TwitterAccountStore::renewCredentials(const DeviceTwitterAccount&, RenewHandler handler) {
    // The no-store error stands only without a device. With one, its renewError decides, an empty
    // one meaning success, and the attempt is counted either way.
    std::optional<foundation::Error> error = noStore();
    if (auto scripted = device()) {
        ++scripted->renewals;
        error = scripted->renewError;
    }
    if (handler)
        foundation::dispatch::main([handler = std::move(handler), error] { handler(error); });
}

}  // namespace kits
