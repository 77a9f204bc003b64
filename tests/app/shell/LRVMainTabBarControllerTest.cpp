/*
 * Drives the main tab bar controller in a launched application: selecting tabs, hiding the tab
 * view, counting badges and routing push URLs. Taps reach the controller through the tab view, its
 * delegate calls and back into the selected index; badge counts come from the user defaults, the
 * icon's badge number and the notice service. Push URLs end either at the news screen, as a
 * pending action, or in a page presented over the tabs. Much of this arrives on the main queue or
 * after an animation, so the tests run the queue or advance the clock before they look. The last
 * test uses a tab view alone, with its own delegate.
 */
#include "app/shell/LRVMainTabBarController.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellApplicationFixture.h"
#include "app/news/NewsPorts.h"
#include "app/news/NotificationViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/NoticeDataManager.h"
#include "app/shell/LRVMainTabViewDelegate.h"
#include "app/shell/LRVStoryboards.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/timeline/PublicViewController.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/LRVPushDataManager.h"
#include "app/uikit/LRVTransitionView.h"
#include "app/uikit/PushContentsViewController.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "support/Screenshots.h"

namespace {

using shelltest::ApplicationFixture;
using testsupport::CannedResponse;

// The news tab's screen, writing down what the tab bar asks of it.
class RecordingNews : public NotificationViewController {
  public:
    RecordingNews() : NotificationViewController(NewsPortAdapters::make()) {}
    // Points at the fixture's list and is not owned. While it is null, appearances are not written
    // down.
    std::vector<std::string>* log = nullptr;
    // Each appearance, with the action pending at that moment.
    void viewDidAppear(bool animated) override {
        // The base class runs first, so the entry shows the action still pending after its own
        // handling of the appearance.
        NotificationViewController::viewDidAppear(animated);
        if (log)
            log->push_back("appear:" + flow().pushHandlingStr().value_or(""));
    }
};

class LRVMainTabBarControllerTest : public ApplicationFixture {
  protected:
    // The tab bar built again with the news screen that records, for a member: a
    // device-only user's news tab holds the read-only news over it.
    void launchWithRecordingNews() {
        accounttest::storeMember(42);
        launch();
        // The scene is registered after launch, so the tab bar that launch built does not hold the
        // recording screen yet. Going to the camera and back builds the tab bar anew, and this
        // factory is what then makes its news screen.
        ui::Storyboard::registerScene(LRVStoryboards::kMainStoryboard,
                                      LRVStoryboards::kNotificationIdentifier, [this] {
                                          auto news = std::make_shared<RecordingNews>();
                                          news->log = &newsLog;
                                          return news;
                                      });
        LRVRootScenesManager::switchSceneWithSceneType(LRVRootScenesManager::LRVRootSceneTypeCamera,
                                                       0, false, nullptr);
        LRVRootScenesManager::switchSceneWithSceneType(
            LRVRootScenesManager::LRVRootSceneTypeMainTabBar, 0, false, nullptr);
        // Appearances logged while the tab bar was being built are no part of what a test asks
        // for.
        newsLog.clear();
    }
    std::shared_ptr<RecordingNews> news() const {
        // The news screen is the root of tab 2, so screens pushed over it don't matter here. The
        // cast gives null when the tab bar was launched without the recording scene.
        return std::dynamic_pointer_cast<RecordingNews>(tab(2)->viewControllers().front());
    }
    // A screen pushed on tab `index`.
    void pushOn(long index) {
        tab(index)->pushViewController(std::make_shared<ui::ViewController>(), false);
    }
    std::vector<std::string> newsLog;
};

TEST_F(LRVMainTabBarControllerTest, TheTabViewLiesOverTheTabsAndFollowsTheSelection) {
    launch();
    auto controller = tabBar();
    auto tabView = controller->tabView();
    // The screen is 568 points high and the tab view 49, so it starts at y 519 and ends at the
    // bottom edge.
    EXPECT_EQ(tabView->frame(), (ui::Rect{0, 568 - 49, 320, 49}));
    EXPECT_EQ(tabView->superview(), controller->view());
    EXPECT_EQ(controller->view()->subviews().back(), tabView) << "on top";
    EXPECT_EQ(controller->contentsView()->superview(), controller->view());
    EXPECT_TRUE(controller->view()->clipsToBounds());
    EXPECT_FALSE(controller->tabBarHidden());
    // Taps on the tabs go through the tab view to the controller.
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_TAB_MENU_NEWS")));
    EXPECT_EQ(controller->selectedIndex(), 2);
    EXPECT_EQ(tabView->selectedIndex(), 2u);
    EXPECT_TRUE(tabView->buttons()[2]->isSelected());
    EXPECT_FALSE(tabView->buttons()[0]->isSelected());
    auto stamps = stamped("100230");
    ASSERT_EQ(stamps.size(), 1u);
    // The stamp carries the index of the tab gone to, not of the one left.
    EXPECT_EQ(stamps[0]["root"], "2");
}

TEST_F(LRVMainTabBarControllerTest, SelectingATabPopsItExceptADeviceOnlyUsersHomeAndNews) {
    for (bool member : {false, true}) {
        SCOPED_TRACE(member);
        // The fixture is taken down and set up by hand, so the member's pass starts from a fresh
        // application and not from the one the device-only pass left behind.
        TearDown();
        SetUp();
        if (member)
            accounttest::storeMember(3);
        launch();
        auto controller = tabBar();
        // Each tab gets a second screen before the first selection, so that a pop can be seen in
        // the size of its stack.
        for (long index : {0L, 1L, 2L, 3L})
            pushOn(index);
        // Tab 0 comes last, so that it is selected from another tab as well.
        for (long index : {1L, 2L, 3L, 0L}) {
            SCOPED_TRACE(index);
            // For a device-only user tabs 0 and 2 keep their stacks, and tabs 1 and 3 are popped
            // to their root. For a member all four are popped.
            bool keeps = !member && (index == 0 || index == 2);
            EXPECT_EQ(controller->canMoveTopViewForSelectedIndex(index), !keeps);
            // A device-only user's home also holds the read-only timeline it pushed.
            const auto before = tab(index)->viewControllers().size();
            controller->setSelectedIndex(index);
            EXPECT_EQ(tab(index)->viewControllers().size(), keeps ? before : 1u);
        }
        // An index past the last tab is answered with false.
        EXPECT_FALSE(controller->canMoveTopViewForSelectedIndex(9));
    }
}

TEST_F(LRVMainTabBarControllerTest, ARequestWhileTheTabViewMovesFollowsTheMove) {
    launch();
    auto controller = tabBar();
    controller->setTabBarHidden(true);
    EXPECT_TRUE(controller->isAnimating());
    controller->setTabBarHidden(false);  // after the move, not over it
    // The frame already holds the end of the first move, y 568, while that move is still running.
    // The request to show the view has not touched it yet.
    EXPECT_DOUBLE_EQ(controller->tabView()->frame().y(), 568);
    // 0.21 seconds is just enough for one move to end. Two moves in a row therefore take two such
    // steps, and the step count below tells a queued move from a dropped one.
    advance(0.21);
    EXPECT_TRUE(controller->isAnimating()) << "the second move runs once the first has ended";
    advance(0.21);
    EXPECT_FALSE(controller->isAnimating());
    EXPECT_FALSE(controller->tabBarHidden());
    EXPECT_DOUBLE_EQ(controller->tabView()->frame().y(), 568 - 49);
    // Of several requests meanwhile the last holds; one that asks for where it is ends it.
    controller->setTabBarHidden(true);
    controller->setTabBarHidden(false);
    controller->setTabBarHidden(true);
    // The first call starts the move down, the second asks for the way back, and the third asks
    // again for where the running move ends. Nothing is left to do after it, so one step is
    // enough.
    advance(0.21);
    EXPECT_FALSE(controller->isAnimating());
    EXPECT_TRUE(controller->tabBarHidden());
    EXPECT_DOUBLE_EQ(controller->tabView()->frame().y(), 568);
    // With false as the second argument the view moves at once, so the clock is not advanced
    // before the frame is checked.
    controller->setTabBarHidden(false, false);
    EXPECT_FALSE(controller->tabBarHidden());
    EXPECT_DOUBLE_EQ(controller->tabView()->frame().y(), 568 - 49);
}

TEST_F(LRVMainTabBarControllerTest, BadgesCountNewsNoticesAndShopBadges) {
    auto language = foundation::Locale::preferredLanguages().front();
    auto& defaults = foundation::UserDefaults::standard();
    struct Case {
        long badgeNumber;
        std::optional<long> noticeTotal;
        long shownNotices;
        long expected;
    };
    // The sum is the badge number plus the notices not yet shown, which never count below 0, with
    // 99 as the limit. So 2 + (12 - 5) gives 9, 95 + 7 stops at 99, and 3 notices with 5 shown add
    // nothing to 4.
    const Case cases[] = {
        {2, 3, 0, 5}, {0, std::nullopt, 0, 0}, {2, 12, 5, 9}, {95, 12, 5, 99}, {4, 3, 5, 4},
    };
    launch();
    auto controller = tabBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        defaults.setInteger(c.badgeNumber, "badge_num");
        // A case without a total removes the key, since the total of the case before it would
        // otherwise still be there.
        if (c.noticeTotal)
            defaults.setInteger(*c.noticeTotal, NoticeDataManager::countKey(language));
        else
            defaults.removeObjectForKey(NoticeDataManager::countKey(language));
        // The list holds the same identifier over and over: its length is what counts, so five
        // equal entries are five shown notices.
        defaults.setObject(Json(std::vector<int>(c.shownNotices, 1)),
                           NoticeDataManager::shownListKey(language));
        controller->setEtcBadge();
        EXPECT_EQ(controller->etcBadgeCount(), c.expected);
        EXPECT_EQ(controller->tabView()->etcBadge()->isHidden(), c.expected < 1);
    }

    // The popular badge sums the shop badges; what is no number counts 0.
    LRVApplicationMetadata::sharedInstance().userDefaults().setValue(
        Json{{"a", 2}, {"b", "3"}, {"c", "x"}, {"d", Json::array()}}, "badges");
    controller->applicationDidUpdateMetadata();
    // 2 and the string "3" add up to 5, while "x" and the empty array add nothing.
    EXPECT_EQ(controller->tabView()->popularBadge()->badgeCount(), 5);

    // The news badge is the icon's badge number, again at each activation.
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(7);
    // The icon's number is picked up on becoming active, so the application has to resign first.
    ui::Application::sharedApplication().resignActive();
    ui::Application::sharedApplication().becomeActive();
    EXPECT_EQ(controller->notificationCount(), 7);
    controller->setNotificationCount(0);
    EXPECT_EQ(controller->notificationCount(), 0);
    EXPECT_TRUE(controller->tabView()->notificationBadge()->isHidden());
}

TEST_F(LRVMainTabBarControllerTest, LoggingOutTakesTheMembersNewsBadgeAndLeavesTheDevicesOwn) {
    auto& defaults = foundation::UserDefaults::standard();
    accounttest::storeMember(42);
    launch();
    auto controller = tabBar();
    // The member's news count is brought in the way the program gets it, by the icon's number and
    // an activation. The wallpapers' count goes into badge_num, which belongs to the device.
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(2);
    ui::Application::sharedApplication().resignActive();
    ui::Application::sharedApplication().becomeActive();
    defaults.setInteger(3, "badge_num");
    controller->setEtcBadge();
    ASSERT_EQ(controller->notificationCount(), 2);
    ASSERT_EQ(controller->etcBadgeCount(), 3);

    // Nothing is called on the controller from here to the checks: dropping to the device-only
    // level has to clear the news badge by itself.
    ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
    EXPECT_EQ(controller->notificationCount(), 0);
    EXPECT_TRUE(controller->tabView()->notificationBadge()->isHidden());
    // The icon's number must go too, because an activation copies it into the news badge; a 2 left
    // here would come back below.
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 0);
    // Wallpapers unlocked on this device stay its own.
    EXPECT_EQ(controller->etcBadgeCount(), 3);
    // Nor does the next activation bring the old count back.
    ui::Application::sharedApplication().resignActive();
    ui::Application::sharedApplication().becomeActive();
    EXPECT_EQ(controller->notificationCount(), 0);
}

TEST_F(LRVMainTabBarControllerTest, TheUnreadNoticeCountComesFromTheService) {
    auto language = foundation::Locale::preferredLanguages().front();
    // The answer mixes forms on purpose of the test: the status is a string and the count a
    // number.
    service.route(
        "GET", "/service/notices/get/v1/" + language + "/0",
        CannedResponse::json({{"status", "1"}, {"count", 4}, {"notices", Json::array()}}));
    launch();
    // Launching alone asks for the notices, and the answer comes later. With no badge number and
    // no shown notices, the 4 from the service is the whole badge.
    ASSERT_TRUE(runUntil([&] { return tabBar()->etcBadgeCount() == 4; }));
    for (const auto& request : service.requests()) {
        // Launching sends other requests as well, and the header rule below is checked just for
        // those about notices.
        if (request.path.find("/notices/") == std::string::npos)
            continue;
        EXPECT_TRUE(request.header("API-KEY"));
        // The notice request names the application by its key but does not carry the device's
        // identifier.
        EXPECT_FALSE(request.header("UUID"));
    }
}

TEST_F(LRVMainTabBarControllerTest, TheTabViewWithBadgesMatchesItsReference) {
    launch();
    auto controller = tabBar();
    controller->setNotificationCount(3);
    controller->setEtcBadgeCount(12);
    // The popular screen has the badge counted again from the settings as it appears.
    LRVApplicationMetadata::sharedInstance().userDefaults().setValue(Json{{"a", 1}}, "badges");
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_TAB_MENU_POPULAR")));
    // The badge counts from the settings changed above without a call to
    // applicationDidUpdateMetadata, so the appearance of the screen must have done it.
    EXPECT_EQ(controller->tabView()->popularBadge()->badgeCount(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<PublicViewController>(tab(1)->topViewController()));
    // The picture covers just the tab view, at scale 2, with 3 on news, 12 on the last tab and 1
    // on popular.
    auto shot = display::Screenshot::capture(*controller->tabView(), 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "shell/tab_view_badges.png"));
}

// Push URLs by path: which call the news screen gets, in which order around its
// appearance, and the stamp.
TEST_F(LRVMainTabBarControllerTest, PushURLsRouteToTheNewsTab) {
    // What one push URL should lead to. An empty kind means the URL is not routed: the log stays
    // empty and the selection stays at tabBefore. A null stamp means that stamps are not checked
    // for the case.
    struct Case {
        const char* path;
        long tabBefore;
        std::vector<std::string> log;
        std::optional<std::string> kind;
        // The numbers taken from the path. "/comment/5/6" gives 5 and 6, "/user/abc" gives 0
        // because abc is no number, and "/wallpaper/7/8" keeps the 7 and drops the 8.
        // "/post/123/456" has a part too many for a post and is not routed at all.
        std::optional<std::int64_t> first;
        std::optional<std::int64_t> second;
        const char* stamp;
        Json attributes;
    };
    const Case cases[] = {
        // Selected from another tab, the screen appears by the selection, before the action
        // is handed over; already shown, the tab bar sends the appearance itself: after
        // the action, but before it for "popular".
        {"/post/123",
         0,
         {"appear:"},
         "post",
         123,
         std::nullopt,
         "4650",
         {{"photo_id", "123"}, {"content", "C"}}},
        {"/post/123",
         2,
         {"appear:post"},
         "post",
         123,
         std::nullopt,
         "4650",
         {{"photo_id", "123"}, {"content", "C"}}},
        {"/comment/5/6",
         1,
         {"appear:"},
         "comment",
         5,
         6,
         "4640",
         {{"photo_id", "5"}, {"content", "C"}}},
        {"/popular",
         2,
         {"appear:"},
         "popular",
         std::nullopt,
         std::nullopt,
         "4661",
         {{"content", "C"}}},
        {"/user/abc",
         3,
         {"appear:"},
         "user",
         0,
         std::nullopt,
         "4620",
         {{"user_id", "abc"}, {"content", "C"}}},
        {"/notification",
         2,
         {"appear:notification"},
         "notification",
         std::nullopt,
         std::nullopt,
         nullptr,
         Json()},
        {"/wallpaper/7/8", 0, {"appear:"}, "wallpaper", 7, std::nullopt, nullptr, Json()},
        {"/notification",
         0,
         {"appear:"},
         "notification",
         std::nullopt,
         std::nullopt,
         nullptr,
         Json()},
        {"/post/123/456", 0, {}, std::nullopt, std::nullopt, std::nullopt, nullptr, Json()},
        {"/nothing/1", 0, {}, std::nullopt, std::nullopt, std::nullopt, nullptr, Json()},
        {"", 0, {}, std::nullopt, std::nullopt, std::nullopt, nullptr, Json()},
    };
    launchWithRecordingNews();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from tab " + std::to_string(c.tabBefore));
        // Two cases in a row expect exactly one 4650 stamp, so the records of the case before must
        // be gone.
        kits::KitRecorder::shared().clear();
        auto controller = tabBar();
        // Selecting tab 2 makes the news screen appear and log it, so this has to happen before
        // the log is cleared.
        controller->setSelectedIndex(c.tabBefore);
        // Fetched anew for each case, because the scene switches at the end of the loop build
        // another news screen.
        auto screen = news();
        newsLog.clear();
        controller->handlingPushWithPushURL(std::string("lirvane://x") + c.path, std::string("C"));
        EXPECT_EQ(newsLog, c.log);
        // A routed URL ends on the news tab wherever it started; an unknown one leaves the tab
        // alone.
        EXPECT_EQ(controller->selectedIndex(), c.kind ? 2 : c.tabBefore);
        EXPECT_EQ(screen->flow().pushHandlingStr(), c.kind);
        if (c.kind) {
            EXPECT_EQ(screen->flow().pushParam_identifier(), c.first);
            EXPECT_EQ(screen->flow().pushParam_identifier2(), c.second);
            // With an action pending, the news screen is told to skip its reload.
            EXPECT_TRUE(screen->ignoreReload());
        }
        if (c.stamp) {
            Json expected = c.attributes;
            expected["os"] = "i";
            auto stamps = stamped(c.stamp);
            ASSERT_EQ(stamps.size(), 1u);
            // The action type is copied from the stamp itself, so its value is not tested here.
            // The other attributes must match exactly, with none added or missing.
            expected["action_type"] = stamps[0]["action_type"];
            EXPECT_EQ(stamps[0], expected);
        }
        // The next case starts from a news screen with nothing pending.
        LRVRootScenesManager::switchSceneWithSceneType(LRVRootScenesManager::LRVRootSceneTypeCamera,
                                                       0, false, nullptr);
        LRVRootScenesManager::switchSceneWithSceneType(
            LRVRootScenesManager::LRVRootSceneTypeMainTabBar, 0, false, nullptr);
    }
}

TEST_F(LRVMainTabBarControllerTest, AHowtoPushShowsItsPageWhenTheSiteAnswers) {
    // Served from the test's own service, so the check whether the site answers succeeds.
    service.route("GET", "/howto/campaign.html",
                  CannedResponse::text("<html><head><title>Campaign</title></head><body>"
                                       "<p>Spring campaign</p></body></html>",
                                       "text/html"));
    launch();
    std::string url = LRVPushDataManager::sharedHelper().getPushContentsUrl("campaign");
    tabBar()->handlingPushWithPushURL(url, std::nullopt);
    // The site answered while the caller waited; the page follows on the main queue.
    ASSERT_TRUE(runUntil([&] { return tabBar()->presentedViewController() != nullptr; }));
    // The page is not presented bare but as the top of a navigation controller.
    auto container =
        std::dynamic_pointer_cast<ui::NavigationController>(tabBar()->presentedViewController());
    ASSERT_TRUE(container);
    auto page =
        std::dynamic_pointer_cast<PushContentsViewController>(container->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->contentsUrl(), url);
    EXPECT_FALSE(page->transNavi());
    auto stamps = stamped("220000");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]["root"], "0");
    // The content is the name given to getPushContentsUrl, without the path or the ".html" of the
    // page.
    EXPECT_EQ(stamps[0]["content"], "campaign");
}

TEST_F(LRVMainTabBarControllerTest, AHowtoPushWhileOfflineExplainsWhyNothingOpens) {
    launch();
    // Only the probe is pointed at an address that refuses connections, and only after launch, so
    // launching itself is not affected.
    foundation::Config::shared().set("site.probeURL", testsupport::refusedURL());
    tabBar()->handlingPushWithPushURL(service.url("/howto/x.html"), std::nullopt);
    EXPECT_FALSE(tabBar()->presentedViewController());
    // The alert comes on a later turn of the main queue, so it can't be looked for right after the
    // call.
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    auto alert = KVTCustomAlertView::currentAlertView();
    EXPECT_EQ(alert->message(), foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
    EXPECT_FALSE(alert->title());
    EXPECT_FLOAT_EQ(alert->messageMaximumHeight(), 1000);
    ASSERT_EQ(alert->buttons().size(), 1u);
    EXPECT_EQ(alert->buttons()[0]->titleForState(ui::ControlStateNormal),
              std::optional<std::string>("OK"));
    // The stamp belongs to a page that opened, so the failed push leaves none.
    EXPECT_TRUE(stamped("220000").empty());
    // Pending layout is applied first, since the picture would otherwise be taken before the alert
    // has its final frames.
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window(), 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "shell/howto_offline_alert.png"));
}

// The tab view's own rules.
class Refusing : public LRVMainTabViewDelegate {
  public:
    // Holds the selections that went through. The question asked beforehand is not logged, so a
    // refused tap leaves no trace here.
    std::vector<std::string> calls;
    void tabViewDidSelectCamera() override { calls.push_back("camera"); }
    void tabViewDidSelectMenuIndex(unsigned long index) override {
        calls.push_back("select " + std::to_string(index));
    }
    // Refuses index 1 and allows the rest, so one view can show both outcomes.
    bool tabViewShouldSelectMenuIndex(unsigned long index) override { return index != 1; }
};

TEST_F(LRVMainTabBarControllerTest, TheTabViewAsksItsDelegateAndStampsItsTaps) {
    auto view = std::make_shared<LRVMainTabView>(ui::Rect(0, 0, 320, 49));
    auto delegate = std::make_shared<Refusing>();
    view->setDelegate(delegate);
    EXPECT_EQ(view->buttons().size(), 4u);
    // With four buttons the highest index is 3, so 4 is ignored and the first tab stays selected.
    view->setSelectedIndex(4);
    EXPECT_EQ(view->selectedIndex(), 0u);
    EXPECT_TRUE(view->buttons()[0]->isSelected());

    // The refusal comes before everything else: no change of selection, no call to the delegate
    // and no stamp.
    view->pressButton(view->buttons()[1]);  // refused
    EXPECT_EQ(view->selectedIndex(), 0u);
    EXPECT_TRUE(stamped("100210").empty());

    view->pressButton(view->buttons()[2]);
    view->pressLirvaneButton(view->cameraButton());
    EXPECT_EQ(view->selectedIndex(), 2u) << "the camera leaves the selection alone";
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"select 2", "camera"}));
    auto camera = stamped("100220");
    ASSERT_EQ(camera.size(), 1u);
    // The camera has no tab index of its own; its stamp carries the tab selected at that moment,
    // 2.
    EXPECT_EQ(camera[0]["root"], "2");

    auto badge = view->notificationBadge();
    // The badge is made once and the same view is given out again, so a count set on it is not
    // lost.
    EXPECT_EQ(view->notificationBadge(), badge);
    EXPECT_EQ(badge->superview(), view);
    // The news button starts at x 192 and is 64 wide, so its right edge is at 256. The badge's
    // centre lies 10 points in from there and 10 down from the top, at (246, 10).
    EXPECT_EQ(badge->center(), (ui::Point{192 + 64 - 10, 10})) << "at the button's corner";
}

}  // namespace
