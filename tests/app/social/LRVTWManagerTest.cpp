#include "app/social/LRVTWManager.h"

#include <gtest/gtest.h>

#include "app/social/LRVFacebookDefaults.h"
#include "app/social/LRVTwitterAuthViewController.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/kits/TwitterAccountStore.h"
#include "platform/kits/TwitterClient.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using Text = std::optional<std::string>;

// Stored values and the open session are set up by separate helpers, because the manager tells
// them apart: after `store` alone the values exist but isSessionOpen is still false.
class LRVTWManagerTest : public testsupport::Fixture {
  protected:
    static LRVTWManager& manager() { return LRVTWManager::sharedManager(); }
    // Only the two names vary between tests; the ID, tokens and picture are fixed so that
    // expectations can name them. Passing nullopt stands for a name that is absent, which is a
    // different case from an empty one.
    static void store(const Text& name, const Text& screenName) {
        auto& defaults = manager().defaults();
        defaults.setTwitterID("tw-1");
        defaults.setTwitterToken("tw-token");
        defaults.setTwitterTokenSecret("tw-secret");
        defaults.setTwitterName(name);
        defaults.setTwitterScreenName(screenName);
        defaults.setTwitterProfileImageURLString("https://pbs.test/tw.png");
    }
    // Installing a client is what opens the session; no sign-in or request is involved. The token
    // pair is the one `store` writes, so the client and the stored values describe the same user.
    static void openSession() {
        manager().setTwitterAPI(std::make_unique<kits::TwitterClient>(
            kits::TwitterClient::userClient("tw-token", "tw-secret")));
    }
};

TEST_F(LRVTWManagerTest, SessionValuesOnlyWhileTheSessionIsOpen) {
    store("TW Name", "tw_screen");
    EXPECT_FALSE(manager().isSessionOpen());
    // The values were stored just above, so an empty result here comes from the closed session and
    // not from missing data. The same getters answer once the client is installed below.
    for (const auto& value :
         {manager().twitterID(), manager().twitterName(), manager().twitterToken(),
          manager().twitterTokenSecret(), manager().twitterScreenName(),
          manager().twitterProfileImageURLString(), manager().displayProfileName()}) {
        EXPECT_FALSE(value);
    }

    openSession();
    EXPECT_EQ(manager().twitterID(), Text("tw-1"));
    EXPECT_EQ(manager().twitterName(), Text("TW Name"));
    EXPECT_EQ(manager().twitterToken(), Text("tw-token"));
    EXPECT_EQ(manager().twitterTokenSecret(), Text("tw-secret"));
    EXPECT_EQ(manager().twitterScreenName(), Text("tw_screen"));
    EXPECT_EQ(manager().twitterProfileImageURLString(), Text("https://pbs.test/tw.png"));
}

TEST_F(LRVTWManagerTest, DisplayProfileName) {
    struct Case {
        Text name;
        Text screenName;
        std::string shown;
    };
    // The name wins, then the screen name, and an empty name counts as a missing one: {"",
    // "tw_screen"} shows "tw_screen". With neither, the result is a present but empty string,
    // unlike the absent value a closed session gives.
    const Case cases[] = {
        {"TW Name", "tw_screen", "TW Name"},
        {"", "tw_screen", "tw_screen"},
        {std::nullopt, "tw_screen", "tw_screen"},
        {std::nullopt, std::nullopt, ""},
    };
    // One session serves all the cases. `store` rewrites the values underneath it, so the manager
    // has to read them at each call and not keep those it had when the session opened.
    openSession();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("no name"));
        store(c.name, c.screenName);
        EXPECT_EQ(manager().displayProfileName(), Text(c.shown));
    }
}

}  // namespace

namespace {

using testsupport::CannedResponse;

// Tweets against the stand-in Twitter, with the compose sheet as the fallback.
class LRVTWManagerShareTest : public LRVTWManagerTest {
  protected:
    void SetUp() override {
        LRVTWManagerTest::SetUp();
        service.useForAllEndpoints();
        foundation::Config::shared().set("twitter.consumerKey", "key");
        foundation::Config::shared().set("twitter.consumerSecret", "secret");
        foundation::Config::shared().set("site.baseURL", "https://site.test");
        window = std::make_shared<ui::Window>();
        // The helpers that look for a compose sheet or a sign-in page read this controller's
        // presentedViewController, so the window needs a root before a test starts sharing or
        // signing in.
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        store("TW Name", "tw_screen");
        openSession();
    }
    void TearDown() override {
        // The window goes first, so the views it holds are released before the base fixture is
        // torn down, in the reverse of the order they were set up.
        window.reset();
        LRVTWManagerTest::TearDown();
    }
    // Collects what the callbacks report. Completions and cancellations are counted, not flagged,
    // so a callback that ran twice gives 2 and fails a check for 1. The lambdas hold the Outcome
    // by reference, so it must outlive the call; loops take a fresh one for each case, as a used
    // one would already be done.
    struct Outcome {
        int completed = 0, cancelled = 0;
        std::optional<foundation::Error> error;
        bool done() const { return completed + cancelled > 0 || error; }
    };
    // `allow` decides what follows a refused tweet: false reports the error, true lets the manager
    // open the compose sheet for errors that permit it. The image is tiny because the tests count
    // images and do not look at their content.
    void share(const std::string& message, const Text& page, bool allow, Outcome& outcome) {
        manager().shareImage(
            graphics::Image(4, 4), message, page, allow, [&] { ++outcome.completed; },
            [&] { ++outcome.cancelled; },
            [&](const foundation::Error& error) { outcome.error = error; });
    }
    // Casting a null pointer gives null, so this returns null both when nothing is presented and
    // when something other than a compose sheet is. That makes it usable directly as a runUntil
    // condition.
    std::shared_ptr<ui::ComposeViewController> sheet() const {
        return std::dynamic_pointer_cast<ui::ComposeViewController>(
            window->rootViewController()->presentedViewController());
    }
    testsupport::StandInService service;
    std::shared_ptr<ui::Window> window;
};

TEST_F(LRVTWManagerShareTest, StatusText) {
    const std::string ninety(90, 'x');
    struct Case {
        std::string message;
        Text page;
        std::string status;
    };
    // The message is cut at 90, then joined to the page by a newline: ninety x's and a y lose the
    // y. A blank message drops out together with the newline, leaving the bare link. In the last
    // case the emoji counts as two UTF-16 units, 90 and 91, so it straddles the cut and 89 x's
    // remain.
    const Case cases[] = {
        {"hello", std::string("https://s/p/1"), "hello\nhttps://s/p/1"},
        {ninety + "y", std::string("https://s/p/1"), ninety + "\nhttps://s/p/1"},
        {"   ", std::string("https://s/p/1"), "https://s/p/1"},
        {"alone", std::nullopt, "alone"},
        // An emoji at the cut is kept whole or dropped whole.
        {std::string(89, 'x') + "\U0001F600", std::nullopt, std::string(89, 'x')},
    };
    service.route("POST", "/twitter/statuses/update_with_media.json",
                  CannedResponse::json({{"id_str", "1"}}));
    for (const auto& c : cases) {
        Outcome outcome;
        // With the fallback off, a refused tweet would arrive as an error and leave `completed` at
        // 0, instead of opening a sheet that waits for a press.
        share(c.message, c.page, false, outcome);
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.completed, 1);
        // The text is checked as the service received it, in the form field of the recorded
        // request, because the manager reports only that the tweet was completed.
        EXPECT_EQ(service.lastRequest()->formValue("status"), Text(c.status)) << c.message;
    }
}

TEST_F(LRVTWManagerShareTest, DuplicateStatusFailsWithItsMessage) {
    // Code 187 in the body selects the message, not the 403 alone. The service's own text "dup" is
    // not what the user sees; the localised string is, filled in with the signed-in screen name.
    service.route("POST", "/twitter/statuses/update_with_media.json",
                  CannedResponse::json({{"errors", {{{"code", 187}, {"message", "dup"}}}}}, 403));
    Outcome outcome;
    // The fallback is allowed here, yet the duplicate is still reported as an error and no sheet
    // opens. The last check of this test depends on passing true; with false it would prove
    // nothing.
    share("hello", std::string("https://s/p/1"), true, outcome);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->localizedDescription(),
              foundation::format(foundation::localizedString("HUD_MESSAGE_ERROR_25"), "tw_screen"));
    EXPECT_FALSE(sheet());
}

TEST_F(LRVTWManagerShareTest, OtherErrorsFailOrFallBackToTheComposeSheet) {
    // This answer stays in place for all three shares below, so their different endings come from
    // the fallback flag and the page alone.
    service.route("POST", "/twitter/statuses/update_with_media.json",
                  CannedResponse::json({{"errors", {{{"code", 89}, {"message", "bad"}}}}}, 401));
    Outcome refused;
    share("hello", std::nullopt, false, refused);
    ASSERT_TRUE(runUntil([&] { return refused.done(); }));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->localizedDescription(),
              foundation::localizedString("HUD_MESSAGE_ERROR_14"));

    // Without a share page the sheet carries the photo and the product's site.
    Outcome withoutPage;
    share("hello", std::nullopt, true, withoutPage);
    ASSERT_TRUE(runUntil([&] { return sheet() != nullptr; }));
    // Gives the presentation time to finish before the sheet is read or pressed.
    advance(1);
    EXPECT_EQ(sheet()->images().size(), 1u);
    EXPECT_EQ(sheet()->urls(), std::vector<std::string>{"https://site.test"});
    sheet()->pressCancel();
    // The next share waits for sheet() to be non-null, so the cancelled sheet has to be gone by
    // then; otherwise that wait would end on the old one.
    advance(1);
    ASSERT_TRUE(runUntil([&] { return withoutPage.done(); }));
    EXPECT_EQ(withoutPage.cancelled, 1);

    // With one it carries the page alone.
    Outcome withPage;
    share("hello", std::string("https://s/p/2"), true, withPage);
    ASSERT_TRUE(runUntil([&] { return sheet() != nullptr; }));
    advance(1);
    EXPECT_TRUE(sheet()->images().empty());
    EXPECT_EQ(sheet()->urls(), std::vector<std::string>{"https://s/p/2"});
    // The sheet receives the message by itself. The page travels as a URL beside it, not joined on
    // after a newline as in a direct tweet.
    EXPECT_EQ(sheet()->text(), "hello");
    sheet()->pressPost();
    advance(1);
    ASSERT_TRUE(runUntil([&] { return withPage.done(); }));
    EXPECT_EQ(withPage.completed, 1);
}

TEST_F(LRVTWManagerShareTest, InviteTweetsAtTheFriend) {
    // A refusal lets one call show two things: the error text made from code 187, and the tweet
    // itself, which the service records even though it turns it down.
    service.route("POST", "/twitter/statuses/update.json",
                  CannedResponse::json({{"errors", {{{"code", 187}, {"message", "dup"}}}}}, 403));
    std::optional<foundation::Error> failed;
    // The other two handlers may be null because this answer leads only to the failure handler.
    manager().inviteTwitterFriendWithScreenName(
        "friend", nullptr, nullptr, [&](const foundation::Error& error) { failed = error; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    // The message is filled in with the invited friend's name, whereas the duplicate error of a
    // shared photo names the user's own account.
    EXPECT_EQ(failed->localizedDescription(),
              foundation::format(foundation::localizedString("HUD_MESSAGE_ERROR_26"), "friend"));
    EXPECT_EQ(service.lastRequest()->formValue("status"),
              Text("@friend " + foundation::localizedString("LIRVANE_SNS_INVITE_MESSAGE") +
                   " https://site.test"));
    EXPECT_EQ(service.lastRequest()->formValue("trim_user"), Text("true"));
}

}  // namespace

namespace {

// Signing in on Twitter's page inside the application.
class LRVTWManagerSignInTest : public LRVTWManagerShareTest {
  protected:
    void SetUp() override {
        LRVTWManagerShareTest::SetUp();
        // The share fixture has just opened a session. Signing in must start without one, so that
        // an open session at the end can only come from the sign-in.
        manager().closeSession();
        foundation::Config::shared().set("twitter.oauthBaseURL", service.url("/auth"));
        // The token endpoints answer with form-encoded pairs, although the content type says HTML.
        // "req-1" is the request token the callback must bring back for the sign-in to go on.
        service.route("POST", "/auth/oauth/request_token",
                      CannedResponse::text("oauth_token=req-1&oauth_token_secret=s", "text/html"));
        service.route("GET", "/auth/oauth/authorize",
                      CannedResponse::text("<html><body>Sign in</body></html>", "text/html"));
        service.route("POST", "/auth/oauth/access_token",
                      CannedResponse::text("oauth_token=user-t&oauth_token_secret=user-s&user_id="
                                           "42&screen_name=alice",
                                           "text/html"));
        // The exchange supplies the ID, the screen name and the tokens; the display name "Alice"
        // and the picture come only from this second request.
        service.route(
            "GET", "/twitter/users/show.json",
            CannedResponse::json({{"id_str", "42"},
                                  {"name", "Alice"},
                                  {"screen_name", "alice"},
                                  {"profile_image_url", "http://img.test/a_normal.png"}}));
    }
    // The sign-in page is presented inside a navigation controller, so it takes two casts to reach
    // it. Null comes back if nothing is presented, if it is no navigation controller, or if
    // another page is on top.
    std::shared_ptr<LRVTwitterAuthViewController> page() const {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
            window->rootViewController()->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<LRVTwitterAuthViewController>(
                                navigation->topViewController())
                          : nullptr;
    }
    void signIn(Outcome& outcome) {
        manager().openSessionWithCompletion([&] { ++outcome.completed; },
                                            [&] { ++outcome.cancelled; },
                                            [&](const foundation::Error& e) { outcome.error = e; });
        // The wait also ends when the call has already finished, so a sign-in that fails before
        // showing its page is reported with its own error description and not as a mere timeout.
        ASSERT_TRUE(runUntil([&] { return page() != nullptr || outcome.done(); }));
        ASSERT_TRUE(page()) << (outcome.error ? outcome.error->description() : "no error");
        advance(1);
    }
    // The page's navigation to the callback address with `query`.
    bool navigate(const std::string& query) {
        // Asks the page directly, as its web view would before loading. False means the page has
        // taken the address as its callback and keeps the web view from loading it; true lets the
        // load go ahead.
        return page()->shouldLoadRequest(net::URLRequest("https://site.test/twitteroauth?" + query),
                                         ui::WebViewNavigationType::Other);
    }
};

TEST_F(LRVTWManagerSignInTest, CallbackMatchesSchemeHostAndPathExactly) {
    Outcome outcome;
    signIn(outcome);
    auto shown = page();
    // Titled by the network it signs in to, not by its address.
    EXPECT_EQ(shown->title(), foundation::localizedString("SETTING_FRIEND_TWITTER_LABEL"));
    EXPECT_NE(shown->URL().find("oauth_token=req-1"), std::string::npos);
    // Only the query may vary. The refused addresses below depart in the scheme, in a host that
    // runs on past the expected one, in a path that continues, and in the letter case of the path.
    EXPECT_TRUE(shown->isCallbackURL("https://site.test/twitteroauth?oauth_token=x"));
    EXPECT_FALSE(shown->isCallbackURL("http://site.test/twitteroauth"));
    EXPECT_FALSE(shown->isCallbackURL("https://SITE.test.evil/twitteroauth"));
    EXPECT_FALSE(shown->isCallbackURL("https://site.test/twitteroauth/more"));
    EXPECT_FALSE(shown->isCallbackURL("https://site.test/TwitterOAuth"));
    // An address on the right host but another path is ordinary browsing, so the web view is
    // allowed to load it.
    EXPECT_TRUE(shown->shouldLoadRequest(net::URLRequest("https://site.test/other"),
                                         ui::WebViewNavigationType::LinkClicked));
}

TEST_F(LRVTWManagerSignInTest, VerifierIsExchangedAndTheUserStored) {
    Outcome outcome;
    signIn(outcome);
    // The token equals the one the service issued, so the verifier is accepted. The page then
    // closes the navigation off with false while the manager exchanges the verifier and asks for
    // the user's details.
    EXPECT_FALSE(navigate("oauth_token=req-1&oauth_verifier=pin-9"));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_TRUE(manager().isSessionOpen());
    EXPECT_EQ(manager().twitterID(), Text("42"));
    EXPECT_EQ(manager().twitterName(), Text("Alice"));
    EXPECT_EQ(manager().twitterScreenName(), Text("alice"));
    // The "_normal" suffix is removed before storing: a_normal.png becomes a.png.
    EXPECT_EQ(manager().twitterProfileImageURLString(), Text("http://img.test/a.png"));
}

TEST_F(LRVTWManagerSignInTest, ForeignTokenOrMissingVerifierAborts) {
    // The first query has a verifier but a token that was not issued here; the second has the
    // right token and no verifier. Either fault must stop the sign-in before the exchange.
    for (const char* query : {"oauth_token=other&oauth_verifier=pin-9", "oauth_token=req-1"}) {
        Outcome outcome;
        signIn(outcome);
        EXPECT_FALSE(navigate(query));
        advance(1);
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        ASSERT_TRUE(outcome.error) << query;
        EXPECT_EQ(outcome.error->localizedDescription(),
                  foundation::localizedString("HUD_MESSAGE_ERROR_27"));
        // The service's record covers the whole test, so the second pass checks the first one's
        // requests again as well.
        for (const auto& request : service.requests())
            EXPECT_NE(request.path, "/auth/oauth/access_token") << "nothing is exchanged";
        EXPECT_FALSE(manager().isSessionOpen());
    }
}

TEST_F(LRVTWManagerSignInTest, ClosingThePageCancels) {
    Outcome outcome;
    signIn(outcome);
    ASSERT_TRUE(page()->completion());
    // The first call fetches the page's closing handler and the second runs it, as closing the
    // page would. The cancellation is counted by the time it returns, so no pumping is needed.
    page()->completion()();
    EXPECT_EQ(outcome.cancelled, 1);
    EXPECT_FALSE(outcome.error);
}

}  // namespace

namespace {

using kits::TwitterAccountStore;

// Sign-in with the accounts the device holds (a scripted device): reverse auth, the
// choice between accounts, and the device keeping a new session.
class LRVTWManagerDeviceTest : public LRVTWManagerSignInTest {
  protected:
    void SetUp() override {
        LRVTWManagerSignInTest::SetUp();
        device = std::make_shared<TwitterAccountStore::Device>();
        // The scripted device is set for the whole process, so TearDown takes it away again;
        // otherwise the next test would find its accounts.
        TwitterAccountStore::setDevice(device);
        routeReverseAuth(true, kTokens);
        // account() gives its credentials the prefix "dev-", which is what this handler looks for
        // in the signature header. An account with the token "stale" therefore gets the 401.
        service.route("GET", "/twitter/account/verify_credentials.json", [](const auto& request) {
            // Only a device's own credential verifies.
            if (request.header("Authorization").value_or("").find("oauth_token=\"dev-") ==
                std::string::npos)
                return CannedResponse::json({{"errors", {{{"code", 89}}}}}, 401);
            return CannedResponse::json({{"screen_name", "bob"}});
        });
        // Answers by the name asked for, so a test can tell which user the manager looked up:
        // "bob" gives ID 7 and Bob, any other name gives ID 42 and Alice.
        service.route("GET", "/twitter/users/show.json", [](const auto& request) {
            const std::string name = request.queryValue("screen_name").value_or("");
            return CannedResponse::json({{"id_str", name == "bob" ? "7" : "42"},
                                         {"name", name == "bob" ? "Bob" : "Alice"},
                                         {"screen_name", name},
                                         {"profile_image_url", "http://img.test/p_normal.png"}});
        });
    }
    // These tokens lack the "dev-" prefix on purpose of contrast: a session that holds "rev-t" was
    // exchanged, and one that holds "dev-bob" would still be using the device's own credential.
    static constexpr const char* kTokens =
        "oauth_token=rev-t&oauth_token_secret=rev-s&user_id=7&screen_name=bob";
    static constexpr const char* kHeader = "OAuth oauth_consumer_key=\"key\"";
    // The token endpoints, for the page and for reverse auth: whether the header is given,
    // and the exchange's answer (empty: refused).
    void routeReverseAuth(bool giveHeader, std::string exchangeAnswer) {
        // The page and reverse auth share this endpoint and are told apart by x_auth_mode. The
        // flag is captured by value because the service keeps the handler after this function has
        // returned.
        service.route("POST", "/auth/oauth/request_token", [giveHeader](const auto& request) {
            if (request.formValue("x_auth_mode") == Text("reverse_auth")) {
                return giveHeader ? CannedResponse::text(kHeader, "text/plain")
                                  : CannedResponse::text("no", "text/plain", 401);
            }
            return CannedResponse::text("oauth_token=req-1&oauth_token_secret=s", "text/html");
        });
        // Reverse auth is recognised by the parameter field. It succeeds only if the header from
        // the first step comes back unchanged and the target is the consumer key "key"; without
        // that field the request is the page's verifier exchange and gets Alice's tokens.
        service.route("POST", "/auth/oauth/access_token", [exchangeAnswer](const auto& request) {
            if (auto header = request.formValue("x_reverse_auth_parameters")) {
                if (exchangeAnswer.empty() || *header != kHeader ||
                    request.formValue("x_reverse_auth_target") != Text("key"))
                    return CannedResponse::text("refused", "text/plain", 401);
                return CannedResponse::text(exchangeAnswer, "text/html");
            }
            return CannedResponse::text(
                "oauth_token=user-t&oauth_token_secret=user-s&user_id=42&screen_name=alice",
                "text/html");
        });
    }
    void TearDown() override {
        TwitterAccountStore::setDevice(nullptr);
        LRVTWManagerSignInTest::TearDown();
    }
    // Derives all the fields from one name: "bob" gives id-bob, bob, dev-bob and dev-secret-bob.
    static kits::DeviceTwitterAccount account(const std::string& name) {
        return {"id-" + name, name, "dev-" + name, "dev-secret-" + name};
    }
    // Starts the same call as signIn but does not wait for the page, since accounts on the device
    // may bring up an alert or a sheet first.
    void login(Outcome& outcome) {
        manager().openSessionWithCompletion([&] { ++outcome.completed; },
                                            [&] { ++outcome.cancelled; },
                                            [&](const foundation::Error& e) { outcome.error = e; });
    }
    // Presses the alert button titled by `key` and lets the alert close.
    void pressAlertButton(const char* key) {
        ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        advance(0.5);
        auto alert = KVTCustomAlertView::currentAlertView();
        for (const auto& button : alert->buttons()) {
            // Buttons are found by their localised title, so a test does not depend on their
            // order. The function returns at the first match, and the failure after the loop is
            // reached only when no button has that title.
            if (button->currentTitle() == Text(foundation::localizedString(key))) {
                button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
                advance(0.5);
                return;
            }
        }
        FAIL() << "no button " << key;
    }
    // Hides the compose-sheet helper of the same name for the device tests. An action sheet is a
    // view directly in the window, so it is searched for among the subviews and not among
    // presented controllers.
    std::shared_ptr<ui::ActionSheet> sheet() const {
        for (const auto& view : window->subviews()) {
            if (auto shown = std::dynamic_pointer_cast<ui::ActionSheet>(view))
                return shown;
        }
        return nullptr;
    }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t count = 0;
        // Adds one for each exact path match. The count runs from the start of the test, so an
        // expectation must include the requests of earlier steps.
        for (const auto& request : service.requests())
            count += request.path == path;
        return count;
    }
    std::shared_ptr<TwitterAccountStore::Device> device;
};

TEST_F(LRVTWManagerDeviceTest, ADeviceAccountSignsInThroughReverseAuth) {
    Outcome outcome;
    manager().openSessionWithSystemAccount(
        account("bob"), [&] { ++outcome.completed; },
        [&](const foundation::Error& e) { outcome.error = e; });
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    ASSERT_EQ(outcome.completed, 1) << outcome.error->description();
    EXPECT_EQ(manager().twitterID(), Text("7"));
    EXPECT_EQ(manager().twitterName(), Text("Bob"));
    // The stored tokens are the exchanged pair. Had the manager kept the credential it was handed,
    // these would read dev-bob and dev-secret-bob.
    EXPECT_EQ(manager().twitterToken(), Text("rev-t"));
    EXPECT_EQ(manager().twitterTokenSecret(), Text("rev-s"));
    EXPECT_EQ(manager().displayAccountIDOrProfileName(), Text("@bob"));
    EXPECT_EQ(manager().twitterProfileImageURLString(), Text("http://img.test/p.png"));
    // The exchange was signed with the device's credential, the header asked for by the
    // application alone.
    for (const auto& request : service.requests()) {
        const auto authorization = request.header("Authorization").value_or("");
        if (request.formValue("x_auth_mode")) {
            EXPECT_EQ(authorization.find("oauth_token="), std::string::npos);
        }
        if (request.formValue("x_reverse_auth_parameters")) {
            EXPECT_NE(authorization.find("oauth_token=\"dev-bob\""), std::string::npos);
        }
    }
}

TEST_F(LRVTWManagerDeviceTest, ReverseAuthFailuresCloseTheSession) {
    // One row per point where reverse auth can break off. The device is asked to renew its
    // credential only when the exchange answers without a token or a secret; a refused header,
    // check or exchange gives 0 renewals. If the renewal reports an error, its text is chosen from
    // that error, otherwise the user is told to try again.
    struct Case {
        const char* name;
        bool giveHeader;
        std::string exchangeAnswer;
        std::optional<foundation::Error> renewError;
        kits::DeviceTwitterAccount account;
        std::string description;
        int renewals;
    };
    const std::string exchangeFailed = foundation::localizedString("HUD_MESSAGE_ERROR_27");
    const Case cases[] = {
        {"header refused", false, kTokens, std::nullopt, account("bob"), exchangeFailed, 0},
        {"credential not verified",
         true,
         kTokens,
         std::nullopt,
         {"id-x", "bob", "stale", "s"},
         foundation::localizedString("HUD_MESSAGE_ERROR_04"),
         0},
        {"exchange refused", true, "", std::nullopt, account("bob"), exchangeFailed, 0},
        {"no token: renewal with its error", true, "user_id=7&screen_name=bob",
         foundation::Error(kits::kAccountStoreErrorDomain, 3), account("bob"),
         foundation::localizedString("HUD_MESSAGE_ERROR_10"), 1},
        {"no secret: renewal without error", true, "oauth_token=rev-t&user_id=7&screen_name=bob",
         std::nullopt, account("bob"), LRVUtilities::tryAgainError().localizedDescription(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass closed the session, so it is opened again each time. Without that, the
        // closed session checked at the end would say nothing about this case.
        store("Old", "old");
        openSession();
        // The device adds up its renewals, so the count is reset for each case.
        device->renewals = 0;
        device->renewError = c.renewError;
        routeReverseAuth(c.giveHeader, c.exchangeAnswer);
        Outcome outcome;
        manager().openSessionWithSystemAccount(
            c.account, [&] { ++outcome.completed; },
            [&](const foundation::Error& e) { outcome.error = e; });
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->localizedDescription(), c.description);
        EXPECT_FALSE(manager().isSessionOpen());
        EXPECT_EQ(device->renewals, c.renewals);
    }
}

TEST_F(LRVTWManagerDeviceTest, OneAccountIsOfferedForConfirmation) {
    // The three blocks below run in order on one manager: the first signs bob in, the second
    // relies on that session still being open, and the third counts requests made since the start.
    device->accounts = {account("bob")};
    {
        Outcome outcome;
        login(outcome);
        ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
                  Text(foundation::localizedString("ALERT_CONFIRM_LOGIN") + "\n@bob"));
        pressAlertButton("ALERT_BUTTON_OK");
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.completed, 1);
        EXPECT_EQ(manager().twitterScreenName(), Text("bob"));
    }
    {
        // Cancel keeps the session held.
        Outcome outcome;
        login(outcome);
        pressAlertButton("ACTION_SHEET_MENU_CANCEL");
        // Checked at once, because pressAlertButton has already let the alert close.
        EXPECT_EQ(outcome.cancelled, 1);
        EXPECT_TRUE(manager().isSessionOpen());
    }
    {
        // Another account: the page, with no hint.
        Outcome outcome;
        login(outcome);
        pressAlertButton("ALERT_CONFIRM_LOGIN_ANOTHER");
        ASSERT_TRUE(runUntil([&] { return page() != nullptr; }));
        // The first block's reverse auth asked for its header here once, the cancelled login asked
        // for nothing, and the page now asks for its request token: 1 + 0 + 1 = 2.
        EXPECT_EQ(requestsTo("/auth/oauth/request_token"), 2u) << "one reverse auth, one page";
        EXPECT_EQ(page()->URL().find("screen_name"), std::string::npos);
        EXPECT_FALSE(outcome.done());
    }
}

TEST_F(LRVTWManagerDeviceTest, SeveralAccountsAreChosenInASheet) {
    device->accounts = {account("ann"), account("bob")};
    store("Old", "old");
    openSession();
    Outcome cancelled;
    login(cancelled);
    ASSERT_TRUE(runUntil([&] { return sheet() != nullptr; }));
    auto shown = sheet();
    EXPECT_EQ(shown->title(), Text("Select twitter account"));
    // Two accounts in the device's order, then the choice of another account, then cancel: indexes
    // 0 and 1, 2, and 3. With more accounts the last two would move up.
    ASSERT_EQ(shown->numberOfButtons(), 4);
    EXPECT_EQ(shown->buttonTitleAtIndex(0), Text("@ann"));
    EXPECT_EQ(shown->buttonTitleAtIndex(1), Text("@bob"));
    EXPECT_EQ(shown->buttonTitleAtIndex(2),
              Text(foundation::localizedString("ALERT_CONFIRM_LOGIN_ANOTHER")));
    EXPECT_EQ(shown->cancelButtonIndex(), 3);
    // Cancelling the sheet also ends the session held.
    shown->pressButtonAtIndex(3);
    ASSERT_TRUE(runUntil([&] { return cancelled.done(); }));
    EXPECT_EQ(cancelled.cancelled, 1);
    // Here the two choosers differ: cancelling the alert for a single account leaves the session
    // open, while cancelling this sheet closes it.
    EXPECT_FALSE(manager().isSessionOpen());

    Outcome chosen;
    login(chosen);
    ASSERT_TRUE(runUntil([&] { return sheet() != nullptr; }));
    sheet()->pressButtonAtIndex(1);
    ASSERT_TRUE(runUntil([&] { return chosen.done(); }));
    EXPECT_EQ(chosen.completed, 1);
    EXPECT_EQ(manager().twitterScreenName(), Text("bob"));
}

TEST_F(LRVTWManagerDeviceTest, RefusedAccessIsShownThenCancels) {
    // The device does hold an account, so what stops the sign-in is the refused access and not an
    // empty list.
    device->grantsAccess = false;
    device->accounts = {account("bob")};
    Outcome outcome;
    login(outcome);
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              Text(foundation::localizedString("HUD_MESSAGE_ERROR_23")));
    pressAlertButton("ALERT_BUTTON_OK");
    // The refusal was already shown in the alert, so the caller gets a cancellation and not an
    // error to show again.
    EXPECT_EQ(outcome.cancelled, 1);
    EXPECT_EQ(service.requestCount(), 0u) << "the page is not offered";
}

TEST_F(LRVTWManagerDeviceTest, AScreenNameUsesItsDeviceAccountElseThePage) {
    device->accounts = {account("ann"), account("bob")};
    // The service's screen name is on the device: no question asked.
    Outcome outcome;
    manager().openSessionForTwitterScreenNameIfNeeded(
        "bob", [&] { ++outcome.completed; }, [&] { ++outcome.cancelled; },
        [&](const foundation::Error& e) { outcome.error = e; });
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.completed, 1);
    EXPECT_EQ(manager().twitterScreenName(), Text("bob"));
    // One exchange so far. The refresh below must leave this count as it is, which shows that it
    // did not go through reverse auth again.
    EXPECT_EQ(requestsTo("/auth/oauth/access_token"), 1u);

    // The open session is that user's: a refresh only.
    const auto before = service.requestCount();
    Outcome refreshed;
    // The session left by reverse auth holds "rev-t", which the scripted verification refuses. A
    // client with a "dev-" token takes its place so that the open session verifies as bob.
    manager().setTwitterAPI(std::make_unique<kits::TwitterClient>(
        kits::TwitterClient::userClient("dev-bob", "dev-secret-bob")));
    manager().openSessionForTwitterScreenNameIfNeeded(
        "bob", [&] { ++refreshed.completed; }, nullptr, nullptr);
    ASSERT_TRUE(runUntil([&] { return refreshed.done(); }));
    EXPECT_EQ(requestsTo("/auth/oauth/access_token"), 1u);
    EXPECT_EQ(service.requestCount(), before + 2) << "verify and user information";

    // A name the device does not hold, or whose reverse auth fails: the page with the hint.
    device->accounts = {{"id-x", "carol", "stale", "stale"}};
    // "dave" is not on the device. "carol" is, but her token "stale" fails verification, so the
    // manager moves on to the page by itself and reports no error to the caller.
    for (const char* name : {"dave", "carol"}) {
        SCOPED_TRACE(name);
        Outcome paged;
        manager().openSessionForTwitterScreenNameIfNeeded(
            name, [&] { ++paged.completed; }, [&] { ++paged.cancelled; },
            [&](const foundation::Error& e) { paged.error = e; });
        ASSERT_TRUE(runUntil([&] { return page() != nullptr; }));
        EXPECT_NE(page()->URL().find(std::string("screen_name=") + name), std::string::npos);
        EXPECT_FALSE(paged.done());
        // The page is still waiting for the user, so it is dismissed by hand. The next pass waits
        // for page() to be non-null and must not find this one.
        window->rootViewController()->dismissViewControllerAnimated(false, nullptr);
        advance(1);
    }
}

TEST_F(LRVTWManagerDeviceTest, AStoredSessionIsKeptOnTheDevice) {
    Outcome outcome;
    // The device starts with no accounts, so the login goes straight to the page, as signIn
    // expects.
    signIn(outcome);
    EXPECT_FALSE(navigate("oauth_token=req-1&oauth_verifier=pin-9"));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    // The device is waited for separately, because the account may be added only after the sign-in
    // has reported completion.
    ASSERT_TRUE(runUntil([&] { return !device->accounts.empty(); }));
    ASSERT_EQ(device->accounts.size(), 1u);
    EXPECT_EQ(device->accounts[0].username, "alice");
    EXPECT_EQ(device->accounts[0].token, "user-t");
    EXPECT_EQ(device->accounts[0].tokenSecret, "user-s");
    // Storing the same user again leaves the device as it was.
    manager().setCurrentTwitterID("42", "Alice", "user-t", "user-s", "alice", std::nullopt);
    // Leaves time for a late addition to show up before the accounts are counted.
    advance(0.1);
    EXPECT_EQ(device->accounts.size(), 1u);
}

}  // namespace

namespace {

using SecureDefaultsTest = testsupport::Fixture;

TEST_F(SecureDefaultsTest, TokensLiveInTheKeychainNotTheUserDefaults) {
    auto& defaults = foundation::UserDefaults::standard();
    LRVTwitterDefaults twitter;
    twitter.setTwitterToken("tw-token");
    twitter.setTwitterTokenSecret("tw-secret");
    twitter.setTwitterID("tw-1");
    // The values are looked up by their raw key, "class.property", past the class that wrote them.
    // The ID, which is no secret, is found there under the same pattern, so an empty result for
    // the tokens is not due to a wrong key.
    EXPECT_FALSE(defaults.objectForKey("LRVTwitterDefaults.twitterToken"));
    EXPECT_FALSE(defaults.objectForKey("LRVTwitterDefaults.twitterTokenSecret"));
    EXPECT_EQ(defaults.stringForKey("LRVTwitterDefaults.twitterID"), Text("tw-1"));
    // A new object reads the tokens back, so they come from the keychain and not from a field of
    // the one that stored them.
    EXPECT_EQ(LRVTwitterDefaults().twitterToken(), Text("tw-token"));
    EXPECT_EQ(LRVTwitterDefaults().twitterTokenSecret(), Text("tw-secret"));
    // Storing an absent value removes the token, so a later read finds nothing.
    twitter.setTwitterToken(std::nullopt);
    EXPECT_FALSE(twitter.twitterToken());

    // An earlier version's clear token moves into the keychain on first reading.
    defaults.setObject("old-fb-token", "LRVFacebookDefaults.facebookToken");
    LRVFacebookDefaults facebook;
    // This read does the moving: it returns the old value, takes it out of the user defaults and
    // leaves it where the new object below can find it.
    EXPECT_EQ(facebook.facebookToken(), Text("old-fb-token"));
    EXPECT_FALSE(defaults.objectForKey("LRVFacebookDefaults.facebookToken"));
    EXPECT_EQ(LRVFacebookDefaults().facebookToken(), Text("old-fb-token"));
}

}  // namespace

namespace {

TEST_F(LRVTWManagerSignInTest, AuthorisationPageScreenshot) {
    // Replaces the plain page of the fixture, and must do so before signIn, which loads it. The
    // link is only there to be drawn; the test does not follow it.
    service.route("GET", "/auth/oauth/authorize",
                  CannedResponse::text("<html><body><h1>Authorize Lirvane</h1>"
                                       "<p>Lirvane would like to use your account.</p>"
                                       "<a href=\"https://site.test/twitteroauth?oauth_token=req-1"
                                       "&oauth_verifier=v\">Authorize app</a></body></html>",
                                       "text/html"));
    Outcome outcome;
    signIn(outcome);
    // The page fades in once it has loaded.
    ASSERT_TRUE(runUntil([&] { return !page()->webView()->isLoading(); }));
    advance(1);
    // A page caught halfway through its fade would differ from the reference picture, so the test
    // stops here with a clear cause instead of a failed comparison.
    ASSERT_GT(page()->webView()->alpha(), 0.99);
    // Layout still pending is carried out first, so that the capture shows the views in their
    // final places.
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "share/twitter_authorisation.png"));
}

}  // namespace
