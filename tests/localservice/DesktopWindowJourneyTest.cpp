// The application in its real window on a desktop of the test's own (an X server and a window
// manager), against the local service, as a person uses it among other people's windows: the
// window is named after the member signed in there, and renamed when she signs out; "Get
// points" on a shop's points bar opens the point offers; Escape and Alt+Left take a pushed
// screen back, as its back button does. Clicks and keys go through the X server.

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SocialJourneyFixture.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/timeline/PublicViewController.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/display/DisplayWindow.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "support/EnvironmentSetting.h"
#include "support/ManagedDesktop.h"

namespace {

using foundation::localizedString;
using testsupport::EnvironmentSetting;
using testsupport::ManagedDesktop;

// SDL's video layer stays on the display it first opened for the rest of the process: each case
// runs in a process of its own (tests/entries.txt).
class DesktopWindowJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    void TearDown() override {
        shown.reset();
        SocialJourneyFixture::TearDown();
        settings.clear();
    }

    // The desktop, and the environment that names it to the window, set before the program
    // sends anything: setenv may move the list a getenv on the network's thread walks.
    void startTheDesktop() {
        if (!desktop.display().empty())
            return;
        if (desktop.start(sandbox() / "desktop").empty())
            GTEST_SKIP() << desktop.why();
        settings.push_back(std::make_unique<EnvironmentSetting>("DISPLAY", desktop.display()));
        settings.push_back(std::make_unique<EnvironmentSetting>("SDL_VIDEODRIVER", "x11"));
    }
    // The application launched, in its window on the desktop, with the keyboard.
    void showTheApplication() {
        startTheDesktop();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(launch());
        shown = std::make_unique<display::DisplayWindow>(window);
        ASSERT_TRUE(shown->open()) << shown->lastError();
        ours = desktop.windowOf(::getpid(), "Lirvane");
        ASSERT_NE(ours, 0u) << "the window is not on the X server";
        ASSERT_TRUE(desktop.waitForActive(ours));
        ASSERT_TRUE(pumpUntil([] {
            return ui::Application::sharedApplication().applicationState() ==
                   ui::ApplicationState::Active;
        }));
    }
    // Runs the main loop, looking at the window's input at each turn, the program's clock moving
    // on meanwhile (a screen closing slides away on it), until `done` holds.
    bool pumpUntil(const std::function<bool()>& done) {
        return runUntil([&] {
            shown->pump();
            if (done())
                return true;
            advance(0.05);
            return false;
        });
    }
    // A person's click on `view`, through the X server, until `done` holds; then the screens
    // settle.
    void click(const ui::View& view, const std::function<bool()>& done) {
        const ui::Point at = shown->windowFromPoint(centreOf(view));
        ASSERT_TRUE(desktop.click(ours, int(at.x), int(at.y)));
        ASSERT_TRUE(pumpUntil(done));
        settle();
    }
    // Keys a person presses, through the X server; then the screens settle.
    void press(const std::string& keys, const std::function<bool()>& done) {
        ASSERT_TRUE(desktop.pressKeys(keys));
        ASSERT_TRUE(pumpUntil(done)) << keys;
        settle();
    }

    // A member signed in, and Hana's flower shop among the service's official shops: its
    // profile, opened from the Popular tab's list, is pushed on the tab.
    std::shared_ptr<LRVProfileViewController> openTheShop() {
        startTheDesktop();
        if (HasFatalFailure() || IsSkipped())
            return nullptr;
        auto shop = world->signUp("Hana's Flower Shop");
        db().run("UPDATE members SET user_type = 3 WHERE id = ?", {shop.identifier});
        signUp("Alice");
        showTheApplication();
        if (HasFatalFailure() || IsSkipped())
            return nullptr;
        EXPECT_TRUE(
            waitFor([&] { return LRVApplicationMetadata::isSellerUserID(Json(shop.identifier)); }));
        return openShopProfile();
    }
    std::shared_ptr<LRVProfileViewController> openShopProfile() {
        if (!find("Hana's Flower Shop")) {
            EXPECT_TRUE(tapOn(localizedString("SNS_TAB_MENU_POPULAR")));
            settle();
            auto shops = top<PublicViewController>();
            if (!shops)
                return nullptr;
            if (!find("Hana's Flower Shop")) {
                // A pull asks the service for the shops.
                const ui::Rect table = shops->tableView()->convertRectToView(
                    shops->tableView()->bounds(), static_cast<const ui::View*>(nullptr));
                window->drag({160, table.y() + 20}, {160, table.y() + 220}, 10, 0.05);
            }
            EXPECT_TRUE(waitFor([&] { return find("Hana's Flower Shop") != nullptr; }));
            settle();
        }
        EXPECT_TRUE(tapOn("Hana's Flower Shop"));
        EXPECT_TRUE(waitFor([&] { return top<LRVProfileViewController>() != nullptr; }));
        settle();
        return top<LRVProfileViewController>();
    }

    ManagedDesktop desktop;
    std::vector<std::unique_ptr<EnvironmentSetting>> settings;
    std::unique_ptr<display::DisplayWindow> shown;
    ManagedDesktop::WindowID ours = 0;
};

TEST_F(DesktopWindowJourneyTest, TheWindowIsNamedAfterTheMemberSignedInThereAndRenamedAtSignOut) {
    // The test's sandbox is not the default one: the window names it, under the home folder.
    settings.push_back(
        std::make_unique<EnvironmentSetting>("HOME", (sandbox().parent_path()).string()));
    ASSERT_NO_FATAL_FAILURE(showTheApplication());
    EXPECT_TRUE(desktop.waitForTitle(ours, "Lirvane (~/home)"));

    signUp("Hanako");
    EXPECT_TRUE(desktop.waitForTitle(ours, "Hanako \u2014 Lirvane (~/home)"));

    std::optional<bool> signedOut;
    LRVAccountManager::logoutUserForcedWithCompletion(
        [&] { signedOut = true; }, [&](const foundation::Error&) { signedOut = false; });
    ASSERT_TRUE(waitFor([&] { return signedOut.has_value(); }));
    ASSERT_TRUE(*signedOut);
    EXPECT_TRUE(desktop.waitForTitle(ours, "Lirvane (~/home)"));
}

TEST_F(DesktopWindowJourneyTest, GetPointsOnAShopsPointsBarOpensThePointOffers) {
    auto profile = openTheShop();
    ASSERT_TRUE(profile);
    ASSERT_TRUE(tapOn(localizedString("RIDD_PROFILE_TAB_NAME_LIMITED")));
    settle();
    auto bar = profile->rewardPointView();
    ASSERT_TRUE(bar && !bar->isHidden()) << "no points bar on the shop's limited products";
    auto getPoints = bar->getPointButton();
    ASSERT_TRUE(getPoints && !getPoints->isHidden());

    auto inFront = [&] {
        return LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController());
    };
    auto offersShown = [&] {
        return std::dynamic_pointer_cast<LRVRewardItemsViewController>(inFront());
    };
    ASSERT_NO_FATAL_FAILURE(click(*getPoints, [&] { return offersShown() != nullptr; }))
        << "\"Get points\" opened nothing";
    auto offers = offersShown();
    ASSERT_TRUE(waitFor([&] { return !offers->pointItems().empty(); }));
    // Its back button closes it, back on the shop.
    ASSERT_NO_FATAL_FAILURE(press("Escape", [&] { return inFront() == profile; }));
}

TEST_F(DesktopWindowJourneyTest, EscapeAndAltLeftTakeAPushedScreenBack) {
    auto profile = openTheShop();
    ASSERT_TRUE(profile);
    auto popular = selectedTab();
    ASSERT_TRUE(popular);
    ASSERT_EQ(popular->viewControllers().size(), 2u);
    for (const char* keys : {"Escape", "alt+Left"}) {
        SCOPED_TRACE(keys);
        if (!top<LRVProfileViewController>()) {
            ASSERT_TRUE(openShopProfile());
        }
        ASSERT_TRUE(window->backControl()) << "no back button shows";
        ASSERT_NO_FATAL_FAILURE(
            press(keys, [&] { return popular->viewControllers().size() == 1; }));
        EXPECT_TRUE(top<PublicViewController>());
        // On the tab's first screen no back button shows.
        EXPECT_FALSE(window->backControl());
    }
}

}  // namespace
