#include <gtest/gtest.h>

#include "FriendsTestSupport.h"
#include "app/friends/FriendRequester.h"
#include "app/friends/FriendsSuggestionDataManager.h"
#include "app/friends/UserSettingDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSString+LRVUtilities.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The requests go out for the account and sessions of the moment.
FriendRequester asker() {
    return FriendRequester::current(LRVAccountManager::currentSession());
}

class FriendSearchClientsTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // Any request without a route of its own succeeds with an empty list, so a test that cares
        // about the request alone needs no answer of its own.
        service.setFallback([](const RecordedRequest&) {
            return CannedResponse::json({{"status", 1}, {"friends", Json::array()}});
        });
    }

    // Runs one request and gives what the service received.
    RecordedRequest send(const std::function<void(UserSettingDataManager::Complete,
                                                  UserSettingDataManager::Failure)>& call) {
        // Set by success and failure alike, so a failed call is reported at once and does not have
        // to run into the end of the wait.
        bool done = false;
        call([&](const Json&) { done = true; },
             [&](const foundation::Error& error) {
                 ADD_FAILURE() << error.description();
                 done = true;
             });
        EXPECT_TRUE(runUntil([&] { return done; }));
        // If nothing was sent, an empty request is returned and the caller's comparison of path or
        // fields fails in plain view.
        return service.lastRequest().value_or(RecordedRequest{});
    }

    // The values differ from those of the open sessions (fb-own-token against fb-token), so a form
    // shows which of the two sources it was filled from.
    static void linkSocialAccounts() {
        LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& m) {
                m.setFacebookAttributesWithFacebookID("fb-own", "fb-own-token", "Own FB");
                m.setTwitterAttributesWithTwitterID("tw-own", "tw-own-token", "tw-own-secret",
                                                    "Own TW", "own_tw");
            });
    }
};

// Compares sorted copies, so the order of the fields is free, but a missing, extra or repeated
// field fails.
void expectFields(const RecordedRequest& request, const Fields& expected) {
    Fields sorted = request.formFields;
    std::sort(sorted.begin(), sorted.end());
    Fields wanted = expected;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(sorted, wanted) << request.path;
}

// Read at run time, since the version sent depends on the system the test runs on.
std::string os() {
    return LRVUtilities::applicationOSVersionString();
}

TEST_F(FriendSearchClientsTest, MemberFormsSendTheAccountsOwnTokens) {
    accounttest::becomeMember(8);
    // Both sessions are open but the account is not linked yet. The forms below must leave the
    // session tokens out.
    friendstest::openFacebookSession(service);
    friendstest::openTwitterSession();
    auto request = send([](auto ok, auto fail) {
        UserSettingDataManager::findFriendByFacebook(asker(), 2, ok, fail);
    });
    EXPECT_EQ(request.path, "/service/friends/findByFacebookId/v1");
    expectFields(request, {{"deviceOS", os()}, {"token", "token-8"}, {"page", "2"}});
    request = send([](auto ok, auto fail) {
        UserSettingDataManager::findFriendByTwitter(asker(), 0, ok, fail);
    });
    EXPECT_EQ(request.path, "/service/friends/findByTwitterId/v1");
    expectFields(request, {{"deviceOS", os()}, {"token", "token-8"}, {"page", "0"}});

    // The same two searches now carry the tokens stored with the account, still not those of the
    // sessions.
    linkSocialAccounts();
    request = send([](auto ok, auto fail) {
        UserSettingDataManager::findFriendByFacebook(asker(), 1, ok, fail);
    });
    expectFields(request, {{"deviceOS", os()},
                           {"token", "token-8"},
                           {"page", "1"},
                           {"facebookToken", "fb-own-token"}});
    request = send([](auto ok, auto fail) {
        UserSettingDataManager::findFriendByTwitter(asker(), 1, ok, fail);
    });
    expectFields(request, {{"deviceOS", os()},
                           {"token", "token-8"},
                           {"page", "1"},
                           {"twitterToken", "tw-own-token"},
                           {"twitterTokenSecret", "tw-own-secret"}});
    request = send([](auto ok, auto fail) {
        // The spaces at the ends and inside the name must reach the service untouched, and this
        // form carries no device version.
        UserSettingDataManager::findFriendByDisplayName(asker(), " Ka ori ", ok, fail);
    });
    EXPECT_EQ(request.path, "/service/friends/findByDisplayName/v1");
    expectFields(request, {{"token", "token-8"}, {"displayName", " Ka ori "}});
    request = send([](auto ok, auto fail) {
        UserSettingDataManager::findFriendByPhoneNumber(asker(), ok, fail);
    });
    EXPECT_EQ(request.path, "/service/friends/findByPhoneNumber/v1");
    expectFields(request, {{"token", "token-8"}});
    request = send([](auto ok, auto fail) {
        // The profile is a GET with the token and the other member's identifier in the path, in
        // that order.
        UserSettingDataManager::getOthersProfile(asker(), "1234", ok, fail);
    });
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/service/accounts/get/v3/token-8/1234");
    request = send([](auto ok, auto fail) {
        // For a member the page asked for is sent, as the last part of the path.
        FriendsSuggestionDataManager::getFriendsSuggestionWithPage(asker(), 3, ok, fail);
    });
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/service/friends/suggestion/v1/token-8/3");
}

TEST_F(FriendSearchClientsTest, DeviceOnlyFormsSendTheOpenSessionsInstead) {
    friendstest::becomeDeviceOnly();
    // Makes sure the account is of the kind that uses the v1r paths before anything is concluded
    // from them.
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    auto request = send([](auto ok, auto fail) {
        // Page 4 is asked for but does not appear in the form, and with no session open the device
        // version is all that is sent.
        UserSettingDataManager::findFriendByFacebook(asker(), 4, ok, fail);
    });
    EXPECT_EQ(request.path, "/service/friends/findByFacebookId/v1r");
    expectFields(request, {{"deviceOS", os()}});
    request = send([](auto ok, auto fail) {
        // Here the suggestions are a POST, and the page is sent as 0 although 5 was asked for.
        FriendsSuggestionDataManager::getFriendsSuggestionWithPage(asker(), 5, ok, fail);
    });
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/service/friends/suggestion/v1r");
    expectFields(request, {{"page", "0"}, {"deviceOS", os()}});

    // Opening the session is enough to add its three fields to the next request, as asker() is
    // called afresh in each callback.
    friendstest::openTwitterSession();
    request = send([](auto ok, auto fail) {
        FriendsSuggestionDataManager::getFriendsSuggestionWithPage(asker(), 5, ok, fail);
    });
    expectFields(request, {{"page", "0"},
                           {"deviceOS", os()},
                           {"twitterId", "tw-1"},
                           {"twitterToken", "tw-token"},
                           {"twitterTokenSecret", "tw-secret"}});
    request = send([](auto ok, auto fail) {
        UserSettingDataManager::findFriendByTwitter(asker(), 4, ok, fail);
    });
    EXPECT_EQ(request.path, "/service/friends/findByTwitterId/v1r");
    expectFields(request, {{"deviceOS", os()},
                           {"twitterId", "tw-1"},
                           {"twitterToken", "tw-token"},
                           {"twitterTokenSecret", "tw-secret"}});

    friendstest::openFacebookSession(service);
    // The Twitter session is still open, but a Facebook search sends the Facebook fields alone.
    request = send([](auto ok, auto fail) {
        UserSettingDataManager::findFriendByFacebook(asker(), 4, ok, fail);
    });
    expectFields(request,
                 {{"deviceOS", os()}, {"facebookId", "fb-1"}, {"facebookToken", "fb-token"}});
    request = send([](auto ok, auto fail) {
        FriendsSuggestionDataManager::getFriendsSuggestionWithPage(asker(), 1, ok, fail);
    });
    // The suggestions send both sessions at once: page and device version, three Twitter fields
    // and two Facebook ones make seven.
    EXPECT_EQ(request.formFields.size(), 7u);
    request = send([](auto ok, auto fail) {
        // A search by name has no use for the sessions, so neither they nor the device version are
        // sent.
        UserSettingDataManager::findFriendByDisplayName(asker(), "Ren", ok, fail);
    });
    EXPECT_EQ(request.path, "/service/friends/findByDisplayName/v1r");
    expectFields(request, {{"displayName", "Ren"}});
}

TEST_F(FriendSearchClientsTest, FailuresReachTheCallerUnchanged) {
    accounttest::becomeMember(8);
    // This route takes the place of the fallback for one path and answers with status 0, a failure
    // inside a well-formed reply.
    service.route("POST", "/service/friends/findByDisplayName/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.042"}}}}));
    std::optional<foundation::Error> failed;
    UserSettingDataManager::findFriendByDisplayName(
        asker(), "x", [](const Json&) { ADD_FAILURE(); },
        [&](const foundation::Error& error) { failed = error; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    // The number is read from the text of the code: err.042 gives 42, without the leading zero.
    EXPECT_EQ(ErrorManager::getErrorCode(*failed), 42);
    // The suggestion client calls only the blocks it is given.
    FriendsSuggestionDataManager::getFriendsSuggestionWithPage(asker(), 0, nullptr, nullptr);
    // With no callbacks the arrival of the request is the one thing to wait for. It is the second,
    // after the failed search.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 2; }));
}

TEST_F(FriendSearchClientsTest, ParseFriendListTellsNothingFromEmpty) {
    // An empty optional means the answer gave no list, an empty array that the search worked and
    // found nobody, and callers need to tell these apart.
    struct Case {
        Json answer;
        std::optional<Json> friends;
    };
    // Status 1 is accepted as a number or as text, and without it even a valid list is refused.
    // The value under friends is not checked for its type: text comes back as text, so a caller
    // that needs an array has to test for one.
    const std::vector<Case> cases = {
        {{{"status", "1"}}, std::nullopt},
        {{{"status", "1"}, {"friends", Json::array()}}, Json::array()},
        {{{"status", 1}, {"friends", {{{"identifier", 3}}}}}, Json{{{"identifier", 3}}}},
        {{{"status", "0"}, {"friends", Json::array()}}, std::nullopt},
        {{{"friends", Json::array()}}, std::nullopt},
        {{{"status", "1"}, {"friends", nullptr}}, std::nullopt},
        {{{"status", "1"}, {"friends", "text"}}, Json("text")},
        {Json::array(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserSettingDataManager::parseFriendList(c.answer), c.friends) << c.answer;
}

}  // namespace
