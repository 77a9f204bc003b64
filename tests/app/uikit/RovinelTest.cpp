/*
 * Exercises the prompt that asks the user to rate the application, from counted uses and events to
 * the answer. Reports are counted on a queue of their own and stored in the user defaults; the
 * decision to prompt is then made on the main thread, and an alert appears only when the
 * conditions hold and the network is reachable. The tests therefore report, settle both queues in
 * that order, and then look at the alert, the stored values, the analytics events and the opened
 * addresses.
 */
#include "app/uikit/Rovinel.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/ShellTestSupport.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/usage/LRVLogEventCode.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/KitRecorder.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// The launch's settings: no waiting days, 9 uses (members: above 1 for the first
// prompt), any significant event.
class RovinelTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<ui::Window> window;
    // Addresses the application tried to open, in order, filled by the handler set in SetUp.
    std::vector<std::string> opened;

    void SetUp() override {
        Fixture::SetUp();
        service.route("GET", "/probe", CannedResponse::text("ok", "text/html"));
        foundation::Config::shared().set("rating.probeURL", service.url("/probe"));
        foundation::Config::shared().set("rating.appId", "123456789");
        online(true);
        Rovinel::setDaysUntilPrompt(0);
        Rovinel::setSignificantEventsUntilPrompt(0);
        Rovinel::setMinimalCountForFirstAlert(1);
        Rovinel::setUsesUntilPrompt(9);
        window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        // The handler captures this fixture, so TearDown must remove it before the fixture goes
        // away.
        ui::Application::sharedApplication().setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return false;  // no store on this machine
        });
        // Drops whatever the setup recorded, so that stamps() holds just the events of the test.
        kits::KitRecorder::shared().clear();
    }
    void TearDown() override {
        ui::Application::sharedApplication().setOpenURLHandler(nullptr);
        window.reset();
        Fixture::TearDown();
    }

    static void online(bool on) {
        // Flags of 0 mean that the network cannot be reached.
        foundation::Config::shared().set("network.reachabilityFlags",
                                         on ? int(net::kReachabilityFlagsReachable) : 0);
    }
    static foundation::UserDefaults& ud() { return foundation::UserDefaults::standard(); }
    // Lets the counting queue finish, then the main queue.
    void settle() {
        // The counting queue hands the test of the conditions to the main queue. Running the main
        // queue first would miss work that has not been posted yet.
        Rovinel::sharedInstance().waitForPendingReports();
        foundation::RunLoop::main().runPending();
        advance(0.5);
    }
    void foregrounds(int n) {
        for (int i = 0; i < n; ++i)
            Rovinel::appEnteredForeground(true);
        settle();
    }
    void event() {
        Rovinel::userDidSignificantEvent(true);
        settle();
    }
    static std::shared_ptr<KVTCustomAlertView> prompt() {
        return KVTCustomAlertView::currentAlertView();
    }
    // Taps the middle of the button through the window, so the touch takes the ordinary path. The
    // assertions end only this helper, not the test that called it.
    void answer(const std::string& button) {
        auto alert = prompt();
        ASSERT_NE(alert, nullptr);
        auto view = window->viewWithAccessibilityLabel(button);
        ASSERT_NE(view, nullptr) << button;
        ui::Rect b = view->bounds();
        window->tap(view->convertPointToView(ui::Point{b.width() / 2, b.height() / 2}, nullptr));
        advance(0.31);
    }
    // Pairs of event name and attributes in the order recorded, so the prompt's own event comes
    // before that of its answer.
    static std::vector<std::pair<std::string, Json>> stamps() {
        std::vector<std::pair<std::string, Json>> list;
        for (auto& e : shelltest::kitCalls("analytics", "tagEvent"))
            list.emplace_back(e.arguments.value("name", ""), e.arguments["attributes"]);
        return list;
    }
    static std::string name(const char* code) {
        return *LRVLogEventCode::eventCode(code)->actionName();
    }
};

TEST_F(RovinelTest, AMemberIsAskedAfterTwoUsesAndAnEvent) {
    accounttest::becomeMember(42);
    // A member's first prompt needs a use count strictly above the minimal count of 1: one use
    // fails, since 1 is not above 1, and the second passes.
    foregrounds(1);
    event();
    EXPECT_EQ(prompt(), nullptr) << "one use is not above the minimal count";
    foregrounds(1);
    event();
    auto alert = prompt();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->maskType(), 1u);
    EXPECT_EQ(alert->title(), std::optional<std::string>("Enjoying Lirvane?"));
    ASSERT_EQ(alert->buttons().size(), 2u);
    EXPECT_EQ(alert->buttons()[0]->alertButtonType(), 1u) << "no, on the left";
    EXPECT_EQ(alert->titleAlign(), 1);
    EXPECT_EQ(alert->labelAlignMode(), 0);
    EXPECT_FALSE(alert->topImage().empty());
    EXPECT_TRUE(ud().boolForKey("kRovineFirstShowAlert"));
    // The probe's request travels on the network thread: wait for the service to have it.
    EXPECT_TRUE(runUntil([&] { return service.requestCount() == 1u; }))
        << "the probe asked for its page";
    auto stamped = stamps();
    ASSERT_EQ(stamped.size(), 1u);
    EXPECT_EQ(stamped[0].first, name("4480"));
    EXPECT_TRUE(stamped[0].second.is_null()) << "source -1: no attributes";
}

// The account belongs to the main thread: the counting queue neither reads it nor builds
// it, so a report made as the account is replaced cannot race with it.
TEST_F(RovinelTest, TheCountingQueueLeavesTheAccountToTheMainThread) {
    accounttest::becomeMember(42);
    foregrounds(1);
    // Removes the account manager after the first use, so its return can be traced to whoever asks
    // for it next.
    foundation::Shared<LRVAccountManager>::reset();
    Rovinel::appEnteredForeground(true);
    Rovinel::userDidSignificantEvent(true);
    Rovinel::sharedInstance().waitForPendingReports();
    // The queue has finished counting here, yet no account exists. It is built only when the main
    // queue runs, and the prompt appears then too.
    EXPECT_FALSE(foundation::Shared<LRVAccountManager>::exists());
    EXPECT_EQ(prompt(), nullptr);
    foundation::RunLoop::main().runPending();
    advance(0.5);
    EXPECT_TRUE(foundation::Shared<LRVAccountManager>::exists());
    EXPECT_NE(prompt(), nullptr) << "the member's conditions, tested on the main thread";
}

TEST_F(RovinelTest, ADeviceOnlyUserNeedsTenUses) {
    // The count must exceed the 9 set in SetUp: nine uses with an event give nothing, and the
    // tenth use with another event prompts.
    foregrounds(9);
    event();
    EXPECT_EQ(prompt(), nullptr);
    foregrounds(1);
    event();
    EXPECT_NE(prompt(), nullptr);
    EXPECT_EQ(ud().integerForKey("kRovinelUseCount"), 10);
}

TEST_F(RovinelTest, NoIsFinalUntilTheVersionChanges) {
    Rovinel::setSource("7");
    foregrounds(10);
    event();
    answer("No, thanks");
    EXPECT_TRUE(ud().boolForKey("kRovinelDeclinedToRate"));
    auto stamped = stamps();
    // One event for the prompt being shown and one for the refusal. The source set at the start
    // travels in the attributes of the second.
    ASSERT_EQ(stamped.size(), 2u);
    EXPECT_EQ(stamped[1].first, name("5370"));
    EXPECT_EQ(stamped[1].second["eval_root"], "7");
    foregrounds(3);
    // Uses and events go on, but the refusal outweighs them.
    event();
    EXPECT_EQ(prompt(), nullptr);

    // A new build restarts the counting and the answers.
    ud().setObject("0.9.9", "kRovinelCurrentVersion");
    foregrounds(1);
    EXPECT_FALSE(ud().boolForKey("kRovinelDeclinedToRate"));
    EXPECT_EQ(ud().integerForKey("kRovinelUseCount"), 1);
    EXPECT_EQ(ud().stringForKey("kRovinelCurrentVersion"), std::optional<std::string>("1.0.0"));
}

TEST_F(RovinelTest, YesMarksTheVersionRatedAndHandsTheStorePageOn) {
    foregrounds(10);
    event();
    answer("Rate it");
    // The version counts as rated although the handler returned false for the address.
    EXPECT_TRUE(ud().boolForKey("kRovinelRatedCurrentVersion"));
    EXPECT_TRUE(Rovinel::sharedInstance().userHasRatedCurrentVersion());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://itunes.apple.com/app/id123456789") << "the store's web page";
    EXPECT_EQ(stamps().back().first, name("4490"));
    // A further event finds the version already rated, so no second prompt follows.
    event();
    EXPECT_EQ(prompt(), nullptr);
}

TEST_F(RovinelTest, WithoutAStoreIdentifierYesSaysThereIsNoStorePage) {
    // Replaces the identifier from SetUp, which leaves no store address to build.
    foundation::Config::shared().set("rating.appId", "");
    foregrounds(10);
    event();
    answer("Rate it");
    EXPECT_TRUE(ud().boolForKey("kRovinelRatedCurrentVersion"));
    EXPECT_TRUE(opened.empty()) << "no page to open";
    // The notice is an alert too, so prompt() finds it once the first one has gone.
    advance(1);
    auto said = prompt();
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->message(), std::optional<std::string>("There is no store page to rate Lirvane "
                                                          "on from this desktop."));
    answer("OK");
    advance(1);
    EXPECT_EQ(prompt(), nullptr);
}

TEST_F(RovinelTest, OfflineEventsCountButPromptNothingAndStampNothing) {
    // The use and event conditions are all met here, so the missing network alone holds the prompt
    // back. The probe is not sent either.
    online(false);
    foregrounds(10);
    event();
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_EQ(ud().integerForKey("kRovinelSignificantEventCount"), 1);
    EXPECT_TRUE(stamps().empty());
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(RovinelTest, OnePromptAtATimeAndNoneAfterAnAnswer) {
    foregrounds(10);
    // Both events are reported before the queues are settled, so the second is judged without the
    // test having waited for the first alert.
    Rovinel::userDidSignificantEvent(true);
    Rovinel::userDidSignificantEvent(true);
    settle();
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(KVTCustomAlertView::alertQueue().size(), 1u) << "the second event queued none";
    Rovinel::userDidSignificantEvent(true);
    settle();
    EXPECT_EQ(KVTCustomAlertView::alertQueue().size(), 1u) << "nor does one while it shows";
    answer("No, thanks");
    EXPECT_EQ(prompt(), nullptr);
    // Events that could not prompt were still counted, which gives 3.
    EXPECT_EQ(ud().integerForKey("kRovinelSignificantEventCount"), 3);
}

// Four threads of 25 reports must give exactly 100, so no increment may be lost when reports
// arrive together. The count is read only after the threads are joined and the queue has drained.
TEST_F(RovinelTest, ReportsFromManyThreadsAreAllCounted) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 25; ++i)
                Rovinel::appEnteredForeground(false);
        });
    }
    for (auto& t : threads)
        t.join();
    settle();
    EXPECT_EQ(ud().integerForKey("kRovinelUseCount"), 100);
    EXPECT_EQ(prompt(), nullptr) << "reports that may not prompt never do";
}

TEST_F(RovinelTest, ResigningActiveForgetsTheEventsSinceActivation) {
    foregrounds(10);
    // The instance has to exist before the notification is posted, or it could not respond to it.
    Rovinel::sharedInstance();
    Rovinel::userDidSignificantEvent(false);
    settle();
    EXPECT_EQ(ud().integerForKey("kRovinelSignificantEventCount"), 1);
    foundation::NotificationCenter::defaultCenter().post(
        foundation::kApplicationWillResignActiveNotification);
    // Read without settling, so the count has to be reset by the time post returns. The date of
    // first use is kept.
    EXPECT_EQ(ud().integerForKey("kRovinelSignificantEventCount"), 0);
    EXPECT_GT(ud().doubleForKey("kRovinelFirstUseDate"), 0);
}

}  // namespace
