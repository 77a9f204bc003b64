// The read-only settings of a device-only user: the device's push switch and the device's
// own network log-ins.

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/LRVRomSettingViewController.h"
#include "app/account/SupportViewController.h"
#include "app/filters/NewFilterOrderViewController.h"
#include "app/social/MixiShareHelper.h"
#include "app/uikit/KVTAlertButton.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/FacebookSession.h"
#include "platform/ui/Switch.h"
#include "support/FacebookBrowser.h"

namespace {

using foundation::localizedString;
using testsupport::CannedResponse;

// Works the device-only user's settings table by tapping its switches and rows, and checks what is
// sent, stamped and shown. Section 1 holds the push switch, and section 2 the networks: Facebook
// in row 0, Twitter in row 1 and mixi in its own constant's row. The fixture answers the push
// request, refusing it when refusePush is set, and plays the browser's part in a Facebook log-in
// through handedURL. Several tests run through linking, unlinking and failing on one screen, so
// each step starts from the state the one before it left.
class RomSettingTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        service->route("POST", testsupport::StandInAccounts::prefix() + "/devices/settings/v1",
                       [this](const testsupport::RecordedRequest& request) {
                           if (refusePush)
                               return failure("err.777");
                           // Kept only for requests that are accepted, so a refused one leaves the
                           // last accepted value in place. A request without the field gives an
                           // empty string.
                           pushSetting = request.formValue("pushSetting").value_or("");
                           return CannedResponse::json(Json{{"status", 1}});
                       });
    }
    // The layout is run at once, so the table has been laid out when a test looks for a switch.
    std::shared_ptr<LRVRomSettingViewController> open() {
        auto screen = push<LRVRomSettingViewController>("UserSettingStoryboard", "RomSetting");
        window->layoutIfNeeded();
        return screen;
    }
    // The switch is the cell's accessory view. The result is null when the row has no cell or its
    // accessory is something else.
    std::shared_ptr<ui::Switch> switchOf(LRVRomSettingViewController& screen, long section,
                                         long row) {
        auto cell =
            screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, section));
        return cell ? std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView()) : nullptr;
    }
    // Sends a touch through the window to the switch's centre, as a finger would, rather than
    // setting its state. The position is worked out anew each time, because a reload may have put
    // another switch in the row.
    void flip(LRVRomSettingViewController& screen, long section, long row) {
        auto control = switchOf(screen, section, row);
        ASSERT_TRUE(control);
        window->tap(centreOf(*control));
    }
    // The device holds no Facebook account, so the browser's login comes a turn later.
    void facebookBrowserHanded() {
        // An address left from an earlier log-in would end this wait at once, so it has to be
        // cleared after each use.
        ASSERT_TRUE(waitFor([&] { return !handedURL.empty(); })) << "the browser's login";
    }
    // The browser comes back from the Facebook login it was handed.
    void facebookBrowserReturns() {
        // A fatal failure in a called function returns only from that function, so it is passed on
        // here; otherwise the answer would be given to a log-in that never reached the browser.
        ASSERT_NO_FATAL_FAILURE(facebookBrowserHanded());
        ASSERT_TRUE(testsupport::answerFacebookDialog(*kits::FacebookSession::activeSession(),
                                                      handedURL, *service, "fb-token",
                                                      "public_profile,user_friends,email"));
        // Cleared so that the next log-in is noticed as a new one.
        handedURL.clear();
    }
    bool refusePush = false;
    std::string pushSetting;
};

TEST_F(RomSettingTest, WithoutADeviceTokenThePushSwitchAlertsAndStaysOff) {
    auto screen = open();
    // The second round shows that the first left the switch off but still working: it alerts again
    // and does not slip to on.
    for (int attempt = 0; attempt < 2; ++attempt) {
        flip(*screen, 1, 0);
        EXPECT_EQ(alertMessage(), localizedString("ALERT_CONFIRM_PUSH_SETTING"));
        KVTCustomAlertView::currentAlertView()->dismiss();
        advance(1);
        EXPECT_FALSE(switchOf(*screen, 1, 0)->isOn());
    }
    // The missing token stops the change before anything is sent to the service.
    EXPECT_EQ(requestsTo("/devices/settings/v1"), 0u);
}

TEST_F(RomSettingTest, ThePushSettingIsSentAndStampedWithTheStateAfterTheSave) {
    // The token is stored before the screen opens; without one the tap would end in the alert, as
    // in the test above.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setDeviceToken(std::string("device-token")); });
    auto screen = open();
    flip(*screen, 1, 0);
    ASSERT_TRUE(waitFor([&] { return !stampsOf("3630").empty(); }));
    EXPECT_EQ(pushSetting, "1");
    EXPECT_EQ(stampsOf("3630")[0].attributes, (Json{{"type", "1"}}));
    EXPECT_TRUE(switchOf(*screen, 1, 0)->isOn());
    // Once the save is done the switch can be used again.
    EXPECT_TRUE(switchOf(*screen, 1, 0)->isEnabled());
    // Refused: the alert, the stored state.
    refusePush = true;
    // The stored state is on, so this asks for off; the refusal must bring the switch back to on.
    flip(*screen, 1, 0);
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("PROGRESS_ERROR_DIRTY_VALUE"));
    EXPECT_TRUE(switchOf(*screen, 1, 0)->isOn());
    // Still the one stamp from the accepted change, as a refusal adds none.
    EXPECT_EQ(stampsOf("3630").size(), 1u);
}

TEST_F(RomSettingTest, FacebookConnectedSucceedsCancelsAndFails) {
    auto screen = open();
    // Success.
    service->route("GET", "/facebook/me", CannedResponse::json({{"id", "fb-7"}, {"name", "Fumi"}}));
    // The log-in is now pending, and until it ends the switch is disabled and the overlay is up,
    // which keeps a second tap from starting another.
    flip(*screen, 2, 0);
    EXPECT_FALSE(switchOf(*screen, 2, 0)->isEnabled());
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(), ui::ProgressOverlayMaskType::Gradient);
    facebookBrowserReturns();
    // The account found is shown for the user to confirm.
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    auto confirmation = KVTCustomAlertView::currentAlertView();
    // The button is found by its title, so the order of the buttons does not matter. If none
    // matched, nothing would be pressed and the wait for the stamp would fail.
    for (const auto& button : confirmation->buttons()) {
        if (button->titleForState(ui::ControlStateNormal) == localizedString("ALERT_BUTTON_OK")) {
            confirmation->pressButton(button);
            break;
        }
    }
    // The button's action runs once the alert's closing animation has played.
    advance(1);
    ASSERT_TRUE(waitFor([&] { return !stampsOf("5510").empty(); }));
    advance(1);
    EXPECT_EQ(stampsOf("5510")[0].attributes, (Json{{"fb_action_type", 1}, {"sns_flg", 0}}));
    EXPECT_TRUE(switchOf(*screen, 2, 0)->isOn());
    auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 2));
    EXPECT_EQ(cell->detailTextLabel()->text(), std::optional<std::string>("Fumi"));
    EXPECT_EQ(overlayState(), "hidden");
    // Already connected: only a reload, no overlay and no stamp.
    kits::KitRecorder::shared().clear();
    // Called directly, since a tap on a switch that is on would unlink. The recorder was emptied
    // just before, so the link's own stamp does not count in the checks that follow.
    screen->linkFacebookAccount();
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_TRUE(stampsOf("5510").empty());
    // Unlinked.
    flip(*screen, 2, 0);
    advance(1);
    EXPECT_FALSE(LRVFBManager::sharedManager().isSessionOpen());
    EXPECT_EQ(stampsOf("5510").at(0).attributes, (Json{{"fb_action_type", 0}, {"sns_flg", 0}}));
    EXPECT_FALSE(switchOf(*screen, 2, 0)->isOn());
    // Cancelled: off without a message.
    flip(*screen, 2, 0);
    facebookBrowserHanded();
    // The address is dropped unanswered and the application becomes active again, as when the user
    // leaves the browser without logging in.
    handedURL.clear();
    kits::FacebookSession::activeSession()->handleDidBecomeActive();
    advance(1);
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_FALSE(switchOf(*screen, 2, 0)->isOn());
    // Failed: the error, off.
    service->route("GET", "/facebook/me", CannedResponse::json({{"error", "no"}}, 500));
    // The log-in itself is granted this time; it is the request for the profile, now answered with
    // 500, that fails.
    flip(*screen, 2, 0);
    facebookBrowserReturns();
    // rfind from position 0 tests only the start of the text: "error: ..." gives 0, while "hidden"
    // gives npos and the wait goes on.
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    advance(1);
    EXPECT_FALSE(switchOf(*screen, 2, 0)->isOn());
    // The one stamp is that of the unlinking; neither the cancelled nor the failed attempt added
    // another.
    EXPECT_EQ(stampsOf("5510").size(), 1u);
}

TEST_F(RomSettingTest, TwitterFailsWithoutALoginPageAndUnlinksAnOpenSession) {
    auto screen = open();
    flip(*screen, 2, 1);
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    advance(1);
    EXPECT_FALSE(switchOf(*screen, 2, 1)->isOn());
    EXPECT_TRUE(stampsOf("5520").empty());
    advance(5);
    openTwitterSession("tw-1", "kenji");
    // The session was opened without the screen's doing, so the table is reloaded before the row
    // is expected to show it.
    screen->tableView()->reloadData();
    window->layoutIfNeeded();
    auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(1, 2));
    // The row puts an @ before the name: kenji is shown as @kenji.
    EXPECT_EQ(cell->detailTextLabel()->text(), std::optional<std::string>("@kenji"));
    flip(*screen, 2, 1);
    advance(1);
    EXPECT_FALSE(LRVTWManager::sharedManager().isSessionOpen());
    EXPECT_EQ(stampsOf("5520").at(0).attributes, (Json{{"tw_action_type", 0}, {"sns_flg", 0}}));
}

TEST_F(RomSettingTest, RowsOpenTheFilterOrderAndTheSupportMenu) {
    auto screen = open();
    ASSERT_TRUE(tapRow(localizedString("SETTINGSNS_FILTER_ORDER_TITLE")));
    advance(1);
    // The filter order is presented in a navigation controller of its own, whereas the support
    // menu further down is found on top of the existing one.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<NewFilterOrderViewController>(presented->topViewController()));
    // Taken away before the next row is tapped, as it would still lie over the settings.
    navigation->dismissViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(tapRow(localizedString("ACTION_SHEET_MENU_SUPPORT")));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SupportViewController>(top()));
    EXPECT_EQ(stampsOf("3720").size(), 1u);
}

// The More grid hides the bar; the settings show it again as they appear, and the first row
// must come out below it, not under it.
TEST_F(RomSettingTest, OpenedFromAScreenWithoutTheBarTheFirstRowIsBelowIt) {
    // Hidden and laid out before the settings open, so that the bar really has to come back while
    // they appear.
    navigation->setNavigationBarHidden(true);
    window->layoutIfNeeded();
    auto screen = open();
    ASSERT_FALSE(navigation->isNavigationBarHidden());
    // Zero means that the first row begins exactly at the bar's lower edge; a negative value would
    // put it underneath.
    EXPECT_GE(firstRowBelowTheBar(*screen->tableView()), 0);
    // The tap proves the same by touch, since a row under the bar would not receive it.
    EXPECT_TRUE(tapRow(localizedString("SETTINGSNS_FILTER_ORDER_TITLE")));
    advance(1);
    EXPECT_TRUE(navigation->presentedViewController());
}

}  // namespace

namespace {

TEST_F(RomSettingTest, MixiLinksThroughItsAuthorisationAndUnlinksLeavingTheShareToggle) {
    // mixi is made available before the screen opens, and the share toggle is set to true so that
    // the last check can tell it was not touched.
    useMixi();
    foundation::UserDefaults::standard().setBool(true, "mixiToggleBtn");
    auto screen = open();
    const long row = LRVRomSettingViewController::kMixiRow;
    EXPECT_TRUE(switchOf(*screen, 2, row)->isEnabled());
    // Refused: the mixi text, off.
    flip(*screen, 2, row);
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(), ui::ProgressOverlayMaskType::Gradient);
    ASSERT_TRUE(mixiReturns(false));
    EXPECT_EQ(overlayState(), "error: " + localizedString("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED"));
    // Time passes after the error, so the switch is read in its settled state before the second
    // attempt.
    advance(5);
    EXPECT_FALSE(switchOf(*screen, 2, row)->isOn());
    EXPECT_TRUE(stampsOf("5530").empty());
    // Authorised: on, the name shown, stamped.
    flip(*screen, 2, row);
    ASSERT_TRUE(mixiReturns(true));
    ASSERT_TRUE(waitFor([] { return !stampsOf("5530").empty(); }));
    advance(1);
    EXPECT_EQ(stampsOf("5530")[0].attributes, (Json{{"mi_action_type", 1}, {"sns_flg", 0}}));
    EXPECT_TRUE(switchOf(*screen, 2, row)->isOn());
    auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 2));
    EXPECT_EQ(cell->detailTextLabel()->text(), std::optional<std::string>("Taro"));
    // Linked already: only a reload.
    kits::KitRecorder::shared().clear();
    // As with Facebook, the call is made directly because a tap would unlink. The recorder is
    // empty at this point, so the first 5530 stamp read below belongs to the unlinking.
    screen->linkMixiAccount();
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_TRUE(stampsOf("5530").empty());
    // Off: logged out, no name, the share screen's toggle left as it was.
    flip(*screen, 2, row);
    advance(1);
    EXPECT_FALSE(MixiShareHelper::sharedInstance().mixiIsLogined());
    EXPECT_EQ(stampsOf("5530").at(0).attributes, (Json{{"mi_action_type", 0}, {"sns_flg", 0}}));
    EXPECT_FALSE(switchOf(*screen, 2, row)->isOn());
    // The cell is fetched again, since the one held from before may no longer be the row's after a
    // reload.
    cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 2));
    EXPECT_EQ(cell->detailTextLabel()->text(), std::nullopt);
    // Here unlinking leaves the toggle set, unlike the older settings page, whose test expects it
    // to be cleared.
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("mixiToggleBtn"));
}

}  // namespace
