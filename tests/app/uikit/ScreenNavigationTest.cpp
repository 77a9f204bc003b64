// The two ways a screen under the shell reaches the shell's navigation: the main tab bar it
// is shown in (MainTabNavigation) and the root scenes installed at start-up
// (RootSceneNavigation). Fakes stand for the shell here; the shell's own tests check that
// its tab bar and root-scene manager answer the same calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/RootSceneNavigation.h"
#include "platform/foundation/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "support/TestFixture.h"

namespace {

using Scene = RootSceneNavigation::SceneType;

// Both a tab bar controller, so that screens can be placed in it, and the navigation interface
// that those screens look for. Calls are logged as text so that one comparison checks both their
// order and their arguments.
class FakeMainTabBar : public ui::TabBarController, public MainTabNavigation {
  public:
    bool tabBarHidden() const override { return hidden; }
    // The form without a flag animates, so setTabBarHidden(true) is logged as "hide animated".
    void setTabBarHidden(bool value) override { setTabBarHidden(value, true); }
    void setTabBarHidden(bool value, bool animated) override {
        hidden = value;
        calls.push_back(std::string(value ? "hide" : "show") + (animated ? " animated" : ""));
    }
    // Differs from the constant kTabViewHeight of 49, so a test can tell the answer of this tab
    // bar from the constant.
    double tabViewHeight() override { return 60; }
    void setNotificationCount(long count) override {
        calls.push_back("news " + std::to_string(count));
    }
    void setEtcBadge() override { calls.push_back("other"); }
    void updatePopularBadgeCount() override { calls.push_back("popular"); }

    bool hidden = false;
    std::vector<std::string> calls;
};

class FakeRootScenes : public RootSceneNavigation {
  public:
    void switchScene(SceneType sceneType, unsigned tabIndex, bool animated,
                     Completion completion) override {
        // Arguments are recorded before the completion runs. The completion may be empty, so it is
        // tested first, and it is called at once with the requested scene.
        switches.push_back({sceneType, tabIndex, animated});
        if (completion)
            completion(sceneType);
    }
    void showShopUserProfile(const Json& identifier) override { profiles.push_back(identifier); }

    struct Switch {
        SceneType scene;
        unsigned tab;
        bool animated;
    };
    std::vector<Switch> switches;
    std::vector<Json> profiles;
};

class ScreenNavigationTest : public testsupport::Fixture {};

TEST_F(ScreenNavigationTest, AScreenFindsTheMainTabBarItIsShownInAndNoOther) {
    auto screen = std::make_shared<ui::ViewController>();
    EXPECT_FALSE(MainTabNavigation::of(*screen)) << "in no tab bar";

    auto plain = std::make_shared<ui::TabBarController>();
    // Being inside a tab bar is not enough: this one does not implement the main tab interface, so
    // the lookup gives nothing.
    plain->setViewControllers({std::make_shared<ui::NavigationController>(screen)});
    EXPECT_FALSE(MainTabNavigation::of(*screen)) << "in a tab bar that is not the main one";

    auto tabs = std::make_shared<FakeMainTabBar>();
    auto pushed = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->pushViewController(pushed, false);
    tabs->setViewControllers({navigation});
    // Both the root screen and the one pushed above it must find the tab bar, whatever their place
    // in the navigation stack.
    for (const auto& shown : {screen, pushed}) {
        auto found = MainTabNavigation::of(*shown);
        ASSERT_TRUE(found);
        // The fake has two base classes, so its MainTabNavigation part may have another address
        // than the object. The cast makes both sides point to that same part.
        EXPECT_EQ(found.get(), static_cast<MainTabNavigation*>(tabs.get()));
    }

    // What the screens ask reaches that tab bar.
    auto found = MainTabNavigation::of(*pushed);
    // Calls go through the interface that was found, and the log is then read from the fake
    // itself.
    found->setTabBarHidden(true);
    found->setTabBarHidden(false, false);
    found->setEtcBadge();
    found->setNotificationCount(0);
    found->updatePopularBadgeCount();
    EXPECT_EQ(found->tabViewHeight(), 60);
    EXPECT_EQ(tabs->calls,
              (std::vector<std::string>{"hide animated", "show", "other", "news 0", "popular"}));
    EXPECT_EQ(MainTabNavigation::kTabViewHeight, 49);
}

TEST_F(ScreenNavigationTest, BeforeTheShellInstallsItsRootScenesACallOnlySaysSo) {
    EXPECT_FALSE(RootSceneNavigation::installed());
    bool completed = false;
    ::testing::internal::CaptureStderr();
    // With no provider the call is dropped: it writes a message to standard error and does not run
    // the completion, so a caller must not count on being called back.
    RootSceneNavigation::switchSceneWithSceneType(Scene::LRVRootSceneTypeCamera, 0, true,
                                                  [&](Scene) { completed = true; });
    // The profile call has a message of its own, which is checked separately below.
    RootSceneNavigation::openShopUserProfileWithSNSIdentifier(Json(12));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(completed);
    EXPECT_NE(said.find("switching the scene ignored, no root scene navigation installed"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("opening a shop user's profile ignored"), std::string::npos) << said;
}

TEST_F(ScreenNavigationTest, ACallReachesTheInstalledRootScenesUntilTheyAreRemoved) {
    auto fake = std::make_shared<FakeRootScenes>();
    int asked = 0;
    // The provider counts how often it is asked. It captures locals of this test by reference, so
    // it must be removed before they go out of scope.
    RootSceneNavigation::install([&]() -> std::shared_ptr<RootSceneNavigation> {
        ++asked;
        return fake;
    });
    EXPECT_EQ(asked, 0) << "the provider is asked at the call, not at the installation";

    std::vector<Scene> completed;
    RootSceneNavigation::switchSceneWithSceneType(Scene::LRVRootSceneTypeMainTabBar, 1, true,
                                                  [&](Scene scene) { completed.push_back(scene); });
    // A null completion is allowed, so only the first switch adds to the completed scenes.
    RootSceneNavigation::switchSceneWithSceneType(Scene::LRVRootSceneTypeCamera, 0, false, nullptr);
    RootSceneNavigation::openShopUserProfileWithSNSIdentifier(Json(4321));
    ASSERT_EQ(fake->switches.size(), 2u);
    EXPECT_EQ(fake->switches[0].scene, Scene::LRVRootSceneTypeMainTabBar);
    EXPECT_EQ(fake->switches[0].tab, 1u);
    EXPECT_TRUE(fake->switches[0].animated);
    EXPECT_EQ(fake->switches[1].scene, Scene::LRVRootSceneTypeCamera);
    EXPECT_FALSE(fake->switches[1].animated);
    EXPECT_EQ(completed, std::vector<Scene>{Scene::LRVRootSceneTypeMainTabBar});
    EXPECT_EQ(fake->profiles, std::vector<Json>{Json(4321)});
    // Two switches and one profile make three questions: the provider is asked again for each
    // call, and its answer is not kept.
    EXPECT_EQ(asked, 3);

    // Installing nothing takes it away again.
    RootSceneNavigation::install(nullptr);
    ::testing::internal::CaptureStderr();
    // Behaves as it did before any installation, with the same message.
    RootSceneNavigation::switchSceneWithSceneType(Scene::LRVRootSceneTypeCamera, 0, false, nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no root scene navigation installed"),
              std::string::npos);
    // Still the two switches from before the removal, so the last call did not reach the fake.
    EXPECT_EQ(fake->switches.size(), 2u);
}

}  // namespace
