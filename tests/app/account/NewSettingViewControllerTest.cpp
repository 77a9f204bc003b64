// The older settings page: the push button over its switch and the sharing links.

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/NewSettingViewController.h"
#include "app/account/SettingViewPushCell.h"
#include "app/account/SettingViewSNSCell.h"
#include "app/social/MixiShareHelper.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace {

using foundation::localizedString;
using testsupport::CannedResponse;

// Opens the page from its storyboard, taps its rows or calls the page directly, and checks the
// switches, name labels, alerts, stored defaults and recorded stamps that follow. The fixture
// answers the push setting's POST itself, and the refusePush flag turns that answer into a
// failure. Cells are fetched anew through the helpers for each check, so what is read is the row
// as it stands after the last layout. Session state outlives a page: a test opens a session before
// the page, or links through the page and opens a second one.
class NewSettingTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // The handler looks at refusePush on each request, so a test can change the answer halfway
        // through without setting the route again.
        service->route(
            "POST", testsupport::StandInAccounts::prefix() + "/devices/settings/v1",
            [this](const testsupport::RecordedRequest&) {
                return refusePush ? failure("err.777") : CannedResponse::json(Json{{"status", 1}});
            });
    }
    // Lays the window out before handing the page back, so the tables have been through a layout
    // when a test asks for their cells.
    std::shared_ptr<NewSettingViewController> open() {
        auto page = push<NewSettingViewController>("MainStoryboard", "NewSetting");
        window->layoutIfNeeded();
        return page;
    }
    // Gives null when the row has no cell or the cell is of another class. Row 0 is Facebook and
    // row 2 is mixi in the tests below.
    std::shared_ptr<SettingViewSNSCell> row(NewSettingViewController& page, long r) {
        return std::dynamic_pointer_cast<SettingViewSNSCell>(
            page.snsTable()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(r, 0)));
    }
    // The push table's switch sits in its first row; null stands for a missing cell or one of
    // another class.
    std::shared_ptr<ui::Switch> pushSwitch(NewSettingViewController& page) {
        auto cell = std::dynamic_pointer_cast<SettingViewPushCell>(
            page.pushTable()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)));
        return cell ? cell->pushSwitch() : nullptr;
    }
    bool refusePush = false;
};

TEST_F(NewSettingTest, WithNoSessionEveryRowIsPlain) {
    auto page = open();
    for (long r = 0; r < 3; ++r) {
        auto cell = row(*page, r);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->accountSwitch()->isOn());
        EXPECT_TRUE(cell->accountNameLabel()->isHidden());
        EXPECT_EQ(cell->titleLabel()->frame().height(), 40);
        // The switch takes no touches of its own and only shows the state, which is why the tests
        // change a link by tapping the row's title.
        EXPECT_FALSE(cell->accountSwitch()->isUserInteractionEnabled());
    }
    page->tapCloseBtn(nullptr);
    EXPECT_EQ(stampsOf("3620").size(), 1u);
}

TEST_F(NewSettingTest, UnlinkingFacebookShowsThePlainRowAndMixiClearsItsToggle) {
    openFacebookSession("fb-1", "Fumi Sato");
    foundation::UserDefaults::standard().setBool(true, NewSettingViewController::kMixiToggleKey);
    auto page = open();
    EXPECT_TRUE(row(*page, 0)->accountSwitch()->isOn());
    EXPECT_EQ(row(*page, 0)->accountNameLabel()->text(), std::optional<std::string>("Fumi Sato"));
    // The session is open, so this tap unlinks. The mixi toggle was set beforehand to show that
    // unlinking Facebook leaves it alone.
    ASSERT_TRUE(tapOn(localizedString("SETTING_MENU_FACEBOOK")));
    window->layoutIfNeeded();
    EXPECT_FALSE(LRVFBManager::sharedManager().isSessionOpen());
    EXPECT_FALSE(row(*page, 0)->accountSwitch()->isOn());
    // at(0) throws when nothing was stamped, so a missing stamp fails the test instead of reading
    // past the end.
    EXPECT_EQ(stampsOf("5510").at(0).attributes, (Json{{"fb_action_type", 0}, {"sns_flg", 0}}));
    EXPECT_TRUE(
        foundation::UserDefaults::standard().boolForKey(NewSettingViewController::kMixiToggleKey));
    page->mixiAccount(false);
    EXPECT_FALSE(
        foundation::UserDefaults::standard().boolForKey(NewSettingViewController::kMixiToggleKey));
    EXPECT_EQ(stampsOf("5530").at(0).attributes, (Json{{"mi_action_type", 0}, {"sns_flg", 0}}));
}

TEST_F(NewSettingTest, ThePushButton) {
    // The three parts build on each other: the token set for the second lets the request go out,
    // and the state it stores as on is what the refusal in the third must bring back.
    auto page = open();
    // No device token: the confirm alert, the switch unchanged.
    ASSERT_TRUE(tapOn(localizedString("SETTING_MENU_PUSH")));
    EXPECT_EQ(alertMessage(), localizedString("ALERT_CONFIRM_PUSH_SETTING"));
    EXPECT_FALSE(pushSwitch(*page)->isOn());
    // The alert has to be gone before the next tap, and the wait for an alert further down would
    // otherwise end at once on this one.
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    // Sent: on at once, stamped, the stored state.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setDeviceToken(std::string("device-token")); });
    ASSERT_TRUE(tapOn(localizedString("SETTING_MENU_PUSH")));
    // Read straight after the tap, with no wait between, so this is the state shown ahead of the
    // stamp.
    EXPECT_TRUE(pushSwitch(*page)->isOn());
    ASSERT_TRUE(waitFor([] { return !stampsOf("3630").empty(); }));
    EXPECT_EQ(stampsOf("3630")[0].attributes, (Json{{"type", "1"}}));
    EXPECT_TRUE(pushSwitch(*page)->isOn());
    // Refused: the wanted state until the answer, then the stored one and the alert.
    refusePush = true;
    // The stored state is on, so this tap asks for off: the switch reads off first, then on again
    // once the refusal is in.
    ASSERT_TRUE(tapOn(localizedString("SETTING_MENU_PUSH")));
    EXPECT_FALSE(pushSwitch(*page)->isOn());
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("PROGRESS_ERROR_DIRTY_VALUE"));
    EXPECT_TRUE(pushSwitch(*page)->isOn());
}

TEST_F(NewSettingTest, Screenshot) {
    openFacebookSession("fb-1", "Fumi Sato");
    open();
    EXPECT_TRUE(matches("older_settings.png"));
}

}  // namespace

namespace {

TEST_F(NewSettingTest, MixiLinksThroughItsAuthorisationAndItsUnlinkClearsTheShareToggle) {
    useMixi();
    auto page = open();
    // Refused: the mixi text, off.
    ASSERT_TRUE(tapOn(localizedString("SETTING_MENU_MIXI")));
    ASSERT_TRUE(mixiReturns(false));
    EXPECT_EQ(overlayState(), "error: " + localizedString("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED"));
    // Time passes before the switch is read, so the check is of the settled state and the second
    // attempt starts clear of the first.
    advance(5);
    EXPECT_FALSE(row(*page, 2)->accountSwitch()->isOn());
    // Authorised: on with the name, then stamped.
    ASSERT_TRUE(tapOn(localizedString("SETTING_MENU_MIXI")));
    ASSERT_TRUE(mixiReturns(true));
    // The stamp is waited for because it comes last; index 0 below is valid only once the list has
    // an entry.
    ASSERT_TRUE(waitFor([] { return !stampsOf("5530").empty(); }));
    window->layoutIfNeeded();
    EXPECT_EQ(stampsOf("5530")[0].attributes, (Json{{"mi_action_type", 1}, {"sns_flg", 0}}));
    EXPECT_TRUE(row(*page, 2)->accountSwitch()->isOn());
    EXPECT_EQ(row(*page, 2)->accountNameLabel()->text(), std::optional<std::string>("Taro"));
    // Shown again: the state comes from the mixi client.
    auto again = open();
    EXPECT_TRUE(row(*again, 2)->accountSwitch()->isOn());
    // Off: logged out and the share toggle cleared.
    foundation::UserDefaults::standard().setBool(true, NewSettingViewController::kMixiToggleKey);
    // The first page is still held and has a row of the same title, so the tap names the page it
    // is meant for. The toggle was set by hand just before, so that its clearing can be seen.
    ASSERT_TRUE(tapOn(*again, localizedString("SETTING_MENU_MIXI")));
    window->layoutIfNeeded();
    EXPECT_FALSE(MixiShareHelper::sharedInstance().mixiIsLogined());
    EXPECT_FALSE(row(*again, 2)->accountSwitch()->isOn());
    EXPECT_FALSE(
        foundation::UserDefaults::standard().boolForKey(NewSettingViewController::kMixiToggleKey));
}

}  // namespace
