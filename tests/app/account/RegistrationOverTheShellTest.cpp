// The registration flow over the application's own scenes: the main tab bar as its host,
// and a switch of the root scene while it is shown.

#include <memory>

#include <gtest/gtest.h>

#include "app/account/LRVWelcomeViewController.h"
#include "app/shell/ShellApplicationFixture.h"
#include "app/social/LRVRegistrationNavigationController.h"

namespace {

using Flow = LRVRegistrationNavigationController;
using Scene = LRVRootScenesManager::SceneType;

class RegistrationOverTheShellTest : public shelltest::ApplicationFixture {
  protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        launch();
        LRVRootScenesManager::switchSceneWithSceneType(Scene::LRVRootSceneTypeMainTabBar, 0, false,
                                                       nullptr);
        ASSERT_TRUE(tabBar());
    }
    void TearDown() override {
        Flow::dismiss();
        advance(0.31);
        ApplicationFixture::TearDown();
    }
};

TEST_F(RegistrationOverTheShellTest, TheWelcomeSlidesOverTheWholeTabBarAndItsCloseButtonEndsIt) {
    auto tabs = tabBar();
    int closed = 0;
    ASSERT_TRUE(Flow::showFromViewController(tabs, 7, [&closed] { ++closed; }));
    advance(0.31);
    auto flow = Flow::shownNavigationController();
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->parentViewController(), std::static_pointer_cast<ui::ViewController>(tabs));
    // The tab bar is no navigation controller: the flow covers it from the top.
    EXPECT_EQ(flow->view()->frame(), tabs->view()->bounds());
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVWelcomeViewController>(flow->topViewController()));
    EXPECT_EQ(stamped("110010").size(), 1u);

    // The dimmed screen above the card.
    window()->tap({160, 20});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(stamped("6551").size(), 1u);
    advance(0.31);
    EXPECT_EQ(Flow::shownNavigationController(), nullptr);
    EXPECT_EQ(flow->parentViewController(), nullptr);
    EXPECT_EQ(flow->view()->superview(), nullptr);
}

TEST_F(RegistrationOverTheShellTest, ASwitchOfTheRootSceneForgetsTheFlowWithoutHandlerOrStamp) {
    int closed = 0;
    ASSERT_TRUE(Flow::showFromViewController(tabBar(), 6, [&closed] { ++closed; }));
    advance(0.31);
    auto abandoned = Flow::shownNavigationController();
    LRVRootScenesManager::switchSceneWithSceneType(Scene::LRVRootSceneTypeCamera, 0, false,
                                                   nullptr);
    LRVRootScenesManager::switchSceneWithSceneType(Scene::LRVRootSceneTypeMainTabBar, 0, false,
                                                   nullptr);

    // A wish on the new tab bar opens a flow of its own.
    ASSERT_TRUE(Flow::showFromViewController(tabBar(), 16, nullptr));
    EXPECT_NE(Flow::shownNavigationController(), abandoned);
    EXPECT_EQ(abandoned->parentViewController(), nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(stamped("6551").empty());
    EXPECT_TRUE(stamped("6580").empty());
}

}  // namespace
