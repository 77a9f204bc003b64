#include "platform/kits/TwitterAccountStore.h"

#include "platform/foundation/Dispatch.h"

namespace kits {
namespace {
foundation::Error noStore() {
    return foundation::Error(
        kAccountStoreErrorDomain, kAccountStoreNoStore,
        {{foundation::kLocalizedDescriptionKey, "this system keeps no Twitter accounts"}});
}
}  // namespace

void TwitterAccountStore::requestAccess(AccessHandler handler) {
    granted_ = true;
    if (handler) {
        foundation::dispatch::main([handler = std::move(handler)] { handler(true, std::nullopt); });
    }
}

void TwitterAccountStore::saveAccount(const DeviceTwitterAccount&, const std::string&,
                                      const std::string&, SaveHandler handler) {
    if (handler) {
        foundation::dispatch::main([handler = std::move(handler)] { handler(false, noStore()); });
    }
}

void TwitterAccountStore::renewCredentials(const DeviceTwitterAccount&, RenewHandler handler) {
    if (handler) {
        foundation::dispatch::main([handler = std::move(handler)] { handler(noStore()); });
    }
}

}  // namespace kits
