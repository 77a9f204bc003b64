// Opening the Facebook and Twitter sessions the registration screens sign in with.

#include <gtest/gtest.h>

#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/TwitterClient.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/FacebookBrowser.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Text = std::optional<std::string>;

// What one open call ended with.
struct Ending {
    // Empty means that none of the three callbacks has run yet, which is what done() tests. Each
    // callback overwrites the field, so it holds the last outcome reported.
    std::string how;  // "completion", "cancellation" or the failure's description
    bool done() const { return !how.empty(); }
};

// Each test starts a login with three callbacks that write into one Ending, takes the login URL
// from the handoff hook, answers it through browserReturns and reads the outcome. The managers are
// shared instances, so a session opened early in a test is still there for the later steps of that
// test, and several steps depend on that.
class SocialSignInTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        foundation::Config::shared().set("facebook.appID", "1234567890");
        // The URL is recorded only when the handoff really asks to open it. A call with open false
        // also gets true back but leaves the recorded URL alone, so it can't be mistaken for a
        // login that was sent out.
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                handed = url;
            return true;
        });
    }
    // Shared ownership lets the callbacks keep the Ending alive, so one that a manager still holds
    // after the test body has ended writes to valid memory.
    std::shared_ptr<Ending> ending() { return std::make_shared<Ending>(); }
    static LRVFBManager::Completion completes(const std::shared_ptr<Ending>& e) {
        return [e] { e->how = "completion"; };
    }
    static LRVFBManager::Cancellation cancels(const std::shared_ptr<Ending>& e) {
        return [e] { e->how = "cancellation"; };
    }
    static LRVFBManager::Failure fails(const std::shared_ptr<Ending>& e) {
        return [e](const foundation::Error& error) { e->how = error.localizedDescription(); };
    }
    // The browser comes back from the login it was handed, granting `scopes`.
    void browserReturns(const std::string& scopes) {
        // Answers the URL currently in `handed`, so browserHanded() must have succeeded first. A
        // failed assertion here marks the test as failed but returns only from this helper, and
        // the calling test goes on.
        ASSERT_TRUE(testsupport::answerFacebookDialog(*kits::FacebookSession::activeSession(),
                                                      handed, service, "fb-token", scopes));
    }
    // The device has no Facebook account of its own: the login goes on to the browser.
    bool browserHanded() {
        // Waits for any recorded URL, not for a new one. Before a second login in the same test
        // `handed` has to be cleared, or this returns at once with the previous login's URL.
        return runUntil([&] { return !handed.empty(); });
    }
    // The account found is shown for confirmation; `title` is the button pressed.
    ::testing::AssertionResult confirm(const std::string& title) {
        if (!runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }))
            return ::testing::AssertionFailure() << "no confirmation";
        if (!uikittest::pressAlertButton(title))
            return ::testing::AssertionFailure() << "no button " << title;
        // The press takes effect while time moves on here. The cancel case reads its Ending
        // straight after confirm() without another wait, so the outcome has to arrive within this
        // step.
        advance(1);
        return ::testing::AssertionSuccess();
    }
    static LRVFBManager& facebook() { return LRVFBManager::sharedManager(); }
    static LRVTWManager& twitter() { return LRVTWManager::sharedManager(); }

    void TearDown() override {
        window.reset();
        Fixture::TearDown();
    }

    testsupport::StandInService service;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::string handed;
};

TEST_F(SocialSignInTest, AFacebookLoginThroughTheBrowserStoresWhoLoggedIn) {
    service.route("GET", "/facebook/me", CannedResponse::json({{"id", "fb-7"}, {"name", "Fumi"}}));
    auto e = ending();
    facebook().openSessionIfNeededWithPublishPermission(false, completes(e), cancels(e), fails(e));
    ASSERT_TRUE(browserHanded()) << "the login goes to the browser";
    // The scopes travel as one percent-encoded parameter, where %2C is a comma. The match
    // therefore fixes both the set and the order: public_profile, user_friends, email.
    EXPECT_NE(handed.find("public_profile%2Cuser_friends%2Cemail"), std::string::npos) << handed;
    browserReturns("public_profile,user_friends,email");
    // Waits for the alert here, ahead of confirm(), because the message can be read only while the
    // alert is up.
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              Text(foundation::localizedString("ALERT_CONFIRM_LOGIN") + "\nFumi"));
    ASSERT_TRUE(confirm(foundation::localizedString("ALERT_BUTTON_OK")));
    ASSERT_TRUE(runUntil([&] { return e->done(); }));
    EXPECT_EQ(e->how, "completion");
    EXPECT_TRUE(facebook().isSessionOpen());
    EXPECT_EQ(facebook().facebookID(), Text("fb-7"));
    EXPECT_EQ(facebook().facebookName(), Text("Fumi"));
    EXPECT_EQ(facebook().facebookToken(), Text("fb-token"));
    // The picture address is built from the account id, so "fb-7" becomes the path part before
    // /picture; the /facebook/me answer holds no image.
    EXPECT_EQ(facebook().facebookProfileImageURLString(),
              Text("https://graph.facebook.com/fb-7/picture?width=200&height=200"));

    // Open with the read set: at once, with no request.
    service.clearRequests();
    // Emptied together with the request log, so that the checks below see only what the second
    // call does.
    handed.clear();
    auto again = ending();
    facebook().openSessionIfNeededWithPublishPermission(false, completes(again), cancels(again),
                                                        fails(again));
    // There is no runUntil before this check: with the session already open, the completion has to
    // run inside the call itself.
    EXPECT_EQ(again->how, "completion");
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(service.requestCount(), 0u);

    // The publish set is asked for on the open session; declining leaves it open.
    auto publish = ending();
    facebook().openSessionIfNeededWithPublishPermission(true, completes(publish), cancels(publish),
                                                        fails(publish));
    EXPECT_NE(handed.find("publish_actions"), std::string::npos);
    // The application becomes active again with the publish dialog unanswered, which counts as
    // declining it.
    kits::FacebookSession::activeSession()->handleDidBecomeActive();
    EXPECT_EQ(publish->how, "cancellation");
    EXPECT_TRUE(facebook().isSessionOpen());
}

TEST_F(SocialSignInTest, ACancelledOrFailedFacebookLoginClosesTheSession) {
    auto cancelled = ending();
    facebook().openSessionIfNeededWithPublishPermission(false, completes(cancelled),
                                                        cancels(cancelled), fails(cancelled));
    ASSERT_TRUE(browserHanded());
    kits::FacebookSession::activeSession()->handleDidBecomeActive();
    EXPECT_EQ(cancelled->how, "cancellation");
    // No session was open before this login, so giving up leaves none, unlike a declined publish
    // request on an open session.
    EXPECT_FALSE(facebook().isSessionOpen());

    // An answer that is no JSON at all: the login's own message.
    service.route("GET", "/facebook/me", CannedResponse::text("down", "text/plain", 500));
    auto failed = ending();
    // The abandoned login's URL is still recorded and would satisfy browserHanded() too early.
    handed.clear();
    facebook().openSessionIfNeededWithPublishPermission(false, completes(failed), cancels(failed),
                                                        fails(failed));
    ASSERT_TRUE(browserHanded());
    browserReturns("public_profile,user_friends,email");
    // No confirm() is needed: the account lookup fails, so the login ends without an account to
    // show.
    ASSERT_TRUE(runUntil([&] { return failed->done(); }));
    EXPECT_EQ(failed->how, foundation::localizedString("HUD_MESSAGE_ERROR_07"));
    EXPECT_FALSE(facebook().isSessionOpen());
    EXPECT_FALSE(facebook().defaults().facebookID());

    // Facebook's own refusal in JSON: the application's try-again message.
    service.route("GET", "/facebook/me", CannedResponse::json({{"error", "nope"}}, 500));
    auto refused = ending();
    handed.clear();
    facebook().openSessionIfNeededWithPublishPermission(false, completes(refused), cancels(refused),
                                                        fails(refused));
    ASSERT_TRUE(browserHanded());
    browserReturns("public_profile,user_friends,email");
    ASSERT_TRUE(runUntil([&] { return refused->done(); }));
    // The try-again error of the account reload is mapped once more by the login.
    EXPECT_EQ(refused->how, foundation::localizedString("HUD_MESSAGE_ERROR_07"));
}

TEST_F(SocialSignInTest, AFacebookIdentityWithoutANameIsNoneAtAll) {
    // An image address that can't be used is dropped by itself; the id beside it is still stored.
    facebook().setCurrentFacebookID("fb-1", "Fumi", "token", "not a url ::");
    EXPECT_EQ(facebook().defaults().facebookID(), Text("fb-1"));
    EXPECT_FALSE(facebook().defaults().facebookProfileImageURLString());
    // A name of one blank counts as missing. The call also wipes the identity stored just above,
    // token included, instead of keeping the old one.
    facebook().setCurrentFacebookID("fb-1", " ", "token", std::nullopt);
    EXPECT_FALSE(facebook().defaults().facebookID());
    EXPECT_FALSE(facebook().defaults().facebookToken());
}

TEST_F(SocialSignInTest, AnOpenTwitterSessionIsRefreshed) {
    // Storing an identity with its tokens is what makes the open call below refresh the account
    // instead of starting a sign-in.
    twitter().setCurrentTwitterID("tw-1", "Old", "tw-token", "tw-secret", "old_name",
                                  "https://pbs.test/a_normal.png");
    // The "_normal" size suffix is cut from the stored address: a_normal.png becomes a.png.
    EXPECT_EQ(twitter().defaults().twitterProfileImageURLString(), Text("https://pbs.test/a.png"));
    service.route("GET", "/twitter/account/verify_credentials.json",
                  CannedResponse::json({{"screen_name", "new_name"}}));
    service.route(
        "GET", "/twitter/users/show.json",
        CannedResponse::json({{"id_str", "tw-1"}, {"name", ""}, {"screen_name", "new_name"}}));
    auto e = ending();
    twitter().openSessionIfNeededWithCompletion(completes(e), cancels(e), fails(e));
    ASSERT_TRUE(runUntil([&] { return e->done(); }));
    EXPECT_EQ(e->how, "completion");
    EXPECT_EQ(twitter().twitterScreenName(), Text("new_name"));
    EXPECT_EQ(twitter().twitterName(), Text("new_name")) << "no name: the screen name";
    // Neither answer carries a token, so the refresh has to keep the one stored before it.
    EXPECT_EQ(twitter().twitterToken(), Text("tw-token"));
    // The users/show answer names no image, so the earlier a.png gives way to the default picture.
    EXPECT_NE(twitter().twitterProfileImageURLString()->find("default_profile_6.png"),
              std::string::npos);
    // The first request shows the order: the credentials are verified before the profile is
    // fetched.
    auto verify = service.requests().front();
    EXPECT_EQ(verify.path, "/twitter/account/verify_credentials.json");
}

TEST_F(SocialSignInTest, WithoutATwitterSessionOrWhenItsRefreshFailsTheLoginFails) {
    auto none = ending();
    twitter().openSessionIfNeededWithCompletion(completes(none), cancels(none), fails(none));
    // The sign-in page needs a request token, which Twitter refuses here.
    ASSERT_TRUE(runUntil([&] { return none->done(); }));
    EXPECT_EQ(none->how, foundation::localizedString("HUD_MESSAGE_ERROR_27"));
    // A single request proves that the login stops at the refused token.
    ASSERT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(service.lastRequest()->path, "/twitter/oauth/request_token");

    // With an identity stored, the next call takes the refresh path, where the 401 below ends the
    // session as well as the attempt.
    twitter().setCurrentTwitterID("tw-1", "Tw", "tw-token", "tw-secret", "tw", std::nullopt);
    service.route("GET", "/twitter/account/verify_credentials.json",
                  CannedResponse::json({{"errors", Json::array({{{"code", 89}}})}}, 401));
    auto refused = ending();
    twitter().openSessionIfNeededWithCompletion(completes(refused), cancels(refused),
                                                fails(refused));
    ASSERT_TRUE(runUntil([&] { return refused->done(); }));
    EXPECT_EQ(refused->how, foundation::localizedString("HUD_MESSAGE_ERROR_27"));
    EXPECT_FALSE(twitter().isSessionOpen());

    // A screen name of blanks clears the whole session.
    twitter().setCurrentTwitterID("tw-1", "Tw", "tw-token", "tw-secret", "  ", std::nullopt);
    EXPECT_FALSE(twitter().defaults().twitterID());
    // The API client holds its own access token, so clearing the stored identity alone would not
    // be enough.
    EXPECT_TRUE(twitter().twitterAPI().accessToken().empty());
}

}  // namespace

namespace {

TEST_F(SocialSignInTest, TheConfirmationOffersAnotherAccountOrCancels) {
    service.route("GET", "/facebook/me", CannedResponse::json({{"id", "fb-7"}, {"name", "Fumi"}}));
    auto another = ending();
    // Asks for the publish scope within the first login, not as a later request on an open
    // session.
    facebook().openSessionWithPublishPermission(true, completes(another), cancels(another),
                                                fails(another));
    ASSERT_TRUE(browserHanded());
    EXPECT_NE(handed.find("publish_actions"), std::string::npos);
    browserReturns("public_profile,user_friends,email,publish_actions");
    // Another account: a fresh login on the library's own page, without a confirmation.
    handed.clear();
    ASSERT_TRUE(confirm(foundation::localizedString("ALERT_CONFIRM_LOGIN_ANOTHER")));
    ASSERT_TRUE(browserHanded());
    // Choosing another account drops the first one right away, so no session is open while the
    // second login waits for its answer.
    EXPECT_FALSE(facebook().isSessionOpen());
    browserReturns("public_profile,user_friends,email,publish_actions");
    // The completion arrives with no button pressed, which shows that the second login skips the
    // confirmation.
    ASSERT_TRUE(runUntil([&] { return another->done(); }));
    EXPECT_EQ(another->how, "completion");
    EXPECT_TRUE(facebook().hasPublishPermission());

    auto cancelled = ending();
    handed.clear();
    // The session from the first half is still open, yet this variant starts a new login where the
    // IfNeeded one can complete at once.
    facebook().openSessionWithPublishPermission(false, completes(cancelled), cancels(cancelled),
                                                fails(cancelled));
    ASSERT_TRUE(browserHanded());
    browserReturns("public_profile,user_friends,email");
    ASSERT_TRUE(confirm(foundation::localizedString("ACTION_SHEET_MENU_CANCEL")));
    EXPECT_EQ(cancelled->how, "cancellation");
    EXPECT_FALSE(facebook().isSessionOpen());
    // Cancelling at the confirmation leaves no identity stored: neither the account just found nor
    // the one from the first half.
    EXPECT_FALSE(facebook().defaults().facebookID());
}

}  // namespace
