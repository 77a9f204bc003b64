#include <thread>

#include <gtest/gtest.h>

#include "app/shell/LRVStartUpConnections.h"

#include "app/shell/ShellTestSupport.h"
#include "app/usage/FakeUserLog.h"
#include "app/usage/LRVAppURLScheme.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/LRVUserLogAttributeDefaults.h"
#include "app/usage/LirvaneLog.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/KitRecorder.h"
#include "platform/kits/WebAnalyticsTracker.h"
#include "platform/ui/Application.h"
#include "support/MainThreadChecks.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using shelltest::kitCalls;
using testsupport::CannedResponse;

class UserLogManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        LRVStartUpConnections::installUsageLogSources();
        service.useForAllEndpoints();
        // Gives posted log records an answer with status 1, so that the lifecycle test can wait
        // for them to arrive.
        service.route("POST", "/stamp/stamps/v1", CannedResponse::json({{"status", 1}}));
        // The manager is made here, before the recorder is cleared, because making it already
        // starts the session and the tracker. Otherwise those calls would be counted in the tests
        // below.
        UserLogManager::sharedManager();
        kits::KitRecorder::shared().clear();
    }

    // The real manager, even while another log is installed; `sharedManager()` returns the
    // installed one.
    UserLogManager& manager() { return UserLogManager::sharedInstance(); }
};

TEST_F(UserLogManagerTest, CreationStartsTheSessionAndTheTrackerWithTheirSettings) {
    kits::KitRecorder::shared().clear();
    // Dropping the instance made in `SetUp` forces `sharedManager()` to build a new one. The
    // tracking id has to be in the configuration by then, since creation hands it to the tracker.
    foundation::resetSharedInstances();
    foundation::Config::shared().set("webAnalytics.trackingId", "UA-1-2");
    UserLogManager::sharedManager();
    auto start = kitCalls("analytics", "startSession");
    // An assertion that ends the test, because the next line indexes the first call.
    ASSERT_EQ(start.size(), 1u);
    EXPECT_TRUE(start[0].arguments["hasAppKey"].get<bool>());
    EXPECT_EQ(kitCalls("webAnalytics", "setDispatchInterval")[0].arguments["seconds"], 60);
    EXPECT_EQ(kitCalls("webAnalytics", "setTrackUncaughtExceptions")[0].arguments["on"], true);
    EXPECT_EQ(kitCalls("webAnalytics", "startTracker").size(), 1u);
    EXPECT_EQ(kits::WebAnalyticsTracker::shared().trackingId(), "UA-1-2");
    EXPECT_EQ(UserLogManager::analyticsAppKey(),
              "4e07b1f3d96a2c58e0b7d14-9f2a6c01-7d3e-4b58-a1c6-5e0f2b7d9c34");
}

TEST_F(UserLogManagerTest, RoutingByFlag) {
    struct Case {
        UsageEvent event;
        bool screen;
        bool ab;
        Json name;
    };
    // Each row gives the clients expected to hear of the event. `Launched` goes to all of them,
    // `EditorSaved` skips the screen calls, and `PushReceived` reaches the analytics client alone.
    const Case cases[] = {
        {UsageEvent::Launched, true, true, "start"},
        {UsageEvent::EditorSaved, false, true, "lrv_e_save_sta"},
        {UsageEvent::PushReceived, false, false, "push"},
        // A value with no row still reaches the analytics client, without a name.
        {static_cast<UsageEvent>(777), false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(usageEventCode(c.event));
        // Without this the counts below would include the calls of the rows before.
        kits::KitRecorder::shared().clear();
        manager().stamp(c.event, Json{{"view_type", 2}});
        auto screens = kitCalls("analytics", "tagScreen");
        auto views = kitCalls("webAnalytics", "sendScreenView");
        auto ab = kitCalls("abTesting", "sendEvent");
        auto events = kitCalls("analytics", "tagEvent");
        EXPECT_EQ(screens.size(), c.screen ? 1u : 0u);
        EXPECT_EQ(views.size(), c.screen ? 1u : 0u);
        if (c.screen) {
            EXPECT_EQ(views[0].arguments["screenName"], c.name);
        }
        ASSERT_EQ(ab.size(), c.ab ? 1u : 0u);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].arguments["name"], c.name);
        // The stamp's own data comes back with `os` added, and with `action_type` when the event
        // has a name. `EditorSaved` gives view_type 2, os "i" and action_type "lrv_e_save_sta";
        // the value 777 gives the first two only.
        Json expected = {{"view_type", 2}, {"os", "i"}};
        if (!c.name.is_null())
            expected["action_type"] = c.name;
        EXPECT_EQ(events[0].arguments["attributes"], expected);
        if (c.ab) {
            EXPECT_EQ(ab[0].arguments["name"], c.name);
            EXPECT_EQ(ab[0].arguments["parameters"], expected);
        }
    }
}

// No data and an empty object differ: the first sends null attributes, while the second is still
// filled with `os` and `action_type`.
TEST_F(UserLogManagerTest, StampWithoutDataSendsNoAttributesAtAll) {
    manager().stamp(UsageEvent::Launched);
    auto events = kitCalls("analytics", "tagEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].arguments["attributes"].is_null());
    EXPECT_TRUE(kitCalls("abTesting", "sendEvent")[0].arguments["parameters"].is_null());

    kits::KitRecorder::shared().clear();
    manager().stamp(UsageEvent::EditorSaved, Json::object());
    EXPECT_EQ(kitCalls("analytics", "tagEvent")[0].arguments["attributes"],
              (Json{{"os", "i"}, {"action_type", "lrv_e_save_sta"}}));
}

// A launch makes two stamps, "start" and then a second one whose name depends on the kind of user:
// "romStart" here, "snsStart" for a member.
TEST_F(UserLogManagerTest, LaunchStampsOfADeviceOnlyUser) {
    manager().applicationDidFinishLaunching();
    auto events = kitCalls("analytics", "tagEvent");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].arguments["name"], "start");
    EXPECT_EQ(events[1].arguments["name"], "romStart");
    const Json& attributes = events[1].arguments["attributes"];
    EXPECT_EQ(attributes["snsFlg"], 0);
    // The counters are left out altogether for this user, not sent as zero.
    for (const char* key : {"postCount", "followCount", "followerCount", "likeCount"})
        EXPECT_FALSE(attributes.contains(key)) << key;
    EXPECT_EQ(attributes["user_source"], 0);
    EXPECT_EQ(attributes["user_source_url"], "");
    EXPECT_EQ(attributes["grid_source"], 0);
    EXPECT_EQ(attributes["fan_type"], 0);
    EXPECT_EQ(attributes["fan_user"], 0);
    EXPECT_EQ(attributes["stayed_time"], "0");
    EXPECT_EQ(attributes["os"], "i");
    // Launching also counts the start, and a newly created attribute object already sees it.
    EXPECT_EQ(LRVUserLogAttribute::createInstance().startCount(), 1);
}

TEST_F(UserLogManagerTest, LaunchStampsOfAMemberCarryTheCounters) {
    accounttest::becomeMember(42);
    auto counters = LRVUserLogAttribute::createInstance();
    counters.setShareCount(4);
    counters.setLikeCount(3);
    // The manager does not hold this local object, so the counters must be saved before the launch
    // for the stamps to carry them.
    counters.save();
    LRVUserLogAttribute::userDefaults().setDownloadFromCelebrityId("9001");
    LRVUserLogAttribute::userDefaults().setDownloadFromURL("a=b");
    manager().applicationDidFinishLaunching();
    auto events = kitCalls("analytics", "tagEvent");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].arguments["name"], "snsStart");
    const Json& attributes = events[0].arguments["attributes"];
    EXPECT_EQ(attributes["snsFlg"], 1);
    // The share count is what goes out as `postCount`, so 4 is expected here.
    EXPECT_EQ(attributes["postCount"], 4);
    EXPECT_EQ(attributes["likeCount"], 3);
    // A counter never set is sent as 0 for a member, where a device-only user has no such key.
    EXPECT_EQ(attributes["followCount"], 0);
    EXPECT_EQ(attributes["followerCount"], 0);
    // The id was stored as the text "9001" and is sent as a number; the URL text is sent
    // unchanged.
    EXPECT_EQ(attributes["user_source"], 9001);
    EXPECT_EQ(attributes["user_source_url"], "a=b");
    // Both launch stamps carry the same attributes except `action_type`. With that one replaced in
    // the copy, the two must be equal.
    Json second = events[1].arguments["attributes"];
    second["action_type"] = "start";
    EXPECT_EQ(second, attributes);
}

TEST_F(UserLogManagerTest, LifecycleHooksQueueRecordsAndDriveTheSession) {
    struct Case {
        void (UserLogManager::*hook)();
        const char* record;  // nullptr: none
        const char* session;
    };
    // Only resigning and becoming active queue a record, with actions "3" and "2". Each hook makes
    // its session call first and then asks for an upload.
    const Case cases[] = {
        {&UserLogManager::applicationWillResignActive, "3", "closeSession"},
        {&UserLogManager::applicationDidEnterBackground, nullptr, "closeSession"},
        {&UserLogManager::applicationWillEnterForeground, nullptr, "resumeSession"},
        {&UserLogManager::applicationDidBecomeActive, "2", "resumeSession"},
        {&UserLogManager::applicationWillTerminate, nullptr, "closeSession"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        kits::KitRecorder::shared().clear();
        // Requests of the row before would otherwise satisfy the wait for exactly one, or break
        // the check for none.
        service.clearRequests();
        (manager().*c.hook)();
        auto calls = kitCalls("analytics");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].call, c.session);
        EXPECT_EQ(calls[1].call, "upload");
        if (c.record) {
            // The record is not sent within the hook itself, so the run loop has to turn until the
            // request arrives.
            ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
            auto body = foundation::json::parse(*service.lastRequest()->formValue("logdata"));
            ASSERT_TRUE(body && body->is_array());
            EXPECT_EQ((*body)[0]["action"], c.record);
        } else {
            // Pending work gets its chance to run first, otherwise a request still waiting in the
            // loop would go unnoticed.
            foundation::RunLoop::main().runPending();
            EXPECT_EQ(service.requestCount(), 0u);
        }
    }
}

TEST_F(UserLogManagerTest, EachURLSchemeIsReportedOnce) {
    ui::Application::sharedApplication().setCanOpenURLHandler(
        [](const std::string& url) { return url == "line://"; });
    auto line = LRVAppURLScheme::createOrGet("line://");
    auto other = LRVAppURLScheme::createOrGet("other://");
    manager().stampWithAppURLScheme(line);
    manager().stampWithAppURLScheme(other);
    manager().stampWithAppURLScheme(line);
    auto again = LRVAppURLScheme::createOrGet("line://");
    EXPECT_TRUE(again.isSendLog());
    manager().stampWithAppURLScheme(again);

    auto events = kitCalls("analytics", "tagEvent");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].arguments["name"], "app_tracking");
    EXPECT_EQ(events[0].arguments["attributes"]["app"], "line://");
    EXPECT_EQ(events[0].arguments["attributes"]["isHaving"], true);
    EXPECT_EQ(events[1].arguments["attributes"]["app"], "other://");
    EXPECT_EQ(events[1].arguments["attributes"]["isHaving"], false);
    // "101" is no A/B-testing event.
    EXPECT_TRUE(kitCalls("abTesting").empty());
}

TEST_F(UserLogManagerTest, AnInstalledLogTakesTheStampsUntilItIsRemoved) {
    auto fake = usagetest::FakeUserLog::install();
    UserLogManager::sharedManager().stamp(UsageEvent::FollowRewardGranted, Json{{"user_id", 7}});
    UserLogManager::sharedManager().stamp(UsageEvent::InstalledAppReport);
    UserLogManager::sharedManager().applicationWillTerminate();
    EXPECT_EQ(fake->codes(), (std::vector<std::string>{"4580", "101"}));
    // The fake receives the data as the caller gave it, without the added `os` and `action_type`.
    EXPECT_EQ(fake->lastData("4580"), std::optional<Json>(Json{{"user_id", 7}}));
    EXPECT_EQ(fake->calls(), std::vector<std::string>{"applicationWillTerminate"});
    EXPECT_TRUE(kitCalls("analytics").empty()) << "nothing reached the analytics client";

    // Installed by a provider, as the application delegate does; then nothing: the real one.
    UserLogManager::install([&]() -> UserLog& { return *fake; });
    UserLogManager::sharedManager().stamp(UsageEvent::FollowRewardGranted);
    // Two stamps from before and the one through the provider make three.
    EXPECT_EQ(fake->stamps().size(), 3u);
    // An empty provider brings the real manager back. The provider above refers to the local
    // `fake`, so it must not stay installed after this test.
    UserLogManager::install(UserLogManager::Provider());
    EXPECT_EQ(&UserLogManager::sharedManager(), &manager());
    UserLogManager::sharedManager().stamp(UsageEvent::FollowRewardGranted);
    EXPECT_EQ(fake->stamps().size(), 3u);
    // The last stamp alone reached the analytics client; the earlier three went to the fake.
    EXPECT_EQ(kitCalls("analytics", "tagEvent").size(), 1u);
}

#ifndef NDEBUG
TEST_F(UserLogManagerTest, TheLifeCycleHooksBelongToTheMainThread) {
    testsupport::MainThreadViolations violations;
    manager().applicationDidEnterBackground();
    EXPECT_TRUE(violations.take().empty());
    // Joined before the violations are read, so that the hook has finished on the other thread.
    std::thread([this] { manager().applicationDidEnterBackground(); }).join();
    // Taking the violations also empties the list, which lets the last check below expect none.
    auto caught = violations.take();
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_NE(caught[0].find("applicationDidEnterBackground"), std::string::npos) << caught[0];
    // A stamp may come from any thread.
    std::thread([] {
        UserLogManager::sharedManager().stamp(UsageEvent::FollowRewardGranted);
    }).join();
    EXPECT_TRUE(violations.take().empty());
}
#endif

}  // namespace
