#include "app/shell/AccountPortAdapters.h"

#include "app/account/AccountPorts.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MyProfileDataManager.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
#include "app/support/LRVDeviceHelper.h"
#include "app/support/UserDefaultManager.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Application.h"

namespace {

using Network = AccountPorts::Network;

// "@" and the screen name, else the name.
std::optional<std::string> atScreenName(const std::optional<std::string>& screenName,
                                        const std::optional<std::string>& name) {
    if (screenName && !screenName->empty())
        return "@" + *screenName;
    return name;
}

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
        return std::nullopt;
    }
    bool hasVerifiedEmailAddress() override { return account().hasVerifiedEmailAddress(); }
    bool hasLinked(Network network) override {
        switch (network) {
            case Network::Facebook:
                return account().hasFacebookAccount();
            case Network::Twitter:
                return account().hasTwitterAccount();
            case Network::Mixi:
                return false;
        }
        return false;
    }
    std::optional<std::string> linkedName(Network network) override {
        auto& member = account();
        switch (network) {
            case Network::Facebook:
                return member.facebookName();
            case Network::Twitter:
                return atScreenName(member.twitterScreenName(), member.twitterName());
            case Network::Mixi:
                return std::nullopt;
        }
        return std::nullopt;
    }
    AccountPorts::Picture cachedIcon() override { return account().cachedSNSDisplayIcon(); }
    void loadIcon(std::function<void(AccountPorts::Picture)> done) override {
        account().loadSNSDisplayIconWithCompletion(
            [done = std::move(done)](LRVUserAccount::ImagePtr icon) { done(std::move(icon)); });
    }
    void loadProfile(AccountPorts::Done done, AccountPorts::Failure failed) override {
        MyProfileDataManager::sharedManager().loadMyProfileCompleteHandler(std::move(done),
                                                                           std::move(failed));
    }

  private:
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
};

class AccountSessionsAdapter final : public AccountPorts::Sessions {
  public:
    bool isOpen(Network network) override {
        switch (network) {
            case Network::Facebook:
                return LRVFBManager::sharedManager().isSessionOpen();
            case Network::Twitter:
                return LRVTWManager::sharedManager().isSessionOpen();
            case Network::Mixi:
                return MixiShareHelper::sharedInstance().mixiIsLogined();
        }
        return false;
    }
    std::optional<std::string> name(Network network) override {
        switch (network) {
            case Network::Facebook:
                return LRVFBManager::sharedManager().facebookName();
            case Network::Twitter: {
                auto& twitter = LRVTWManager::sharedManager();
                return atScreenName(twitter.twitterScreenName(), twitter.twitterName())
                    .value_or(std::string());
            }
            case Network::Mixi:
                return MixiShareHelper::sharedInstance().mixiGetAccountName();
        }
        return std::nullopt;
    }
    void open(Network network, AccountPorts::Done completion, AccountPorts::Done cancellation,
              AccountPorts::Failure failure) override {
        if (network == Network::Facebook)
            LRVFBManager::sharedManager().openSessionWithPublishPermission(
                false, std::move(completion), std::move(cancellation), std::move(failure));
        else if (network == Network::Twitter)
            LRVTWManager::sharedManager().openSessionWithCompletion(
                std::move(completion), std::move(cancellation), std::move(failure));
    }
    void openIfNeeded(Network network, AccountPorts::Done completion,
                      AccountPorts::Done cancellation, AccountPorts::Failure failure) override {
        if (network == Network::Facebook)
            LRVFBManager::sharedManager().openSessionIfNeededWithPublishPermission(
                false, std::move(completion), std::move(cancellation), std::move(failure));
        else if (network == Network::Twitter)
            LRVTWManager::sharedManager().openSessionIfNeededWithCompletion(
                std::move(completion), std::move(cancellation), std::move(failure));
    }
    void close(Network network) override {
        switch (network) {
            case Network::Facebook:
                LRVFBManager::sharedManager().closeSession();
                break;
            case Network::Twitter:
                LRVTWManager::sharedManager().closeSession();
                break;
            case Network::Mixi:
                MixiShareHelper::sharedInstance().mixiLogout();
                break;
        }
    }
    void authorizeMixi(const std::shared_ptr<ui::ViewController>& from, AccountPorts::Done success,
                       AccountPorts::Done failure) override {
        MixiShareHelper::sharedInstance().auth(from, std::move(success), std::move(failure));
    }
    void link(Network network, AccountPorts::Done completion, AccountPorts::Failure idExists,
              AccountPorts::Failure failure) override {
        if (network == Network::Facebook)
            LRVAccountManager::linkSNSAccountWithFacebookManager(
                LRVFBManager::sharedManager(), std::move(completion), std::move(idExists),
                std::move(failure));
        else if (network == Network::Twitter)
            LRVAccountManager::linkSNSAccountWithTwitterManager(
                LRVTWManager::sharedManager(), std::move(completion), std::move(idExists),
                std::move(failure));
    }
    void unlink(Network network, AccountPorts::Done completion,
                AccountPorts::Failure failure) override {
        if (network == Network::Facebook)
            LRVAccountManager::unlinkSNSAccountWithFacebookWithCompletion(std::move(completion),
                                                                          std::move(failure));
        else if (network == Network::Twitter)
            LRVAccountManager::unlinkSNSAccountWithTwitterWithCompletion(std::move(completion),
                                                                         std::move(failure));
    }
};

// The sign-up and log-in, and the rewards that follow them, on the account and incentive
// managers.
class AccountRegistrationAdapter final : public AccountPorts::Registration,
                                         public AccountPorts::Rewards {
  public:
    void signUp(const std::string& nickname, AccountPorts::Done done,
                AccountPorts::Failure failed) override {
        LRVAccountManager::signUpROMToSNSWithDisplayName(nickname, LRVFBManager::sharedManager(),
                                                         LRVTWManager::sharedManager(),
                                                         std::move(done), std::move(failed));
    }
    void logInWithSession(Network network, const std::optional<std::string>& nickname,
                          AccountPorts::Done loggedIn, AccountPorts::Done signedUp,
                          AccountPorts::Failure failed) override {
        if (network == Network::Facebook)
            LRVAccountManager::loginROMToSNSWithFacebookManager(
                LRVFBManager::sharedManager(), nickname, std::move(loggedIn), std::move(signedUp),
                std::move(failed));
        else if (network == Network::Twitter)
            LRVAccountManager::loginROMToSNSWithTwitterManager(
                LRVTWManager::sharedManager(), nickname, std::move(loggedIn), std::move(signedUp),
                std::move(failed));
    }
    void logIn(const std::string& idOrAddress, const std::string& password, AccountPorts::Done done,
               AccountPorts::Failure failed) override {
        LRVAccountManager::loginROMToSNSWithSNSUserNameOrSNSEmailAddress(
            idOrAddress, password, std::move(done), std::move(failed));
    }
    void reloadRewards() override {
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(nullptr, nullptr);
        IncentiveDataManager::sharedManager().repairIncentive();
    }
    std::optional<std::string> signUpOrigin() override {
        return LRVRegistrationNavigationController::createAccountFrom();
    }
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
    void grant(AccountPorts::Reward reward, std::function<void(bool granted)> done) override {
        IncentiveDataManager::sharedManager().permitIncentive(
            incentiveOf(reward), [done = std::move(done)](int result, int) {
                done(result == IncentiveRequestResultCompleted);
            });
    }

  private:
    // The service's incentive codes.
    static long incentiveOf(AccountPorts::Reward reward) {
        return reward == AccountPorts::Reward::AccountCreation ? 3 : 8;
    }
    static constexpr const char* kOriginKey =
        LRVRegistrationNavigationController::kCreateAccountFromKey;
};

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

AccountPorts AccountPortAdapters::make() {
    AccountPorts ports;
    ports.log = SharedPorts::usageLog();
    ports.member = SharedPorts::member();
    ports.profile = std::make_shared<AccountProfileAdapter>();
    ports.sessions = std::make_shared<AccountSessionsAdapter>();
    ports.overlay = SharedPorts::overlay();
    ports.configuration = SharedPorts::configuration();
    ports.pictures = std::make_shared<AccountPicturesAdapter>();
    auto registration = std::make_shared<AccountRegistrationAdapter>();
    ports.registration = registration;
    ports.rewards = registration;
    ports.device = std::make_shared<AccountDeviceAdapter>();
    return ports;
}
