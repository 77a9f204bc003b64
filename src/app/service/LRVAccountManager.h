#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/LRVUserAccountObserver.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace foundation {
template <class T>
class Shared;
}

class LRVUserAccount;

// The one owner of the device's account. Creating it loads and repairs the stored
// account; it wipes the previous member's caches when the member changes, builds the
// parameter sets every account request starts from, and frames the token-server cipher.
// Used on the main thread.
class LRVAccountManager : public LRVUserAccountObserver {
  public:
    // Created once, at first use. A stored account that cannot be repaired still gives
    // a manager (the account-recovery scene follows); any other invalid stored account
    // throws std::runtime_error "UserAccountInitializationFailedException: …".
    static LRVAccountManager& sharedInstance();
    // The system's only way to the account.
    static LRVUserAccount& currentAccount();
    // The shared instance's account, for callers that hold it weakly.
    const std::shared_ptr<LRVUserAccount>& currentAccountPointer() const { return currentAccount_; }

    ~LRVAccountManager() override;

    // Wipes the image caches and every other member's per-user folders.
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;

    // "uuid", "locale", "os" and, when the device has one, "deviceToken".
    Json createROMRequestParameters() const;
    // The device set plus "token" (when present) and "idsToken".
    Json createSNSRequestParameters() const;
    // The current Unix time in whole seconds, as decimal digits.
    std::string timestampString() const;

    // Base64 of the enciphered credentials object, under the account's emergency token.
    std::string encryptCredentialsWithUserName(const std::string& userName,
                                               const std::string& password) const;
    // The account's token-server token framed and enciphered under its emergency token.
    std::string encryptIDSToken() const;
    // Base64 of "<payload>,<timestamp>" enciphered under `key`.
    std::string encryptIDSPayload(const std::string& payload, const std::string& key) const;
    // The second comma-separated field of the deciphered text; nullopt for any bad input.
    std::optional<std::string> decryptIDSPayload(const Json& base64, const Json& key) const;

    // The emergency token handed out under the device key; only a 16-character result.
    static std::optional<std::string> decryptIDSEmergencyToken(const Json& base64);
    // The token-server token handed out under the emergency token.
    static std::optional<std::string> decryptIDSToken(const Json& base64,
                                                      const Json& withIDSEmergencyToken);

    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // Profile update: POST "/accounts/modify/v1" with `parameters`; the answer applies
    // the sent profile fields while the same member is signed in.
    void requestSNSAccountUpdateWithParameters(const Json& parameters, Completion completion,
                                               Failure failure);
    // Fetches the device's legacy token (login with the stored one, else sign-up) and
    // stores it. `completion` only if given; a nil `failure` is replaced.
    static void reloadDeviceLegacyTokenForAccountWithCompletion(Completion completion,
                                                                Failure failure);

    // Launch hooks.
    static void applicationDidLaunchWithOptions(const Json& launchOptions);
    static void applicationDidSetDeviceToken(
        const std::optional<std::vector<std::uint8_t>>& deviceToken);

  private:
    friend class foundation::Shared<LRVAccountManager>;
    LRVAccountManager();

    // Removes every folder directly under `root` but `keepName`; false when `root`
    // could not be listed.
    static bool removeUserDirectories(const std::filesystem::path& root,
                                      const std::optional<std::string>& keepName);

    std::shared_ptr<LRVUserAccount> currentAccount_;
    // Owns nothing: the account holds the manager weakly through a pointer sharing this
    // anchor's lifetime, which ends with the manager.
    std::shared_ptr<int> observerAnchor_;
};
