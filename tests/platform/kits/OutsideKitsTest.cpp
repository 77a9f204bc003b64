/*
 * Drives the analytics, A/B testing, crash and ad kits through their shared instances and checks
 * what they leave behind. Calls on these kits end up in KitRecorder, which keeps recent events in
 * memory and appends lines to a log file for each kit; the crash reporter's own log lines go to a
 * separate file. Answers to starts and banner loads come through the run loop, so tests pump it
 * with runUntil before looking at them. The instances live as long as the process, so the tests
 * count on the fixture to reset them in between.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/ABTesting.h"
#include "platform/kits/AdKit.h"
#include "platform/kits/CrashReporter.h"
#include "platform/kits/KitRecorder.h"
#include "platform/kits/UsageAnalytics.h"
#include "platform/kits/WebAnalyticsTracker.h"
#include "support/TestFixture.h"

using kits::KitRecorder;

namespace {

// Reduces a kit's events to their call names, in recorded order, so that a whole sequence can be
// compared at once.
std::vector<std::string> calls(const std::string& kit) {
    std::vector<std::string> out;
    for (const auto& e : KitRecorder::shared().events(kit)) {
        out.push_back(e.call);
    }
    return out;
}

// A file that does not exist gives an empty list, just as an empty file does, because the read
// loop never runs.
std::vector<std::string> lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

class OutsideKitsTest : public testsupport::Fixture {};

TEST_F(OutsideKitsTest, AnalyticsSessionEventsAndScreens) {
    auto& analytics = kits::UsageAnalytics::shared();
    analytics.startSession("secret-app-key");
    analytics.tagScreen("home");
    analytics.tagEvent("home", {{"os", "i"}, {"action_type", "home"}});
    // An event with neither name nor attributes is still recorded, with null for both rather than
    // the keys' being left to chance.
    analytics.tagEvent(std::nullopt);
    analytics.closeSession();
    analytics.upload();
    // Resuming after closeSession makes the session active again without another startSession or
    // key.
    analytics.resumeSession();
    EXPECT_TRUE(analytics.isSessionActive());

    EXPECT_EQ(calls("analytics"),
              (std::vector<std::string>{"startSession", "tagScreen", "tagEvent", "tagEvent",
                                        "closeSession", "upload", "resumeSession"}));
    const auto events = KitRecorder::shared().events("analytics");
    EXPECT_EQ(events[2].arguments["attributes"]["os"], "i");
    EXPECT_TRUE(events[3].arguments["name"].is_null());
    EXPECT_TRUE(events[3].arguments["attributes"].is_null());
    // Events are stamped from the fixture's clock, not the system's, which is what lets the time
    // be compared exactly.
    EXPECT_DOUBLE_EQ(events[0].time, clock().now());

    const auto file = lines(KitRecorder::logFile("analytics"));
    // One line for each of the seven calls; the key given to startSession must show up in none of
    // them.
    ASSERT_EQ(file.size(), 7u);
    for (const auto& line : file) {
        EXPECT_EQ(line.find("secret-app-key"), std::string::npos);
    }
}

TEST_F(OutsideKitsTest, WebAnalyticsScreenViewsCarryTheScreenName) {
    auto& tracker = kits::WebAnalyticsTracker::shared();
    tracker.setDispatchInterval(60);
    tracker.setTrackUncaughtExceptions(true);
    tracker.startTracker("XX-61045928-43");
    tracker.setScreenName("camera");
    tracker.sendScreenView();
    const auto events = KitRecorder::shared().events("webAnalytics");
    // Each of the five calls makes one event, so index 2 is startTracker and index 4 is
    // sendScreenView. The latter takes no argument: its screen name comes from the earlier
    // setScreenName.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[4].arguments["screenName"], "camera");
    // The record says only that there was an id, not which; the tracker itself still returns it in
    // full.
    EXPECT_EQ(events[2].arguments, (Json{{"hasTrackingId", true}}));
    EXPECT_EQ(tracker.trackingId(), "XX-61045928-43");
    EXPECT_EQ(tracker.dispatchInterval(), 60);
}

TEST_F(OutsideKitsTest, ABTestingStartAnswersOnTheMainQueue) {
    auto& ab = kits::ABTesting::shared();
    std::vector<bool> answers;
    // The handler runs later, from the run loop, and writes to answers by reference, so the loop
    // has to be pumped while answers is still in scope.
    ab.setStartResponseHandler(
        [&](bool ok, const std::optional<foundation::Error>&) { answers.push_back(ok); });
    ab.start();  // not configured yet
    ab.configure("app-id", "production-key");
    ab.setUpdateCheckEnabled(false);
    ab.start(std::string("12345"));
    // Both starts have been made, yet nothing has answered: start() must not call the handler from
    // within itself.
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    // The start made before configure() fails and the one after it succeeds. The false comes
    // first, so answers keep the order of the starts, and configuring later does not rescue the
    // earlier one.
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(ab.userId(), "12345");
    ab.sendEvent("home", {{"os", "i"}});
    const auto events = KitRecorder::shared().events("abTesting");
    EXPECT_EQ(events.back().arguments["parameters"]["os"], "i");
    // As with the analytics key, the key passed to configure() must stay out of the log.
    for (const auto& line : lines(KitRecorder::logFile("abTesting"))) {
        EXPECT_EQ(line.find("production-key"), std::string::npos);
    }
}

TEST_F(OutsideKitsTest, ABTestingHandlerRegisteredAfterTheStartHearsItsOutcome) {
    auto& ab = kits::ABTesting::shared();
    std::vector<bool> answers;
    auto record = [&](bool ok, const std::optional<foundation::Error>&) { answers.push_back(ok); };
    ab.setStartResponseHandler(record);  // before any start: nothing to report
    foundation::RunLoop::main().runPending();
    EXPECT_TRUE(answers.empty());
    ab.configure("app-id", "production-key");
    ab.start();
    // Registered again before the loop has run. One start then yields two answers, so a late
    // handler is told the outcome instead of waiting for another start.
    ab.setStartResponseHandler(record);
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

TEST_F(OutsideKitsTest, CrashReporterStartsAdKitAndKeepsLogLines) {
    auto& crash = kits::CrashReporter::shared();
    crash.startWithAdKit();
    EXPECT_TRUE(crash.isStarted());
    EXPECT_TRUE(kits::AdKit::shared().isStarted());
    crash.setBoolValue(false, "isMigrated");
    crash.setUserIdentifier("(null)");
    crash.log(
        "-[MainAppDelegate application:didFinishLaunchingWithOptions:] line 42 $ MainAppDelegate: "
        "start");
    crash.log("second line");
    // The log holds exactly the two logged lines, unprefixed and in order: setting a value or a
    // user identifier adds nothing to it.
    EXPECT_EQ(
        lines(kits::CrashReporter::logPath()),
        (std::vector<std::string>{"-[MainAppDelegate application:didFinishLaunchingWithOptions:] "
                                  "line 42 $ MainAppDelegate: start",
                                  "second line"}));
    // The reporter's own start is recorded before the ad kit's, so the order of the two inside
    // startWithAdKit matters. The size check guards the indexing below.
    const auto all = KitRecorder::shared().events();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].kit, "crashReporter");
    EXPECT_EQ(all[1].kit, "ads");
}

TEST_F(OutsideKitsTest, BannerLoadsOnlyOnceTheKitIsStarted) {
    std::vector<std::optional<foundation::Error>> results;
    auto record = [&](const std::optional<foundation::Error>& e) { results.push_back(e); };
    // Asked before start(), so this load must fail, and starting the kit afterwards does not turn
    // it into a success.
    kits::AdKit::shared().loadBanner("f0e1d2c3b4a59687f0e1d2c3b4a59687", 320, 50, record);
    kits::AdKit::shared().start();
    kits::AdKit::shared().loadBanner("f0e1d2c3b4a59687f0e1d2c3b4a59687", 320, 50, record);
    kits::AdKit::shared().loadBanner("", 320, 50, record);
    // Results arrive in the order of the calls: not started, loaded, then refused for its empty id
    // although the kit is running by then.
    ASSERT_TRUE(runUntil([&] { return results.size() == 3; }));
    EXPECT_TRUE(results[0].has_value());
    EXPECT_FALSE(results[1].has_value());
    EXPECT_TRUE(results[2].has_value());
    // The first ad event is the load made before start(): a call that fails is recorded too.
    EXPECT_EQ(KitRecorder::shared().events("ads")[0].arguments["width"], 320.0);
}

// A session of hours makes thousands of calls: the memory keeps the latest 512 of them, the
// file every one.
TEST_F(OutsideKitsTest, TheLatestCallsAreKeptInMemoryAndEveryOneInTheFile) {
    auto& analytics = kits::UsageAnalytics::shared();
    for (int i = 0; i < 512; ++i)
        analytics.tagScreen("screen " + std::to_string(i));
    // Exactly 512 events still fit, so "screen 0" has not been pushed out yet.
    EXPECT_EQ(KitRecorder::shared().events("analytics").size(), 512u);
    EXPECT_EQ(KitRecorder::shared().events().front().arguments["name"], "screen 0");
    analytics.tagScreen("screen 512");
    // The limit is shared by all kits, not counted per kit: this call pushes out an analytics
    // event.
    kits::WebAnalyticsTracker::shared().setScreenName("camera");
    const auto kept = KitRecorder::shared().events();
    ASSERT_EQ(kept.size(), 512u);
    // 514 calls were made and 512 stay, so screens 0 and 1 are gone. Index 510 is then screen 512
    // (2 + 510), and the last place belongs to the web tracker, which leaves 511 analytics events.
    EXPECT_EQ(kept.front().arguments["name"], "screen 2");
    EXPECT_EQ(kept[510].arguments["name"], "screen 512");
    EXPECT_EQ(kept.back().kit, "webAnalytics");
    EXPECT_EQ(KitRecorder::shared().events("analytics").size(), 511u);
    const auto file = lines(KitRecorder::logFile("analytics"));
    // The file has screens 0 to 512, which is 513 lines; the web tracker's call went to its own
    // kit's file.
    ASSERT_EQ(file.size(), 513u);
    EXPECT_NE(file.front().find("screen 0"), std::string::npos);
}

TEST_F(OutsideKitsTest, CallsBeforeTheFirstFrameReachTheFileOnceItIsDrawnInTheirOrder) {
    auto& analytics = kits::UsageAnalytics::shared();
    const auto file = KitRecorder::logFile("analytics");
    foundation::FirstFrame::holdUntilDrawn();
    analytics.tagScreen("one");
    analytics.tagScreen("two");
    // While the frame is awaited only the file writing is put off; memory has the calls at once.
    EXPECT_EQ(calls("analytics"), (std::vector<std::string>{"tagScreen", "tagScreen"}));
    EXPECT_TRUE(lines(file).empty());

    foundation::FirstFrame::drawn();
    analytics.tagScreen("three");
    // "three" is made after the frame, yet must land behind the two held lines, so those have to
    // be written first.
    const auto written = lines(file);
    ASSERT_EQ(written.size(), 3u);
    // The quotes in the search match the name as a complete JSON string.
    EXPECT_NE(written[0].find("\"one\""), std::string::npos);
    EXPECT_NE(written[1].find("\"two\""), std::string::npos);
    EXPECT_NE(written[2].find("\"three\""), std::string::npos);
}

TEST_F(OutsideKitsTest, CallsKeptForAFrameThatNeverCameAreWrittenBeforeTheNextOne) {
    auto& analytics = kits::UsageAnalytics::shared();
    foundation::FirstFrame::holdUntilDrawn();
    analytics.tagScreen("kept");
    foundation::FirstFrame::reset();  // the hold and its work dropped
    // With the hold's work dropped, no drawn() will write "kept". The next call has to write it,
    // ahead of its own line, or it would be lost or out of order.
    analytics.tagScreen("next");
    const auto written = lines(KitRecorder::logFile("analytics"));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0].find("\"kept\""), std::string::npos);
    EXPECT_NE(written[1].find("\"next\""), std::string::npos);
}

TEST_F(OutsideKitsTest, SharedStateIsFreshInEachTest) {
    // Holds whichever tests ran earlier in the same process.
    EXPECT_TRUE(KitRecorder::shared().events().empty());
    EXPECT_FALSE(kits::CrashReporter::shared().isStarted());
    kits::CrashReporter::shared().startWithAdKit();
    kits::UsageAnalytics::shared().startSession("key");
    ASSERT_FALSE(KitRecorder::shared().events().empty());
    // Does the change between two tests in mid-test, so the reset can be seen to clear state that
    // was really set. AdKit is included because startWithAdKit started it.
    startNextTest();
    EXPECT_TRUE(KitRecorder::shared().events().empty());
    EXPECT_FALSE(kits::CrashReporter::shared().isStarted());
    EXPECT_FALSE(kits::AdKit::shared().isStarted());
    EXPECT_FALSE(kits::UsageAnalytics::shared().isSessionActive());
}

}  // namespace
