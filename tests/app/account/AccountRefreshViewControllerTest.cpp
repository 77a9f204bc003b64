// The account refresh: the reason picker panel, stepping, the confirmation and the request,
// the completion state and the way back.

#include "app/account/AccountRefreshViewController.h"

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/account/SettingSNSAccountViewController.h"
#include "app/shell/ShellApplicationFixture.h"
#include "app/uikit/KVTAlertButton.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"

namespace {

using foundation::localizedString;
using testsupport::CannedResponse;

// The path without the service prefix: routes put the prefix in front themselves, while
// requestsTo() is given it bare. It has to be spelled exactly as the application requests it, or
// the routes below do not match.
constexpr const char* kReflesh = "/accounts/reflesh/v1";

class AccountRefreshTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        service->route("DELETE", testsupport::StandInAccounts::prefix() + kReflesh,
                       [this](const testsupport::RecordedRequest&) {
                           // The flag is read when a request arrives, not when the route is set
                           // up, so a test can set it after SetUp has run.
                           return refuseRefresh ? failure("err.777")
                                                : CannedResponse::json(Json{{"status", 1}});
                       });
        signInMember(Json::object());
    }
    std::shared_ptr<AccountRefreshViewController> open() {
        auto screen =
            push<AccountRefreshViewController>(AccountRefreshViewController::kStoryboardName,
                                               AccountRefreshViewController::kStoryboardIdentifier);
        // Lays the screen out at once, because tests read frames and tap positions straight after
        // opening it.
        window->layoutIfNeeded();
        return screen;
    }
    // Segment 0 steps to the previous reason and 1 to the next. The index is set before the action
    // is called, since the action receives just the control.
    void step(AccountRefreshViewController& screen, long segment) {
        auto control = screen.pickerLeftSegment();
        control->setSelectedSegmentIndex(segment);
        screen.tapPickerLeftSeg(control);
    }
    // Takes a localization key, not the title itself.
    bool press(const char* key) { return pressAlertButton(localizedString(key)); }
    std::vector<testsupport::RecordedRequest> refreshes() { return accounts->requestsTo(kReflesh); }
    bool refuseRefresh = false;
};

// The rows build on each other, because one screen serves them all. From row 0 a step back stays
// at 0, one forward gives 1, ten more stop at 6, another stays at 6, two back give 4, and ten back
// stop at 0.
TEST_F(AccountRefreshTest, SteppingStaysWithinTheReasons) {
    auto screen = open();
    // Seven reasons make 6 the last row, which the expected values below rely on.
    ASSERT_EQ(screen->reasons().size(), 7u);
    struct Case {
        long segment;
        int times;
        int row;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {1, 10, 6}, {1, 1, 6}, {0, 2, 4}, {0, 10, 0}};
    for (const auto& c : cases) {
        for (int i = 0; i < c.times; ++i)
            step(*screen, c.segment);
        EXPECT_EQ(screen->selectedRow(), c.row);
        // The controller's own selection, the wheel and the label have to agree after every case,
        // also when a step was stopped at an end.
        EXPECT_EQ(screen->reasonPicker()->selectedRowInComponent(0), c.row);
        EXPECT_EQ(screen->reasonLabel()->text(), screen->reasons()[std::size_t(c.row)]);
    }
}

// Opening and closing are each asked for twice in a row; the second request must not move the
// panel any further.
TEST_F(AccountRefreshTest, ThePanelGoesUpOnceAndDownOnce) {
    auto screen = open();
    // The closed panel starts exactly at the lower edge of the view, out of sight; open, it stands
    // higher by its own height.
    const double bottom = screen->view()->bounds().height();
    EXPECT_DOUBLE_EQ(screen->pickerView()->frame().y(), bottom);
    ASSERT_TRUE(tapOn(localizedString("REFRESH_BOTTOM_LABEL_TEXT")));
    ASSERT_TRUE(tapOn(localizedString("REFRESH_BOTTOM_LABEL_TEXT")));
    advance(AccountRefreshViewController::kPanelDuration);
    const double height = screen->pickerView()->frame().height();
    EXPECT_DOUBLE_EQ(screen->pickerView()->frame().y(), bottom - height);
    // The action takes its sender by reference, so a temporary bar button item is passed; it lives
    // until the call returns.
    screen->tapPickerRightButton(*std::make_shared<ui::BarButtonItem>());
    screen->tapPickerRightButton(*std::make_shared<ui::BarButtonItem>());
    advance(AccountRefreshViewController::kPanelDuration);
    EXPECT_DOUBLE_EQ(screen->pickerView()->frame().y(), bottom);
}

TEST_F(AccountRefreshTest, ADragOnThePickerChoosesTheReason) {
    auto screen = open();
    screen->tapOpenPicker(nullptr);
    advance(1);
    auto picker = screen->reasonPicker();
    auto centre = centreOf(*picker);
    // Dragging upwards by two row heights moves the wheel from row 0 to row 2.
    window->drag(centre, {centre.x, centre.y - 2 * ui::PickerView::kDefaultRowHeight});
    advance(1);
    EXPECT_EQ(screen->selectedRow(), 2);
    EXPECT_EQ(screen->reasonLabel()->text(), localizedString("REFRESH_REASON_TEXT_02"));
}

// Two steps forward select row 2, which must reach the service as reason "2". The first
// confirmation is cancelled to show that the tap on the button alone sends nothing; the second
// sends exactly one request and swaps the form for the completion view.
TEST_F(AccountRefreshTest, TheRefreshIsConfirmedSentWithTheReasonAndEndsDone) {
    auto screen = open();
    step(*screen, 1);
    step(*screen, 1);
    ASSERT_TRUE(tapOn(localizedString("REFRESH_BUTTON_TITLE")));
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localizedString("REFRESH_ALERT_TITLE"));
    EXPECT_EQ(alertMessage(), localizedString("REFRESH_ALERT_BODY"));
    EXPECT_FLOAT_EQ(alert->messageMaximumHeight(), 400);
    // Cancelled: nothing is sent.
    ASSERT_TRUE(press("ACTION_SHEET_MENU_CANCEL"));
    EXPECT_TRUE(refreshes().empty());

    ASSERT_TRUE(tapOn(localizedString("REFRESH_BUTTON_TITLE")));
    // The confirming button carries the screen's title as its text.
    ASSERT_TRUE(press("REFRESH_SCREEN_TITLE"));
    ASSERT_TRUE(waitFor([&] { return screen->refreshView()->isHidden(); }));
    advance(1);
    ASSERT_EQ(refreshes().size(), 1u);
    EXPECT_EQ(refreshes()[0].queryValue("reason"), std::optional<std::string>("2"));
    EXPECT_FALSE(screen->completeView()->isHidden());
    EXPECT_EQ(overlayState(), "hidden");
    // No way back through the bar.
    auto left = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(left && left->customView());
    EXPECT_TRUE(left->customView()->isHidden());
    EXPECT_TRUE(matches("account_refresh_done.png"));
}

// With the picker untouched the selection is row 0, so "0" is sent. A refusal still counts as one
// request, but the form stays and the completion view stays hidden.
TEST_F(AccountRefreshTest, WithoutThePickerReasonZeroIsSentAndAFailureStays) {
    refuseRefresh = true;
    auto screen = open();
    ASSERT_TRUE(tapOn(localizedString("REFRESH_BUTTON_TITLE")));
    ASSERT_TRUE(press("REFRESH_SCREEN_TITLE"));
    // Tests for the prefix "error" alone, so the wording of the message does not matter here.
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    ASSERT_EQ(refreshes().size(), 1u);
    EXPECT_EQ(refreshes()[0].queryValue("reason"), std::optional<std::string>("0"));
    EXPECT_FALSE(screen->refreshView()->isHidden());
    EXPECT_TRUE(screen->completeView()->isHidden());
}

// Covering the screen with another and uncovering it makes it appear again, which puts the
// selection back from row 1 to row 0.
TEST_F(AccountRefreshTest, EachAppearanceStartsAtTheFirstReason) {
    auto screen = open();
    step(*screen, 1);
    auto other = std::make_shared<ui::ViewController>();
    navigation->pushViewController(other, false);
    advance(1);
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(screen->selectedRow(), 0);
}

// `below` is the number of controllers under the screen and `left` the stack size after going
// back. With two below, three shrink to one, skipping the middle; with one below, two shrink to
// one; alone, the screen stays.
TEST_F(AccountRefreshTest, BackGoesPastTheIdentificationOrOneStepOnAShortStack) {
    struct Case {
        int below;
        std::size_t left;
    } cases[] = {{2, 1}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        navigation->popToRootViewControllerAnimated(false);
        // Starts at 1 because the root already counts as one below, so a single extra controller
        // is pushed for 2 and none for 1 or 0.
        for (int i = 1; i < c.below; ++i)
            navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        auto screen = open();
        if (c.below == 0) {
            // The screen alone on its stack: nothing to go back to, nothing breaks.
            navigation->setViewControllers({screen}, false);
            advance(1);
        }
        screen->tapNaviBackBtn();
        advance(1);
        EXPECT_EQ(navigation->viewControllers().size(), c.left) << c.below;
        if (c.below == 2) {
            EXPECT_EQ(top(), home);
        }
    }
}

TEST_F(AccountRefreshTest, ThePanelUp) {
    auto screen = open();
    screen->tapOpenPicker(nullptr);
    advance(1);
    EXPECT_TRUE(matches("account_refresh_panel.png"));
}

// From the account settings through the identification to the refresh, by touch.
TEST_F(AccountRefreshTest, FromTheAccountSettingsThroughIdentificationToDone) {
    // The settings and identification screens ask for these states, so both are answered before
    // the first screen is opened.
    for (const char* path : {"/accounts/getLinkid/v1/*", "/ridds/getStatus/v1/*"}) {
        service->route(
            "GET", testsupport::StandInAccounts::prefix() + path,
            CannedResponse::json(Json{
                {"status", 1}, {"userStatus", 1}, {"emailStatus", 1}, {"questionnaireStatus", 0}}));
    }
    // The status answer carries its details as enciphered JSON in `verify`, so this object is
    // serialised and enciphered with the token before it is served.
    Json plain{
        {"timestamp", "1"}, {"username", "me@example.com"}, {"password", ""}, {"type", "response"}};
    service->route(
        "POST", testsupport::StandInAccounts::prefix() + "/verifyEmails/getStatus/v1",
        CannedResponse::json(
            Json{{"status", 1},
                 {"verify", accounttest::encipher(plain.dump(), accounttest::kEmergencyToken)}}));
    service->route("POST", testsupport::StandInAccounts::prefix() + "/verifyEmails/auth/v1",
                   CannedResponse::json(Json{{"status", 1}}));
    auto settings = push<SettingSNSAccountViewController>(
        SettingSNSAccountViewController::kStoryboardName,
        SettingSNSAccountViewController::kNavigationIdentifier, false);
    // Waits until the overlay of the first requests has gone, so that the tap reaches the
    // settings.
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    advance(1);
    window->layoutIfNeeded();
    ASSERT_TRUE(tapOn(localizedString("REFRESH_SCREEN_TITLE")));
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<SettingMailCheckViewController>(top()) != nullptr;
    }));
    advance(1);
    // The top screen is fetched again after the wait, since the lambda reports only that it has
    // arrived.
    auto check = std::dynamic_pointer_cast<SettingMailCheckViewController>(top());
    ASSERT_TRUE(typeInto("Password", "secret12"));
    // The keyboard goes down before the button is reached.
    check->passwordTextField()->resignFirstResponder();
    advance(1);
    ASSERT_TRUE(tapOn(*check, localizedString("MAIL_COMPLETE_BUTTON_TITLE")));
    ASSERT_TRUE(waitFor(
        [&] { return std::dynamic_pointer_cast<AccountRefreshViewController>(top()) != nullptr; }));
    advance(1);
    auto refresh = std::dynamic_pointer_cast<AccountRefreshViewController>(top());
    ASSERT_TRUE(tapOn(*refresh, localizedString("REFRESH_BUTTON_TITLE")));
    ASSERT_TRUE(press("REFRESH_SCREEN_TITLE"));
    ASSERT_TRUE(waitFor([&] { return !refresh->completeView()->isHidden(); }));
    EXPECT_EQ(refreshes().size(), 1u);
    // Before the refresh, the way back led past the identification to the settings.
    EXPECT_EQ(navigation->viewControllers().size(), 4u);
    EXPECT_EQ(navigation->viewControllers()[1], settings);
}

}  // namespace

namespace {

// Inside the main tab bar: the bar goes while the screen is shown and comes back with the
// completion.
class AccountRefreshInTheTabBarTest : public shelltest::ApplicationFixture {};

// Runs the screen in the real tab bar with the picker left open, so a completed refresh has two
// things to undo: close the panel and show the bar again.
TEST_F(AccountRefreshInTheTabBarTest, TheTabBarIsHiddenWhileShownAndBackWhenDone) {
    service.route("DELETE", testsupport::StandInAccounts::prefix() + kReflesh,
                  CannedResponse::json(Json{{"status", 1}}));
    launch();
    accounttest::becomeMember(1001);
    LRVRootScenesManager::switchSceneWithSceneType(LRVRootScenesManager::LRVRootSceneTypeMainTabBar,
                                                   0, false, nullptr);
    advance(1);
    auto home = tab(0);
    ASSERT_TRUE(home);
    // Created directly and pushed onto the first tab's own stack, because this fixture runs the
    // whole application and lacks the helper of the settings tests.
    auto screen = BaseScreenSupport::instantiate<AccountRefreshViewController>(
        AccountRefreshViewController::kStoryboardName,
        AccountRefreshViewController::kStoryboardIdentifier);
    ASSERT_TRUE(screen);
    home->pushViewController(screen, false);
    advance(1);
    EXPECT_TRUE(tabBar()->tabBarHidden());
    screen->tapOpenPicker(nullptr);
    advance(1);
    ASSERT_TRUE(screen->isPickerOpen());
    screen->tapRefresh(nullptr);
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    // The confirming button is the last in the alert.
    alert->pressButton(alert->buttons().back());
    advance(1);
    ASSERT_TRUE(runUntil([&] { return !screen->completeView()->isHidden(); }));
    // Slightly longer than the panel's animation, so the closing has ended before the state is
    // checked.
    advance(AccountRefreshViewController::kPanelDuration + 0.1);
    EXPECT_FALSE(screen->isPickerOpen());
    EXPECT_FALSE(tabBar()->tabBarHidden());
}

}  // namespace
