#pragma once

#include <string>

#include "platform/foundation/Error.h"

// Brings the keychain items and user-defaults keys that older versions left on the device
// to the layout the account reads. Runs on the main thread at launch, before the account
// is loaded. Each step is guarded by a stored version marker (keychain item
// "keychainVersion" of service "LRVAccountManager"; user default
// "LRVAccountManager.userDefaultsVersion"), so a step that has passed once never runs
// again, and a step that failed runs again at the next launch.
class LRVMigrationManager {
  public:
    // Error codes of the domain "LirvaneMigrationManagerError".
    enum ErrorType : unsigned {
        MigrateKeychainTo2_5_0 = 100,
        MigrateKeychainTo2_6_0 = 101,
        SetKeychainVersion = 102,
        MigrateUserDefaultsTo2_6_0 = 103,
    };
    static constexpr const char* kErrorDomain = "LirvaneMigrationManagerError";

    // The launch entry: the keychain steps, then (only when they passed) the user-defaults
    // step. A failure is written to the crash log and the launch goes on; YES only when
    // every step passed.
    static bool migrateKeychainAndUserDefaultsIfNeeded();

    // Every keychain item of the account's services made readable after the first unlock.
    static bool migrateKeychainIfNeededTo2_5_0WithError(foundation::Error* error);
    // The language and the public-ID visibility moved, the old mail and password items
    // deleted. The marker is stored only once no password item is left.
    static bool migrateKeychainIfNeededTo2_6_0WithError(foundation::Error* error);
    // 2.5.0, then (only when it passed) 2.6.0.
    static bool updateKeychainIfNeededWithError(foundation::Error* error);
    // NO when the marker is absent or unreadable.
    static bool isKeychainUpdatedToVersion(const std::string& version);
    static bool setKeychainVersion(const std::string& version, foundation::Error* error);

    // The old profile image moved into the member's icon file, the obsolete keys removed.
    static bool migrateUserDefaultsIfNeededTo2_6_0WithError(foundation::Error* error);
    static bool updateUserDefaultsIfNeededWithError(foundation::Error* error);
    static bool isUserDefaultsUpdatedToVersion(const std::string& version);
    // Stores the marker; YES when the store was flushed.
    static bool setUserDefaultsVersion(const std::string& version);

    // The errors of this domain, described by their message.
    static foundation::Error lirvaneMigrationErrorWithType(unsigned type);
    static std::string localizeDescriptionForLirvaneMigrationErrorType(unsigned type);
};
