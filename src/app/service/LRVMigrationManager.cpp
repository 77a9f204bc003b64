/*
 * Upgrades keychain items and user defaults in place, one guarded step after another. The launch
 * entry runs the 2.5.0 and 2.6.0 keychain steps and then the 2.6.0 user-defaults step, joined with
 * && so that the first failure ends the run and leaves its cause in the caller's Error. A step
 * compares its version with a stored marker, does its work and writes the marker last; the
 * keychain steps keep theirs in a keychain item, the other step in user defaults. Because an
 * interrupted step starts again from its beginning, its work has to be repeatable.
 */
#include "app/service/LRVMigrationManager.h"

#include <array>

#include "app/service/LRVUserAccount.h"
#include "app/service/LRVUserAccountDefaults.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Version.h"
#include "platform/kits/CrashReporter.h"
#include "platform/security/Keychain.h"

namespace {

constexpr const char* kAccountService = "Lirvane";
constexpr const char* kTokenServerService = "LirvaneIDS";
constexpr const char* kMarkerService = "LRVAccountManager";
constexpr const char* kMarkerAccount = "keychainVersion";
constexpr const char* kUserDefaultsVersionKey = "LRVAccountManager.userDefaultsVersion";

constexpr const char* kLastLanguageKey = "KEY_LAST_LANGUAGE_NAME";
constexpr const char* kVisibilityItem = "openLirvaneIdType";
constexpr const char* kProfileImageKey = "KEY_MY_ACCOUNT_PROFILE_IMAGE";

// Left by versions that kept the member's mail login in the keychain. The two password
// items must not outlive the migration.
constexpr std::array<const char*, 3> kObsoleteKeychainItems = {"mailAddress", "mailPassword",
                                                               "lirvanePassword"};
// The delete loop walks kObsoleteKeychainItems, so a name here has an effect only if it is listed
// there too. A failed delete of one of these holds back the 2.6.0 marker; a failed delete of
// mailAddress is just logged.
constexpr std::array<const char*, 2> kPasswordItems = {"mailPassword", "lirvanePassword"};

// Removed near the end of the user-defaults step. The list contains the key held in
// kProfileImageKey, so the image has to be read before the removal loop runs.
constexpr std::array<const char*, 21> kObsoleteUserDefaultsKeys = {
    "uuid",
    "KEY_MY_ACCOUNT_PROFILE_IMAGE",
    "KEY_MY_ACCOUNT_PROFILE_IMAGE_SMALL",
    "SNSWELCOME_AUTHADDRESSBOOK_INCENTIVE_MSGBOX_FLG",
    "KEY_SUCCESS_AUTH_PHONENUMBER",
    "setting_WeiboAccount",
    "wb_auth_data",
    "KEY_UNLIMIT_FUNCTION_AUTHSMS",
    "KEY_SHARE_OBJECT_PAGE_URL",
    "KEY_SHARE_OBJECT_IMAGE_URL",
    "KEY_SUCCESS_AUTH_FACEBOOK",
    "KEY_SUCCESS_AUTH_TWITTER",
    "KEY_FILTER_DOWNLOAD_VERSION",
    "signup_and_gotoNextView",
    "KEY_WELCOME_FROM_SHARE",
    "KEY_SHOW_SHUTTER_ANIMATION",
    "KEY_HIGH_RESOLUTION_IMAGE",
    "is_start",
    "KEY_POPULAR_HEADER_IMAGES",
    "KEY_POPULAR_HEADER_IMAGES_WIDTH",
    "KEY_POPULAR_HEADER_IMAGES_HEIGHT",
};

// "<function> line <n> $ <step> : <event>"
void log(const char* function, int line, const char* step, const std::string& event) {
    kits::CrashReporter::shared().log(
        foundation::format("%s line %d $ %@ : %@", function, line, step, event));
}

// The result is false in every case, so a caller can fill in the error and leave with a single
// return statement. A null error pointer is accepted and the details are dropped.
bool failMigration(foundation::Error* error, const foundation::Error& value) {
    if (error)
        *error = value;
    return false;
}

bool failWithType(foundation::Error* error, unsigned type) {
    return failMigration(error, LRVMigrationManager::lirvaneMigrationErrorWithType(type));
}

// Used by the marker check and by the marker write, so both look at the same item. The item that
// setKeychainVersion adds has to carry this service and account, or the next launch would not find
// it.
security::KeychainQuery markerQuery() {
    security::KeychainQuery query;
    query.itemClass = security::kSecClassGenericPassword;
    query.service = kMarkerService;
    query.account = kMarkerAccount;
    return query;
}

// The query that finds exactly this item again.
security::KeychainQuery queryFor(const security::KeychainItem& item) {
    security::KeychainQuery query;
    query.itemClass = item.itemClass;
    query.accessGroup = item.accessGroup;
    query.service = item.service;
    query.account = item.account;
    return query;
}

}  // namespace

// --- Errors ---

foundation::Error LRVMigrationManager::lirvaneMigrationErrorWithType(unsigned type) {
    // The type becomes the code unchanged: 101 comes with "Migrate Keychain to 2.6.0 error!!",
    // while a number outside the enum is kept and described as "Unknown error!!".
    return foundation::Error(kErrorDomain, static_cast<long>(type),
                             {{foundation::kLocalizedDescriptionKey,
                               localizeDescriptionForLirvaneMigrationErrorType(type)}});
}

std::string LRVMigrationManager::localizeDescriptionForLirvaneMigrationErrorType(unsigned type) {
    switch (type) {
        case MigrateKeychainTo2_5_0:
            return "Migrate Keychain to 2.5.0 error!!";
        case MigrateKeychainTo2_6_0:
            return "Migrate Keychain to 2.6.0 error!!";
        case SetKeychainVersion:
            return "Set KeychainVersion error!!";
        case MigrateUserDefaultsTo2_6_0:
            return "Migrate UserDefaults to 2.6.0 error!!";
        default:
            return "Unknown error!!";
    }
}

// --- Launch entry ---

bool LRVMigrationManager::migrateKeychainAndUserDefaultsIfNeeded() {
    foundation::Error error;
    // The order matters: the user-defaults step starts only after the keychain steps returned
    // true. Both can share one Error because at most one of them fails in a run.
    bool passed =
        updateKeychainIfNeededWithError(&error) && updateUserDefaultsIfNeededWithError(&error);
    if (!passed) {
        // No exception: a fault that persists would otherwise stop every launch. The
        // failed step keeps no marker and runs again next time.
        kits::CrashReporter::shared().log(foundation::format(
            "%s line %d $ MigrationFailedException: Keychain and User Defaults migration failed "
            ": %@",
            __func__, __LINE__, error.localizedDescription()));
    }
    return passed;
}

// --- Keychain ---

bool LRVMigrationManager::updateKeychainIfNeededWithError(foundation::Error* error) {
    // With a stored marker of 2.5.0 the first call returns at once and only the second one works;
    // with 2.6.0 both return at once.
    return migrateKeychainIfNeededTo2_5_0WithError(error) &&
           migrateKeychainIfNeededTo2_6_0WithError(error);
}

bool LRVMigrationManager::migrateKeychainIfNeededTo2_5_0WithError(foundation::Error* error) {
    constexpr const char* step = "migrateKeychainIfNeededTo2_5_0WithError";
    if (isKeychainUpdatedToVersion("2.5.0"))
        return true;
    log(__func__, __LINE__, step, "start");

    auto& keychain = security::Keychain::shared();
    for (const char* service : {kAccountService, kTokenServerService}) {
        security::KeychainQuery query;
        query.itemClass = security::kSecClassGenericPassword;
        query.service = service;
        foundation::Error searchError;
        auto items = keychain.search(query, &searchError);
        // A service without items and a failed search both end up here. The code goes to the log
        // and the loop moves on to the next service.
        if (items.empty()) {
            log(__func__, __LINE__, step, foundation::format("status %ld", searchError.code));
            continue;
        }
        for (const auto& item : items) {
            // Items that already have the wanted class are not written again, so a repeated run
            // touches only what is left.
            if (item.accessible == security::kSecAttrAccessibleAfterFirstUnlock)
                continue;
            // Group, service, account and data are restated as found; the accessibility class is
            // the one value that differs. An item of the new class can be read while the device is
            // locked, provided it was unlocked once since the last restart.
            security::KeychainChanges changes;
            changes.accessGroup = item.accessGroup;
            changes.service = item.service;
            changes.account = item.account;
            changes.accessible = security::kSecAttrAccessibleAfterFirstUnlock;
            changes.data = item.data;
            foundation::Error updateError;
            long status = keychain.update(queryFor(item), changes, &updateError)
                              ? security::errSecSuccess
                              : updateError.code;
            log(__func__, __LINE__, step, foundation::format("status %ld", status));
        }
    }
    return setKeychainVersion("2.5.0", error);
}

// Works in three parts: the language goes from user defaults to the keychain, the visibility from
// the keychain to user defaults, then the obsolete items are deleted. A failed write in the first
// two parts returns before any delete, and the next run begins with the language again.
bool LRVMigrationManager::migrateKeychainIfNeededTo2_6_0WithError(foundation::Error* error) {
    constexpr const char* step = "migrateKeychainIfNeededTo2_6_0WithError";
    if (isKeychainUpdatedToVersion("2.6.0"))
        return true;
    log(__func__, __LINE__, step, "start");

    auto& keychain = security::Keychain::shared();
    auto& defaults = foundation::UserDefaults::standard();

    // A missing, blank or non-text language is passed over without failing the step. A failed
    // keychain write does fail it, since a stored marker would end all further attempts to copy
    // the value.
    if (auto language = defaults.objectForKey(kLastLanguageKey)) {
        if (!language->is_string()) {
            log(__func__, __LINE__, step, "language is not a text");
        } else if (!LRVUserAccount::isBlankValue(*language)) {
            foundation::Error writeError;
            if (!keychain.setString(language->get<std::string>(), "locale", kAccountService,
                                    &writeError)) {
                log(__func__, __LINE__, step,
                    foundation::format("locale status %ld", writeError.code));
                return failWithType(error, MigrateKeychainTo2_6_0);
            }
        }
    }

    foundation::Error readError;
    if (auto visibility = keychain.stringForAccount(kVisibilityItem, kAccountService, &readError)) {
        Json number = LRVUserAccount::numberFromValue(*visibility);
        if (!number.is_null()) {
            defaults.setObject(number,
                               LRVUserAccountDefaults::transformKey("SNSUserNameVisibility"));
            // The flush has to succeed before the marker is written. The marker lives in the
            // keychain, so it could outlast a visibility value that never reached the disk, and
            // the copy would not be tried again.
            if (!defaults.synchronize()) {
                log(__func__, __LINE__, step, "visibility not flushed");
                return failWithType(error, MigrateKeychainTo2_6_0);
            }
        }
    } else if (readError.code != security::errSecItemNotFound) {
        // Data that is no text, or a store that cannot be read: nothing to carry over.
        log(__func__, __LINE__, step, foundation::format("visibility status %ld", readError.code));
    }

    bool passwordsGone = true;
    for (const char* account : kObsoleteKeychainItems) {
        foundation::Error deleteError;
        // An item that is already gone counts as deleted; otherwise a run that follows a partly
        // finished one could not pass.
        if (keychain.deleteItem(account, kAccountService, &deleteError) ||
            deleteError.code == security::errSecItemNotFound) {
            continue;
        }
        log(__func__, __LINE__, step,
            foundation::format("delete %@ status %ld", account, deleteError.code));
        for (const char* password : kPasswordItems) {
            // Wrapping one side in a string_view compares the characters; two plain const char*
            // would be compared by address.
            if (std::string_view(account) == password)
                passwordsGone = false;
        }
    }
    if (!passwordsGone) {
        // The step runs again next launch rather than leave a stored password for good.
        return failWithType(error, MigrateKeychainTo2_6_0);
    }
    return setKeychainVersion("2.6.0", error);
}

bool LRVMigrationManager::isKeychainUpdatedToVersion(const std::string& version) {
    foundation::Error error;
    // A failed search is not told apart from a missing marker, and its error is dropped. The steps
    // must therefore cope with data that has already been migrated.
    auto item = security::Keychain::shared().find(markerQuery(), &error);
    if (!item)
        return false;
    std::string stored(item->data.begin(), item->data.end());
    // Damaged bytes count as no marker, which lets the step run again instead of comparing garbage
    // as a version.
    if (!foundation::text::isValidUtf8(stored))
        return false;
    // At or above counts as updated: a stored 2.6.0 answers true for 2.5.0, while a stored 2.5.0
    // answers false for 2.6.0.
    return foundation::version::compare(stored, version) >= 0;
}

// Looks for the marker first and then adds or updates it. Keychain failures are handed on with
// their own domain and code; SetKeychainVersion is reported only for a version that is not valid
// UTF-8.
bool LRVMigrationManager::setKeychainVersion(const std::string& version, foundation::Error* error) {
    constexpr const char* step = "setKeychainVersion";
    if (!foundation::text::isValidUtf8(version))
        return failWithType(error, SetKeychainVersion);

    auto& keychain = security::Keychain::shared();
    foundation::Error searchError;
    auto found = keychain.find(markerQuery(), &searchError);
    // Only a definite errSecItemNotFound leads to an add. After another search failure the marker
    // may well exist, and an add would then collide with it, so that case leaves through the block
    // further down.
    if (!found && searchError.code == security::errSecItemNotFound) {
        log(__func__, __LINE__, step, foundation::format("notFound %ld", searchError.code));
        security::KeychainItem item;
        item.service = kMarkerService;
        item.account = kMarkerAccount;
        // The same class that the 2.5.0 step gives the account's items, so the marker does not
        // need a stricter unlock state than they do.
        item.accessible = security::kSecAttrAccessibleAfterFirstUnlock;
        item.data = security::toBytes(version);
        foundation::Error addError;
        if (!keychain.add(item, &addError)) {
            log(__func__, __LINE__, step, foundation::format("add %ld", addError.code));
            return failMigration(error, addError);
        }
        return true;
    }
    if (!found) {
        log(__func__, __LINE__, step, foundation::format("search %ld", searchError.code));
        return failMigration(error, searchError);
    }
    // The query comes from the item just found and the new bytes are the only change set here.
    security::KeychainChanges changes;
    changes.data = security::toBytes(version);
    foundation::Error updateError;
    if (!keychain.update(queryFor(*found), changes, &updateError)) {
        log(__func__, __LINE__, step, foundation::format("update %ld", updateError.code));
        return failMigration(error, updateError);
    }
    return true;
}

// --- User defaults ---

bool LRVMigrationManager::updateUserDefaultsIfNeededWithError(foundation::Error* error) {
    return migrateUserDefaultsIfNeededTo2_6_0WithError(error);
}

// Saves the old profile image to a file, removes the obsolete keys, then stores the marker. Only a
// failed flush at the end makes the step fail; trouble with the identifier or the image is logged
// and the step goes on.
bool LRVMigrationManager::migrateUserDefaultsIfNeededTo2_6_0WithError(foundation::Error* error) {
    constexpr const char* step = "migrateUserDefaultsIfNeededTo2_6_0WithError";
    if (isUserDefaultsUpdatedToVersion("2.6.0"))
        return true;
    log(__func__, __LINE__, step, "start");

    auto& defaults = foundation::UserDefaults::standard();
    foundation::Error readError;
    auto identifierText =
        security::Keychain::shared().stringForAccount("identifier", kAccountService, &readError);
    // Zero stands for no member, for example when the keychain has no identifier, and makes the
    // image copy below be skipped.
    std::int64_t identifier = 0;
    if (identifierText) {
        identifier =
            LRVUserAccount::int64FromValue(LRVUserAccount::numberFromValue(*identifierText));
    } else if (readError.code != security::errSecItemNotFound) {
        log(__func__, __LINE__, step, foundation::format("identifier status %ld", readError.code));
    }

    // The file's location is derived from the identifier, so without a positive one there is no
    // place for the image.
    if (identifier > 0 && defaults.objectForKey(kProfileImageKey)) {
        if (auto image = defaults.dataForKey(kProfileImageKey)) {
            auto file = LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(identifier);
            foundation::Error fileError;
            // The directory comes first because the file cannot be written without it; the else-if
            // skips the write when creating it failed.
            if (!foundation::FileManager::createDirectoryAtPath(file.parent_path(), true,
                                                                &fileError)) {
                log(__func__, __LINE__, step,
                    foundation::format("directory %@ %ld", fileError.domain, fileError.code));
            } else if (!foundation::FileManager::writeToFile(*image, file, true, &fileError)) {
                log(__func__, __LINE__, step,
                    foundation::format("write %@ %ld", fileError.domain, fileError.code));
            }
        } else {
            log(__func__, __LINE__, step, "profile image is not data");
        }
    }

    // Must stay after the image copy, since this loop also drops the key the image is read from.
    // Removing a key that is not set changes nothing, so a rerun is harmless.
    for (const char* key : kObsoleteUserDefaultsKeys)
        defaults.removeObjectForKey(key);

    // The single flush inside this call covers the removals above as well as the marker.
    if (!setUserDefaultsVersion("2.6.0")) {
        // Nor may this process take the step as done.
        defaults.removeObjectForKey(kUserDefaultsVersionKey);
        log(__func__, __LINE__, step, "not flushed");
        return failWithType(error, MigrateUserDefaultsTo2_6_0);
    }
    return true;
}

bool LRVMigrationManager::isUserDefaultsUpdatedToVersion(const std::string& version) {
    auto stored = foundation::UserDefaults::standard().stringForKey(kUserDefaultsVersionKey);
    // Without a marker the first operand is false and nothing is dereferenced, so the step runs.
    return stored && foundation::version::compare(*stored, version) >= 0;
}

// setObject already changes what this process reads, even when the flush then fails. A caller that
// gets false has to take the marker back, as the 2.6.0 step does.
bool LRVMigrationManager::setUserDefaultsVersion(const std::string& version) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(version, kUserDefaultsVersionKey);
    return defaults.synchronize();
}
