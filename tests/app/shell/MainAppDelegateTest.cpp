/*
 * Drives the application delegate through launches, activations and arriving pushes, and checks
 * what it leaves behind: crash-report lines, recorded kit calls, user defaults, posted
 * notifications and alerts. The fixture observes the push notification before a test launches the
 * application, so even a push posted during launch is kept in order of arrival. State that the
 * launch reads, such as a stored member, fakes or endpoint settings, has to be prepared before the
 * launch call. Tests then move the application between active, inactive and background, since the
 * delegate treats a push by that state. Where each row of a table needs an untouched application,
 * the test restarts the fixture itself.
 */
#include "app/shell/MainAppDelegate.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellApplicationFixture.h"
#include "app/service/FakeAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/PushOpenManager.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/LRVPushDataManager.h"
#include "app/usage/FakeUserLog.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/AdKit.h"

namespace {

using shelltest::ApplicationFixture;

constexpr const char* kPushKey = ui::UIApplicationLaunchOptionsRemoteNotificationKey;

// The observer is registered under the fixture's own address, which is also the key for removing
// it again.
class MainAppDelegateTest : public ApplicationFixture {
  protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        // Registered here and not in the tests, because a launch push is posted at the first
        // activation, inside launch().
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, LRVRootScenesManager::kPushNotification, nullptr,
            [this](const foundation::Notification& n) { pushes.push_back(n.userInfo); });
    }
    // The observer's lambda holds a bare pointer to the fixture, so it is removed before the
    // fixture goes away; a later post would otherwise call into a destroyed object.
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        ApplicationFixture::TearDown();
    }

    static ui::Application& app() { return ui::Application::sharedApplication(); }

    // The userInfo of each observed push, oldest first. Neither SetUp nor TearDown empties it, so
    // a test that restarts the fixture or checks several pushes clears it itself.
    std::vector<Json> pushes;
};

// The labels of the launch's crash-report lines, in order, among the other lines.
TEST_F(MainAppDelegateTest, LaunchRunsItsStepsInOrderWithTheirCrashReportLines) {
    launch();
    const std::vector<std::string> labels = {
        "didFinishLaunchingWithOptions: CrashReporter started",
        "didFinishLaunchingWithOptions: Migrated",
        "didFinishLaunchingWithOptions: LRVAccountManager didLaunchWithOptions",
        "didFinishLaunchingWithOptions: setApperrances",
        "didFinishLaunchingWithOptions: DonwloadTracking",
        "didFinishLaunchingWithOptions: Push",
        "didFinishLaunchingWithOptions: Incentive applicationDidFinishLaunching",
        "didFinishLaunchingWithOptions: finished",
        "applicationDidBecomeActive: applicationMetadata reloaded",
        "applicationDidBecomeActive: push",
        "applicationDidBecomeActive: filter execute",
    };
    // Kept in a local, as the iterators below must stay valid through the whole search.
    auto lines = crashLines();
    auto at = lines.begin();
    for (const auto& label : labels) {
        // The search goes on from the last match, so other lines may stand in between, but a label
        // written too early counts as missing. A line must hold both the label and the " line "
        // part to match.
        at = std::find_if(at, lines.end(), [&](const std::string& line) {
            return line.find(" $ MainAppDelegate: " + label) != std::string::npos &&
                   line.find(" line ") != std::string::npos;
        });
        ASSERT_NE(at, lines.end()) << "missing or out of order: " << label;
        // Steps past the matched line, so that one line cannot satisfy two labels.
        ++at;
    }

    // The crash reporter and the ad kit start first; the migration passed.
    auto calls = kits::KitRecorder::shared().events("crashReporter");
    // Stops the test here when nothing was recorded, as front() on an empty list is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().call, "start");
    EXPECT_TRUE(kits::AdKit::shared().isStarted());
    std::vector<Json> migrated;
    // Collects the values in the order they were set, so the comparison below checks their
    // sequence as well as their number.
    for (const auto& call : calls) {
        if (call.call == "setBoolValue" && call.arguments["key"] == "isMigrated")
            migrated.push_back(call.arguments["value"]);
        if (call.call == "setUserIdentifier") {
            // The identifier is the six-character text, not a JSON null.
            EXPECT_EQ(call.arguments["identifier"], "(null)") << "a device-only user";
        }
    }
    // The flag goes to false first and to true afterwards. A launch that left it at false, or
    // wrote it once, would fail here.
    EXPECT_EQ(migrated, (std::vector<Json>{false, true}));

    // Pushes of the three kinds, and the launch stamps.
    ASSERT_TRUE(app().currentUserNotificationSettings());
    // 7 is 1 + 2 + 4, one bit for each of the three kinds.
    EXPECT_EQ(app().currentUserNotificationSettings()->types, 7u);
    EXPECT_TRUE(app().isRegisteredForRemoteNotifications());
    EXPECT_EQ(stamped("100000").size(), 1u);
    EXPECT_EQ(stamped("100020").size(), 1u) << "the device-only launch stamp";
}

// A registered default answers a lookup but is absent from the persistent values. The test
// therefore reads the values through the normal getters first and then looks for the same keys in
// what is stored.
TEST_F(MainAppDelegateTest, LegacyDefaultsAreRegisteredNotStored) {
    launch();
    auto& defaults = foundation::UserDefaults::standard();
    // Compared as JSON, so the type counts too: a boolean false would not equal the text.
    EXPECT_EQ(defaults.objectForKey("is_explanation"), Json("NO")) << "a text, not a boolean";
    EXPECT_EQ(defaults.integerForKey("badge_num"), 0);
    EXPECT_EQ(defaults.integerForKey("release_num"), 1);
    EXPECT_EQ(defaults.integerForKey("wallpapers_count"), 3);
    EXPECT_TRUE(defaults.boolForKey("KEY_SHOW_FIRST_SCREEN_ALERT"));
    auto data = defaults.dataForKey("wallpapers");
    ASSERT_TRUE(data);
    // The wallpapers are kept as keyed-archive bytes and have to be unarchived before they can be
    // counted. Their number, 3, agrees with wallpapers_count above.
    auto wallpapers = foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(wallpapers);
    Json list = wallpapers->toJson();
    ASSERT_TRUE(list.is_array());
    // An assertion and not an expectation, because list[0] is read next.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["name"], "Morning");
    Json stored = defaults.persistentValues();
    for (const char* key : {"is_explanation", "badge_num", "wallpapers", "wallpapers_count"})
        EXPECT_FALSE(stored.contains(key)) << key;
}

// The launch sets class-wide values, so the alert is made after it and takes them without setting
// any of its own.
TEST_F(MainAppDelegateTest, AlertsAndTitleLabelsTakeTheLaunchAppearance) {
    launch();
    auto alert =
        KVTCustomAlertView::alertViewWithTitle(std::string("Title"), std::string("Message"));
    alert->addCancelButtonWithTitle("Cancel", nullptr);
    alert->addButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
    ASSERT_EQ(KVTCustomAlertView::currentAlertView(), alert);
    EXPECT_FLOAT_EQ(alert->messageMaximumHeight(), 400);
    EXPECT_EQ(alert->titleFont().pointSize(), 19);
    EXPECT_TRUE(alert->titleFont().bold());
    EXPECT_EQ(alert->messageFont().pointSize(), 14);
    EXPECT_EQ(alert->titleAlign(), 1);
    EXPECT_EQ(alert->messageAlign(), 1);
    EXPECT_EQ(alert->labelAlignMode(), 1);
    EXPECT_EQ(alert->backgroundImageResizableInsets(), (graphics::EdgeInsets{10, 10, 10, 10}));
    // Buttons keep the order in which they were added: index 0 is Cancel, index 1 is OK.
    auto cancel = alert->buttons().at(0);
    auto normal = alert->buttons().at(1);
    EXPECT_EQ(cancel->buttonFontColorCancel(), graphics::Color::gray());
    EXPECT_EQ(normal->buttonFontColorNormal(), graphics::Color::white());
    EXPECT_EQ(normal->imageResizableInsets(), (graphics::EdgeInsets{5, 5, 5, 5}));
    // A value set on the alert itself wins over the class-wide one.
    auto own = KVTCustomAlertView::alertViewWithTitle(std::nullopt, std::string("Own"));
    own->setMessageMaximumHeight(150);
    own->addButtonWithTitle("OK", nullptr);
    // The first alert is still on screen, so this one has to wait its turn. Dismissing the first
    // makes it current after a while, which is why the test runs the loop until then.
    own->showWithMaskType(1);
    alert->dismiss();
    ASSERT_TRUE(runUntil([&] { return KVTCustomAlertView::currentAlertView() == own; }));
    // 150 is the alert's own value; the class-wide one, 400, would show here if it had won.
    EXPECT_FLOAT_EQ(own->messageMaximumHeight(), 150);
}

TEST_F(MainAppDelegateTest, AMemberGivesTheCrashReporterItsIdentifier) {
    // Stored before the launch, because the delegate passes on the identifier while launching.
    accounttest::storeMember(4711);
    launch();
    std::vector<Json> identifiers;
    for (const auto& call : kits::KitRecorder::shared().events("crashReporter")) {
        if (call.call == "setUserIdentifier")
            identifiers.push_back(call.arguments["identifier"]);
    }
    // The numeric identifier 4711 arrives as text, and the whole list is compared, so a second
    // call would fail.
    EXPECT_EQ(identifiers, (std::vector<Json>{"4711"}));
    EXPECT_EQ(stamped("100010").size(), 1u) << "the member launch stamp";
}

// How each arrival of a push is handled: the four rows of the application's states.
TEST_F(MainAppDelegateTest, PushesAreHandledByTheApplicationsState) {
    const Json payload = {{"aps", {{"alert", "New photo"}}},
                          {"url", "lirvane://x/notification"},
                          {"s_push_id", "p-1"}};
    // Launched carries the payload in the launch options. The other three deliver it to a running
    // application: in front, in the background, or inactive after resignActive(), which the
    // delegate takes as the user opening the push.
    enum class Arrival { Launched, Active, Background, Opened };
    struct Case {
        Arrival arrival;
        bool soundAndBadge;
        // False for Launched as well, although that row does post: its notification has the URL
        // without the text and is checked in a branch of its own.
        bool routedWithContent;
    };
    const Case cases[] = {
        {Arrival::Launched, false, false},
        {Arrival::Active, true, false},
        {Arrival::Background, true, false},
        {Arrival::Opened, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.arrival));
        // The test framework has already run SetUp once, so each row ends the running fixture
        // before starting another. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        // This row does not clear the recorded pushes. It relies on coming first, since the Opened
        // row leaves one entry behind.
        if (c.arrival == Arrival::Launched) {
            launch(Json{{kPushKey, payload}});
        } else {
            launch();
            // Drops whatever the launch itself posted, so that the checks below see this push
            // alone.
            pushes.clear();
            if (c.arrival == Arrival::Background)
                app().enterBackground();
            if (c.arrival == Arrival::Opened)
                app().resignActive();
            delegate->applicationDidReceiveRemoteNotification(app(), payload, nullptr);
        }
        // One sound and a badge going from 0 to 1 for Active and Background; no sound and a badge
        // of 0 for Launched and Opened.
        EXPECT_EQ(media::SystemSound::playedSounds().size(), c.soundAndBadge ? 1u : 0u);
        EXPECT_EQ(app().applicationIconBadgeNumber(), c.soundAndBadge ? 1 : 0);
        // The push is reported in all four states, including those in which it is not routed.
        ASSERT_EQ(PushOpenManager::sharedManager().paramsList().size(), 1u);
        EXPECT_EQ(PushOpenManager::sharedManager().paramsList()[0]["pushIdentifier"], "p-1");
        // The whole list is compared, so a second stamp or an additional field fails as well.
        EXPECT_EQ(stamped("4610"), (std::vector<Json>{{{"push_id", "p-1"},
                                                       {"content", "New photo"},
                                                       {"os", "i"},
                                                       {"action_type", "push"}}}));
        if (c.arrival == Arrival::Launched) {
            // Posted at the first activation, with the URL only.
            EXPECT_EQ(pushes, (std::vector<Json>{{{"pushURL", "lirvane://x/notification"}}}));
        } else if (c.routedWithContent) {
            EXPECT_EQ(pushes, (std::vector<Json>{{{"pushURL", "lirvane://x/notification"},
                                                  {"pushContet", "New photo"}}}));
        } else {
            EXPECT_TRUE(pushes.empty());
        }
    }
}

// The steps share one launch and depend on their order: the first two need the inactive state, in
// which a push is routed, and the later ones run after the application has become active again.
TEST_F(MainAppDelegateTest, PushEdgeCases) {
    launch();
    // An empty identifier is neither reported nor stamped; routing still happens.
    app().resignActive();
    pushes.clear();
    delegate->applicationDidReceiveRemoteNotification(
        app(), Json{{"url", "lirvane://x/popular"}, {"s_push_id", ""}});
    EXPECT_TRUE(PushOpenManager::sharedManager().paramsList().empty());
    EXPECT_TRUE(stamped("4610").empty());
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0]["pushContet"], "") << "no alert text: the empty text";

    // A page name opened by the user posts the push-contents page of it.
    pushes.clear();
    delegate->applicationDidReceiveRemoteNotification(app(), Json{{"contentsUrl", "campaign"}});
    auto language = foundation::Locale::preferredLanguages().front();
    ASSERT_EQ(pushes.size(), 1u);
    // The page name becomes a path on the service: with "en" as the first preferred language,
    // "campaign" gives /howto/campaign.html?locale=en.
    EXPECT_EQ(pushes[0]["pushURL"], service.url("/howto/campaign.html?locale=" + language));

    // Neither "url" nor "contentsUrl" while active: no sound, the badge stays.
    app().becomeActive();
    pushes.clear();
    // The alert text alone is not enough: in the active state the sound and the badge also need a
    // "url" or a "contentsUrl".
    delegate->applicationDidReceiveRemoteNotification(app(), Json{{"aps", {{"alert", "Hi"}}}});
    EXPECT_TRUE(media::SystemSound::playedSounds().empty());
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(pushes.empty());

    // The fetch form answers "new data".
    std::optional<ui::BackgroundFetchResult> result;
    // The payload is an empty object. The result is read without running the loop, so the handler
    // has to be called before the method returns; left unset, the optional would not equal
    // NewData.
    delegate->applicationDidReceiveRemoteNotification(
        app(), Json::object(), [&](ui::BackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, ui::BackgroundFetchResult::NewData);
}

// The application stays inactive for all rows, so any address the delegate accepts is posted, and
// an empty list means that none was accepted.
TEST_F(MainAppDelegateTest, PayloadsOfTheWrongShapeReadAsAbsent) {
    launch();
    app().resignActive();
    struct Case {
        Json payload;
        // Empty where nothing may be posted; the content is then not looked at.
        std::optional<std::string> pushURL;
        std::string content;
    };
    // A "url" that is a number gives way to "contentsUrl", so 12 with "page" leads to the page's
    // address. An "aps" or "alert" of another type costs just the text, and the URL is still
    // posted. An array as "url" with no page, or a payload that is itself a text, posts nothing.
    const Case cases[] = {
        {{{"url", 12}, {"contentsUrl", "page"}, {"aps", {{"alert", "A"}}}},
         service.url("/howto/page.html?locale=" + foundation::Locale::preferredLanguages().front()),
         "A"},
        {{{"url", "lirvane://x/popular"}, {"aps", "not a dictionary"}}, "lirvane://x/popular", ""},
        {{{"url", "lirvane://x/popular"}, {"aps", {{"alert", {{"body", "B"}}}}}},
         "lirvane://x/popular",
         ""},
        {{{"url", Json::array()}, {"s_push_id", 7}}, std::nullopt, ""},
        {Json("not a dictionary"), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.dump());
        pushes.clear();
        delegate->applicationDidReceiveRemoteNotification(app(), c.payload);
        if (!c.pushURL) {
            EXPECT_TRUE(pushes.empty());
            continue;
        }
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_EQ(pushes[0]["pushURL"], *c.pushURL);
        EXPECT_EQ(pushes[0]["pushContet"], c.content);
    }
    // Checked once after all rows: the identifier 7 must not be turned into the text "7" and
    // reported.
    EXPECT_TRUE(PushOpenManager::sharedManager().paramsList().empty()) << "7 is no identifier";
}

TEST_F(MainAppDelegateTest, ALaunchPushIsPostedOnceAndItsURLWinsOverItsPage) {
    launch(Json{
        {kPushKey,
         {{"url", "lirvane://x/popular"}, {"contentsUrl", "page"}, {"aps", {{"alert", "A"}}}}}});
    // The payload's page and its alert text "A" are both left out; a launch push is posted with
    // its URL alone.
    EXPECT_EQ(pushes, (std::vector<Json>{{{"pushURL", "lirvane://x/popular"}}}));
    // The delegate gives up the pending URL once it is posted. That is what keeps the second
    // activation below from posting it again.
    EXPECT_FALSE(delegate->pushURL());
    app().resignActive();
    app().becomeActive();
    EXPECT_EQ(pushes.size(), 1u) << "the pending push URL is posted once";
    EXPECT_EQ(crashLinesEndingWith("applicationDidBecomeActive: push"), 2)
        << "the line is written whether or not a URL was posted";
}

TEST_F(MainAppDelegateTest, StorageAtOrBelowATenthOfTwoGiBIsLow) {
    // 0.2 × 1073741824 is 214748364.8, so this value lies a fraction of a byte above the limit and
    // still counts as low. Single-precision numbers of this size are 16 apart, so the 40 bytes
    // added below do give a different one.
    const std::uint64_t exact = 214748365;  // 0.2 GiB, to the nearest byte
    struct Case {
        std::optional<std::uint64_t> free;
        bool low;
    };
    const Case cases[] = {
        {std::nullopt, true},  // unreadable counts as nothing free
        {0, true},
        {exact, true},
        {exact + 40, false},  // the next single-precision value above
        {std::uint64_t(1) << 30, false},
    };
    // The printed value is 0 for the unreadable row too, so a failure there looks like one of the
    // second row.
    for (const auto& c : cases)
        EXPECT_EQ(MainAppDelegate::isStorageLow(c.free), c.low) << c.free.value_or(0);
}

// Sets up the application by hand, because the free-size reader has to be in place before the
// launch: the first activation already checks the storage.
TEST_F(MainAppDelegateTest, EachActivationWarnsOfLowStorage) {
    // The limit itself, which warns, and 40 bytes more, which does not.
    for (std::uint64_t free : {std::uint64_t(214748365), std::uint64_t(214748405)}) {
        SCOPED_TRACE(free);
        TearDown();
        SetUp();
        auto& application = ui::Application::sharedApplication();
        application.setMainStoryboardName(std::string(MainAppDelegate::kMainStoryboard));
        delegate = std::make_shared<MainAppDelegate>();
        // Ignores the path it is asked about and returns the row's number, so the real disk has no
        // influence.
        delegate->setFreeSizeReader([free](const std::filesystem::path&) { return free; });
        application.setDelegate(delegate);
        application.launch();
        runUntilQuiet();
        auto alert = KVTCustomAlertView::currentAlertView();
        bool low = free == 214748365;
        EXPECT_EQ(alert != nullptr, low);
        EXPECT_EQ(crashLinesEndingWith("applicationDidBecomeActive: strage alert message"),
                  low ? 1 : 0);
        if (low) {
            EXPECT_EQ(alert->message(), foundation::localizedString("STORAGE_ALERT_MESSAGE"));
            EXPECT_EQ(alert->title(), std::string());
            EXPECT_EQ(alert->maskType(), 1u);
            // The warning sets its own height and font size, 150 and 12, over the 400 and 14 that
            // the launch gives to alerts in general.
            EXPECT_FLOAT_EQ(alert->messageMaximumHeight(), 150);
            EXPECT_EQ(alert->messageFont().pointSize(), 12);
            ASSERT_EQ(alert->buttons().size(), 1u);
            EXPECT_EQ(alert->buttons()[0]->alertButtonType(), 1u);
            // Nothing remembers the warning: the next activation warns again.
            alert->pressButton(alert->buttons()[0]);
            advance(1);
            application.resignActive();
            application.becomeActive();
            runUntilQuiet();
            // The count covers the whole row: one line from the launch and one from this
            // activation.
            EXPECT_EQ(crashLinesEndingWith("applicationDidBecomeActive: strage alert message"), 2);
        }
    }
}

TEST_F(MainAppDelegateTest, TheDelegateInstallsTheUsageLogAndTheAccountManager) {
    // The fakes go in before the launch to show that the delegate replaces them with the real
    // objects.
    auto log = usagetest::FakeUserLog::install();
    auto accounts = accounttest::FakeAccountManager::install();
    launch();
    // Both sides are compared as pointers to the interface, since an object's address may differ
    // from that of its base part.
    EXPECT_EQ(&UserLogManager::sharedManager(),
              static_cast<UserLog*>(&UserLogManager::sharedInstance()));
    EXPECT_EQ(&LRVAccountManager::sharedInstance(),
              static_cast<LRVAccountAccess*>(&LRVAccountManager::sharedManager()));
    // Still empty after a full launch, so the replacement comes before the first stamp or account
    // request.
    EXPECT_TRUE(log->stamps().empty());
    EXPECT_TRUE(accounts->requests().empty());
}

TEST_F(MainAppDelegateTest, ResignBackgroundForegroundAndTerminationReachTheUsageLog) {
    launch();
    // Forgets what the launch recorded, so the calls found below come from the four transitions.
    kits::KitRecorder::shared().clear();
    app().resignActive();
    app().enterBackground();
    app().enterForeground();
    app().terminate();
    std::vector<std::string> calls;
    for (const auto& event : kits::KitRecorder::shared().events("analytics"))
        calls.push_back(event.call);
    // Checks that the calls occur, not how often or in which order.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "closeSession"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "resumeSession"), calls.end());
}

// A first launch with no network at all: nothing hangs, the first scene shows, every
// failure stays quiet.
TEST_F(MainAppDelegateTest, AnOfflineFirstLaunchShowsTheFirstSceneQuietly) {
    // An address that refuses connections. All endpoint settings and the site's base are pointed
    // at it before the launch, which sends the first requests.
    std::string nowhere = testsupport::refusedURL();
    auto& config = foundation::Config::shared();
    for (const auto& endpoint : testsupport::StandInService::endpoints())
        config.set(endpoint.settingKey, nowhere);
    config.set("site.baseURL", nowhere);
    launch();
    EXPECT_EQ(shownScene(), LRVRootScenesManager::LRVRootSceneTypeMainTabBar);
    EXPECT_EQ(tabBar()->selectedIndex(), 0);
    // 120 steps of 5 move the test's clock on by 600 in all, with the loop run until quiet at each
    // step, so that delayed work gets its turn.
    for (int step = 0; step < 120; ++step) {
        runUntilQuiet();
        advance(5);
    }
    runUntilQuiet();
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView()) << "no error alert";
    EXPECT_EQ(shownScene(), LRVRootScenesManager::LRVRootSceneTypeMainTabBar);
    // Exactly one line: the failed filter download is not tried again while the application merely
    // stays active.
    EXPECT_EQ(crashLinesEndingWith("applicationDidBecomeActive: filter json donwlaod failer"), 1);
    EXPECT_EQ(LRVAccountManager::currentAccount().level(), std::optional<std::int64_t>(0));
}

// The same launch against a service that fails every request: each request is made once,
// nothing is retried before the next activation.
TEST_F(MainAppDelegateTest, FailingRequestsAreMadeOnceUntilTheNextActivation) {
    service.setFallback([](const testsupport::RecordedRequest&) {
        return testsupport::CannedResponse::text("unavailable", "text/plain", 503);
    });
    // A report left by an earlier run.
    PushOpenManager::sharedManager().openPushNotification("old");
    // Lets the first sending of the report fail and then drops its record, so the counts below
    // start with the launch.
    runUntilQuiet();
    service.clearRequests();
    // The managers are made anew, as in a new run, so the report "old" has to come back from what
    // was stored.
    foundation::resetSharedInstances();
    launch();
    for (int step = 0; step < 120; ++step) {
        runUntilQuiet();
        advance(5);
    }
    runUntilQuiet();
    std::map<std::string, int> counts;
    for (const auto& request : service.requests())
        ++counts[request.method + " " + request.path];
    for (const auto& [request, count] : counts) {
        // Two callers each: the settings are read by download tracking at a first launch
        // and by the activation; lifecycle records "1" (launch) and "2" (activation) are
        // posted as they are made.
        bool twice = request.find("application_v2.json") != std::string::npos ||
                     request == "POST /stamp/stamps/v1";
        // An upper bound: a request made less often passes, a retry does not.
        int allowed = twice ? 2 : 1;
        EXPECT_LE(count, allowed) << request;
    }
    // The old report is sent exactly once. A request that was not made reads as 0 from the map and
    // fails here.
    EXPECT_EQ(counts["POST /service/pushes/delivered/v1"], 1);
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
}

}  // namespace
