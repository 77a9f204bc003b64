#include "app/service/LRVUserAccount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/service/LRVFileDownloader.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccountDefaults.h"
#include "app/service/LRVUserAccountObserver.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/CrashReporter.h"
#include "platform/net/ImageRequestOperation.h"
#include "platform/security/Base64.h"
#include "platform/security/Keychain.h"

namespace {

constexpr const char* kService = "Lirvane";
constexpr const char* kIDSService = "LirvaneIDS";

// Every stored property of the account, in the order they are loaded, saved and listed:
// where it is kept (a keychain item of `service` and `account`, or the user defaults when
// `account` is null), whether it is a number, and the group the level changes clear.
struct StoredKey {
    const char* key;
    const char* account;
    const char* service;
    LRVUserAccount::DataType type;
    LRVUserAccount::KeyGroup group;
};

using Type = LRVUserAccount::DataType;
using Group = LRVUserAccount::KeyGroup;

constexpr StoredKey kStoredKeys[] = {
    {"level", "level", kService, Type::Number, Group::Device},
    {"deviceUUID", "uuid", kService, Type::String, Group::Device},
    {"deviceToken", "deviceToken", kService, Type::String, Group::Device},
    {"deviceLanguageCode", "locale", kService, Type::String, Group::Device},
    {"deviceLegacyToken", "token", kService, Type::String, Group::Device},
    {"SNSIdentifier", "identifier", kService, Type::Number, Group::Member},
    {"SNSToken", "snsToken", kService, Type::String, Group::Member},
    {"SNSDisplayName", "displayName", kService, Type::String, Group::Member},
    {"SNSDisplayDescription", "description", kService, Type::String, Group::Member},
    {"SNSDisplayIconURLString", "snsDisplayIconURLString", kService, Type::String, Group::Member},
    {"SNSDisplayPhotoURLString", "snsDisplayPhotoURLString", kService, Type::String, Group::Member},
    {"SNSPhoneNumberHash", "phoneNumber", kService, Type::String, Group::Member},
    {"SNSUserName", "lirvaneId", kService, Type::String, Group::Member},
    {"SNSIsEmailAddressVerified", "snsIsEmailAddressVerified", kService, Type::Number,
     Group::Member},
    {"SNSIsGRIDSurveyCompleted", "snsIsGRIDSurveyCompleted", kService, Type::Number, Group::Member},
    {"IDSToken", "idsToken", kIDSService, Type::String, Group::TokenServer},
    {"IDSEmergencyToken", "emergencyToken", kIDSService, Type::String, Group::TokenServer},
    {"IDSUserID", "idsUserId", kIDSService, Type::String, Group::TokenServer},
    {"facebookID", "facebookId", kService, Type::String, Group::Facebook},
    {"facebookToken", "facebookToken", kService, Type::String, Group::Facebook},
    {"facebookName", "facebookName", kService, Type::String, Group::Facebook},
    {"twitterID", "twitterId", kService, Type::String, Group::Twitter},
    {"twitterToken", "twitterToken", kService, Type::String, Group::Twitter},
    {"twitterTokenSecret", "twitterTokenSecret", kService, Type::String, Group::Twitter},
    {"twitterName", "twitterName", kService, Type::String, Group::Twitter},
    {"twitterScreenName", "twitterScreenName", kService, Type::String, Group::Twitter},
    // The settings kept in the user defaults (LRVUserAccountDefaults).
    {"devicePushNotificationsEnabled", nullptr, nullptr, Type::Number, Group::Device},
    {"SNSUserNameVisibility", nullptr, nullptr, Type::Number, Group::Member},
    {"SNSPushNotificationFromLikes", nullptr, nullptr, Type::Number, Group::Member},
    {"SNSPushNotificationFromComments", nullptr, nullptr, Type::Number, Group::Member},
    {"SNSPushNotificationFromFollows", nullptr, nullptr, Type::Number, Group::Member},
};

const StoredKey* storedKey(const std::string& key) {
    for (const auto& entry : kStoredKeys) {
        if (key == entry.key)
            return &entry;
    }
    return nullptr;
}

// The keys of the entries `keep` accepts, in table order.
template <typename Keep>
std::vector<std::string> keysWhere(Keep keep) {
    std::vector<std::string> keys;
    for (const auto& entry : kStoredKeys) {
        if (keep(entry))
            keys.emplace_back(entry.key);
    }
    return keys;
}

bool isKnownKey(const std::string& key) {
    return LRVUserAccount::dataTypeForKey(key) != LRVUserAccount::DataType::None;
}

// Text parsed as a whole as a 64-bit integer or a decimal number.
std::optional<Json> parseDecimal(const std::string& text) {
    std::int64_t integer = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (ec == std::errc() && end == text.data() + text.size())
        return Json(integer);
    if (text.empty())
        return std::nullopt;
    char* stop = nullptr;
    double value = std::strtod(text.c_str(), &stop);
    if (stop && *stop == '\0' && std::isfinite(value))
        return Json(value);
    return std::nullopt;
}

// The text of data kept in the user defaults ({"$data": base64}), when it is UTF-8.
std::optional<std::string> textOfTaggedData(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    auto it = value.find("$data");
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    auto bytes = security::Base64::decode(it->get<std::string>());
    if (!bytes)
        return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (!foundation::text::isValidUtf8(text))
        return std::nullopt;
    return text;
}

// The value converted to the type of the key (text or number), as loading does.
Json convertForKey(const Json& value, const std::string& key) {
    switch (LRVUserAccount::dataTypeForKey(key)) {
        case LRVUserAccount::DataType::String: {
            if (auto text = LRVUserAccount::textFromValue(value))
                return *text;
            if (auto text = textOfTaggedData(value))
                return *text;
            return nullptr;
        }
        case LRVUserAccount::DataType::Number:
            return LRVUserAccount::numberFromValue(value);
        case LRVUserAccount::DataType::None:
            break;
    }
    return nullptr;
}

}  // namespace

// --- Lenient readings ---

bool LRVUserAccount::isBlankValue(const Json& value) {
    return !value.is_string() || foundation::text::isBlank(value.get<std::string>());
}

std::optional<std::string> LRVUserAccount::textFromValue(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                          : std::to_string(value.get<std::int64_t>());
    }
    if (value.is_number_float())
        return foundation::decimalText(value.get<double>());
    if (value.is_boolean())
        return std::string(value.get<bool>() ? "1" : "0");
    return textOfTaggedData(value);
}

Json LRVUserAccount::numberFromValue(const Json& value) {
    if (value.is_number())
        return value;
    if (value.is_boolean())
        return Json(value.get<bool>() ? 1 : 0);
    if (value.is_string()) {
        std::string text = foundation::text::trimmed(value.get<std::string>());
        if (auto number = parseDecimal(text))
            return *number;
        char* stop = nullptr;
        double leading = std::strtod(text.c_str(), &stop);
        if (!std::isfinite(leading))
            leading = 0;
        if (leading == std::trunc(leading) && std::fabs(leading) < 9.0e18) {
            return Json(static_cast<std::int64_t>(leading));
        }
        return Json(leading);
    }
    if (value.is_object()) {
        auto it = value.find("$date");
        if (it != value.end() && it->is_number())
            return *it;
    }
    return nullptr;
}

std::int64_t LRVUserAccount::int64FromValue(const Json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        return number > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : std::int64_t(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (!std::isfinite(number))
            return 0;
        if (number >= 9.2e18)
            return std::numeric_limits<std::int64_t>::max();
        if (number <= -9.2e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(number);
    }
    return 0;
}

std::optional<std::int64_t> LRVUserAccount::optionalInt64FromValue(const Json& value) {
    Json number = numberFromValue(value);
    if (number.is_null())
        return std::nullopt;
    return int64FromValue(number);
}

// --- Creation and loading ---

LRVUserAccount::LRVUserAccount() : userDefaults_(std::make_unique<LRVUserAccountDefaults>()) {}

LRVUserAccount::~LRVUserAccount() = default;

std::shared_ptr<LRVUserAccount> LRVUserAccount::initWithSavedAttributes() {
    auto account = std::make_shared<LRVUserAccount>();
    account->loadUserDefaultsAttributes();
    kits::CrashReporter::shared().log(foundation::format(
        "%s line %d $ LRVUserAccount: initWithSavedAttributes: loadKeychainAttributes: start",
        __func__, __LINE__));
    account->loadKeychainAttributes();
    kits::CrashReporter::shared().log(foundation::format(
        "%s line %d $ LRVUserAccount: initWithSavedAttributes: loadKeychainAttributes: done",
        __func__, __LINE__));
    return account;
}

const std::vector<std::string>& LRVUserAccount::keysForKeychain() {
    static const auto keys = keysWhere([](const StoredKey& entry) { return entry.account; });
    return keys;
}

const std::vector<std::string>& LRVUserAccount::keysForUserDefaults() {
    static const auto keys = keysWhere([](const StoredKey& entry) { return !entry.account; });
    return keys;
}

const std::vector<std::string>& LRVUserAccount::keysInGroup(KeyGroup group) {
    static const std::map<KeyGroup, std::vector<std::string>> groups = [] {
        std::map<KeyGroup, std::vector<std::string>> all;
        for (const auto& entry : kStoredKeys)
            all[entry.group].emplace_back(entry.key);
        return all;
    }();
    static const std::vector<std::string> none;
    auto it = groups.find(group);
    return it == groups.end() ? none : it->second;
}

const std::vector<std::string>& LRVUserAccount::imageInfoKeys() {
    static const std::vector<std::string> keys = {"SNSDisplayIconURLString",
                                                  "SNSDisplayPhotoURLString"};
    return keys;
}

LRVUserAccount::DataType LRVUserAccount::dataTypeForKey(const std::string& key) {
    const StoredKey* entry = storedKey(key);
    return entry ? entry->type : DataType::None;
}

std::optional<std::string> LRVUserAccount::userDefaultsKeyForKey(const std::string& key) {
    const StoredKey* entry = storedKey(key);
    if (entry && !entry->account)
        return key;
    return std::nullopt;
}

std::optional<LRVUserAccount::KeychainMetadata> LRVUserAccount::keychainMetadataForKey(
    const std::string& key) {
    const StoredKey* entry = storedKey(key);
    if (!entry || !entry->account)
        return std::nullopt;
    return KeychainMetadata{entry->account, entry->service};
}

Json LRVUserAccount::validatedValue(const Json& value, const std::string& key) {
    if (key == "deviceUUID" || key == "deviceLanguageCode") {
        return value.is_string() ? value : Json("");
    }
    if (key == "deviceToken")
        return isBlankValue(value) ? Json(nullptr) : value;
    if (key == "SNSIdentifier") {
        if (!value.is_number() || int64FromValue(value) <= 0)
            return nullptr;
        return value;
    }
    return value;
}

void LRVUserAccount::setValue(const Json& value, const std::string& key) {
    if (!isKnownKey(key))
        return;
    Json normalised = validatedValue(value, key);
    updateField(key, normalised);
    if (normalised.is_null()) {
        values_.erase(key);
    } else {
        values_[key] = std::move(normalised);
    }
}

Json LRVUserAccount::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? Json(nullptr) : it->second;
}

Json LRVUserAccount::loadUserDefaultValueForKey(const std::string& key) const {
    if (!userDefaultsKeyForKey(key))
        return nullptr;
    return convertForKey(userDefaults_->valueForKey(key), key);
}

Json LRVUserAccount::loadKeychainValueForKey(const std::string& key) const {
    auto metadata = keychainMetadataForKey(key);
    if (!metadata)
        return nullptr;
    auto text = security::Keychain::shared().stringForAccount(metadata->account, metadata->service);
    if (!text)
        return nullptr;
    return convertForKey(Json(*text), key);
}

void LRVUserAccount::loadUserDefaultsAttributes() {
    for (const auto& key : keysForUserDefaults()) {
        setValue(loadUserDefaultValueForKey(key), key);
    }
}

void LRVUserAccount::loadKeychainAttributes() {
    for (const auto& key : keysForKeychain()) {
        setValue(loadKeychainValueForKey(key), key);
    }
}

// --- Saving one value ---

bool LRVUserAccount::saveUserDefaultValue(const Json& value, const std::string& key) {
    if (!userDefaultsKeyForKey(key))
        return false;
    // Kept in the key's own type, so that the account holds what a restart would load.
    Json normalised = convertForKey(validatedValue(value, key), key);
    if (normalised == valueForKey(key))
        return false;
    userDefaults_->setValue(normalised, key);
    setValue(normalised, key);
    return true;
}

bool LRVUserAccount::saveKeychainValue(const Json& value, const std::string& key,
                                       foundation::Error* error) {
    return storeKeychainValue(value, key, error) == SaveResult::Saved;
}

LRVUserAccount::SaveResult LRVUserAccount::storeKeychainValue(const Json& value,
                                                              const std::string& key,
                                                              foundation::Error* error) {
    auto metadata = keychainMetadataForKey(key);
    if (!metadata)
        return SaveResult::Unchanged;
    // Kept in the key's own type, so that the account holds what a restart would load;
    // a value that is neither text nor a number counts as no value.
    Json normalised = convertForKey(validatedValue(value, key), key);
    std::optional<std::string> text = textFromValue(normalised);
    if (normalised == valueForKey(key))
        return SaveResult::Unchanged;

    auto& keychain = security::Keychain::shared();
    if (normalised.is_null()) {
        foundation::Error deleteError;
        if (!keychain.deleteItem(metadata->account, metadata->service, &deleteError)) {
            if (error)
                *error = deleteError;
            return SaveResult::Failed;
        }
    } else if (!keychain.setString(*text, metadata->account, metadata->service, error)) {
        return SaveResult::Failed;
    }
    setValue(normalised, key);
    return SaveResult::Saved;
}

// --- Queries ---

bool LRVUserAccount::isROMUser() const {
    return level().value_or(0) == 0;
}

bool LRVUserAccount::isSNSUser() const {
    return level().value_or(0) > 0;
}

bool LRVUserAccount::hasFacebookAccount() const {
    return !valueForKey("facebookID").is_null();
}

bool LRVUserAccount::hasTwitterAccount() const {
    return !valueForKey("twitterID").is_null();
}

bool LRVUserAccount::hasVerifiedEmailAddress() const {
    return SNSIsEmailAddressVerified().value_or(false);
}

bool LRVUserAccount::pushNotificationsEnabled() const {
    return deviceToken().has_value() && devicePushNotificationsEnabled().value_or(false);
}

bool LRVUserAccount::hasSNSIdentifier(const Json& identifier) const {
    auto current = SNSIdentifier();
    if (!current || !identifier.is_number())
        return false;
    if (identifier.is_number_float())
        return identifier.get<double>() == double(*current);
    return int64FromValue(identifier) == *current;
}

bool LRVUserAccount::hasSameIdentityWithSNSIdentifier(const Json& identifier) const {
    if (isROMUser() && identifier.is_null())
        return true;
    auto current = SNSIdentifier();
    if (!current)
        return false;
    Json number;
    if (identifier.is_number()) {
        number = identifier;
    } else if (identifier.is_string()) {
        number = numberFromValue(identifier);
    } else {
        return false;
    }
    if (number.is_number_float())
        return number.get<double>() == double(*current);
    return int64FromValue(number) == *current;
}

std::string LRVUserAccount::IDSEmergencyTokenDisplayString() const {
    auto token = IDSEmergencyToken();
    if (!token || foundation::utf16::length(*token) != 16)
        return "";
    using foundation::utf16::substring;
    return substring(*token, {0, 4}) + "-" + substring(*token, {4, 4}) + "-" +
           substring(*token, {8, 4}) + "-" + substring(*token, {12, 4});
}

std::optional<std::string> LRVUserAccount::recoveryMailBodyInfo() const {
    std::vector<std::string> facts;
    if (!isBlankValue(valueForKey("IDSEmergencyToken"))) {
        facts.push_back(IDSEmergencyTokenDisplayString());
    }
    if (!isBlankValue(valueForKey("IDSUserID")))
        facts.push_back(*IDSUserID());
    if (!isBlankValue(valueForKey("deviceUUID")))
        facts.push_back(deviceUUID());
    if (auto identifier = SNSIdentifier(); identifier && *identifier > 0) {
        facts.push_back(std::to_string(*identifier));
    }
    if (!isBlankValue(valueForKey("deviceToken")))
        facts.push_back(*deviceToken());
    if (facts.empty())
        return std::nullopt;
    return foundation::text::join(facts, ",");
}

std::string LRVUserAccount::loggingDescription() const {
    std::string text = "<LRVUserAccount>\nKeychain entries: {\n";
    for (const auto& entry : kStoredKeys) {
        if (!entry.account)
            continue;
        // Which items hold a value, never the value: these are credentials.
        text += foundation::format("    %@ %@: %@\n", entry.service, entry.account,
                                   valueForKey(entry.key).is_null() ? "<null>" : "<set>");
    }
    text += "}\nNSUserDefault entries: {\n";
    for (const auto& key : keysForUserDefaults()) {
        Json value = valueForKey(key);
        text += foundation::format("    %@: %@\n", LRVUserAccountDefaults::transformKey(key),
                                   value.is_null() ? std::string("<null>") : value.dump());
    }
    text += "}";
    return text;
}

// --- Per-user directories ---

LRVUserAccount::Path LRVUserAccount::directoryURLForAllUsersFiles() {
    return foundation::Sandbox::applicationSupport() / "users";
}

LRVUserAccount::Path LRVUserAccount::directoryURLForUserFilesWithSNSIdentifier(
    std::int64_t identifier) {
    return directoryURLForAllUsersFiles() / std::to_string(identifier);
}

LRVUserAccount::Path LRVUserAccount::imageFileURLForSNSDisplayIconWithSNSIdentifier(
    std::int64_t identifier) {
    return directoryURLForUserFilesWithSNSIdentifier(identifier) / "icon.jpg";
}

LRVUserAccount::Path LRVUserAccount::imageFileURLForSNSDisplayPhotoWithSNSIdentifier(
    std::int64_t identifier) {
    return directoryURLForUserFilesWithSNSIdentifier(identifier) / "photo.jpg";
}

LRVUserAccount::Path LRVUserAccount::directoryURLForAllUsersCaches() {
    return foundation::Sandbox::caches() / "users";
}

LRVUserAccount::Path LRVUserAccount::directoryURLForUserCachesWithSNSIdentifier(
    std::optional<std::int64_t> identifier) {
    return directoryURLForAllUsersCaches() / (identifier ? std::to_string(*identifier) : "0");
}

std::optional<LRVUserAccount::Path> LRVUserAccount::directoryURLForApplicationData() const {
    auto identifier = SNSIdentifier();
    if (!identifier)
        return std::nullopt;
    return directoryURLForUserFilesWithSNSIdentifier(*identifier);
}

LRVUserAccount::Path LRVUserAccount::directoryURLForCaches() const {
    return directoryURLForUserCachesWithSNSIdentifier(SNSIdentifier());
}

// --- Errors ---

foundation::Error LRVUserAccount::userAccountErrorWithType(unsigned type) {
    return foundation::Error(
        kErrorDomain, long(type),
        Json{{foundation::kLocalizedDescriptionKey, errorDescriptionFromErrorType(type)}});
}

std::string LRVUserAccount::errorDescriptionFromErrorType(unsigned type) {
    switch (type) {
        case DeviceUUIDMissing:
            return "Validate transaction error: DeviceUUID is null";
        case DeviceLanguageCodeMissing:
            return "Validate transaction error: DeviceLanguageCode is null";
        case LevelIrregular:
            return "Validate transaction error: AccountLevel is null or irregular";
        case ROMLevelMismatch:
            return "Validate transaction error: AccountLevel \"ROM\" is mismatch to SNSToken or "
                   "SNSIdentifier";
        case SNSLevelMismatch:
            return "Validate transaction error: AccountLevel \"SNS\" is mismatch to SNSToken and "
                   "IDSToken and E-Token and UserID";
        case SNSFacebookMismatch:
            return "Validate transaction error: AccountLevel \"SNS\" is mismatch Facebook account";
        case SNSTwitterMismatch:
            return "Validate transaction error: AccountLevel \"SNS\" is mismatch Twitter account";
        case RepairFailed:
            return "Repair is failed";
        case ValidationUnknown:
            return "Validate transaction error: unknown";
        default:
            return "Unknown error!!";
    }
}

bool LRVUserAccount::isLRVUserAccountError(const foundation::Error& error) {
    return error.domain == kErrorDomain;
}

// --- Images ---

LRVUserAccount::ImagePtr LRVUserAccount::cachedSNSDisplayIcon() const {
    if (!SNSIdentifier())
        return nullptr;
    auto it = imageCache_.find(kCachedIconKey);
    return it == imageCache_.end() ? nullptr : it->second;
}

LRVUserAccount::ImagePtr LRVUserAccount::cachedSNSDisplayPhoto() const {
    if (!SNSIdentifier())
        return nullptr;
    auto it = imageCache_.find(kCachedPhotoKey);
    return it == imageCache_.end() ? nullptr : it->second;
}

void LRVUserAccount::loadSNSDisplayIconWithCompletion(ImageCompletion completion) {
    auto identifier = SNSIdentifier();
    Path file = identifier ? imageFileURLForSNSDisplayIconWithSNSIdentifier(*identifier) : Path();
    loadImage(kCachedIconKey, file, SNSDisplayIconURLString(), std::move(completion));
}

void LRVUserAccount::loadSNSDisplayPhotoWithCompletion(ImageCompletion completion) {
    auto identifier = SNSIdentifier();
    Path file = identifier ? imageFileURLForSNSDisplayPhotoWithSNSIdentifier(*identifier) : Path();
    loadImage(kCachedPhotoKey, file, SNSDisplayPhotoURLString(), std::move(completion));
}

namespace {

LRVUserAccount::ImagePtr readImageFile(const std::filesystem::path& file) {
    // Downloaded from the member's icon or photo URL: a picture from the network.
    auto image = graphics::decodeImageFile(file, net::ImageRequestOperation::maximumImagePixels());
    if (!image || image->empty())
        return nullptr;
    image->setScale(1.0);
    return std::make_shared<graphics::Image>(std::move(*image));
}

}  // namespace

void LRVUserAccount::loadImage(const std::string& cacheKey, const Path& file,
                               const std::optional<std::string>& url, ImageCompletion completion) {
    if (!completion)
        completion = [](ImagePtr) {};
    if (file.empty()) {
        foundation::dispatch::main([completion] { completion(nullptr); });
        return;
    }
    std::optional<std::string> source;
    if (url && foundation::URL::parse(*url))
        source = *url;
    std::weak_ptr<LRVUserAccount> weak = weak_from_this();
    auto download = [weak, cacheKey, file, source, completion] {
        auto self = weak.lock();
        if (!self) {
            completion(nullptr);
            return;
        }
        self->downloadImageFromURL(*source, file, [weak, cacheKey, completion](ImagePtr image) {
            if (auto self = weak.lock(); self && image)
                self->imageCache_[cacheKey] = image;
            completion(image);
        });
    };
    if (foundation::FileManager::fileExistsAtPath(file)) {
        foundation::dispatch::global([weak, cacheKey, file, source, completion, download] {
            ImagePtr image = readImageFile(file);
            foundation::dispatch::main([weak, cacheKey, source, completion, download, image] {
                if (image) {
                    if (auto self = weak.lock())
                        self->imageCache_[cacheKey] = image;
                    completion(image);
                } else if (source) {
                    download();
                } else {
                    completion(nullptr);
                }
            });
        });
    } else if (source) {
        download();
    } else {
        foundation::dispatch::main([completion] { completion(nullptr); });
    }
}

void LRVUserAccount::downloadImageFromURL(const std::string& url, const Path& destinationFileURL,
                                          ImageCompletion completion) {
    if (!completion)
        completion = [](ImagePtr) {};
    auto source = foundation::URL::parse(url);
    if (!source) {
        foundation::dispatch::main([completion] { completion(nullptr); });
        return;
    }
    auto downloader = LRVFileDownloader::make();
    downloader->setDownloadURL(*source);
    downloader->setDestinationFileURL(foundation::URL::fileURL(destinationFileURL.string()));
    downloader->setHTTPMethod("GET");
    downloader->setCompletion(
        [destinationFileURL, completion](const foundation::URL&, const foundation::URL&) {
            foundation::dispatch::global([destinationFileURL, completion] {
                ImagePtr image = readImageFile(destinationFileURL);
                foundation::dispatch::main([completion, image] { completion(image); });
            });
        });
    downloader->setFailure([completion](const foundation::Error&) { completion(nullptr); });
    downloader->downloadFile();
}

// --- Typed fields ---

namespace {

// How the stored value of each key reads as its typed field.
struct FieldBinding {
    const char* key;
    std::optional<std::string> LRVUserAccount::Fields::*text = nullptr;
    std::optional<std::int64_t> LRVUserAccount::Fields::*integer = nullptr;
    std::optional<bool> LRVUserAccount::Fields::*flag = nullptr;
};

using F = LRVUserAccount::Fields;

const FieldBinding kFieldBindings[] = {
    {"level", nullptr, &F::level},
    {"deviceUUID", &F::deviceUUID},
    {"deviceToken", &F::deviceToken},
    {"deviceLanguageCode", &F::deviceLanguageCode},
    {"deviceLegacyToken", &F::deviceLegacyToken},
    {"devicePushNotificationsEnabled", nullptr, nullptr, &F::devicePushNotificationsEnabled},
    {"SNSIdentifier", nullptr, &F::SNSIdentifier},
    {"SNSToken", &F::SNSToken},
    {"SNSDisplayName", &F::SNSDisplayName},
    {"SNSDisplayDescription", &F::SNSDisplayDescription},
    {"SNSDisplayIconURLString", &F::SNSDisplayIconURLString},
    {"SNSDisplayPhotoURLString", &F::SNSDisplayPhotoURLString},
    {"SNSPhoneNumberHash", &F::SNSPhoneNumberHash},
    {"SNSUserName", &F::SNSUserName},
    {"SNSUserNameVisibility", nullptr, &F::SNSUserNameVisibility},
    {"SNSPushNotificationFromLikes", nullptr, &F::SNSPushNotificationFromLikes},
    {"SNSPushNotificationFromComments", nullptr, &F::SNSPushNotificationFromComments},
    {"SNSPushNotificationFromFollows", nullptr, &F::SNSPushNotificationFromFollows},
    {"SNSIsEmailAddressVerified", nullptr, nullptr, &F::SNSIsEmailAddressVerified},
    {"SNSIsGRIDSurveyCompleted", nullptr, nullptr, &F::SNSIsGRIDSurveyCompleted},
    {"IDSToken", &F::IDSToken},
    {"IDSEmergencyToken", &F::IDSEmergencyToken},
    {"IDSUserID", &F::IDSUserID},
    {"facebookID", &F::facebookID},
    {"facebookToken", &F::facebookToken},
    {"facebookName", &F::facebookName},
    {"twitterID", &F::twitterID},
    {"twitterToken", &F::twitterToken},
    {"twitterTokenSecret", &F::twitterTokenSecret},
    {"twitterName", &F::twitterName},
    {"twitterScreenName", &F::twitterScreenName},
};

// A number or flag read leniently: nullopt where the value reads as no number.
std::optional<bool> flagFromValue(const Json& value) {
    Json number = LRVUserAccount::numberFromValue(value);
    if (number.is_null())
        return std::nullopt;
    if (number.is_number_float())
        return number.get<double>() != 0;
    return LRVUserAccount::int64FromValue(number) != 0;
}

}  // namespace

void LRVUserAccount::updateField(const std::string& key, const Json& value) {
    for (const auto& binding : kFieldBindings) {
        if (key != binding.key)
            continue;
        if (binding.text) {
            fields_.*binding.text = textFromValue(value);
        } else if (binding.integer) {
            auto number = optionalInt64FromValue(value);
            // No member has the identifier 0 or less: such a value reads as none.
            if (binding.integer == &F::SNSIdentifier && number && *number <= 0)
                number.reset();
            fields_.*binding.integer = number;
        } else {
            fields_.*binding.flag = flagFromValue(value);
        }
        return;
    }
}
