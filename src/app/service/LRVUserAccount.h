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
// Values are kept as Json (null for "no value"), because copies may hold whatever a
// service answer carried; the typed getters convert defensively.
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
    std::optional<std::int64_t> level() const;
    std::string deviceUUID() const;
    std::optional<std::string> deviceToken() const;
    std::string deviceLanguageCode() const;
    std::optional<std::string> deviceLegacyToken() const;
    std::optional<bool> devicePushNotificationsEnabled() const;
    std::optional<std::int64_t> SNSIdentifier() const;
    std::optional<std::string> SNSToken() const;
    std::optional<std::string> SNSDisplayName() const;
    std::optional<std::string> SNSDisplayDescription() const;
    std::optional<std::string> SNSDisplayIconURLString() const;
    std::optional<std::string> SNSDisplayPhotoURLString() const;
    std::optional<std::string> SNSPhoneNumberHash() const;
    std::optional<std::string> SNSUserName() const;
    std::optional<std::int64_t> SNSUserNameVisibility() const;
    std::optional<std::int64_t> SNSPushNotificationFromLikes() const;
    std::optional<std::int64_t> SNSPushNotificationFromComments() const;
    std::optional<std::int64_t> SNSPushNotificationFromFollows() const;
    std::optional<bool> SNSIsEmailAddressVerified() const;
    std::optional<bool> SNSIsGRIDSurveyCompleted() const;
    std::optional<std::string> IDSToken() const;
    std::optional<std::string> IDSEmergencyToken() const;
    std::optional<std::string> IDSUserID() const;
    std::optional<std::string> facebookID() const;
    std::optional<std::string> facebookToken() const;
    std::optional<std::string> facebookName() const;
    std::optional<std::string> twitterID() const;
    std::optional<std::string> twitterToken() const;
    std::optional<std::string> twitterTokenSecret() const;
    std::optional<std::string> twitterName() const;
    std::optional<std::string> twitterScreenName() const;

    LRVUserAccountDefaults& userDefaults() { return *userDefaults_; }

  private:
    // Keys of the decoded member pictures in the image cache.
    static constexpr const char* kCachedIconKey = "cachedSNSDisplayIcon";
    static constexpr const char* kCachedPhotoKey = "cachedSNSDisplayPhoto";

    enum class SaveResult { Unchanged, Saved, Failed };
    SaveResult storeKeychainValue(const Json& value, const std::string& key,
                                  foundation::Error* error);
    std::optional<std::string> stringValue(const char* key) const;
    std::optional<std::int64_t> integerValue(const char* key) const;
    std::optional<bool> boolValue(const char* key) const;
    void loadImage(const std::string& cacheKey, const Path& file,
                   const std::optional<std::string>& url, ImageCompletion completion);

    std::map<std::string, Json> values_;
    std::unique_ptr<LRVUserAccountDefaults> userDefaults_;
    foundation::WeakSet<LRVUserAccountObserver> observers_;
    std::map<std::string, ImagePtr> imageCache_;
};
