#include "app/shell/FriendsPortAdapters.h"

#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "app/friends/FriendRequester.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/FriendsSuggestionDataManager.h"
#include "app/friends/UserSettingDataManager.h"
#include "app/service/AddressBookManager.h"
#include "app/service/ImageCacheForFriendListManager.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/SNSSettingDataManager.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/shell/SharedRelationsPort.h"
#include "app/shell/SharedUsageLogPort.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using FriendsNetwork = FriendsPorts::Network;
using FriendsDone = FriendsPorts::Done;
using FriendsFailure = FriendsPorts::Failure;
using FriendsAnswer = FriendsPorts::Answer;

class FriendFinder final : public IDSearchFlow::Finder {
  public:
    void find(const std::string& text, std::function<void(const Json&)> done,
              IDSearchFlow::Failure failed) override {
        UserSettingDataManager::findFriendByDisplayName(FriendsPortAdapters::requester(), text,
                                                        std::move(done), std::move(failed));
    }
};

class FriendsMember final : public IDSearchFlow::Member {
  public:
    bool isSNSUser() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    Json identity() override {
        auto identifier = LRVAccountManager::currentAccount().SNSIdentifier();
        return identifier ? Json(*identifier) : Json();
    }
    bool hasIdentity(const Json& identity) override {
        return LRVAccountManager::currentAccount().hasSameIdentityWithSNSIdentifier(identity);
    }
};

class FriendsFollows final : public SharedRelationsPort<IDSearchFlow::Follows> {
  public:
    void sendFollow(bool follow, const User& user, std::function<void(bool)> done,
                    IDSearchFlow::Failure failed) override {
        UserFollowManager::sendFollow(
            follow, user, [done](bool followed, std::int64_t) { done(followed); },
            std::move(failed));
    }
};

class FriendsAccount final : public FriendsPorts::Account {
  public:
    bool hasLinked(FriendsNetwork network) override {
        return network == FriendsNetwork::Twitter ? account().hasTwitterAccount()
                                                  : account().hasFacebookAccount();
    }
    std::optional<std::string> linkedID(FriendsNetwork network) override {
        return network == FriendsNetwork::Twitter ? account().twitterID() : account().facebookID();
    }
    std::optional<std::string> linkedName(FriendsNetwork network) override {
        return network == FriendsNetwork::Twitter ? account().twitterScreenName()
                                                  : account().facebookName();
    }
    bool isOwnIdentifier(const Json& identifier) override {
        return account().hasSNSIdentifier(identifier);
    }
    std::optional<std::string> phoneNumberHash() override { return account().SNSPhoneNumberHash(); }
    void reload(FriendsDone done, FriendsFailure failed) override {
        LRVAccountManager::reloadSNSAccountInfoWithCompletion(std::move(done), std::move(failed));
    }
    void setPhoneNumber(const std::string& number, FriendsDone done,
                        FriendsFailure failed) override {
        LRVAccountManager::setSNSAccountPhoneNumber(number, std::move(done), std::move(failed));
    }
    Json statusAttributes() override {
        const auto& member = account();
        Json attributes = LRVLogUserStatus::sharedObject().logAttributes();
        attributes["user_type"] = LRVUserLog::accountLevelForUserLog(member);
        attributes["user_id"] = member.SNSIdentifier().value_or(0);
        return attributes;
    }
    void addObserver(const std::shared_ptr<LRVUserAccountObserver>& observer) override {
        account().addObserver(observer);
    }
    void removeObserver(const LRVUserAccountObserver* observer) override {
        account().removeObserver(observer);
    }

  private:
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
};

class FriendsSessions final : public FriendsPorts::Sessions {
  public:
    bool isOpen(FriendsNetwork network) override {
        return network == FriendsNetwork::Twitter ? LRVTWManager::sharedManager().isSessionOpen()
                                                  : LRVFBManager::sharedManager().isSessionOpen();
    }
    std::optional<std::string> sessionID(FriendsNetwork network) override {
        return network == FriendsNetwork::Twitter ? LRVTWManager::sharedManager().twitterID()
                                                  : LRVFBManager::sharedManager().facebookID();
    }
    std::optional<std::string> sessionName(FriendsNetwork network) override {
        return network == FriendsNetwork::Twitter
                   ? LRVTWManager::sharedManager().twitterScreenName()
                   : LRVFBManager::sharedManager().facebookName();
    }
    void openIfNeeded(FriendsNetwork network, FriendsDone opened, FriendsDone cancelled,
                      FriendsFailure failed) override {
        if (network == FriendsNetwork::Twitter)
            LRVTWManager::sharedManager().openSessionIfNeededWithCompletion(
                std::move(opened), std::move(cancelled), std::move(failed));
        else
            LRVFBManager::sharedManager().openSessionIfNeededWithPublishPermission(
                false, std::move(opened), std::move(cancelled), std::move(failed));
    }
    void openTwitterFor(const std::optional<std::string>& screenName, FriendsDone opened,
                        FriendsDone cancelled, FriendsFailure failed) override {
        LRVTWManager::sharedManager().openSessionForTwitterScreenNameIfNeeded(
            screenName, std::move(opened), std::move(cancelled), std::move(failed));
    }
    void close(FriendsNetwork network) override {
        if (network == FriendsNetwork::Twitter)
            LRVTWManager::sharedManager().closeSession();
        else
            LRVFBManager::sharedManager().closeSession();
    }
    void link(FriendsNetwork network, FriendsDone done, FriendsFailure taken,
              FriendsFailure failed) override {
        if (network == FriendsNetwork::Twitter)
            LRVAccountManager::linkSNSAccountWithTwitterManager(LRVTWManager::sharedManager(),
                                                                std::move(done), std::move(taken),
                                                                std::move(failed));
        else
            LRVAccountManager::linkSNSAccountWithFacebookManager(LRVFBManager::sharedManager(),
                                                                 std::move(done), std::move(taken),
                                                                 std::move(failed));
    }
    void invite(FriendsNetwork network, const std::string& target, FriendsDone done,
                FriendsDone cancelled, FriendsFailure failed) override {
        if (network == FriendsNetwork::Twitter)
            LRVTWManager::sharedManager().inviteTwitterFriendWithScreenName(
                target, std::move(done), std::move(cancelled), std::move(failed));
        else
            LRVFBManager::sharedManager().inviteFacebookFriendWithFacebookID(
                target, std::move(done), std::move(cancelled), std::move(failed));
    }
};

class FriendsIncentives final : public FriendsPorts::Incentives {
  public:
    bool isComplete(long code) override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(code);
    }
    void permit(long code, std::function<void(int)> done) override {
        IncentiveDataManager::sharedManager().permitIncentive(
            code, [done = std::move(done)](int, int resultType) { done(resultType); });
    }
    std::optional<std::string> completeMessage(long code) override {
        return IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(code);
    }
};

class FriendsLists final : public FriendsPorts::Lists {
  public:
    void findByNetwork(FriendsNetwork network, long page, FriendsAnswer done,
                       FriendsFailure failed) override {
        if (network == FriendsNetwork::Twitter)
            UserSettingDataManager::findFriendByTwitter(FriendsPortAdapters::requester(), page,
                                                        std::move(done), std::move(failed));
        else
            UserSettingDataManager::findFriendByFacebook(FriendsPortAdapters::requester(), page,
                                                         std::move(done), std::move(failed));
    }
    void findByPhoneNumber(FriendsAnswer done, FriendsFailure failed) override {
        UserSettingDataManager::findFriendByPhoneNumber(FriendsPortAdapters::requester(),
                                                        std::move(done), std::move(failed));
    }
    void profile(const std::string& identifier, FriendsAnswer done,
                 FriendsFailure failed) override {
        UserSettingDataManager::getOthersProfile(FriendsPortAdapters::requester(), identifier,
                                                 std::move(done), std::move(failed));
    }
    void suggestions(FriendsAnswer done, FriendsFailure failed) override {
        FriendsSuggestionDataManager::getFriendsSuggestionWithPage(
            FriendsPortAdapters::requester(), 0, std::move(done), std::move(failed));
    }
    void addPhoneNumbers(const std::string& own, const std::string& list, FriendsAnswer done,
                         FriendsFailure failed) override {
        SNSSettingDataManager::addFriendsPhonenumberList(own, list, std::move(done),
                                                         std::move(failed));
    }
};

class FriendsIcons final : public FriendsPorts::Icons {
  public:
    void prefetch(const std::string& url) override {
        ImageCacheForFriendListManager::sharedInstance().imageForFriendListNoneSyncWithURL(url);
    }
    Picture icon(const std::string& url, std::function<void(Picture)> loaded) override {
        return ImageCacheManager::sharedInstance().imageWithURL(
            url, [loaded = std::move(loaded)](Picture image,
                                              const std::optional<foundation::Error>& error) {
                if (image && !error)
                    loaded(std::move(image));
            });
    }
};

class FriendsSettings final : public FriendsPorts::Settings {
  public:
    std::string string(const std::string& key, const std::string& fallback) override {
        return foundation::Config::shared().string(key, fallback);
    }
};

class FriendsOverlay final : public FriendsPorts::Overlay {
  public:
    void showProgress() override { ui::ProgressOverlay::show(); }
    void dismiss() override { ui::ProgressOverlay::dismiss(); }
    void showError(const std::string& message) override {
        ui::ProgressOverlay::showErrorWithStatus(message);
    }
    void showSuccess(const std::string& message) override {
        ui::ProgressOverlay::showSuccessWithStatus(message);
    }
};

class PhoneVerifier final : public PhoneVerificationFlow::Verifier {
  public:
    void sendCode(const std::string& number, PhoneVerificationFlow::Answer done,
                  PhoneVerificationFlow::Failure failed) override {
        // The message comes in Japanese, as the numbers it goes to are.
        SNSSettingDataManager::sendAuthSMS(number, "ja", std::move(done), std::move(failed));
    }
    void confirmCode(const std::string& authKey, const std::string& code,
                     PhoneVerificationFlow::Answer done,
                     PhoneVerificationFlow::Refusal refused) override {
        SNSSettingDataManager::confirmAuthSMS(authKey, code, std::move(done), std::move(refused));
    }
    void requestCall(const std::string& number, PhoneVerificationFlow::Answer done,
                     PhoneVerificationFlow::Failure failed) override {
        SNSSettingDataManager::sendAuthIVR(number, std::move(done), std::move(failed));
    }
    void confirmCall(const std::string& number, PhoneVerificationFlow::Answer done,
                     PhoneVerificationFlow::Failure failed) override {
        SNSSettingDataManager::confirmAuthIVR(number, std::move(done), std::move(failed));
    }
};

class AddressBookContacts final : public PhoneVerificationFlow::Contacts {
  public:
    void requestAccess(std::function<void()> granted, std::function<void()> denied) override {
        // The book answers on a worker thread.
        AddressBookManager::addressBookAccessRequestWithCompleteHandler(
            [granted = std::move(granted)] { foundation::dispatch::main(granted); },
            [denied = std::move(denied)](const std::optional<foundation::Error>&) {
                foundation::dispatch::main(denied);
            });
    }
    std::string phoneNumbers() override { return AddressBookManager::addressBookGetPhoneNumber(); }
    std::optional<std::string> digest(const std::string& number) override {
        return AddressBookManager::getSha256(number);
    }
};

class StoredSignUpOrigin final : public PhoneVerificationFlow::Origin {
  public:
    bool fromPromptSeven() override {
        return foundation::UserDefaults::standard().integerForKey(key()) == 7;
    }
    bool holdsTextSeven() override {
        return foundation::UserDefaults::standard().stringForKey(key()) ==
               std::optional<std::string>("7");
    }

  private:
    static const char* key() { return AuthenticationSMSBaseViewController::kCreateAccountFromKey; }
};

}  // namespace

FriendsPorts FriendsPortAdapters::make() {
    FriendsPorts ports;
    ports.finder = std::make_shared<FriendFinder>();
    ports.member = std::make_shared<FriendsMember>();
    ports.follows = std::make_shared<FriendsFollows>();
    ports.log = std::make_shared<SharedUsageLogPort<IDSearchFlow::Log>>();
    ports.account = std::make_shared<FriendsAccount>();
    ports.sessions = std::make_shared<FriendsSessions>();
    ports.incentives = std::make_shared<FriendsIncentives>();
    ports.lists = std::make_shared<FriendsLists>();
    ports.icons = std::make_shared<FriendsIcons>();
    ports.settings = std::make_shared<FriendsSettings>();
    ports.overlay = std::make_shared<FriendsOverlay>();
    ports.verifier = std::make_shared<PhoneVerifier>();
    ports.contacts = std::make_shared<AddressBookContacts>();
    ports.origin = std::make_shared<StoredSignUpOrigin>();
    return ports;
}

FriendRequester FriendsPortAdapters::requester() {
    const auto& account = LRVAccountManager::currentAccount();
    FriendRequester who;
    who.member = account.isSNSUser();
    who.deviceOnly = account.isROMUser();
    who.token = account.SNSToken().value_or("");
    if (account.hasFacebookAccount())
        who.linkedFacebook = FriendRequester::Network{.identifier = account.facebookID(),
                                                      .token = account.facebookToken(),
                                                      .tokenSecret = {}};
    if (account.hasTwitterAccount())
        who.linkedTwitter = FriendRequester::Network{.identifier = account.twitterID(),
                                                     .token = account.twitterToken(),
                                                     .tokenSecret = account.twitterTokenSecret()};
    const auto& facebook = LRVFBManager::sharedManager();
    if (facebook.isSessionOpen())
        who.facebookSession = FriendRequester::Network{.identifier = facebook.facebookID(),
                                                       .token = facebook.facebookToken(),
                                                       .tokenSecret = {}};
    const auto& twitter = LRVTWManager::sharedManager();
    if (twitter.isSessionOpen())
        who.twitterSession = FriendRequester::Network{.identifier = twitter.twitterID(),
                                                      .token = twitter.twitterToken(),
                                                      .tokenSecret = twitter.twitterTokenSecret()};
    return who;
}
