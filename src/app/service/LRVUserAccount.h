#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/WeakSet.h"

namespace graphics {
class Image;
}

class LRVMutableUserAccount;
class LRVUserAccountDefaults;
class LRVUserAccountObserver;

// The one account of the device: the device's own values, the member signed in on it,
// the member's token-server credentials and the linked Facebook and Twitter accounts.
// Values persist in the keychain (26 items) and the user defaults (five settings); they
// change only through transactions on a mutable copy. Used on the main thread.
//
// Values are kept as Json (null for "no value") in the form they are stored in, because
// copies may hold whatever a service answer carried; each value is also converted once, when
// it is set, into the typed field its getter gives, with the same tolerance for odd types.
class LRVUserAccount : public std::enable_shared_from_this<LRVUserAccount> {
  public:
    using Path = std::filesystem::path;
    using ImagePtr = std::shared_ptr<graphics::Image>;
    using ImageCompletion = std::function<void(ImagePtr)>;
    using Transaction = std::function<void(LRVMutableUserAccount&)>;

    enum class DataType { None, String, Number };
    // The groups of stored keys that change together.
    enum class KeyGroup { Device, Member, TokenServer, Facebook, Twitter };

    struct KeychainMetadata {
        std::string account;
        std::string service;
    };

    // Error codes of the domain "LRVUserAccountError".
    enum ErrorType : unsigned {
        DeviceUUIDMissing = 100,
        DeviceLanguageCodeMissing = 101,
        LevelIrregular = 102,
        ROMLevelMismatch = 103,
        SNSLevelMismatch = 104,
        SNSFacebookMismatch = 105,
        SNSTwitterMismatch = 106,
        RepairFailed = 200,
        ValidationUnknown = 400,
    };
    static constexpr const char* kErrorDomain = "LRVUserAccountError";

    // An empty account: no values loaded. The application makes its account with
    // initWithSavedAttributes().
    LRVUserAccount();
    ~LRVUserAccount();
    LRVUserAccount(const LRVUserAccount&) = delete;
    LRVUserAccount& operator=(const LRVUserAccount&) = delete;

    // The account as stored: user defaults, then the keychain. Never fails; missing
    // items read as null.
    static std::shared_ptr<LRVUserAccount> initWithSavedAttributes();

    // --- Key sets and key metadata ---
    static const std::vector<std::string>& keysForKeychain();
    static const std::vector<std::string>& keysForUserDefaults();
    static const std::vector<std::string>& imageInfoKeys();
    static const std::vector<std::string>& keysInGroup(KeyGroup group);
    static DataType dataTypeForKey(const std::string& key);
    static std::optional<std::string> userDefaultsKeyForKey(const std::string& key);
    static std::optional<KeychainMetadata> keychainMetadataForKey(const std::string& key);

    // --- Values ---
    // The normalised form of a value for a key (see the setter).
    static Json validatedValue(const Json& value, const std::string& key);
    // Stores the normalised value under a key of the account; other keys are ignored.
    void setValue(const Json& value, const std::string& key);
    // The stored value of a key; null when none.
    Json valueForKey(const std::string& key) const;

    // --- Loading and saving ---
    Json loadUserDefaultValueForKey(const std::string& key) const;
    Json loadKeychainValueForKey(const std::string& key) const;
    void loadUserDefaultsAttributes();
    void loadKeychainAttributes();
    // YES when the stored value changed.
    bool saveUserDefaultValue(const Json& value, const std::string& key);
    // YES when the stored value changed. A keychain write or delete that fails gives NO
    // and, when `error` is given, the keychain's error there.
    bool saveKeychainValue(const Json& value, const std::string& key,
                           foundation::Error* error = nullptr);

    // --- Transactions (see LRVUserAccountTransactions.cpp) ---
    bool updateAccountWithTransaction(const Transaction& transaction, foundation::Error* error,
                                      bool useRepair);
    bool updateAccountWithTransaction(const Transaction& transaction, foundation::Error* error);
    bool updateAccountWithTransactionIgnoreErrors(const Transaction& transaction);
    bool repairAttributesIfNeededWithTemporaryAccount(LRVMutableUserAccount& account);
    bool validateTransactionAccount(const LRVMutableUserAccount& account,
                                    foundation::Error* error) const;
    void addObserver(const std::shared_ptr<LRVUserAccountObserver>& observer);
    void removeObserver(const LRVUserAccountObserver* observer);
    const foundation::WeakSet<LRVUserAccountObserver>& observers() const { return observers_; }

    // --- Queries ---
    bool isROMUser() const;
    bool isSNSUser() const;
    bool hasFacebookAccount() const;
    bool hasTwitterAccount() const;
    bool hasVerifiedEmailAddress() const;
    bool pushNotificationsEnabled() const;
    // YES only for a number equal to SNSIdentifier.
    bool hasSNSIdentifier(const Json& identifier) const;
    // YES for null on a device-only account; else when SNSIdentifier equals the argument
    // read as a number (a number, or decimal text).
    bool hasSameIdentityWithSNSIdentifier(const Json& identifier) const;
    std::string IDSEmergencyTokenDisplayString() const;
    std::optional<std::string> recoveryMailBodyInfo() const;

    // A debug description that names every stored key and whether it holds a value;
    // values themselves are never printed, since most of them are credentials.
    std::string loggingDescription() const;

    // --- Images ---
    ImagePtr cachedSNSDisplayIcon() const;
    ImagePtr cachedSNSDisplayPhoto() const;
    void loadSNSDisplayIconWithCompletion(ImageCompletion completion);
    void loadSNSDisplayPhotoWithCompletion(ImageCompletion completion);
    void downloadImageFromURL(const std::string& url, const Path& destinationFileURL,
                              ImageCompletion completion);

    // --- Per-user directories ---
    static Path directoryURLForAllUsersFiles();
    static Path directoryURLForUserFilesWithSNSIdentifier(std::int64_t identifier);
    static Path imageFileURLForSNSDisplayIconWithSNSIdentifier(std::int64_t identifier);
    static Path imageFileURLForSNSDisplayPhotoWithSNSIdentifier(std::int64_t identifier);
    static Path directoryURLForAllUsersCaches();
    static Path directoryURLForUserCachesWithSNSIdentifier(std::optional<std::int64_t> identifier);
    std::optional<Path> directoryURLForApplicationData() const;
    Path directoryURLForCaches() const;

    // --- Errors of the domain "LRVUserAccountError" ---
    static foundation::Error userAccountErrorWithType(unsigned type);
    static std::string errorDescriptionFromErrorType(unsigned type);
    static bool isLRVUserAccountError(const foundation::Error& error);

    // --- Lenient readings shared by the account classes ---
    // Null, anything that is not text, or text that is empty once trimmed.
    static bool isBlankValue(const Json& value);
    // Text as is, a number as its decimal text, a boolean as "1"/"0"; else nullopt.
    static std::optional<std::string> textFromValue(const Json& value);
    // A number as is; text as its decimal value, else its leading floating-point value,
    // else 0; a boolean as 1/0; anything else null. Integers keep 64 bits.
    static Json numberFromValue(const Json& value);
    // The 64-bit value of a number (0 for anything else).
    static std::int64_t int64FromValue(const Json& value);
    // The 64-bit value of what numberFromValue reads; nullopt where it reads no number.
    static std::optional<std::int64_t> optionalInt64FromValue(const Json& value);

    // --- Properties ---
    // The typed form of every stored value: text as text (a number as its decimal text),
    // numbers and flags as numbers (text as its decimal value); nullopt for no value and for
    // a value that reads as neither.
    struct Fields {
        std::optional<std::int64_t> level;
        std::optional<std::string> deviceUUID;
        std::optional<std::string> deviceToken;
        std::optional<std::string> deviceLanguageCode;
        std::optional<std::string> deviceLegacyToken;
        std::optional<bool> devicePushNotificationsEnabled;
        std::optional<std::int64_t> SNSIdentifier;  // positive only
        std::optional<std::string> SNSToken;
        std::optional<std::string> SNSDisplayName;
        std::optional<std::string> SNSDisplayDescription;
        std::optional<std::string> SNSDisplayIconURLString;
        std::optional<std::string> SNSDisplayPhotoURLString;
        std::optional<std::string> SNSPhoneNumberHash;
        std::optional<std::string> SNSUserName;
        std::optional<std::int64_t> SNSUserNameVisibility;
        std::optional<std::int64_t> SNSPushNotificationFromLikes;
        std::optional<std::int64_t> SNSPushNotificationFromComments;
        std::optional<std::int64_t> SNSPushNotificationFromFollows;
        std::optional<bool> SNSIsEmailAddressVerified;
        std::optional<bool> SNSIsGRIDSurveyCompleted;
        std::optional<std::string> IDSToken;
        std::optional<std::string> IDSEmergencyToken;
        std::optional<std::string> IDSUserID;
        std::optional<std::string> facebookID;
        std::optional<std::string> facebookToken;
        std::optional<std::string> facebookName;
        std::optional<std::string> twitterID;
        std::optional<std::string> twitterToken;
        std::optional<std::string> twitterTokenSecret;
        std::optional<std::string> twitterName;
        std::optional<std::string> twitterScreenName;
    };

    std::optional<std::int64_t> level() const { return fields_.level; }
    std::string deviceUUID() const { return fields_.deviceUUID.value_or(""); }
    std::optional<std::string> deviceToken() const { return fields_.deviceToken; }
    std::string deviceLanguageCode() const { return fields_.deviceLanguageCode.value_or(""); }
    std::optional<std::string> deviceLegacyToken() const { return fields_.deviceLegacyToken; }
    std::optional<bool> devicePushNotificationsEnabled() const {
        return fields_.devicePushNotificationsEnabled;
    }
    std::optional<std::int64_t> SNSIdentifier() const { return fields_.SNSIdentifier; }
    std::optional<std::string> SNSToken() const { return fields_.SNSToken; }
    std::optional<std::string> SNSDisplayName() const { return fields_.SNSDisplayName; }
    std::optional<std::string> SNSDisplayDescription() const {
        return fields_.SNSDisplayDescription;
    }
    std::optional<std::string> SNSDisplayIconURLString() const {
        return fields_.SNSDisplayIconURLString;
    }
    std::optional<std::string> SNSDisplayPhotoURLString() const {
        return fields_.SNSDisplayPhotoURLString;
    }
    std::optional<std::string> SNSPhoneNumberHash() const { return fields_.SNSPhoneNumberHash; }
    std::optional<std::string> SNSUserName() const { return fields_.SNSUserName; }
    std::optional<std::int64_t> SNSUserNameVisibility() const {
        return fields_.SNSUserNameVisibility;
    }
    std::optional<std::int64_t> SNSPushNotificationFromLikes() const {
        return fields_.SNSPushNotificationFromLikes;
    }
    std::optional<std::int64_t> SNSPushNotificationFromComments() const {
        return fields_.SNSPushNotificationFromComments;
    }
    std::optional<std::int64_t> SNSPushNotificationFromFollows() const {
        return fields_.SNSPushNotificationFromFollows;
    }
    std::optional<bool> SNSIsEmailAddressVerified() const {
        return fields_.SNSIsEmailAddressVerified;
    }
    std::optional<bool> SNSIsGRIDSurveyCompleted() const {
        return fields_.SNSIsGRIDSurveyCompleted;
    }
    std::optional<std::string> IDSToken() const { return fields_.IDSToken; }
    std::optional<std::string> IDSEmergencyToken() const { return fields_.IDSEmergencyToken; }
    std::optional<std::string> IDSUserID() const { return fields_.IDSUserID; }
    std::optional<std::string> facebookID() const { return fields_.facebookID; }
    std::optional<std::string> facebookToken() const { return fields_.facebookToken; }
    std::optional<std::string> facebookName() const { return fields_.facebookName; }
    std::optional<std::string> twitterID() const { return fields_.twitterID; }
    std::optional<std::string> twitterToken() const { return fields_.twitterToken; }
    std::optional<std::string> twitterTokenSecret() const { return fields_.twitterTokenSecret; }
    std::optional<std::string> twitterName() const { return fields_.twitterName; }
    std::optional<std::string> twitterScreenName() const { return fields_.twitterScreenName; }

    LRVUserAccountDefaults& userDefaults() { return *userDefaults_; }

  private:
    // Keys of the decoded member pictures in the image cache.
    static constexpr const char* kCachedIconKey = "cachedSNSDisplayIcon";
    static constexpr const char* kCachedPhotoKey = "cachedSNSDisplayPhoto";

    enum class SaveResult { Unchanged, Saved, Failed };
    SaveResult storeKeychainValue(const Json& value, const std::string& key,
                                  foundation::Error* error);
    // Converts the value just set under `key` into its typed field.
    void updateField(const std::string& key, const Json& value);
    void loadImage(const std::string& cacheKey, const Path& file,
                   const std::optional<std::string>& url, ImageCompletion completion);

    std::map<std::string, Json> values_;
    Fields fields_;
    std::unique_ptr<LRVUserAccountDefaults> userDefaults_;
    foundation::WeakSet<LRVUserAccountObserver> observers_;
    std::map<std::string, ImagePtr> imageCache_;
};
