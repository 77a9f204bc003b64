/*
 * Backs the friends feature: searching and suggesting friends, checking a phone number, reading
 * the address book, and the incentives and icons around them. Requests are made for the member
 * signed in at that moment and answered through the callbacks the flow passes in. The adapters
 * hold no state, but some do change what comes through: address book answers move to the main
 * thread, failed icons are dropped, and incentive answers are cut to one number.
 */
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
#include "app/service/MemberSession.h"
#include "app/service/SNSSettingDataManager.h"
#include "app/service/SignedInMember.h"
#include "app/shell/NetworkSessionsAdapter.h"
#include "app/shell/SharedPorts.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using FriendsDone = FriendsPorts::Done;
using FriendsFailure = FriendsPorts::Failure;
using FriendsAnswer = FriendsPorts::Answer;

// The account's own: what the shared member and network ports do not answer.
class FriendsAccountAdapter final : public FriendsPorts::Profile, public FriendsPorts::UserStatus {
  public:
    std::optional<std::string> phoneNumberHash() override { return account().SNSPhoneNumberHash(); }
    void reload(FriendsDone done, FriendsFailure failed) override {
        LRVAccountManager::reloadSNSAccountInfoWithCompletion(std::move(done), std::move(failed));
    }
    void setPhoneNumber(const std::string& number, FriendsDone done,
                        FriendsFailure failed) override {
        LRVAccountManager::setSNSAccountPhoneNumber(number, std::move(done), std::move(failed));
    }
    // Starts from the shared log status and lays the account's level and identifier over it,
    // replacing entries of the same names. A user without an identifier is logged as 0.
    Json attributes() override {
        const auto& member = account();
        Json attributes = LRVLogUserStatus::sharedObject().logAttributes();
        attributes["user_type"] = LRVUserLog::accountLevelForUserLog(member);
        attributes["user_id"] = member.SNSIdentifier().value_or(0);
        return attributes;
    }

  private:
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
};

// The incentives by their number. Unlike the account feature's adapter, it leaves the codes to the
// caller.
class FriendsIncentivesAdapter final : public FriendsPorts::Incentives {
  public:
    bool isComplete(long code) override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(code);
    }
    void permit(long code, std::function<void(int)> done) override {
        // Passes on the second number, the result type, and drops the first. The account feature's
        // grant() compares the first one, so the two adapters' answers can't be swapped.
        IncentiveDataManager::sharedManager().permitIncentive(
            code, [done = std::move(done)](int, int resultType) { done(resultType); });
    }
    std::optional<std::string> completeMessage(long code) override {
        return IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(code);
    }
};

// The friend searches and lists. Most requests build their requester afresh from the shared
// member's session, so a list asked for after a change of account is asked for in the new name.
class FriendsListsAdapter final : public IDSearchFlow::Finder, public FriendsPorts::Lists {
  public:
    void find(const std::string& text, std::function<void(const Json&)> done,
              IDSearchFlow::Failure failed) override {
        UserSettingDataManager::findFriendByDisplayName(
            FriendRequester::current(SharedPorts::member()->session()), text, std::move(done),
            std::move(failed));
    }
    void findByNetwork(OutsideNetwork network, long page, FriendsAnswer done,
                       FriendsFailure failed) override {
        // Only Twitter is tested: any other network is searched as Facebook. The page number goes
        // through unchanged.
        if (network == OutsideNetwork::Twitter)
            UserSettingDataManager::findFriendByTwitter(
                FriendRequester::current(SharedPorts::member()->session()), page, std::move(done),
                std::move(failed));
        else
            UserSettingDataManager::findFriendByFacebook(
                FriendRequester::current(SharedPorts::member()->session()), page, std::move(done),
                std::move(failed));
    }
    void findByPhoneNumber(FriendsAnswer done, FriendsFailure failed) override {
        UserSettingDataManager::findFriendByPhoneNumber(
            FriendRequester::current(SharedPorts::member()->session()), std::move(done),
            std::move(failed));
    }
    void profile(const std::string& identifier, FriendsAnswer done,
                 FriendsFailure failed) override {
        UserSettingDataManager::getOthersProfile(
            FriendRequester::current(SharedPorts::member()->session()), identifier, std::move(done),
            std::move(failed));
    }
    // Asks for page 0 and nothing further: the interface has no page argument, so a caller can't
    // reach later suggestions from here.
    void suggestions(FriendsAnswer done, FriendsFailure failed) override {
        FriendsSuggestionDataManager::getFriendsSuggestionWithPage(
            FriendRequester::current(SharedPorts::member()->session()), 0, std::move(done),
            std::move(failed));
    }
    // Takes the session itself where the searches take a requester built from it. The user's own
    // number and the list both travel as text.
    void addPhoneNumbers(const std::string& own, const std::string& list, FriendsAnswer done,
                         FriendsFailure failed) override {
        SNSSettingDataManager::addFriendsPhonenumberList(SharedPorts::member()->session(), own,
                                                         list, std::move(done), std::move(failed));
    }
};

// Icons from two caches: prefetch() fills the friend list's, icon() asks the general one.
class FriendsIconsAdapter final : public FriendsPorts::Icons {
  public:
    // Starts the load without a callback, so the caller learns neither its end nor its failure.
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

// Two ways to prove a phone number. By message, sendCode() comes first and confirmCode() then
// checks the typed code against its key. By call, requestCall() comes first and confirmCall()
// needs just the number, since no code is typed in the app.
class FriendsPhoneVerifierAdapter final : public PhoneVerificationFlow::Verifier {
  public:
    void sendCode(const std::string& number, PhoneVerificationFlow::Answer done,
                  PhoneVerificationFlow::Failure failed) override {
        // The message comes in Japanese, as the numbers it goes to are.
        SNSSettingDataManager::sendAuthSMS(number, "ja", std::move(done), std::move(failed));
    }
    // Takes a refusal callback of its own type where the other three take the common failure.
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

class FriendsContactsAdapter final : public PhoneVerificationFlow::Contacts {
  public:
    // Either answer is moved to the main thread, so the flow may touch its screens in both
    // callbacks. The error that comes with a denial is dropped: `denied` gets no reason.
    void requestAccess(std::function<void()> granted, std::function<void()> denied) override {
        // The book answers on a worker thread.
        AddressBookManager::addressBookAccessRequestWithCompleteHandler(
            [granted = std::move(granted)] { foundation::dispatch::main(granted); },
            [denied = std::move(denied)](const std::optional<foundation::Error>&) {
                foundation::dispatch::main(denied);
            });
    }
    // Returns the numbers directly and not through a callback. Ask for access first and call this
    // from `granted`, as the system guards the address book.
    std::string phoneNumbers() override { return AddressBookManager::addressBookGetPhoneNumber(); }
    // The SHA-256 of a number. The result is optional, so the caller has to handle a number that
    // yields none.
    std::optional<std::string> digest(const std::string& number) override {
        return AddressBookManager::getSha256(number);
    }
};

// Reads where the sign-up came from. Both questions use one key and look for seven, one as a
// number and the other as text, because the user defaults can hold either form.
class FriendsSignUpOriginAdapter final : public PhoneVerificationFlow::Origin {
  public:
    bool fromPromptSeven() override {
        return foundation::UserDefaults::standard().integerForKey(key()) == 7;
    }
    bool holdsTextSeven() override {
        // Compared as optionals, so a key without a text simply answers false and needs no check
        // of its own.
        return foundation::UserDefaults::standard().stringForKey(key()) ==
               std::optional<std::string>("7");
    }

  private:
    static const char* key() { return AuthenticationSMSBaseViewController::kCreateAccountFromKey; }
};

}  // namespace

// Two objects fill two ports each: `lists` is also the finder, and `account` gives both the
// profile and the log status. The rest of the feature's own adapters fill one port each, and the
// member, relations, log, configuration, overlay and network sessions are the ones other features
// share.
FriendsPorts FriendsPortAdapters::make() {
    FriendsPorts ports;
    auto lists = std::make_shared<FriendsListsAdapter>();
    ports.finder = lists;
    ports.lists = lists;
    auto account = std::make_shared<FriendsAccountAdapter>();
    ports.profile = account;
    ports.status = account;
    ports.networks = NetworkSessionsAdapter::shared();
    ports.incentives = std::make_shared<FriendsIncentivesAdapter>();
    ports.icons = std::make_shared<FriendsIconsAdapter>();
    ports.verifier = std::make_shared<FriendsPhoneVerifierAdapter>();
    ports.contacts = std::make_shared<FriendsContactsAdapter>();
    ports.origin = std::make_shared<FriendsSignUpOriginAdapter>();
    ports.member = SharedPorts::member();
    ports.relations = SharedPorts::relations();
    ports.usageLog = SharedPorts::usageLog();
    ports.configuration = SharedPorts::configuration();
    ports.overlay = SharedPorts::overlay();
    return ports;
}
