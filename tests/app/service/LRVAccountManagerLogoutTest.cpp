/*
 * Runs the account manager's logout, forced logout, fall-back to device-only use, identity and
 * settings reloads and member reset against scripted service answers. A test stores member 123,
 * registers answers by method and path, starts a call whose handlers report into shared Outcome
 * objects, and then runs the loop until they are done. What is checked afterwards is the requests
 * that went out, the handler that ran and the state of the shared account and data managers.
 * Because that state is shared, table-driven tests call startOver() and store the member again
 * before each case.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/Notification.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MyProfileDataManager.h"
#include "app/service/Post.h"
#include "app/shell/LRVStartUpConnections.h"
#include "app/timeline/TimelineDataManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/net/WebImageCache.h"

using namespace accounttest;
namespace fs = std::filesystem;

namespace {

using Text = std::optional<std::string>;

// Adds scripted answers for the two checks that come before an ordinary logout, a logout call with
// its three handlers wired up, and a reader for the data managers' archive files.
class LRVAccountManagerLogoutTest : public AccountRequestFixture {
  protected:
    // The member's identities and e-mail status as the service tells them.
    void answerIdentities(const Json& identities) {
        // The copy lets a case spell out just its identities; the success status is added here, so
        // Json::object() goes out as a successful answer with no identity in it.
        Json body = identities;
        body["status"] = 1;
        answer("GET", "/accounts/getLinkid/v1/service-token", body);
    }
    // The address travels inside a JSON text enciphered with the member's emergency token. An
    // empty or blank address therefore still arrives as a well-formed, successful answer, and only
    // the username in it differs.
    void answerVerifiedAddress(const std::string& address) {
        Json credentials = {{"timestamp", "1"}, {"username", address}, {"type", "request"}};
        answer("POST", "/verifyEmails/getStatus/v1",
               Json{{"status", 1}, {"verify", encipher(credentials.dump(), kEmergencyToken)}});
    }
    // Success and failure share the returned outcome, while the handler for a member without login
    // information gets its own. That lets a test tell a refusal for want of a login apart from an
    // error.
    std::shared_ptr<Outcome> logout(const std::shared_ptr<Outcome>& noLoginInfo) {
        auto result = outcome();
        LRVAccountManager::logoutUserWithCompletion(completes(result), completes(noLoginInfo),
                                                    fails(result));
        return result;
    }
    // The entries of the list or dictionary archived at `path` (0 without a file).
    static std::size_t archivedCount(const fs::path& path) {
        if (!fs::exists(path))
            return 0;
        auto object = foundation::KeyedUnarchiver::unarchiveObjectWithFile(path);
        // A file that cannot be read counts as 1000 entries, so a comparison with 0 fails instead
        // of taking a damaged archive for an empty one.
        if (!object)
            return 1000;
        if (const auto* list = object->elements())
            return list->size();
        if (const auto* dictionary = object->dictionary())
            return dictionary->size();
        // An archived object that is neither a list nor a dictionary is given the same impossible
        // count, for the same reason.
        return 1000;
    }
};

// The plain successful path: ask for the identities, ask for the address status, then log out and
// leave the account at device level.
TEST_F(LRVAccountManagerLogoutTest, LogoutWithAVerifiedAddress) {
    storeMember(123);
    // With no Facebook or Twitter identity, the verified address is the one thing that lets this
    // logout go ahead.
    answerIdentities(Json::object());
    answerVerifiedAddress("hanako@example.com");
    answer("POST", "/accounts/logout/v1", Json{{"status", 1}});
    auto noLoginInfo = outcome();
    auto result = logout(noLoginInfo);
    ASSERT_TRUE(wait(result));
    ASSERT_FALSE(result->error) << result->error->description();
    EXPECT_EQ(result->completions, 1);
    EXPECT_EQ(noLoginInfo->completions, 0);
    // Comparing the whole list fixes the order as well as the number of requests; a repeated or
    // extra request fails too.
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"/accounts/getLinkid/v1/service-token",
                                        "/verifyEmails/getStatus/v1", "/accounts/logout/v1"}));
    EXPECT_TRUE(account().isROMUser());
    EXPECT_FALSE(account().IDSToken());
    // The account holds no token by now, yet the request carried one, so the request has to be
    // built before the member's tokens are deleted.
    EXPECT_TRUE(requestsTo("/accounts/logout/v1")[0].formValue("idsToken"));
}

// A member may log out only with some way back in. Twitter or Facebook alone is enough without an
// address; with neither, an empty or blank address stops the logout, and the caller hears of it
// through the separate handler.
TEST_F(LRVAccountManagerLogoutTest, LogoutNeedsAWayToLogInAgain) {
    struct Case {
        const char* name;
        Json identities;
        std::string verifiedAddress;
        bool loggedOut;
    };
    // The last case shows that three spaces count as no address at all, although the string is not
    // empty.
    const Case cases[] = {
        {"only Twitter",
         {{"twitterId", "tw-1"}, {"twitterToken", "t"}, {"twitterTokenSecret", "s"}},
         "",
         true},
        {"only Facebook", {{"facebookId", "fb-1"}, {"facebookToken", "t"}}, "", true},
        {"nothing", Json::object(), "", false},
        {"address of spaces", Json::object(), "   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so neither the requests nor the account of the previous
        // case may remain.
        startOver();
        storeMember(123);
        answerIdentities(c.identities);
        answerVerifiedAddress(c.verifiedAddress);
        answer("POST", "/accounts/logout/v1", Json{{"status", 1}});
        auto noLoginInfo = outcome();
        auto result = logout(noLoginInfo);
        // Either outcome ends the wait, because a stopped logout reports to noLoginInfo and leaves
        // result untouched; waiting for result alone would not end for those cases.
        ASSERT_TRUE(runUntil([&] { return result->done() || noLoginInfo->done(); }));
        EXPECT_FALSE(result->error);
        // Exactly one of the two handlers runs. For "nothing" that means 0 completions, 1 call of
        // noLoginInfo and no logout request, with the member still signed in.
        EXPECT_EQ(result->completions, c.loggedOut ? 1 : 0);
        EXPECT_EQ(noLoginInfo->completions, c.loggedOut ? 0 : 1);
        EXPECT_EQ(requestsTo("/accounts/logout/v1").size(), c.loggedOut ? 1u : 0u);
        EXPECT_EQ(account().isROMUser(), c.loggedOut);
    }
}

// Another member signs in while the logout's checks are answered: every check answered for the
// ended session tells the caller at once ("try again") and logs nobody out. The test lets the
// answers come to rest and then expects the caller told: a check that returns without telling
// fails here, not after a guard's long wait.
TEST_F(LRVAccountManagerLogoutTest, MemberChangeDuringTheChecksStopsTheLogout) {
    // The point at which member 124 replaces member 123, named after the answer that is still
    // outstanding then.
    enum class When { BeforeTheIdentities, BeforeTheAddress, BeforeTheForcedLogout };
    const struct Case {
        const char* name;
        When when;
        // The complete list of paths expected. It ends with the request whose answer arrives for
        // the ended session, so a further step taken for the new member would show up as an extra
        // entry.
        std::vector<std::string> sent;
    } cases[] = {
        {"before the identities are answered",
         When::BeforeTheIdentities,
         {"/accounts/getLinkid/v1/service-token"}},
        {"before the address is answered",
         When::BeforeTheAddress,
         {"/accounts/getLinkid/v1/service-token", "/verifyEmails/getStatus/v1"}},
        {"before the forced logout is answered",
         When::BeforeTheForcedLogout,
         {"/accounts/logout/v1"}},
    };
    // Signs member 124 in as soon as the identities' answer has been kept, before the next
    // answer is handled.
    struct SignInAfterTheIdentities final : LRVUserAccountObserver {
        // Makes the switch happen once, even if later updates report the same key again.
        bool signedIn = false;
        void userAccountDidUpdate(LRVUserAccount&, const std::set<std::string>& keys) override {
            // The identities' answer carries lirvaneId, which the account keeps as SNSUserName, so
            // a change of this key shows that the answer has been stored.
            if (signedIn || !keys.count("SNSUserName"))
                return;
            signedIn = true;
            // Handed to the main queue instead of being done here, so that the account is not
            // changed again from within its own update notification.
            foundation::dispatch::main([] { becomeMember(124); });
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        storeMember(123);
        // The lirvaneId is what triggers the observer. Together with a verified address these
        // answers would let the logout succeed, so only the change of member can stop it.
        answerIdentities(Json{{"lirvaneId", "hanako"}});
        answerVerifiedAddress("hanako@example.com");
        answer("POST", "/accounts/logout/v1", Json{{"status", 1}});
        auto noLoginInfo = outcome();
        std::shared_ptr<Outcome> result;
        // Made anew for each case, so signedIn starts out false, and held here until the case
        // ends.
        auto watch = std::make_shared<SignInAfterTheIdentities>();
        switch (c.when) {
            case When::BeforeTheIdentities:
                result = logout(noLoginInfo);
                // The call has returned but the loop has not run yet, so the identities' answer is
                // handled when 124 is already the member.
                becomeMember(124);
                break;
            case When::BeforeTheAddress:
                // The observer is added before the logout starts, since it has to see the update
                // that the first answer brings.
                account().addObserver(watch);
                result = logout(noLoginInfo);
                break;
            case When::BeforeTheForcedLogout:
                // The forced logout does no checks and has no handler for missing login
                // information, so it is called directly and noLoginInfo stays at 0.
                result = outcome();
                LRVAccountManager::logoutUserForcedWithCompletion(completes(result), fails(result));
                becomeMember(124);
                break;
        }
        ASSERT_TRUE(runUntilQuiet());
        EXPECT_EQ(paths(), c.sent);
        ASSERT_TRUE(result->error) << "the caller was never told";
        // Domain and code are compared so that a failure of another kind, such as a refusal by the
        // service, does not pass for this one.
        EXPECT_EQ(result->error->domain, "Lirvane");
        EXPECT_EQ(result->error->code, 0);
        EXPECT_EQ(result->completions, 0);
        EXPECT_EQ(noLoginInfo->completions, 0);
        // The later member has to stay signed in: a logout begun for 123 must not take 124 down to
        // device level.
        EXPECT_EQ(account().SNSIdentifier(), std::optional<std::int64_t>(124));
        EXPECT_TRUE(account().isSNSUser());
    }
}

// An answer with status 0 is not a failure in every case. Code err.108 means the session had
// already ended, so the local logout is still carried out and completes; err.003 leaves the member
// signed in and reports the error.
TEST_F(LRVAccountManagerLogoutTest, ForcedLogoutAnswers) {
    struct Case {
        const char* name;
        Json body;
        bool loggedOut;
    };
    const Case cases[] = {
        {"success", {{"status", 1}}, true},
        {"already logged out (108)", {{"status", 0}, {"error", {{"code", "err.108"}}}}, true},
        {"refused", {{"status", 0}, {"error", {{"code", "err.003"}}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        storeMember(123);
        answer("POST", "/accounts/logout/v1", c.body);
        auto result = outcome();
        LRVAccountManager::logoutUserForcedWithCompletion(completes(result), fails(result));
        ASSERT_TRUE(wait(result));
        EXPECT_EQ(result->completions, c.loggedOut ? 1 : 0);
        EXPECT_EQ(account().isROMUser(), c.loggedOut);
        if (!c.loggedOut) {
            ASSERT_TRUE(result->error);
            // The service's answer is kept in the error's userInfo, which lets a caller read the
            // code it was refused with.
            EXPECT_EQ(result->error->userInfo()["error"]["code"], "err.003");
        }
    }
}

// The fall-back works on the account alone. Its effect is checked right after the call, without
// running the loop, and no request may have been sent.
TEST_F(LRVAccountManagerLogoutTest, LocalFallBackToDeviceOnly) {
    storeMember(123);
    EXPECT_TRUE(LRVAccountManager::setLevelToROMForced());
    EXPECT_TRUE(account().isROMUser());
    EXPECT_FALSE(account().IDSEmergencyToken());
    EXPECT_EQ(service.requestCount(), 0u);
}

// The answer replaces the identities stored before it instead of being merged into them. An empty
// or numeric facebookId counts as none, and " fb-1 " is stored trimmed as "fb-1".
TEST_F(LRVAccountManagerLogoutTest, IdentitiesAnswers) {
    struct Case {
        const char* name;
        Json identities;
        // An empty optional means that the account must hold no such identity after the reload.
        Text facebookID;
        Text twitterID;
    };
    const Case cases[] = {
        {"empty facebookId", {{"facebookId", ""}, {"facebookToken", "t"}}, {}, {}},
        {"numeric facebookId", {{"facebookId", 12345}, {"facebookToken", "t"}}, {}, {}},
        {"facebookId with spaces",
         {{"facebookId", " fb-1 "}, {"facebookToken", "t"}, {"facebookName", "FB"}},
         "fb-1",
         {}},
        {"complete Twitter",
         {{"twitterId", "tw-1"}, {"twitterToken", "t"}, {"twitterTokenSecret", "s"}},
         {},
         "tw-1"},
        // An identity the account cannot hold is repaired away.
        {"Twitter without secret", {{"twitterId", "tw-1"}, {"twitterToken", "t"}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        storeMember(123);
        // An old Facebook link is stored first, so an empty facebookID afterwards proves that the
        // reload removed it. In the "complete Twitter" case the answer does not mention Facebook,
        // and the old link still has to go.
        storeItem("facebookId", "old-fb");
        storeItem("facebookToken", "old-token");
        Json identities = c.identities;
        identities["lirvaneId"] = "hanako";
        identities["displayName"] = "Hanako";
        answerIdentities(identities);
        auto result = outcome();
        LRVAccountManager::reloadSNSAccountInfoWithCompletion(completes(result), fails(result));
        ASSERT_TRUE(wait(result));
        ASSERT_FALSE(result->error) << result->error->description();
        EXPECT_EQ(account().SNSUserName(), Text("hanako"));
        EXPECT_EQ(account().SNSDisplayName(), Text("Hanako"));
        EXPECT_EQ(account().facebookID(), c.facebookID);
        EXPECT_EQ(account().twitterID(), c.twitterID);
        // Only the case that expects a Facebook identity also answers with a facebookName.
        if (c.facebookID) {
            EXPECT_EQ(account().facebookName(), Text("FB"));
        }
    }
}

// Settings that arrive as a list are refused with code 400, and the refused value is handed back
// in userInfo. The second half shows that a dictionary from the same path is applied to the
// account.
TEST_F(LRVAccountManagerLogoutTest, SettingsMustBeADictionary) {
    storeMember(123);
    answer("GET", "/settings/get/v1/service-token",
           Json{{"status", 1}, {"settings", Json::array({1, 2})}});
    auto result = outcome();
    LRVAccountManager::reloadSNSAccountSettingsWithCompletion(completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, 400);
    EXPECT_EQ(result->error->userInfo()["settings"], Json::array({1, 2}));

    answer("GET", "/settings/get/v1/service-token",
           Json{{"status", 1},
                {"settings", {{"displayName", "New"}, {"pushLikeType", 2}, {"lirvaneId", "hk"}}}});
    // A fresh outcome is needed, because the first one still holds the error of the refused
    // answer.
    result = outcome();
    LRVAccountManager::reloadSNSAccountSettingsWithCompletion(completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    EXPECT_EQ(result->completions, 1);
    EXPECT_EQ(account().SNSDisplayName(), Text("New"));
    EXPECT_EQ(account().SNSUserName(), Text("hk"));
    EXPECT_EQ(account().SNSPushNotificationFromLikes(), std::optional<std::int64_t>(2));
}

// Puts content into three data managers and two image caches, resets the account, and checks
// memory and disk separately while member 123 stays signed in.
TEST_F(LRVAccountManagerLogoutTest, ResetClearsTheMembersContentAndKeepsTheMember) {
    // The timeline and the news are emptied through what the shell joins at start-up.
    LRVStartUpConnections connections;
    storeMember(123);
    LRVAccountManager::currentAccount();
    auto& timeline = TimelineDataManager::sharedManager();
    timeline.timeLineItems().push_back(Post::initWithDictionary(Json{{"identifier", 1}}));
    // The save has to succeed, because archivedCount() also gives 0 for a missing file; without an
    // archive the check after the reset would prove nothing.
    ASSERT_TRUE(timeline.saveArchive());
    auto& profile = MyProfileDataManager::sharedManager();
    profile.myProfile()["user"] = foundation::ArchiveValue("someone");
    ASSERT_TRUE(profile.saveArchive());
    auto& news = FollowerNotificationManager::sharedManager();
    news.notifications().push_back(Notification::initWithDictionary(Json{{"action", 0}}));
    ASSERT_TRUE(news.saveArchive());
    auto cacheFile = ImageCacheManager::sharedInstance().pathForKey("abcdef");
    // An output stream does not create directories. Without this the write would fail silently,
    // and the later check that the file is gone would hold for the wrong reason.
    fs::create_directories(cacheFile.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the reset starts.
    std::ofstream(cacheFile) << "x";
    auto& webImages = net::WebImageCache::sharedImageCache();
    webImages.storeImage(std::make_shared<graphics::Image>(2, 2), "bytes", "key", true);

    answer("DELETE", "/accounts/reflesh/v1", Json{{"status", 1}});
    auto result = outcome();
    LRVAccountManager::resetSNSAccountWithReason(3, completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_FALSE(result->error) << result->error->description();

    auto sent = requestsTo("/accounts/reflesh/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "DELETE");
    // Reason and token are expected in the query of the DELETE request; the number 3 passed above
    // arrives as the text "3".
    EXPECT_EQ(sent[0].queryValue("reason"), Text("3"));
    EXPECT_EQ(sent[0].queryValue("token"), Text("service-token"));
    // What the lists hold now and what their files would give at the next launch.
    EXPECT_TRUE(timeline.timeLineItems().empty());
    EXPECT_TRUE(profile.myProfile().empty());
    EXPECT_TRUE(news.notifications().empty());
    // The three managers are reached through their common base. A count of 0 accepts a removed
    // archive as well as one that holds an empty list.
    for (auto* keeper : std::initializer_list<CommonDataManager*>{&timeline, &profile, &news}) {
        EXPECT_EQ(archivedCount(*keeper->filePath()), 0u) << keeper->fileName().value_or("");
    }
    EXPECT_FALSE(fs::exists(cacheFile));
    EXPECT_FALSE(webImages.imageFromMemoryCacheForKey("key"));
    EXPECT_FALSE(webImages.diskImageExistsWithKey("key"));
    // The reset removes what the member had collected but does not sign the member out.
    EXPECT_EQ(account().SNSIdentifier(), std::optional<std::int64_t>(123));
}

// The clearing has to wait for the service's consent: after a refusal both the entry in memory and
// its archive are still there.
TEST_F(LRVAccountManagerLogoutTest, FailedResetClearsNothing) {
    storeMember(123);
    auto& timeline = TimelineDataManager::sharedManager();
    timeline.timeLineItems().push_back(Post::initWithDictionary(Json{{"identifier", 1}}));
    ASSERT_TRUE(timeline.saveArchive());
    answerError("DELETE", "/accounts/reflesh/v1", "err.003");
    auto result = outcome();
    LRVAccountManager::resetSNSAccountWithReason(0, completes(result), fails(result));
    ASSERT_TRUE(wait(result));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(timeline.timeLineItems().size(), 1u);
    EXPECT_TRUE(fs::exists(*timeline.filePath()));
}

}  // namespace
