/*
 * Keeps one stored account together with its current member session and replaces the session when
 * the account reports another member. Account, session and cipher helpers that need the current
 * account reach it through sharedInstance(), which tries an installed object, then an installed
 * provider, then this class's own shared instance. Construction must repair the account before
 * observing it and starting the first session, because the parameter sets read the account and
 * take the member's token from the session. The cipher helpers turn credentials and tokens into
 * Base64 text for requests and unpack the tokens that come back. The launch hooks send the startup
 * notice and pass a new device token on.
 */
#include "app/service/LRVAccountManager.h"

#include <stdexcept>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountRequestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberScoped.h"
#include "app/support/NSData+LRVUtilities.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+AES.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"
#include "platform/kits/CrashReporter.h"
#include "platform/net/WebImageCache.h"
#include "platform/security/Base64.h"

namespace {

void crashLog(const std::string& line) {
    kits::CrashReporter::shared().log(line);
}

// Base64 of the text enciphered with the service's token cipher (CBC, zero IV).
std::string encipher(const std::string& plain, const std::string& key) {
    auto cipher =
        LRVUtilities::AES128EncryptWithKey(security::bytesOf(plain), key, std::nullopt, false);
    // A failed encryption becomes an empty string, so callers get no separate error to test for.
    if (!cipher)
        return "";
    return security::Base64::encode(security::ByteView(cipher->data(), cipher->size()));
}

}  // namespace

namespace {

// Reset with the other shared instances, so that a test starts with none installed.
struct InstalledAccountManager {
    // At most one of the two fields is set, since each install() clears the other.
    LRVAccountManager::Provider provider;
    std::shared_ptr<LRVAccountAccess> object;
};

}  // namespace

// Looked up afresh at each call, so a later install() takes effect at once for callers that did
// not keep the reference. The own shared instance is created only when neither an object nor a
// provider is installed.
LRVAccountAccess& LRVAccountManager::sharedInstance() {
    foundation::dispatch::assertMainThread();
    auto& installed = foundation::Shared<InstalledAccountManager>::instance();
    if (installed.object)
        return *installed.object;
    if (installed.provider) {
        // A copy: the provider may install another one while it runs.
        auto provider = installed.provider;
        return provider();
    }
    return foundation::Shared<LRVAccountManager>::instance();
}

LRVUserAccount& LRVAccountManager::currentAccount() {
    return *sharedInstance().currentAccountPointer();
}

std::shared_ptr<MemberSession> LRVAccountManager::currentSession() {
    return sharedInstance().memberSession();
}

// The session is the installed manager's, so under a test's fake the content hangs off the fake's
// session.
void LRVAccountManager::holdInMemberSessions(const std::shared_ptr<MemberScoped>& content) {
    sharedInstance().memberSession()->hold(content);
}

// exists() is asked before instance(), so the question itself creates neither shared object. A
// provider alone does not count: until the manager it would give exists, the answer is false.
bool LRVAccountManager::hasSharedInstance() {
    return foundation::Shared<LRVAccountManager>::exists() ||
           (foundation::Shared<InstalledAccountManager>::exists() &&
            foundation::Shared<InstalledAccountManager>::instance().object);
}

// Clearing the object matters because sharedInstance() looks at it first and would never reach the
// new provider. An empty provider leads back to the manager's own shared instance.
void LRVAccountManager::install(Provider provider) {
    foundation::dispatch::assertMainThread();
    auto& installed = foundation::Shared<InstalledAccountManager>::instance();
    installed.object = nullptr;
    installed.provider = std::move(provider);
}

void LRVAccountManager::install(std::shared_ptr<LRVAccountAccess> manager) {
    foundation::dispatch::assertMainThread();
    auto& installed = foundation::Shared<InstalledAccountManager>::instance();
    installed.provider = nullptr;
    installed.object = std::move(manager);
}

// A provider that hands out this manager must call this method, not sharedInstance(), which would
// call the provider again without end.
LRVAccountManager& LRVAccountManager::sharedManager() {
    return foundation::Shared<LRVAccountManager>::instance();
}

namespace {

// The pictures fetched while a member was signed in go with the member's session.
class MemberImageCaches final : public MemberScoped {
  public:
    // Runs at the end of each session, a content reset included, so pictures are fetched again
    // even when the same member goes on. The web image cache is emptied in memory and on disk;
    // clearing one alone would leave pictures in the other.
    void memberSessionDidEnd(const MemberSession&, const MemberSession&) override {
        ImageCacheManager::sharedInstance().deleteAllCacheFiles();
        auto& webImages = net::WebImageCache::sharedImageCache();
        webImages.clearMemory();
        webImages.clearDisk();
    }
};

}  // namespace

LRVAccountManager::LRVAccountManager()
    : observerAnchor_(std::make_shared<int>(0)),
      imageCaches_(std::make_shared<MemberImageCaches>()) {
    // The repair runs on a local account before the observer is added, so the changes it makes do
    // not call back into a half-built manager.
    auto account = LRVUserAccount::initWithSavedAttributes();
    foundation::Error error;
    bool repaired = account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setDeviceRequiredAttributesIfNeeded(); }, &error,
        true);
    // Only RepairFailed lets construction go on, with the account as loaded. Any other error is
    // logged first, then thrown, so no manager comes into being.
    if (!repaired) {
        if (LRVUserAccount::isLRVUserAccountError(error) &&
            error.code == LRVUserAccount::RepairFailed) {
            // After the caller of the first currentAccount() has its account.
            foundation::dispatch::main([] {
                foundation::NotificationCenter::defaultCenter().post(
                    kAccountNeedsRecoveryNotification);
            });
        } else {
            std::string description = error.localizedDescription();
            crashLog(foundation::format(
                "%s line %d $ UserAccountInitializationFailedException: The User Account "
                "contains invalid values. : %@",
                __func__, __LINE__, description));
            throw std::runtime_error(
                "UserAccountInitializationFailedException: The User Account contains invalid "
                "values. : " +
                description);
        }
    }
    // The first observer: the others hear of a member change once the new session has begun.
    account->addObserver(std::shared_ptr<LRVUserAccountObserver>(observerAnchor_, this));
    // Must be set before the session begins, as the next statement reads the identifier and token
    // through it.
    currentAccount_ = std::move(account);
    // One hold() is enough for the manager's whole life, because held content is told of later
    // sessions too. The imageCaches_ member keeps the object alive meanwhile.
    sessions_
        .begin(currentAccount_->SNSIdentifier(), currentAccount_->SNSToken(),
               MemberSession::Start::Launch)
        ->hold(imageCaches_);
}

LRVAccountManager::~LRVAccountManager() {
    if (currentAccount_)
        currentAccount_->removeObserver(this);
}

// --- Member identity change ---

void LRVAccountManager::userAccountDidChangeSNSIdentity(LRVUserAccount& account) {
    // A device-only account has no identifier, so keepName stays empty and every user folder goes.
    // For member 42 the folder named "42" survives under both roots.
    std::optional<std::string> keepName;
    if (auto identifier = account.SNSIdentifier())
        keepName = std::to_string(*identifier);

    // Both roots are cleaned even when the first is missing: the application-support
    // root exists only once an icon was written, while the previous member's archives
    // sit under the caches root.
    removeUserDirectories(LRVUserAccount::directoryURLForAllUsersFiles(), keepName);
    // The results of both clean-ups are ignored on purpose of order: the new session begins below
    // even if a folder could not be listed or removed.
    removeUserDirectories(LRVUserAccount::directoryURLForAllUsersCaches(), keepName);
    sessions_.begin(account.SNSIdentifier(), account.SNSToken(),
                    MemberSession::Start::MemberChange);
}

void LRVAccountManager::userAccountDidUpdate(LRVUserAccount& account,
                                             const std::set<std::string>& changedKeys) {
    // A token that changes together with the identifier belongs to another member and enters
    // through begin() in userAccountDidChangeSNSIdentity(). So {"SNSToken"} renews the running
    // session, while {"SNSToken", "SNSIdentifier"} leaves it alone; renewing there could give one
    // member's session the token of another.
    if (changedKeys.count("SNSToken") && !changedKeys.count("SNSIdentifier"))
        sessions_.renewToken(account.SNSToken());
}

void LRVAccountManager::beginMemberSessionAfterContentReset() {
    // Identifier and token stay the same; only the session is replaced, so that content held for
    // the old one is told it ended. The per-user folders are not touched here.
    sessions_.begin(currentAccount_->SNSIdentifier(), currentAccount_->SNSToken(),
                    MemberSession::Start::ContentReset);
}

bool LRVAccountManager::removeUserDirectories(const std::filesystem::path& root,
                                              const std::optional<std::string>& keepName) {
    // With folders "42" and "77" and a plain file under the root, and "42" to keep, only "77" is
    // removed.
    foundation::Error error;
    auto entries = foundation::FileManager::contentsOfDirectoryAtPath(root, &error);
    if (!entries) {
        crashLog(foundation::format("%s line %d $ LRVAccountManager: cannot list %@ (%@ %ld)",
                                    __func__, __LINE__, root.filename().string(), error.domain,
                                    error.code));
        return false;
    }
    for (const auto& entry : *entries) {
        if (!entry.isDirectory || (keepName && entry.name == *keepName))
            continue;
        foundation::Error removeError;
        // A folder that cannot be removed is logged and the loop goes on, so one failure does not
        // keep the others in place. The method still returns true: false means only that the root
        // could not be listed.
        if (!foundation::FileManager::removeItemAtPath(root / entry.name, &removeError)) {
            crashLog(foundation::format("%s line %d $ LRVAccountManager: cannot remove %@ (%@ %ld)",
                                        __func__, __LINE__, entry.name, removeError.domain,
                                        removeError.code));
        }
    }
    return true;
}

// --- Parameter sets ---

Json LRVAccountManager::createROMRequestParameters() const {
    return ROMRequestParametersForAccount(*currentAccount_);
}

Json LRVAccountManager::createSNSRequestParameters() const {
    // The token comes from the session and not from the account, so the set matches the session
    // the request is made in.
    return SNSRequestParametersWithToken(*currentAccount_, sessions_.current()->token());
}

Json LRVAccountManager::ROMRequestParametersForAccount(const LRVUserAccount& account) {
    Json parameters = Json::object();
    parameters["uuid"] = account.deviceUUID();
    parameters["locale"] = account.deviceLanguageCode();
    parameters["os"] = LRVUtilities::applicationOSVersionString();
    // Without a device token the key is left out altogether, not sent as null.
    if (auto token = account.deviceToken())
        parameters["deviceToken"] = *token;
    return parameters;
}

Json LRVAccountManager::SNSRequestParametersWithToken(const LRVUserAccount& account,
                                                      const std::optional<std::string>& token) {
    // The member set extends the device set, so a key added there reaches member requests as well.
    // The "idsToken" value holds a timestamp and has to be built anew for each request.
    Json parameters = ROMRequestParametersForAccount(account);
    if (token)
        parameters["token"] = *token;
    parameters["idsToken"] = encryptIDSTokenForAccount(account);
    return parameters;
}

std::string LRVAccountManager::timestampString() {
    return AES::getTimeStamp();
}

// --- Cipher framing ---

std::string LRVAccountManager::encryptCredentialsWithUserName(const std::string& userName,
                                                              const std::string& password) {
    // The timestamp is enciphered along with the name and password, and the whole object is turned
    // into text before the cipher runs.
    Json credentials = {
        {"timestamp", timestampString()},
        {"username", userName},
        {"password", password},
        {"type", "request"},
    };
    return encipher(foundation::json::pretty(credentials),
                    currentAccount().IDSEmergencyToken().value_or(""));
}

std::string LRVAccountManager::encryptIDSToken() {
    return encryptIDSTokenForAccount(currentAccount());
}

std::string LRVAccountManager::encryptIDSTokenForAccount(const LRVUserAccount& account) {
    // A member always holds both values; without them the cipher runs on an empty token
    // with an all-zero key, which the service rejects.
    return encryptIDSPayload(account.IDSToken().value_or(""),
                             account.IDSEmergencyToken().value_or(""));
}

std::string LRVAccountManager::encryptIDSPayload(const std::string& payload,
                                                 const std::string& key) {
    // A payload "abc" at time 1000 is enciphered as "abc,1000".
    return encipher(payload + "," + timestampString(), key);
}

std::optional<std::string> LRVAccountManager::decryptIDSPayload(const Json& base64,
                                                                const Json& key) {
    // Blank input is turned away before the values are read as strings.
    if (LRVUserAccount::isBlankValue(base64) || LRVUserAccount::isBlankValue(key)) {
        return std::nullopt;
    }
    auto text = decipherText(base64.get<std::string>(), key.get<std::string>());
    if (!text)
        return std::nullopt;
    // Answers carry the token in the second field: "x,abc,1000" gives "abc", and text without a
    // comma gives nullopt. This is not the reverse of encryptIDSPayload(), which puts its payload
    // first; its own "abc,1000" would give "1000" here.
    auto fields = foundation::text::split(*text, ",");
    if (fields.size() < 2)
        return std::nullopt;
    return fields[1];
}

std::optional<std::string> LRVAccountManager::decipherText(const std::string& base64,
                                                           const std::string& key) {
    auto cipher = security::Base64::decode(base64);
    if (!cipher)
        return std::nullopt;
    auto plain = LRVUtilities::AES128DecryptWithKey(*cipher, key, std::nullopt, false);
    if (!plain)
        return std::nullopt;
    // Deciphering can succeed and still yield bytes that are not text, for instance under another
    // key, so the UTF-8 check decides whether the result is used.
    std::string text(plain->begin(), plain->end());
    if (!foundation::text::isValidUtf8(text))
        return std::nullopt;
    return text;
}

std::optional<std::string> LRVAccountManager::decryptIDSEmergencyToken(const Json& base64) {
    // The key is the first 16 UTF-16 units of the device UUID, in line with the 16-byte key of
    // AES-128.
    std::string deviceKey = foundation::utf16::substringTo(currentAccount().deviceUUID(), 16);
    auto token = decryptIDSPayload(base64, deviceKey);
    // The emergency token later serves as a cipher key itself, so a result of 15 or 17 characters
    // is refused as firmly as a failed decryption.
    if (!token || foundation::utf16::length(*token) != 16)
        return std::nullopt;
    return token;
}

std::optional<std::string> LRVAccountManager::decryptIDSToken(const Json& base64,
                                                              const Json& emergencyToken) {
    if (LRVUserAccount::isBlankValue(base64) || LRVUserAccount::isBlankValue(emergencyToken)) {
        return std::nullopt;
    }
    auto token = decryptIDSPayload(base64, emergencyToken);
    // A field can be present and yet blank; refusing it here keeps a blank token from being taken
    // for a real one.
    if (!token || LRVUserAccount::isBlankValue(*token))
        return std::nullopt;
    return token;
}

// --- Launch hooks ---

void LRVAccountManager::applicationDidLaunchWithOptions(const Json& launchOptions) {
    // A device-only user has no member session token to announce, so nothing is sent.
    if (currentAccount().isROMUser())
        return;
    // The session is taken once, so the token in the path and the session attached to the request
    // belong together. A failure is only logged and does not hold up the launch.
    auto session = LRVAccountRequestSupport::session();
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = "/accounts/startup/v1/" + session->token().value_or(""),
         .session = session},
        [](const Json&) {},
        [](const foundation::Error& error) {
            crashLog(
                foundation::format("%s line %d $ LRVAccountManager: startup notice failed (%@ %ld)",
                                   __func__, __LINE__, error.domain, error.code));
        });
}

void LRVAccountManager::applicationDidSetDeviceToken(
    const std::optional<std::vector<std::uint8_t>>& deviceToken) {
    std::optional<std::string> text;
    if (deviceToken) {
        // An empty result after trimming counts as no token, so it never overwrites the stored
        // one.
        std::string hex = foundation::text::trimmed(LRVUtilities::hexadecimalString(*deviceToken));
        if (!hex.empty())
            text = hex;
    }
    auto& manager = sharedInstance();
    auto& account = *manager.currentAccountPointer();
    // Stored before the member update below, because createSNSRequestParameters() reads the device
    // token from the account; the other way round the request would carry the old one.
    if (text) {
        account.updateAccountWithTransactionIgnoreErrors([&](LRVMutableUserAccount& copy) {
            copy.setDeviceToken(*text);
            copy.setDevicePushNotificationsEnabled(true);
        });
    }
    // Sent for a member even when no new token came; the set then carries the stored device token,
    // if there is one.
    if (account.isSNSUser()) {
        manager.requestSNSAccountUpdateWithParameters(
            manager.createSNSRequestParameters(),
            [] {
                // The account is looked up again when the answer arrives, as another manager may
                // be installed by then. The check avoids a transaction when the setting is already
                // on.
                auto& current = currentAccount();
                if (!current.devicePushNotificationsEnabled()) {
                    current.updateAccountWithTransactionIgnoreErrors(
                        [](LRVMutableUserAccount& copy) {
                            copy.setDevicePushNotificationsEnabled(true);
                        });
                }
            },
            [](const foundation::Error&) {});
    }
    // Runs for members and device-only users alike, without waiting for the member update above.
    reloadDeviceLegacyTokenForAccountWithCompletion(nullptr, nullptr);
}
