/*
 * Checks how opened URLs are sorted into actions, button counts and download tracking, and when a
 * first launch opens the tracking page. The first fixture observes the URL scheme notification and
 * collects each user info, so a test can open a URL and compare both the answer and what was
 * posted. The second serves canned settings and looks at the URLs the application was asked to
 * open. The handlers are used as temporaries, so whatever has to last between calls is kept
 * outside them.
 */
#include "app/shell/LRVURLSchemeHandler.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellApplicationFixture.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/shell/LRVDownloadTrackingHandler.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/FacebookSession.h"

namespace {

using shelltest::ApplicationFixture;
using testsupport::CannedResponse;

class LRVURLSchemeHandlerTest : public ApplicationFixture {
  protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        // Registered after the base set-up, so the observer joins the environment this test runs
        // in. The handler appends a copy of the user info, which stays valid after the
        // notification is gone.
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, LRVRootScenesManager::kURLSchemeNotification, nullptr,
            [this](const foundation::Notification& n) { actions.push_back(n.userInfo); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is removed before the base class takes the
        // environment down and before the object dies.
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        ApplicationFixture::TearDown();
    }
    // Calls the handler directly with a source application and an empty annotation, so the sorting
    // can be tested without launching. The result is the handler's own answer to whether it took
    // the URL.
    bool open(const std::string& url) {
        return LRVURLSchemeHandler().application(ui::Application::sharedApplication(), url,
                                                 std::string("com.example.browser"), Json());
    }
    std::vector<Json> actions;
};

TEST_F(LRVURLSchemeHandlerTest, URLsAreSortedIntoTheirCases) {
    struct Case {
        const char* url;
        std::optional<Json> posted;  // the action's user info; nothing when none is posted
        bool answer;
    };
    // The host does not matter for ordinary actions: "open" and "x" give the same result for
    // "post/12". The path components become the action, "param1" and "param2" in order, while a
    // complete mail link puts its query into "param2" as an object.
    const Case cases[] = {
        {"lirvane://x/home", Json{{"action", "home"}}, true},
        {"lirvane://open/post/12", Json{{"action", "post"}, {"param1", "12"}}, true},
        {"lirvane://x/post/12", Json{{"action", "post"}, {"param1", "12"}}, true},
        {"lirvane://x/likelist/3/extra",
         Json{{"action", "likelist"}, {"param1", "3"}, {"param2", "extra"}}, true},
        {"lirvane://maillink/TOKEN?id=1&targetId=2&productId=3&expire=0",
         Json{{"action", "maillink"},
              {"param1", "TOKEN"},
              {"param2", {{"id", "1"}, {"targetId", "2"}, {"productId", "3"}, {"expire", "0"}}}},
         true},
        // The scheme of a mail link is not tested.
        {"other://maillink/T?id=1&targetId=2&productId=3&expire=0",
         Json{{"action", "maillink"},
              {"param1", "T"},
              {"param2", {{"id", "1"}, {"targetId", "2"}, {"productId", "3"}, {"expire", "0"}}}},
         true},
        // Without "expire" it is an action named after the token.
        {"lirvane://maillink/TOKEN?id=1&targetId=2&productId=3", Json{{"action", "TOKEN"}}, true},
        // More path components: an action too.
        {"lirvane://maillink/TOKEN/more?id=1&targetId=2&productId=3&expire=0",
         Json{{"action", "TOKEN"}, {"param1", "more"}}, true},
        // Counted, not routed.
        {"lirvane://x/oth_etc_pass_resend_lirvane_btn", std::nullopt, true},
        {"lirvane://x/oth_etc_safari_add_mail_lirvane_btn", std::nullopt, true},
        {"lirvane://x/oth_etc_safari_edit_mail_lirvane_btn", std::nullopt, true},
        // A mail's link: counted as its button, and the token handed on to the password.
        {"lirvane://x/oth_etc_pass_resend_lirvane_btn/T1",
         Json{{"action", "oth_etc_pass_resend_lirvane_btn"}, {"param1", "T1"}}, true},
        {"lirvane://x/oth_etc_safari_add_mail_lirvane_btn/T2",
         Json{{"action", "oth_etc_safari_add_mail_lirvane_btn"}, {"param1", "T2"}}, true},
        {"lirvane://x/oth_etc_safari_edit_mail_lirvane_btn/T3",
         Json{{"action", "oth_etc_safari_edit_mail_lirvane_btn"}, {"param1", "T3"}}, true},
        // Not for this application: the Facebook client, which has no session to take it.
        {"lirvane://donwloadtracking", std::nullopt, false},
        {"lirvane://x", std::nullopt, false},
        {"LIRVANE://x/home", std::nullopt, false},
        {"http://example.com/home", std::nullopt, false},
        {"not a url", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Without this, an action from the previous case would be counted against the present one.
        actions.clear();
        EXPECT_EQ(open(c.url), c.answer);
        if (c.posted) {
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0], *c.posted);
        } else {
            EXPECT_TRUE(actions.empty());
        }
    }
    // Each of the three button actions occurs twice in the table, once bare and once with a token,
    // and both forms are counted. That makes two stamps for each code.
    EXPECT_EQ(stamped("5101").size(), 2u);
    EXPECT_EQ(stamped("5240").size(), 2u);
    EXPECT_EQ(stamped("5160").size(), 2u);
    for (const auto& attributes : stamped("5101"))
        EXPECT_TRUE(attributes.is_null()) << "counted without attributes";
}

TEST_F(LRVURLSchemeHandlerTest, OpenedURLsReachTheApplicationDelegate) {
    launch();
    // Takes the longer way, from the application through its delegate to the handler, and without
    // a source application. The launch is needed because it puts the delegate in place.
    EXPECT_TRUE(ui::Application::sharedApplication().openURLFromOutside("lirvane://x/post/5",
                                                                        std::nullopt));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["action"], "post");
}

TEST_F(LRVURLSchemeHandlerTest, DownloadTrackingIsTakenOncePerInstallation) {
    // The path component after the host is kept as the celebrity's identifier and the query as one
    // unparsed string. Tracking also ends the first-launch state, and no action is posted for it.
    EXPECT_TRUE(open("lirvane://donwloadtracking/123?src=abc"));
    auto attribute = LRVUserLogAttribute::createInstance();
    EXPECT_FALSE(attribute.isFirstLaunch());
    EXPECT_EQ(attribute.downloadFromCelebrityId(), std::optional<std::string>("123"));
    EXPECT_EQ(attribute.downloadFromURL(), std::optional<std::string>("src=abc"));
    auto stamps = stamped("100");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]["CelebrityID"], "123");
    EXPECT_EQ(stamps[0]["URL"], "src=abc");
    EXPECT_TRUE(actions.empty());

    // The second URL is still answered with true, since it is meant for this application, but the
    // stored 123 stays and no further "100" stamp is added.
    EXPECT_TRUE(open("lirvane://donwloadtracking/456?src=other"));
    EXPECT_EQ(LRVUserLogAttribute::createInstance().downloadFromCelebrityId(),
              std::optional<std::string>("123"));
    EXPECT_EQ(stamped("100").size(), 1u);
}

class LRVDownloadTrackingHandlerTest : public ApplicationFixture {
  protected:
    // Settings that allow download tracking for this version, answered after `delay`
    // real seconds.
    void serveSettings(bool enabled, double delay = 0) {
        // The flag only changes the version in the answer: 99.0.0 lets the page open and 0.1.0
        // keeps it shut.
        auto response =
            CannedResponse::json({{"shop", {{"version", "1.0.0"}, {"ids", Json::array()}}},
                                  {"downloadTrackingForVersion", enabled ? "99.0.0" : "0.1.0"},
                                  {"rewardVisibledForVersion", "1.0.0"}});
        response.delaySeconds = delay;
        service.route("GET", "/storage/lirvane-settings/JSON/ios/application_v2.json", response);
    }
    static const std::vector<std::string>& opened() {
        return ui::Application::sharedApplication().openedURLs();
    }
    std::string page() const { return service.url("/urlscheme/downloadtracking/"); }
};

TEST_F(LRVDownloadTrackingHandlerTest, AFirstLaunchOpensThePageWhenTheSettingsAllowIt) {
    serveSettings(true);
    // The temporary handler is gone at the end of this statement, while the page opens only once
    // the settings have arrived, so the pending work must not depend on the handler object.
    LRVDownloadTrackingHandler().applicationDidFinishLaunching();
    ASSERT_TRUE(runUntil([] { return !opened().empty(); }));
    EXPECT_EQ(opened(), (std::vector<std::string>{page()}));
}

TEST_F(LRVDownloadTrackingHandlerTest, NothingOpensWhenTheSettingsForbidItOrComeLate) {
    // Forbidden.
    serveSettings(false);
    bool answered = false;
    LRVDownloadTrackingHandler().applicationDidFinishLaunching();
    // Doing nothing gives no signal to wait for. This separate reload shows when the settings have
    // been answered, so the check for an empty list is not made too early.
    LRVApplicationMetadata::reloadMetadataWithCompletion([&] { answered = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_TRUE(opened().empty());

    // Allowed, but answered after 3.1 s.
    serveSettings(true, 0.3);
    answered = false;
    LRVDownloadTrackingHandler().applicationDidFinishLaunching();
    LRVApplicationMetadata::reloadMetadataWithCompletion([&] { answered = true; }, nullptr);
    // The answer is held back in real time while this moves the application's clock by 3.1 s, so
    // the settings come too late for the launch although the test itself waits only briefly.
    advance(3.1);
    ASSERT_TRUE(runUntil([&] { return answered; }));
    // Runs whatever the answer has queued, so that a page opened late would be seen by the next
    // check.
    foundation::RunLoop::main().runPending();
    EXPECT_TRUE(opened().empty());
}

TEST_F(LRVDownloadTrackingHandlerTest, OnlyAFirstLaunchBeforeTheWelcomeTracks) {
    serveSettings(true);
    struct Case {
        bool welcomePassed;
        bool tracked;
        bool expected;
    };
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        foundation::UserDefaults::standard().setBool(c.welcomePassed,
                                                     "KEY_SHOW_FIRST_WELCOME_ALERT");
        // The value is set through one temporary and read through another, so it is kept outside
        // the handler. In the second case true is stored, but the welcome already passed still
        // makes the answer false.
        LRVDownloadTrackingHandler().setIsFirstLaunching(!c.tracked);
        EXPECT_EQ(LRVDownloadTrackingHandler().isFirstLaunching(), c.expected);
    }
}

}  // namespace
