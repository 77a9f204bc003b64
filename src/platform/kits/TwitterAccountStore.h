#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kits {

inline constexpr const char* kAccountStoreErrorDomain = "LRVAccountStoreErrorDomain";
inline constexpr long kAccountStoreNoStore = 1;
// The device already holds an account of that user name.
inline constexpr long kAccountStoreDuplicate = 2;
// The user refused the application access to the accounts.
inline constexpr long kAccountStorePermissionDenied = 7;

// A Twitter account held by the device, with the credential the device signs with. The
// credential's members have initialisers of their own: GCC 12 miscompiles a braced
// temporary that leaves plain string members out (their destruction freed a literal).
struct DeviceTwitterAccount {
    std::string identifier;
    std::string username;
    std::string token = {};
    std::string tokenSecret = {};
};

// The device's store of Twitter accounts. This system keeps no such accounts: access is
// granted, the list is always empty (so sign-in goes through the web page), and saving or
// renewing an account fails with kAccountStoreNoStore. A scripted device stands in for a
// phone that holds some (tests). Answers come on the main queue.
class TwitterAccountStore {
  public:
    using AccessHandler =
        std::function<void(bool granted, const std::optional<foundation::Error>&)>;
    using SaveHandler = std::function<void(bool saved, const std::optional<foundation::Error>&)>;
    using RenewHandler = std::function<void(const std::optional<foundation::Error>&)>;

    // What a scripted device holds and answers.
    struct Device {
        bool grantsAccess = true;
        std::optional<foundation::Error> accessError;
        std::vector<DeviceTwitterAccount> accounts;
        // Saving adds an account (a user name held already is refused); else saving fails.
        bool keepsAccounts = true;
        // What renewing a credential answers; it changes nothing.
        std::optional<foundation::Error> renewError;
        int renewals = 0;
    };
    // Puts a scripted device in place of the system's store (nullptr: the system's again).
    // Every store, existing or new, answers from it; reset between tests.
    static void setDevice(std::shared_ptr<Device> device);
    static std::shared_ptr<Device> device();

    void requestAccess(AccessHandler handler);
    bool accessGranted() const { return granted_; }
    // The accounts, once access was granted.
    std::vector<DeviceTwitterAccount> accounts() const;
    void saveAccount(const DeviceTwitterAccount& account, const std::string& token,
                     const std::string& secret, SaveHandler handler);
    void renewCredentials(const DeviceTwitterAccount& account, RenewHandler handler);

  private:
    bool granted_ = false;
};

}  // namespace kits
