/*
 * Fills the account feature's ports with thin adapters over the app's shared managers. A screen
 * calls an abstract port, the adapter looks up the manager at that moment, passes the arguments on
 * and hands the caller's callbacks over by move. The adapters keep no data between calls, so what
 * they answer follows the signed-in account and the managers as they are now. Where a manager
 * answers in its own types or codes, the adapter translates them into the feature's, as for
 * rewards and pictures.
 */
#include "app/shell/AccountPortAdapters.h"

#include "app/account/AccountPorts.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MyProfileDataManager.h"
#include "app/shell/NetworkSessionsAdapter.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LRVTWManager.h"
#include "app/support/LRVDeviceHelper.h"
#include "app/support/UserDefaultManager.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Application.h"

namespace {

// The details of the account signed in at each call.
class AccountProfileAdapter final : public AccountPorts::Profile {
  public:
    std::optional<std::string> displayName() override { return account().SNSDisplayName(); }
    std::optional<std::string> recoveryInfo() override { return account().recoveryMailBodyInfo(); }
    std::optional<std::string> tokenServerToken() override { return account().IDSToken(); }
    std::optional<std::string> emergencyToken() override { return account().IDSEmergencyToken(); }
    std::optional<std::string> publicID() override { return account().SNSUserName(); }
    std::optional<std::int64_t> publicIDVisibility() override {
        return account().SNSUserNameVisibility();
    }
    bool pushNotificationsEnabled() override { return account().pushNotificationsEnabled(); }
    // Picks the account's setting by source. The switch has no default, so a compiler that warns
    // of unhandled enum values will point here when a source is added.
    std::optional<std::int64_t> pushSetting(AccountPorts::PushSource source) override {
        auto& member = account();
        switch (source) {
            case AccountPorts::PushSource::Likes:
                return member.SNSPushNotificationFromLikes();
            case AccountPorts::PushSource::Comments:
                return member.SNSPushNotificationFromComments();
            case AccountPorts::PushSource::Follows:
                return member.SNSPushNotificationFromFollows();
        }
        // Reached only by a value outside the three cases. Without it the function would run off
        // its end, which is undefined in C++.
        return std::nullopt;
    }
    bool hasVerifiedEmailAddress() override { return account().hasVerifiedEmailAddress(); }
    AccountPorts::Picture cachedIcon() override { return account().cachedSNSDisplayIcon(); }
    // The account calls back with its own image pointer type, so the wrapper turns it into the
    // port's picture. The pointer goes on unchecked: `done` has to cope with a null one.
    void loadIcon(std::function<void(AccountPorts::Picture)> done) override {
        account().loadSNSDisplayIconWithCompletion(
            [done = std::move(done)](LRVUserAccount::ImagePtr icon) { done(std::move(icon)); });
    }
    void loadProfile(AccountPorts::Done done, AccountPorts::Failure failed) override {
        MyProfileDataManager::sharedManager().loadMyProfileCompleteHandler(std::move(done),
                                                                           std::move(failed));
    }

  private:
    // Looked up for each question and not stored, so after a change of account the next call
    // already reads the new one.
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
};

// The sign-up and log-in, and the rewards that follow them, on the account and incentive
// managers.
class AccountRegistrationAdapter final : public AccountPorts::Registration,
                                         public AccountPorts::Rewards {
  public:
    // The nickname goes along with both network managers, whichever network the user has a session
    // with. One of `done` and `failed` is left to the account manager to call.
    void signUp(const std::string& nickname, AccountPorts::Done done,
                AccountPorts::Failure failed) override {
        LRVAccountManager::signUpROMToSNSWithDisplayName(nickname, LRVFBManager::sharedManager(),
                                                         LRVTWManager::sharedManager(),
                                                         std::move(done), std::move(failed));
    }
    // Has two ways to succeed: `loggedIn` and `signedUp` are separate callbacks, and the account
    // manager chooses between them. The network only decides which manager's session is used. A
    // value that is neither of the two starts nothing and runs no callback, so a further network
    // needs its own branch here.
    void logInWithSession(OutsideNetwork network, const std::optional<std::string>& nickname,
                          AccountPorts::Done loggedIn, AccountPorts::Done signedUp,
                          AccountPorts::Failure failed) override {
        if (network == OutsideNetwork::Facebook)
            LRVAccountManager::loginROMToSNSWithFacebookManager(
                LRVFBManager::sharedManager(), nickname, std::move(loggedIn), std::move(signedUp),
                std::move(failed));
        else if (network == OutsideNetwork::Twitter)
            LRVAccountManager::loginROMToSNSWithTwitterManager(
                LRVTWManager::sharedManager(), nickname, std::move(loggedIn), std::move(signedUp),
                std::move(failed));
    }
    void logIn(const std::string& idOrAddress, const std::string& password, AccountPorts::Done done,
               AccountPorts::Failure failed) override {
        LRVAccountManager::loginROMToSNSWithSNSUserNameOrSNSEmailAddress(
            idOrAddress, password, std::move(done), std::move(failed));
    }
    // Starts both refreshes and reports nothing: the wallpaper request gets null for its two
    // callbacks, and the repair takes none. A caller can't tell from here when the rewards are up
    // to date.
    void reloadRewards() override {
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(nullptr, nullptr);
        IncentiveDataManager::sharedManager().repairIncentive();
    }
    std::optional<std::string> signUpOrigin() override {
        return LRVRegistrationNavigationController::createAccountFrom();
    }
    // Removes the stored origin under the registration controller's key, so that a later sign-up
    // isn't counted under an old one. The camera's editor writes its origin under this same key.
    void forgetSignUpOrigin() override {
        UserDefaultManager::sharedManager().removeObjectForKey(kOriginKey);
    }
    std::optional<std::string> downloadCelebrity() override {
        return LRVUserLogAttribute::createInstance().downloadFromCelebrityId();
    }
    std::optional<std::string> downloadURL() override {
        return LRVUserLogAttribute::createInstance().downloadFromURL();
    }
    void closeFlow() override { LRVRegistrationNavigationController::dismiss(); }
    bool has(AccountPorts::Reward reward) override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(incentiveOf(reward));
    }
    // The manager answers with two numbers, and only the first counts here. Any result other than
    // completed becomes false, so the caller can't tell a refusal from a failed request. The
    // friends feature's adapter passes on the second number instead.
    void grant(AccountPorts::Reward reward, std::function<void(bool granted)> done) override {
        IncentiveDataManager::sharedManager().permitIncentive(
            incentiveOf(reward), [done = std::move(done)](int result, int) {
                done(result == IncentiveRequestResultCompleted);
            });
    }

  private:
    // The service's incentive codes.
    static long incentiveOf(AccountPorts::Reward reward) {
        // Account creation is code 3, and every other reward falls to 8. A new reward would
        // silently share 8 unless it gets a case of its own.
        return reward == AccountPorts::Reward::AccountCreation ? 3 : 8;
    }
    static constexpr const char* kOriginKey =
        LRVRegistrationNavigationController::kCreateAccountFromKey;
};

// Pictures by address from the shared image cache. A picture at hand is the return value, one
// still to be loaded comes through `loaded`. The error is dropped on the way, so a failed load
// shows only in the pointer that `loaded` receives.
class AccountPicturesAdapter final : public AccountPorts::Pictures {
  public:
    AccountPorts::Picture picture(const std::string& url,
                                  std::function<void(AccountPorts::Picture)> loaded) override {
        return ImageCacheManager::sharedInstance().imageWithURL(
            url, [loaded = std::move(loaded)](RemoteImageCache::ImagePtr picture,
                                              const std::optional<foundation::Error>&) {
                loaded(std::move(picture));
            });
    }
};

// What the screens need of the device and the application object: the mail text, the activity
// indicator and opening addresses.
class AccountDeviceAdapter final : public AccountPorts::Device {
  public:
    std::string mailBody() override { return LRVDeviceHelper::sharedHelper().mailDefaultBody(); }
    void showNetworkActivity(bool visible) override {
        ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(visible);
    }
    void openURL(const std::string& url) override {
        ui::Application::sharedApplication().openURL(url);
    }
};

}  // namespace

// The log, member, overlay, configuration and network sessions come from the shared providers,
// while the other adapters are new with each call. That is harmless, as they hold no state.
AccountPorts AccountPortAdapters::make() {
    AccountPorts ports;
    ports.log = SharedPorts::usageLog();
    ports.member = SharedPorts::member();
    ports.profile = std::make_shared<AccountProfileAdapter>();
    ports.networks = NetworkSessionsAdapter::shared();
    ports.overlay = SharedPorts::overlay();
    ports.configuration = SharedPorts::configuration();
    ports.pictures = std::make_shared<AccountPicturesAdapter>();
    // One object serves both the registration and the rewards port. The variable keeps the
    // concrete type so that it converts to either interface, and the two pointers share its
    // ownership.
    auto registration = std::make_shared<AccountRegistrationAdapter>();
    ports.registration = registration;
    ports.rewards = registration;
    ports.device = std::make_shared<AccountDeviceAdapter>();
    return ports;
}
