// The transactions and observers of LRVUserAccount: the only way the account changes.

#include <algorithm>
#include <utility>

#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/CrashReporter.h"

namespace {

// A repair pass either ends the loop or changes the copy; a pass that changes nothing
// would repeat for ever, so it ends the loop as a failed repair. The bound is a second
// guard against passes that keep changing the copy in a cycle.
constexpr int kMaximumRepairPasses = 16;

bool isImageInfoKey(const std::string& key) {
    const auto& keys = LRVUserAccount::imageInfoKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Fills in the error only when the caller asked for one, and returns false so that a check can
// fail in a single statement.
bool failWith(foundation::Error* error, unsigned code) {
    if (error)
        *error = LRVUserAccount::userAccountErrorWithType(code);
    return false;
}

}  // namespace

// Runs with repair on, so a copy the transaction left inconsistent is still saved if repair can
// make it pass. Otherwise the caller sees RepairFailed rather than the rule that was broken.
bool LRVUserAccount::updateAccountWithTransaction(const Transaction& transaction,
                                                  foundation::Error* error) {
    return updateAccountWithTransaction(transaction, error, true);
}

// Only the reason is ignored: the copy is still validated, without repair, and one that breaks a
// rule is dropped with false.
bool LRVUserAccount::updateAccountWithTransactionIgnoreErrors(const Transaction& transaction) {
    return updateAccountWithTransaction(transaction, nullptr, false);
}

// The transaction edits a copy, and nothing is stored until that copy passes validation. Saving,
// image upkeep and notification follow in that order, so observers are called when the work is
// finished. The result is true even when no value changed.
bool LRVUserAccount::updateAccountWithTransaction(const Transaction& transaction,
                                                  foundation::Error* error, bool useRepair) {
    foundation::dispatch::assertMainThread();
    LRVMutableUserAccount copy(*this);
    // Calling an empty std::function would throw. Without a transaction the copy still goes
    // through repair, validation and saving.
    if (transaction)
        transaction(copy);

    if (useRepair && !repairAttributesIfNeededWithTemporaryAccount(copy)) {
        return failWith(error, RepairFailed);
    }
    if (!validateTransactionAccount(copy, error))
        return false;

    std::set<std::string> changedKeys;
    bool defaultsChanged = false;
    bool keychainChanged = false;
    bool imagesChanged = false;

    // The keychain goes first: it is the store that can refuse a write, and a refused
    // write must leave neither store half changed.
    std::vector<std::pair<std::string, Json>> written;  // key, value before
    for (const auto& key : keysForKeychain()) {
        // Read before the store call replaces it, since the rollback needs the old value.
        Json before = valueForKey(key);
        foundation::Error saveError;
        SaveResult result = storeKeychainValue(copy.valueForKey(key), key, &saveError);
        if (result == SaveResult::Failed) {
            kits::CrashReporter::shared().log(foundation::format(
                "%s line %d $ LRVUserAccount: updateAccountWithTransaction: keychain write "
                "failed for %@ (%@ %ld)",
                __func__, __LINE__, key, saveError.domain, saveError.code));
            // Undoes the writes newest first: if the third write fails, the second key is
            // restored, then the first. A restore that fails is logged and the loop goes on, so
            // the remaining keys still get their turn.
            for (auto it = written.rbegin(); it != written.rend(); ++it) {
                if (storeKeychainValue(it->second, it->first, nullptr) == SaveResult::Failed) {
                    kits::CrashReporter::shared().log(foundation::format(
                        "%s line %d $ LRVUserAccount: updateAccountWithTransaction: could not "
                        "restore %@",
                        __func__, __LINE__, it->first));
                }
            }
            // The caller gets the general save error; the keychain's own domain and code go only
            // to the log.
            if (error)
                *error = LRVUtilities::accountSaveError();
            return false;
        }
        if (result == SaveResult::Saved) {
            written.emplace_back(key, std::move(before));
            changedKeys.insert(key);
            keychainChanged = true;
            if (isImageInfoKey(key))
                imagesChanged = true;
        }
    }
    // Reached only once the whole keychain loop has gone through, so a refused keychain write
    // leaves the user defaults untouched.
    for (const auto& key : keysForUserDefaults()) {
        if (saveUserDefaultValue(copy.valueForKey(key), key)) {
            changedKeys.insert(key);
            defaultsChanged = true;
            if (isImageInfoKey(key))
                imagesChanged = true;
        }
    }
    if (defaultsChanged)
        foundation::UserDefaults::standard().synchronize();

    // The cache keys don't include the member, so after a change of SNSIdentifier an old entry
    // would pass for the new member's picture.
    if (imagesChanged || changedKeys.count("SNSIdentifier"))
        imageCache_.clear();

    auto identifier = SNSIdentifier();
    // A file fetched for an earlier URL would be shown for ever: the loaders use a file
    // whenever it exists and the downloader keeps an existing one. Dropping it makes the
    // next load fetch the image the new URL names.
    if (identifier) {
        if (changedKeys.count("SNSDisplayPhotoURLString")) {
            foundation::FileManager::removeItemAtPath(
                imageFileURLForSNSDisplayPhotoWithSNSIdentifier(*identifier));
        }
        // When the copy carries an icon, the step below writes that icon to this same file, so
        // there is nothing to drop here.
        if (changedKeys.count("SNSDisplayIconURLString") && !copy.cachedSNSDisplayIcon()) {
            foundation::FileManager::removeItemAtPath(
                imageFileURLForSNSDisplayIconWithSNSIdentifier(*identifier));
        }
    }
    // Must come after the cache is cleared, or the new entry would be lost. The icon is cached
    // only once its file is written. A failure here does not fail the transaction, because the
    // values are already stored.
    if (auto icon = copy.cachedSNSDisplayIcon(); icon && identifier) {
        Path file = imageFileURLForSNSDisplayIconWithSNSIdentifier(*identifier);
        if (foundation::FileManager::createDirectoryAtPath(file.parent_path(), true)) {
            auto jpeg = graphics::encodeJPEG(*icon, 1.0);
            if (!jpeg.empty() && foundation::FileManager::writeToFile(jpeg, file, true)) {
                imageCache_[kCachedIconKey] = icon;
                imagesChanged = true;
            }
        }
    }

    // A new icon alone gets here with no changed keys; observers then receive the image call and
    // an update with an empty set.
    if (defaultsChanged || keychainChanged || imagesChanged) {
        // An observer may release the last outside reference to the account, so this one holds it
        // until the loop ends. Unlike shared_from_this(), the lock gives null instead of throwing
        // when no shared_ptr owns the account.
        auto keepAlive = weak_from_this().lock();
        const std::set<std::string> keys = changedKeys;
        for (const auto& observer : observers_.snapshot()) {
            if (keys.count("level"))
                observer->userAccountDidChangeLevel(*this);
            if (keys.count("SNSIdentifier"))
                observer->userAccountDidChangeSNSIdentity(*this);
            if (keys.count("facebookID"))
                observer->userAccountDidChangeFacebookIdentity(*this);
            if (keys.count("twitterID"))
                observer->userAccountDidChangeTwitterIdentity(*this);
            if (imagesChanged)
                observer->userAccountDidChangeImages(*this);
            observer->userAccountDidUpdate(*this, keys);
        }
    }
    return true;
}

void LRVUserAccount::addObserver(const std::shared_ptr<LRVUserAccountObserver>& observer) {
    observers_.add(observer);
}

void LRVUserAccount::removeObserver(const LRVUserAccountObserver* observer) {
    observers_.remove(observer);
}

// Checks the device values, then the level, then the rules of that level. The first broken rule
// sets the error code, and repair picks its remedy from that code, so the order matters to both.
bool LRVUserAccount::validateTransactionAccount(const LRVMutableUserAccount& account,
                                                foundation::Error* error) const {
    if (isBlankValue(account.deviceUUID()))
        return failWith(error, DeviceUUIDMissing);
    if (isBlankValue(account.deviceLanguageCode()))
        return failWith(error, DeviceLanguageCodeMissing);
    auto level = optionalInt64FromValue(account.level());
    if (!level || *level < 0 || *level > 1)
        return failWith(error, LevelIrregular);

    if (*level == 1) {
        auto identifier = optionalInt64FromValue(account.SNSIdentifier());
        if (!identifier || *identifier <= 0 || isBlankValue(account.SNSToken()) ||
            isBlankValue(account.IDSToken()) || isBlankValue(account.IDSEmergencyToken()) ||
            isBlankValue(account.IDSUserID())) {
            return failWith(error, SNSLevelMismatch);
        }
        // Both blank or both filled passes; an ID without a token compares false with true and
        // fails.
        if (isBlankValue(account.facebookID()) != isBlankValue(account.facebookToken())) {
            return failWith(error, SNSFacebookMismatch);
        }
        // Counts the blanks among three values that belong together: 0 is a linked account, 3 is
        // none. An ID and token without the secret count 1 and fail.
        int blankTwitter = int(isBlankValue(account.twitterID())) +
                           int(isBlankValue(account.twitterToken())) +
                           int(isBlankValue(account.twitterTokenSecret()));
        if (blankTwitter != 0 && blankTwitter != 3)
            return failWith(error, SNSTwitterMismatch);
        return true;
    }

    // At level 0 these must be null, not merely blank: an empty string would count as a value.
    // Facebook and Twitter values are not looked at on this level.
    for (const char* key :
         {"SNSIdentifier", "SNSToken", "IDSToken", "IDSEmergencyToken", "IDSUserID"}) {
        if (!account.valueForKey(key).is_null())
            return failWith(error, ROMLevelMismatch);
    }
    return true;
}

// Edits the given copy in place, mending one broken rule per pass. With a missing device UUID and
// a Facebook ID without a token, the first pass deals with the device, the second with Facebook,
// and the third finds nothing wrong and returns true.
bool LRVUserAccount::repairAttributesIfNeededWithTemporaryAccount(LRVMutableUserAccount& account) {
    for (int pass = 0; pass < kMaximumRepairPasses; ++pass) {
        foundation::Error error;
        if (validateTransactionAccount(account, &error))
            return true;
        // Codes 100 to 106 are the ones the switch below has a remedy for; with another error
        // there is nothing to try.
        if (!isLRVUserAccountError(error) || error.code < 100 || error.code > 106)
            return false;

        const LRVMutableUserAccount before = account;
        switch (error.code) {
            case DeviceUUIDMissing:
            case DeviceLanguageCodeMissing:
            case LevelIrregular:
                account.setDeviceRequiredAttributesIfNeeded();
                break;
            case ROMLevelMismatch:
            case SNSLevelMismatch:
                // This repair reports for itself whether it succeeded; the others are judged only
                // by the comparison after the switch.
                if (!account.repairLevelIfNeeded())
                    return false;
                break;
            case SNSFacebookMismatch:
                account.setFacebookAttributesInvalid();
                break;
            case SNSTwitterMismatch:
                account.setTwitterAttributesInvalid();
                break;
        }
        if (account == before)
            return false;
    }
    // Validation opens each pass, so the change made in the sixteenth is not checked again: at
    // most fifteen repairs can lead to success.
    return false;
}
