#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/service/LRVAccountAccess.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MemberSessions.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
}

class LRVFacebookLoginProtocol;
class LRVGRIDSurveyAnswers;
class MemberScoped;
class LRVTwitterLoginProtocol;
class LRVUserAccount;
namespace graphics {
class Image;
}

// The one owner of the device's account and of its sessions. Creating it loads and repairs the
// stored account and begins its first session; wherever the member changes (a sign-in, a
// sign-up, a sign-out, a reset of the member's content) it ends the session and begins the next,
// and wipes the previous member's per-user folders. It builds the parameter sets every account
// request starts from, and frames the token-server cipher. Used on the main thread.
class LRVAccountManager : public LRVAccountAccess, public LRVUserAccountObserver {
  public:
    // Posted on the main thread (object: nullptr) when the stored account could not be
    // repaired: the application shows the account-recovery scene.
    static constexpr const char* kAccountNeedsRecoveryNotification =
        "LRVAccountManagerAccountNeedsRecoveryNotification";

    // The installed account manager; when none is installed, the manager's own shared
    // instance. That one is created once, at first use: a stored account that cannot be
    // repaired still gives a manager (the account-recovery scene follows); any other invalid
    // stored account throws std::runtime_error "UserAccountInitializationFailedException: …".
    static LRVAccountAccess& sharedInstance();
    // The system's only way to the account.
    static LRVUserAccount& currentAccount();
    // The installed manager's session of the moment, for the member port the shell gives every
    // feature: a request takes its session from the person's action through that port (or from
    // what it was told it belongs to), not from here.
    static std::shared_ptr<MemberSession> currentSession();
    // Hangs `content` off the installed manager's session of the moment; it is told that session
    // now and each later one as it begins, and keeps the one it is told for its requests.
    static void holdInMemberSessions(const std::shared_ptr<MemberScoped>& content);
    // Whether sharedInstance() would answer without loading the stored account first.
    static bool hasSharedInstance();

    // Where sharedInstance() finds the manager, asked at each call; installing nothing
    // removes it. The shell installs the manager's own shared instance at start-up (still
    // made on first use, after the stored values are migrated); a test installs a fake.
    using Provider = std::function<LRVAccountAccess&()>;
    static void install(Provider provider);
    // Installs one object (until another is installed or the shared instances are reset).
    static void install(std::shared_ptr<LRVAccountAccess> manager);
    // The manager's own shared instance, whatever is installed.
    static LRVAccountManager& sharedManager();

    // The shared instance's account, for callers that hold it weakly.
    const std::shared_ptr<LRVUserAccount>& currentAccountPointer() const override {
        return currentAccount_;
    }

    ~LRVAccountManager() override;

    std::shared_ptr<MemberSession> memberSession() const override { return sessions_.current(); }
    void beginMemberSessionAfterContentReset() override;

    // Another member (or the device-only user) is signed in: wipes every other member's per-user
    // folders, then ends the session for the new member's (the image caches go with it). The
    // manager is the account's first observer: every other one hears of the change in the new
    // session.
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;
    // A token renewed for the member of the moment goes to their session's requests.
    void userAccountDidUpdate(LRVUserAccount& account,
                              const std::set<std::string>& changedKeys) override;

    Json createROMRequestParameters() const override;
    Json createSNSRequestParameters() const override;
    // The parameter sets of `account`, what every account manager gives for its account: the
    // device set, and the member set carrying `token`, the session's the request is made in.
    static Json ROMRequestParametersForAccount(const LRVUserAccount& account);
    static Json SNSRequestParametersWithToken(const LRVUserAccount& account,
                                              const std::optional<std::string>& token);
    // The current Unix time in whole seconds, as decimal digits.
    static std::string timestampString();

    // Base64 of the enciphered credentials object, under the current account's emergency
    // token.
    static std::string encryptCredentialsWithUserName(const std::string& userName,
                                                      const std::string& password);
    // The current account's token-server token framed and enciphered under its emergency
    // token.
    static std::string encryptIDSToken();
    static std::string encryptIDSTokenForAccount(const LRVUserAccount& account);
    // Base64 of "<payload>,<timestamp>" enciphered under `key`.
    static std::string encryptIDSPayload(const std::string& payload, const std::string& key);
    // The second comma-separated field of the deciphered text; nullopt for any bad input.
    static std::optional<std::string> decryptIDSPayload(const Json& base64, const Json& key);

    // The emergency token handed out under the device key; only a 16-character result.
    static std::optional<std::string> decryptIDSEmergencyToken(const Json& base64);
    // The token-server token handed out under the emergency token.
    static std::optional<std::string> decryptIDSToken(const Json& base64,
                                                      const Json& withIDSEmergencyToken);

    using Completion = LRVAccountAccess::Completion;
    using Failure = LRVAccountAccess::Failure;
    using EmailCompletion = std::function<void(const std::optional<std::string>& emailAddress)>;
    using ImagePtr = std::shared_ptr<graphics::Image>;

    // Requests that change or reload the account follow one set of conventions: answers
    // arrive on the main queue; a request failure reaches its failure handler formatted
    // (LRVUtilities::formattedErrorWithError), an answer that lacks a value as the answer
    // error, a failed save as the account-save error. A request that acts on a member
    // applies its answer only while the member who sent it is still signed in.

    // --- Sign-up and login (LRVAccountManagerSignUp.cpp) ---

    // Asks whether an identity value is free: "/accounts/idCheck/v1" for a device-only
    // account, "/accounts/uniqueCheck/v1" for a member; the initial parameters overwrite
    // the parameter set's. `completion` when free; both handlers must be given.
    void requestCheckAccountExistsWithInitialParameters(const Json& initialParameters,
                                                        Completion completion,
                                                        Failure failure) override;
    // Makes the device-only user a member with a display name and the complete ones of
    // the Facebook and Twitter identities; the profile picture comes from Facebook, else
    // Twitter. `completion` only if given.
    static void signUpROMToSNSWithDisplayName(const std::optional<std::string>& displayName,
                                              const LRVFacebookLoginProtocol& facebookManager,
                                              const LRVTwitterLoginProtocol& twitterManager,
                                              Completion completion, Failure failure);
    static void signUpROMToSNSWithDisplayName(
        const std::optional<std::string>& displayName, const std::optional<std::string>& facebookID,
        const std::optional<std::string>& facebookToken,
        const std::optional<std::string>& facebookName,
        const std::optional<std::string>& facebookProfileImageURLString,
        const std::optional<std::string>& twitterID, const std::optional<std::string>& twitterToken,
        const std::optional<std::string>& twitterTokenSecret,
        const std::optional<std::string>& twitterName,
        const std::optional<std::string>& twitterScreenName,
        const std::optional<std::string>& twitterProfileImageURLString, Completion completion,
        Failure failure);
    static void loginROMToSNSWithSNSUserNameOrSNSEmailAddress(
        const std::string& userNameOrEmailAddress, const std::string& password,
        Completion completion, Failure failure);
    // Logs in with the identity, or signs up when no member holds it yet: then
    // `signUpCompletion` runs instead of `loginCompletion`. A nil display name becomes the
    // Facebook name, respectively the Twitter display name.
    static void loginROMToSNSWithFacebookManager(const LRVFacebookLoginProtocol& facebookManager,
                                                 const std::optional<std::string>& SNSDisplayName,
                                                 Completion loginCompletion,
                                                 Completion signUpCompletion, Failure failure);
    static void loginROMToSNSWithFacebookID(
        const std::optional<std::string>& facebookID,
        const std::optional<std::string>& facebookToken,
        const std::optional<std::string>& facebookName,
        const std::optional<std::string>& facebookProfileImageURLString,
        const std::optional<std::string>& SNSDisplayName, Completion loginCompletion,
        Completion signUpCompletion, Failure failure);
    static void loginROMToSNSWithTwitterManager(const LRVTwitterLoginProtocol& twitterManager,
                                                const std::optional<std::string>& SNSDisplayName,
                                                Completion loginCompletion,
                                                Completion signUpCompletion, Failure failure);
    static void loginROMToSNSWithTwitterID(
        const std::optional<std::string>& twitterID, const std::optional<std::string>& twitterToken,
        const std::optional<std::string>& twitterTokenSecret,
        const std::optional<std::string>& twitterName,
        const std::optional<std::string>& twitterScreenName,
        const std::optional<std::string>& twitterProfileImageURLString,
        const std::optional<std::string>& SNSDisplayName, Completion loginCompletion,
        Completion signUpCompletion, Failure failure);

    // --- Logout, reset and reload (LRVAccountManagerLogout.cpp) ---

    // Logs the member out unless that would leave no way to log in again (no verified
    // e-mail address, no Facebook or Twitter link): then `noLoginInfoCompletion`.
    static void logoutUserWithCompletion(Completion completion, Completion noLoginInfoCompletion,
                                         Failure failure);
    // Logs out without the safety check; an answer that arrives after another member
    // signed in leaves that member signed in and fails with the try-again error.
    static void logoutUserForcedWithCompletion(Completion completion, Failure failure);
    // Makes the account device-only without asking the service.
    static bool setLevelToROMForced();
    // Fetches the device's legacy token (login with the stored one, else sign-up) and
    // stores it. `completion` only if given; a nil `failure` is replaced.
    static void reloadDeviceLegacyTokenForAccountWithCompletion(Completion completion,
                                                                Failure failure);
    // The member's user name, display name and Facebook and Twitter identities.
    static void reloadSNSAccountInfoWithCompletion(Completion completion, Failure failure);
    static void reloadSNSAccountSettingsWithCompletion(Completion completion, Failure failure);
    // The settings update: POST "/settings/update/v2"; the answer's "settings" are applied.
    void requestReloadSNSAccountSettingsWithParameters(const Json& parameters,
                                                       Completion completion,
                                                       Failure failure) override;
    // Deletes the member's content on the service, then the device's copies of it: the
    // member's session ends with what hangs off it. The member stays signed in, in a new one.
    static void resetSNSAccountWithReason(std::int32_t reason, Completion completion,
                                          Failure failure);

    // --- Account settings and links (LRVAccountManagerSettings.cpp) ---

    // Profile update: POST "/accounts/modify/v1" with `parameters`; the answer applies
    // the sent profile fields while the same member is signed in.
    void requestSNSAccountUpdateWithParameters(const Json& parameters, Completion completion,
                                               Failure failure) override;
    static void setSNSAccountDisplayName(const std::optional<std::string>& displayName,
                                         const std::optional<std::string>& SNSDisplayDescription,
                                         ImagePtr SNSDisplayIcon, Completion completion,
                                         Failure failure);
    static void setSNSAccountPhoneNumber(const std::string& phoneNumber, Completion completion,
                                         Failure failure);
    // A user name held by another member reaches only `SNSUserNameExistsFailure`, if given.
    static void setSNSAccountSettingsWithSNSUserName(const std::string& userName,
                                                     std::int32_t SNSUserNameVisibility,
                                                     Completion completion,
                                                     Failure SNSUserNameExistsFailure,
                                                     Failure failure);
    static void setSNSAccountSettingsWithPushNotificationFromLikes(
        std::int32_t likes, std::int32_t pushNotificationFromComments,
        std::int32_t pushNotificationFromFollows, Completion completion, Failure failure);
    // NO, sending nothing and calling no handler, when the device has no device token.
    static bool setROMPushNotificationsEnabled(bool enabled, Completion completion,
                                               Failure failure);
    static void linkSNSAccountWithFacebookManager(const LRVFacebookLoginProtocol& facebookManager,
                                                  Completion completion,
                                                  Failure facebookIDExistsFailure, Failure failure);
    static void linkSNSAccountWithFacebookID(const std::optional<std::string>& facebookID,
                                             const std::optional<std::string>& facebookToken,
                                             const std::optional<std::string>& facebookName,
                                             Completion completion, Failure facebookIDExistsFailure,
                                             Failure failure);
    static void unlinkSNSAccountWithFacebookWithCompletion(Completion completion, Failure failure);
    static void linkSNSAccountWithTwitterManager(const LRVTwitterLoginProtocol& twitterManager,
                                                 Completion completion,
                                                 Failure twitterIDExistsFailure, Failure failure);
    static void linkSNSAccountWithTwitterID(const std::optional<std::string>& twitterID,
                                            const std::optional<std::string>& twitterToken,
                                            const std::optional<std::string>& twitterTokenSecret,
                                            const std::optional<std::string>& twitterName,
                                            const std::optional<std::string>& twitterScreenName,
                                            Completion completion, Failure twitterIDExistsFailure,
                                            Failure failure);
    static void unlinkSNSAccountWithTwitterWithCompletion(Completion completion, Failure failure);

    // --- E-mail and questionnaire requests (LRVAccountManagerEmail.cpp) ---

    // The member's verified e-mail address, or nullopt when it is not verified (and, on
    // the main queue, for a device-only account).
    static void checkSNSAccountIfEmailAddressVerifiedWithCompletion(EmailCompletion completion,
                                                                    Failure failure);
    // Makes the service send a confirmation mail; `validationFailure` is never called.
    static void registerSNSEmailAddress(const std::string& emailAddress, Completion completion,
                                        Completion confirmationEmailFailure,
                                        Completion validationFailure, Failure failure);
    static void setSNSAccountPassword(const std::string& password,
                                      const std::string& forGRIDSurveyEmailToken,
                                      Completion completion,
                                      Completion emailAddressOrPasswordInvalid,
                                      Failure returnToShopRequiredFailure,
                                      Failure resendEmailRequiredFailure, Failure failure);
    // Exactly one of the three completions (each if given), or `failure`.
    static void checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
        Completion completion, Completion emailRegisteredCompletion,
        Completion emailRequiredCompletion, Failure failure);
    // Checks the answers (validate) or sends them (answer); the service's objections are
    // set on the answers before `validationFailure` runs.
    static void validateSNSGRIDSurveyWithAnswers(std::shared_ptr<LRVGRIDSurveyAnswers> answers,
                                                 std::int64_t sellerSNSIdentifier,
                                                 Completion completion,
                                                 Completion validationFailure, Failure failure);
    static void answerSNSGRIDSurveyWithAnswers(std::shared_ptr<LRVGRIDSurveyAnswers> answers,
                                               std::int64_t sellerSNSIdentifier,
                                               Completion completion, Completion validationFailure,
                                               Failure failure);
    void requestAnswerSNSGRIDSurveyWithAnswers(std::shared_ptr<LRVGRIDSurveyAnswers> answers,
                                               bool submit, std::int64_t sellerSNSIdentifier,
                                               Completion completion, Completion validationFailure,
                                               Failure failure) override;

    // Launch hooks.
    static void applicationDidLaunchWithOptions(const Json& launchOptions);
    static void applicationDidSetDeviceToken(
        const std::optional<std::vector<std::uint8_t>>& deviceToken);

  private:
    friend class foundation::Shared<LRVAccountManager>;
    LRVAccountManager();

    // Base64 text deciphered with the service's token cipher as UTF-8 text; nullopt for
    // anything that does not decipher to text.
    static std::optional<std::string> decipherText(const std::string& base64,
                                                   const std::string& key);

    // Removes every folder directly under `root` but `keepName`; false when `root`
    // could not be listed.
    static bool removeUserDirectories(const std::filesystem::path& root,
                                      const std::optional<std::string>& keepName);

    std::shared_ptr<LRVUserAccount> currentAccount_;
    MemberSessions sessions_;
    // Owns nothing: the account holds the manager weakly through a pointer sharing this
    // anchor's lifetime, which ends with the manager.
    std::shared_ptr<int> observerAnchor_;
    // Empties the image caches when the member's session ends.
    std::shared_ptr<MemberScoped> imageCaches_;
};
