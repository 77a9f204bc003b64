// A guest leaves the home tab's invitation (for another tab, or for the camera, a shot thrown
// away and the camera closed) and comes back to it: the invitation takes touches and typing
// again as it did at launch. By touches and typing only.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/camera/NewMainViewController.h"
#include "app/news/TimelineRomViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {

using foundation::localizedString;

class GuestInvitationJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        auto& config = foundation::Config::shared();
        config.set("device.systemVersion", "8.1");
        config.set("photos.authorization", "authorized");
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(320, 240, 0))});
    }
    void TearDown() override {
        letTheEditorGo(editor_);
        JourneyFixture::TearDown();
    }
    std::shared_ptr<ui::NavigationController> home() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabBar().viewControllers()[0]);
    }
    // Presses the button titled `title` of the alert that shows up next.
    bool answerAlert(const std::string& title) {
        if (!runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }))
            return false;
        advance(1);
        ui::View::layoutPendingViews();
        if (!tapOn(title))
            return false;
        advance(1);
        return true;
    }

    // The nickname takes a tap and typing; the login link opens the login.
    void expectTheInvitationTakesTouches() {
        ui::View::layoutPendingViews();
        ASSERT_TRUE(tapOn("Nickname"));
        ASSERT_TRUE(ui::Keyboard::shared().insertText("Alice"));
        auto nickname = std::dynamic_pointer_cast<ui::TextField>(find("Nickname"));
        ASSERT_TRUE(nickname);
        EXPECT_EQ(nickname->text(), "Alice");
        ui::Keyboard::shared().pressEscape();
        advance(1);
        ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
        EXPECT_TRUE(waitFor([] {
            return LRVRegistrationNavigationController::shownNavigationController() != nullptr;
        }));
    }

    std::shared_ptr<NewMainViewController> editor_;
};

TEST_F(GuestInvitationJourneyTest, TheInvitationTakesTouchesAfterAnotherTab) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_POPULAR")));
    advance(1);
    ASSERT_EQ(tabBar().selectedIndex(), 1);
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_HOME")));
    advance(1);
    ASSERT_EQ(tabBar().selectedIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(expectTheInvitationTakesTouches());
}

TEST_F(GuestInvitationJourneyTest, TheInvitationTakesTouchesAfterTheCameraWasClosed) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    ASSERT_TRUE(std::dynamic_pointer_cast<TimelineRomViewController>(home()->topViewController()));

    // The camera, a shot, the editor's first guidance, and back with the edit thrown away.
    ASSERT_TRUE(tapOn("Camera"));
    advance(0.5);
    auto camera = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    ASSERT_TRUE(camera);
    ASSERT_TRUE(tapOn("Shutter"));
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<NewMainViewController>(camera->topViewController()) !=
               nullptr;
    }));
    editor_ = std::dynamic_pointer_cast<NewMainViewController>(camera->topViewController());
    advance(1);
    ASSERT_TRUE(runUntil([&] { return find(localizedString("ALERT_BUTTON_OK")) != nullptr; }));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
    advance(1);
    ASSERT_FALSE(find(localizedString("ALERT_BUTTON_OK")));
    ASSERT_TRUE(tapOn("Back"));
    ASSERT_TRUE(answerAlert(localizedString("ALERT_OK_BUTTON_RETAKE_ATTENTION")));
    ASSERT_EQ(camera->viewControllers().size(), 1u);
    letTheEditorGo(editor_);

    // Closed, the camera leaves a guest on the popular tab; from there, home.
    ASSERT_TRUE(tapOn("Close"));
    advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController()));
    EXPECT_EQ(tabBar().selectedIndex(), 1);
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_HOME")));
    advance(1);
    ASSERT_EQ(tabBar().selectedIndex(), 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<TimelineRomViewController>(home()->topViewController()));

    ASSERT_NO_FATAL_FAILURE(expectTheInvitationTakesTouches());
}

}  // namespace
