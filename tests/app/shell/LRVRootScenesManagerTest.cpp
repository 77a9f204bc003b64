/*
 * Drives the launched shell through its root scenes and checks that direct switches, push
 * notifications, URL scheme actions and calls from lower screens end on the right scene, tab and
 * screen. A test launches the application, switches scenes or posts a notification with user info,
 * lets time pass with advance() and reads the outcome from the window, the tab bar and the
 * navigation stacks. The window, the notification center and the signed-in account are shared, so
 * what one step leaves behind is the starting point of the next step in the same test.
 */
#include "app/shell/LRVRootScenesManager.h"

#include <any>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellApplicationFixture.h"
#include "app/account/LRVAccountRecoveryViewController.h"
#include "app/account/MailLinkPasswordViewController.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVSurveyPasswordRegistrationViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/ABTestManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/User.h"
#include "app/shell/LRVRootViewController.h"
#include "app/shell/LRVStoryboards.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/RootSceneNavigation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/ABTesting.h"
#include "platform/ui/Layer.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

using Scene = LRVRootScenesManager::SceneType;
using shelltest::ApplicationFixture;

// A screen the timeline opens by segue, standing for the post and like-list screens.
class OpenedScreen : public ui::ViewController {};

class LRVRootScenesManagerTest : public ApplicationFixture {
  protected:
    // The completion holds the vector by pointer and an animated switch calls it only after its
    // transition, so the vector must live until then. With a null pointer the completions are
    // ignored.
    static void switchTo(Scene scene, unsigned tab, bool animated,
                         std::vector<Scene>* completed = nullptr) {
        LRVRootScenesManager::switchSceneWithSceneType(scene, tab, animated, [completed](Scene s) {
            if (completed)
                completed->push_back(s);
        });
    }
    // The observers have run by the time this returns, which is why tests can check the scene
    // right after posting.
    static void post(const char* name, Json userInfo) {
        foundation::NotificationCenter::defaultCenter().post(name, nullptr, std::move(userInfo));
    }
    // The screen on top of the home tab's stack.
    std::shared_ptr<ui::ViewController> homeTop() const {
        // Without a tab bar on show there may be no home tab; the null result then fails the
        // callers' casts quietly instead of crashing.
        auto home = tab(0);
        return home ? home->topViewController() : nullptr;
    }
};

TEST_F(LRVRootScenesManagerTest, TheFirstSceneIsTheOneTheUserChose) {
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera);
        // The framework has already called SetUp for this test, so each pass undoes that state
        // before it builds its own. The SetUp of the last pass is matched by the framework's
        // closing TearDown.
        TearDown();
        SetUp();
        // The choice has to be stored before launch(), which picks the first scene. The other pass
        // leaves the key unset and so covers a user who never chose.
        if (camera)
            foundation::UserDefaults::standard().setBool(true, "SettingFirstScreenCamera");
        launch();
        EXPECT_EQ(shownScene(),
                  camera ? Scene::LRVRootSceneTypeCamera : Scene::LRVRootSceneTypeMainTabBar);
        EXPECT_EQ(ui::Application::sharedApplication().isStatusBarHidden(), camera);
        if (!camera) {
            EXPECT_EQ(tabBar()->selectedIndex(), 0);
        }
    }
}

TEST_F(LRVRootScenesManagerTest, TheRootScreenStartsTheABTestingClient) {
    // The member is stored before the launch, so the client already has the identifier 77 when the
    // root screen starts it. Signing in as 78 later must replace it without another launch.
    accounttest::storeMember(77);
    launch();
    EXPECT_TRUE(kits::ABTesting::shared().isStarted());
    EXPECT_EQ(kits::ABTesting::shared().userId(), std::optional<std::string>("77"));
    EXPECT_FALSE(kits::ABTesting::shared().updateCheckEnabled());
    accounttest::becomeMember(78);
    EXPECT_EQ(kits::ABTesting::shared().userId(), std::optional<std::string>("78"));
    // The identity is the member's session's: a reset of their content keeps it, a sign-out
    // leaves none.
    LRVAccountManager::sharedInstance().beginMemberSessionAfterContentReset();
    EXPECT_EQ(kits::ABTesting::shared().userId(), std::optional<std::string>("78"));
    // After the sign-out the client holds an empty string, not an absent value, so a comparison
    // with nullopt would fail here.
    ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
    EXPECT_EQ(kits::ABTesting::shared().userId(), std::optional<std::string>(""));
    // The root scene itself, built on request, hides its bar and the status bar.
    auto root = std::dynamic_pointer_cast<ui::NavigationController>(
        LRVRootScenesManager::viewControllerWithType(Scene::LRVRootSceneTypeRoot));
    ASSERT_TRUE(root);
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVRootViewController>(root->topViewController()));
    EXPECT_TRUE(root->topViewController()->prefersStatusBarHidden());
}

TEST_F(LRVRootScenesManagerTest, AnAccountThatNeedsRecoveryBringsTheRecoveryScene) {
    // The account lives below the shell: it announces the need, the launched application
    // switches.
    launch();
    ASSERT_EQ(shownScene(), Scene::LRVRootSceneTypeMainTabBar);
    // No user info goes with this notification: the name alone makes the application switch, and
    // the scene has changed before post returns.
    foundation::NotificationCenter::defaultCenter().post(
        LRVAccountManager::kAccountNeedsRecoveryNotification);
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeAccountRecovery);
}

TEST_F(LRVRootScenesManagerTest, ScenesAreBuiltAnewAndReadFromTheWindow) {
    launch();
    // A value that is not one of the scenes gives a null controller rather than some default
    // scene.
    EXPECT_FALSE(LRVRootScenesManager::viewControllerWithType(Scene(7)));
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVCameraNavigationController>(
        LRVRootScenesManager::viewControllerWithType(Scene::LRVRootSceneTypeCamera)));
    auto tabs = std::dynamic_pointer_cast<LRVMainTabBarController>(
        LRVRootScenesManager::viewControllerWithType(Scene::LRVRootSceneTypeMainTabBar));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->viewControllers().size(), 4u) << "the settings tab is appended";
    for (const auto& tab : tabs->viewControllers())
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(tab));

    // Holding the old tab bar keeps its address in use, so the inequality further down proves that
    // a new object was built and not that memory was reused.
    auto first = tabBar();
    switchTo(Scene::LRVRootSceneTypeCamera, 0, false);
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeCamera);
    switchTo(Scene::LRVRootSceneTypeMainTabBar, 2, false);
    EXPECT_NE(tabBar(), first) << "a new tab bar at every entry";
    EXPECT_EQ(tabBar()->selectedIndex(), 2);
    switchTo(Scene::LRVRootSceneTypeAccountRecovery, 0, false);
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeAccountRecovery);
    // The scene is derived from what the window holds, not from the last switch. A plain
    // navigation controller around a plain screen matches no scene, although the recovery scene
    // was the last one asked for.
    window()->setRootViewController(
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()));
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeNone);
}

TEST_F(LRVRootScenesManagerTest, SwitchingToTheSceneShownCompletesAtOnce) {
    launch();
    auto shown = window()->rootViewController();
    std::vector<Scene> completed;
    // Tab 3 and an animation are requested, yet the tab bar is already on show: the completion
    // runs before the call returns, no transition is added and the selection stays at 0.
    switchTo(Scene::LRVRootSceneTypeMainTabBar, 3, true, &completed);
    EXPECT_EQ(completed, (std::vector<Scene>{Scene::LRVRootSceneTypeMainTabBar}));
    EXPECT_EQ(window()->rootViewController(), shown);
    EXPECT_EQ(tabBar()->selectedIndex(), 0) << "the tab index is not applied";
    EXPECT_TRUE(window()->layer().animations().empty());
}

TEST_F(LRVRootScenesManagerTest, AnimatedSwitchesUseTheirTransitionAndCompleteAfterIt) {
    launch();
    struct Case {
        Scene scene;
        ui::TransitionType type;
        ui::TransitionSubtype subtype;
        ui::MediaTimingFunction timing;
        bool statusBarHidden;
    };
    // The order matters, because a switch to the scene already shown adds no transition. The
    // launch ends on the tab bar, so the camera comes first and the tab bar is then entered from
    // the camera. The root scene gives way to the tab bar by itself, and the recovery scene
    // follows from there.
    const Case cases[] = {
        {Scene::LRVRootSceneTypeCamera, ui::TransitionType::Reveal,
         ui::TransitionSubtype::FromBottom, ui::MediaTimingFunction::EaseIn, true},
        {Scene::LRVRootSceneTypeMainTabBar, ui::TransitionType::MoveIn,
         ui::TransitionSubtype::FromTop, ui::MediaTimingFunction::EaseOut, false},
        {Scene::LRVRootSceneTypeRoot, ui::TransitionType::Fade, ui::TransitionSubtype::None,
         ui::MediaTimingFunction::Default, false},
        {Scene::LRVRootSceneTypeAccountRecovery, ui::TransitionType::Fade,
         ui::TransitionSubtype::None, ui::MediaTimingFunction::Default, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<long>(c.scene));
        std::vector<Scene> completed;
        switchTo(c.scene, 0, true, &completed);
        // The root screen moves on to the tab bar as soon as it loads.
        if (c.scene != Scene::LRVRootSceneTypeRoot) {
            EXPECT_EQ(shownScene(), c.scene);
        }
        // The newest animation is at the back of the list, so that entry belongs to the switch
        // just made. get_if yields null if the entry is of another kind, and the assertion stops
        // the test before the pointer is used.
        const auto& entries = window()->layer().animations();
        ASSERT_FALSE(entries.empty());
        const auto* transition = std::get_if<ui::Transition>(&entries.back().second);
        ASSERT_TRUE(transition);
        EXPECT_EQ(transition->type, c.type);
        EXPECT_EQ(transition->subtype, c.subtype);
        EXPECT_EQ(transition->timingFunction, c.timing);
        EXPECT_DOUBLE_EQ(transition->duration, 0.3);
        EXPECT_EQ(ui::Application::sharedApplication().isStatusBarHidden(), c.statusBarHidden);
        EXPECT_TRUE(completed.empty()) << "not before the transition's end";
        // The transition lasts 0.3 s, so 0.31 s is just past its end. The completion must have
        // come exactly once and must name the scene asked for, even for the root scene, which the
        // tab bar has replaced by then.
        advance(0.31);
        EXPECT_EQ(completed, (std::vector<Scene>{c.scene}));
    }
}

TEST_F(LRVRootScenesManagerTest, APushURLWhileTheCameraIsShownGoesToTheTabBarFirst) {
    launch();
    switchTo(Scene::LRVRootSceneTypeCamera, 0, false);
    // The push arrives while no tab bar exists. The route has to build one first and only then
    // select tab 2, all before post returns.
    post(LRVRootScenesManager::kPushNotification, {{"pushURL", "lirvane://x/notification"}});
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeMainTabBar);
    EXPECT_TRUE(window()->layer().animations().empty()) << "not animated";
    EXPECT_EQ(tabBar()->selectedIndex(), 2) << "the news tab shows the push";
    // The camera had hidden the status bar, so leaving it by way of a route must bring the bar
    // back as an ordinary switch does.
    EXPECT_EQ(ui::Application::sharedApplication().isStatusBarHidden(), false);
}

TEST_F(LRVRootScenesManagerTest, RoutesAreDroppedDuringTheAccountRecovery) {
    launch();
    switchTo(Scene::LRVRootSceneTypeAccountRecovery, 0, false);
    post(LRVRootScenesManager::kPushNotification, {{"pushURL", "lirvane://x/notification"}});
    post(LRVRootScenesManager::kURLSchemeNotification, {{"action", "home"}});
    // Either route would have led to the tab bar from the camera. Staying here shows that a
    // recovery in progress is not interrupted by a push or by a URL action.
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeAccountRecovery);
    // A push notification without a URL does nothing either.
    switchTo(Scene::LRVRootSceneTypeCamera, 0, false);
    // The camera is the telling place to start from: a push with a URL would leave it for the tab
    // bar, so remaining on it proves that the empty user info was ignored.
    post(LRVRootScenesManager::kPushNotification, Json::object());
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeCamera);
}

TEST_F(LRVRootScenesManagerTest, URLSchemeActionsOpenTheirScreensFromTheHomeTab) {
    ui::Storyboard::registerScene(LRVStoryboards::kMainStoryboard, LRVStoryboards::kPostIdentifier,
                                  [] { return std::make_shared<OpenedScreen>(); });
    ui::Storyboard::registerScene(LRVStoryboards::kMainStoryboard, LRVStoryboards::kUsersIdentifier,
                                  [] { return std::make_shared<OpenedScreen>(); });
    launch();
    struct Case {
        Json userInfo;
        std::string pushed;  // "profile <id>", "screen <identifier>" or "" (the timeline)
    };
    // A parameter that is not a number becomes identifier 0 and still opens a profile, as "abc"
    // does. An unknown action also leaves the camera for the home tab but pushes nothing, so its
    // result equals that of "home".
    const Case cases[] = {
        {{{"action", "user"}, {"param1", "42"}}, "profile 42"},
        {{{"action", "user"}, {"param1", "abc"}}, "profile 0"},
        {{{"action", "post"}, {"param1", "12"}}, "screen PostViewController"},
        {{{"action", "likelist"}, {"param1", "12"}}, "screen UsersViewController"},
        {{{"action", "home"}}, ""},
        {{{"action", "Home"}}, ""},
        {{{"action", "unknown"}, {"param1", "1"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userInfo.dump());
        // Starting each pass from the camera makes the route build a new tab bar, so a screen
        // pushed by the previous case cannot be taken for the result of this one.
        switchTo(Scene::LRVRootSceneTypeCamera, 0, false);
        post(LRVRootScenesManager::kURLSchemeNotification, c.userInfo);
        ASSERT_EQ(shownScene(), Scene::LRVRootSceneTypeMainTabBar);
        EXPECT_EQ(tabBar()->selectedIndex(), 0);
        advance(1);
        auto top = homeTop();
        std::string pushed;
        if (auto profile = std::dynamic_pointer_cast<LRVProfileViewController>(top)) {
            // A user without an identifier would read as "profile -1", which keeps it apart from
            // the "profile 0" expected for "abc".
            pushed = "profile " + std::to_string(profile->user()->identifier().value_or(-1));
            EXPECT_TRUE(profile->transNavi());
        } else if (std::dynamic_pointer_cast<OpenedScreen>(top)) {
            pushed = "screen " + top->storyboardIdentifier();
        }
        EXPECT_EQ(pushed, c.pushed);
    }
}

TEST_F(LRVRootScenesManagerTest, MailLinksCheckTheAccountAndTheirExpiry) {
    accounttest::storeMember(5);
    launch();
    // Posts a mail link in the form the URL handler gives it, with the token in "param1" and the
    // query in "param2" as an object of strings. The pause lets alerts and presentations settle
    // before the checks.
    auto mailLink = [&](Json query) {
        post(LRVRootScenesManager::kURLSchemeNotification,
             {{"action", "maillink"}, {"param1", "TOKEN"}, {"param2", std::move(query)}});
        advance(1);
    };
    // The shop opens as a profile on top of the popular tab, which has index 1. The result is
    // nullopt when another screen is on top, so a comparison with an identifier checks both the
    // screen and its user.
    auto profileShown = [&]() -> std::optional<std::int64_t> {
        auto popular = tab(1);
        auto profile =
            popular
                ? std::dynamic_pointer_cast<LRVProfileViewController>(popular->topViewController())
                : nullptr;
        if (!profile)
            return std::nullopt;
        return profile->user()->identifier();
    };

    // "targetId" 0: nothing at all.
    mailLink({{"id", "5"}, {"targetId", "0"}, {"productId", "p"}, {"expire", "0"}});
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
    EXPECT_FALSE(tabBar()->presentedViewController());

    // Another member's link: the account-switch alert, nothing opened.
    mailLink({{"id", "6"}, {"targetId", "9"}, {"productId", "p"}, {"expire", "0"}});
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              foundation::localizedString("RIDD_URLSCHEMEERROR_ACCOUNTSWITCHNEEDED"));
    EXPECT_FALSE(tabBar()->presentedViewController());
    // The alert on show is shared state. It is closed here so that the next link's alert, or the
    // lack of one, is not confused with this one.
    alert->pressButton(alert->buttons()[0]);
    advance(1);

    // An expiring link for an address not verified: the alert's button opens the shop.
    mailLink({{"id", "5"}, {"targetId", "9"}, {"productId", "p"}, {"expire", "1"}});
    alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), foundation::localizedString("RIDD_REGISTER_LIRVANE_ID_ERROR2"));
    EXPECT_FALSE(profileShown());
    // The missing verification only warns: pressing the button goes on to the seller named by
    // "targetId", here 9.
    alert->pressButton(alert->buttons()[0]);
    advance(1);
    EXPECT_EQ(profileShown(), std::optional<std::int64_t>(9));

    // With a verified address it opens the shop at once.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setSNSIsEmailAddressVerified(true); });
    // Removes the profile of 9 from the popular tab. The next link also names another seller, 8,
    // so a screen left behind could not pass for the new one.
    tab(1)->popToRootViewControllerAnimated(false);
    // An "expire" of 2 takes the same path as 1 did, so the value is more than a yes or no flag of
    // "0" and "1".
    mailLink({{"id", "5"}, {"targetId", "8"}, {"productId", "p"}, {"expire", "2"}});
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
    EXPECT_EQ(profileShown(), std::optional<std::int64_t>(8));

    // Not expiring: the password screen over the home tab. The product is one the shop
    // knows, and the member's status does not come meanwhile, so the screen stays up.
    LRVHookProduct::cacheProducts({std::make_shared<LRVHookProduct>("p-1", 8)});
    auto stalled = testsupport::CannedResponse::json(Json{{"status", 1}});
    stalled.stallAfter = 0;
    service.route("GET", "/service/ridds/getStatus/v1/service-token", stalled);
    mailLink({{"id", "5"}, {"targetId", "8"}, {"productId", "p-1"}, {"expire", "0"}});
    EXPECT_EQ(tabBar()->selectedIndex(), 0);
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(tabBar()->presentedViewController());
    ASSERT_TRUE(presented);
    auto screen = std::dynamic_pointer_cast<LRVSurveyPasswordRegistrationViewController>(
        presented->topViewController());
    ASSERT_TRUE(screen);
    // The three values trace the link's fields: "productId" becomes the product, "targetId" the
    // seller as a number, and "param1" the token.
    EXPECT_EQ(screen->productID(), std::optional<std::string>("p-1"));
    EXPECT_EQ(screen->sellerSNSIdentifier(), 8);
    EXPECT_EQ(screen->RIDSurveyEmailToken(), "TOKEN");
}

TEST_F(LRVRootScenesManagerTest, AnAccountMailsLinkOpensItsPasswordOverWhatShows) {
    launch();
    // Something the person had open: the link's screen comes over it, and leaves it there.
    auto underneath = std::make_shared<ui::ViewController>();
    // The link's screen must be presented from the topmost screen. Presenting it from the tab bar,
    // which already presents this one, would not place it where the loop below looks.
    tabBar()->presentViewController(underneath, false);
    advance(1);
    struct Case {
        const char* action;
        bool reset;
    };
    // The add and edit actions must give a hand-over without reset; only the resend action asks
    // for one.
    for (const auto& c : {Case{"oth_etc_safari_add_mail_lirvane_btn", false},
                          Case{"oth_etc_safari_edit_mail_lirvane_btn", false},
                          Case{"oth_etc_pass_resend_lirvane_btn", true}}) {
        SCOPED_TRACE(c.action);
        post(LRVRootScenesManager::kURLSchemeNotification,
             {{"action", c.action}, {"param1", "TOKEN"}});
        advance(1);
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
            underneath->presentedViewController());
        ASSERT_TRUE(presented);
        auto screen = std::dynamic_pointer_cast<MailLinkPasswordViewController>(
            presented->topViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->handOver().mailToken, "TOKEN");
        EXPECT_EQ(screen->handOver().reset, c.reset);
        // Takes the link's screen away again, so the next pass finds a bare screen and its checks
        // cannot read the hand-over of the previous action.
        underneath->dismissViewControllerAnimated(false, nullptr);
        advance(1);
    }
    // A button's action without a token is only counted.
    post(LRVRootScenesManager::kURLSchemeNotification,
         {{"action", "oth_etc_pass_resend_lirvane_btn"}});
    advance(1);
    EXPECT_FALSE(underneath->presentedViewController());
    EXPECT_EQ(tabBar()->presentedViewController(), underneath);
}

TEST_F(LRVRootScenesManagerTest, BadgesReachTheTabBarOnlyWhenItIsShown) {
    launch();
    LRVRootScenesManager::setBadgeCount(3);
    EXPECT_EQ(tabBar()->notificationCount(), 3);
    switchTo(Scene::LRVRootSceneTypeCamera, 0, false);
    LRVRootScenesManager::setBadgeCount(5);  // nothing to show it on
    switchTo(Scene::LRVRootSceneTypeMainTabBar, 0, false);
    // Neither 3 nor 5 survives the trip through the camera: the tab bar is built anew at entry and
    // takes its count from the application icon, not from the last call.
    EXPECT_EQ(tabBar()->notificationCount(), 0) << "the icon's badge number, still 0";
}

TEST_F(LRVRootScenesManagerTest, TheShopProfileOpensOnThePopularTab) {
    launch();
    switchTo(Scene::LRVRootSceneTypeCamera, 0, false);
    // The call comes while the camera is shown, so the manager has to enter the tab bar before the
    // profile can be pushed on tab 1.
    LRVRootScenesManager::openShopUserProfileWithSNSIdentifier(Json(31));
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeMainTabBar);
    advance(1);
    EXPECT_EQ(tabBar()->selectedIndex(), 1);
    auto profile = std::dynamic_pointer_cast<LRVProfileViewController>(tab(1)->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->user()->identifier(), std::optional<std::int64_t>(31));
    EXPECT_TRUE(profile->transNavi());
    // Identifiers of 0 and below open nothing.
    tab(1)->popToRootViewControllerAnimated(false);
    // These calls go to the tab bar itself, and the second identifier is a number written as a
    // string. One remaining controller means that only the tab's own root is left and no profile
    // was pushed.
    tabBar()->openShopUserProfileWithSNSIdentifier(Json(0));
    tabBar()->openShopUserProfileWithSNSIdentifier(Json("-4"));
    advance(1);
    EXPECT_EQ(tab(1)->viewControllers().size(), 1u);
}

TEST_F(LRVRootScenesManagerTest, TheScreensUnderTheShellReachItsScenesAndTabBarOnceInstalled) {
    EXPECT_FALSE(RootSceneNavigation::installed()) << "nothing before the start-up";
    launch();
    // Both sides are compared as pointers to the interface, because the address of an object can
    // differ from that of its base part.
    ASSERT_EQ(RootSceneNavigation::installed().get(),
              static_cast<RootSceneNavigation*>(&LRVRootScenesManager::sharedManager()));

    // What the camera, share and account screens call.
    std::vector<Scene> completed;
    RootSceneNavigation::switchSceneWithSceneType(Scene::LRVRootSceneTypeCamera, 0, false,
                                                  [&](Scene scene) { completed.push_back(scene); });
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeCamera);
    // A null completion is allowed. The list below therefore still holds only the camera's entry
    // after this second switch.
    RootSceneNavigation::switchSceneWithSceneType(Scene::LRVRootSceneTypeMainTabBar, 2, false,
                                                  nullptr);
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeMainTabBar);
    EXPECT_EQ(tabBar()->selectedIndex(), 2);
    EXPECT_EQ(completed, std::vector<Scene>{Scene::LRVRootSceneTypeCamera});
    RootSceneNavigation::openShopUserProfileWithSNSIdentifier(Json(31));
    advance(1);
    EXPECT_EQ(tabBar()->selectedIndex(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVProfileViewController>(tab(1)->topViewController()));

    // What a screen in a tab asks of the tab bar it is shown in.
    auto screen = tab(1)->topViewController();
    // Looks up the tab bar from a screen pushed inside one of its tabs, so the screen needs to
    // know only the interface and not the controller class.
    auto tabs = MainTabNavigation::of(*screen);
    ASSERT_EQ(tabs.get(), static_cast<MainTabNavigation*>(tabBar().get()));
    EXPECT_EQ(tabs->tabViewHeight(), LRVMainTabView::kHeight);
    // Both values are set in turn, so a setter without effect would fail one of the two checks
    // whatever the starting state was.
    tabs->setTabBarHidden(false, false);
    EXPECT_FALSE(tabBar()->tabBarHidden());
    tabs->setTabBarHidden(true, false);
    EXPECT_TRUE(tabBar()->tabBarHidden());
    tabs->setNotificationCount(4);
    EXPECT_EQ(tabBar()->notificationCount(), 4);
}

TEST_F(LRVRootScenesManagerTest, TheCameraClosesToTheTabItPasses) {
    launch();
    ASSERT_TRUE(tapOn("Camera"));
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeCamera);
    // Lets the 0.3 s transition into the camera end before the camera is asked to close, so that
    // the two animated switches do not overlap.
    advance(0.31);
    auto camera =
        std::dynamic_pointer_cast<LRVCameraNavigationController>(window()->rootViewController());
    ASSERT_TRUE(camera);
    camera->closeWithTabIndex(3);
    advance(0.31);
    EXPECT_EQ(shownScene(), Scene::LRVRootSceneTypeMainTabBar);
    EXPECT_EQ(tabBar()->selectedIndex(), 3);
    // The controller and the view that draws the tabs each report a selection, and the tab passed
    // by the camera has to reach both.
    EXPECT_EQ(tabBar()->tabView()->selectedIndex(), 3u);
}

}  // namespace
