#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kits {

inline constexpr const char* kAccountStoreErrorDomain = "LRVAccountStoreErrorDomain";
inline constexpr long kAccountStoreNoStore = 1;

// A Twitter account held by the device.
struct DeviceTwitterAccount {
    std::string identifier;
    std::string username;
};

// The device's store of Twitter accounts. This system keeps no such accounts: access is
// granted and the list is always empty, so sign-in goes through the web page; saving or
// renewing an account fails with kAccountStoreNoStore. Answers come on the main queue.
class TwitterAccountStore {
  public:
    using AccessHandler =
        std::function<void(bool granted, const std::optional<foundation::Error>&)>;
    using SaveHandler = std::function<void(bool saved, const std::optional<foundation::Error>&)>;
    using RenewHandler = std::function<void(const std::optional<foundation::Error>&)>;

    void requestAccess(AccessHandler handler);
    bool accessGranted() const { return granted_; }
    std::vector<DeviceTwitterAccount> accounts() const { return {}; }
    void saveAccount(const DeviceTwitterAccount& account, const std::string& token,
                     const std::string& secret, SaveHandler handler);
    void renewCredentials(const DeviceTwitterAccount& account, RenewHandler handler);

  private:
    bool granted_ = false;
};

}  // namespace kits
