// The members' settings menu, the first-screen choice, the notification choices and the
// public ID, driven through the window against the stand-in service.

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/SettingFirstScreenViewController.h"
#include "app/account/SettingLirvaneIDViewController.h"
#include "app/account/SettingSNSNotificationViewCell.h"
#include "app/account/SettingSNSNotificationViewController.h"
#include "app/account/SettingSNSViewController.h"
#include "app/account/SupportViewController.h"
#include "app/filters/NewFilterOrderViewController.h"
#include "app/shell/LRVRootViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"

namespace {

using foundation::localizedString;

// Exercises the members' settings screens through the window: the menu, the first-screen choice,
// the notification tables and the public ID. Each fixture has a helper that pushes its screen over
// the home page; a test then taps or calls an action and looks at the screen, the stored
// preference, the settings held by the service or the recorded stamps. Where an answer is on its
// way, a test checks the interim state first and only then waits, because waiting lets the answer
// in. Stamps and requests pile up, so tests clear them just before the step they count.
class SettingsMenuTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        signInMember(Json{{"pushLikeType", 2}, {"pushCommentType", 0}, {"pushFollowType", 1}});
        // The account settings belong to the account pages: a stand-in scene here.
        ui::Storyboard::registerScene("SettingAccountStoryboard", "GatewayAccountNavi", [] {
            auto page = std::make_shared<ui::ViewController>();
            page->setTitle(std::string("Account stand-in"));
            return std::make_shared<ui::NavigationController>(page);
        });
    }
    std::shared_ptr<SettingSNSViewController> openMenu() {
        return push<SettingSNSViewController>("UserSettingStoryboard", "SettingSNS");
    }
};

TEST_F(SettingsMenuTest, EachRowSendsItsActionAndStamp) {
    // A null stamp means that the row records none of the three codes checked below. The last
    // member decides from the top controller whether the right screen opened.
    struct Case {
        const char* title;
        const char* action;
        const char* stamp;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> opened;
    };
    // Indexed by row number, so the order must follow the menu's rows and there must be an entry
    // for each of kRowCount rows.
    const Case cases[] = {
        {"SETTINGSNS_FILTER_ORDER_TITLE", "tapFilter", "3421",
         [this](const auto&) {
             // The filter order is presented over the stack and not pushed, so this check ignores
             // the top controller it is given and looks at the presented one.
             auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
                 navigation->presentedViewController());
             return presented && std::dynamic_pointer_cast<NewFilterOrderViewController>(
                                     presented->topViewController());
         }},
        {"SETTINGSNS_FIRSTSCREEN_TITLE", "tapFirstScreen", nullptr,
         [](const auto& top) {
             return std::dynamic_pointer_cast<SettingFirstScreenViewController>(top) != nullptr;
         }},
        {"SETTINGSNS_NOTIFICATION_TITLE", "tapNotification", "3470",
         [](const auto& top) {
             return std::dynamic_pointer_cast<SettingSNSNotificationViewController>(top) != nullptr;
         }},
        {"SETTINGSNS_ACCOUNT_TITLE", "tapAccount", nullptr,
         [](const auto& top) { return top->title() == std::string("Account stand-in"); }},
        {"ACTION_SHEET_MENU_SUPPORT", "tapSupport", "3560",
         [](const auto& top) {
             return std::dynamic_pointer_cast<SupportViewController>(top) != nullptr;
         }},
    };
    for (long row = 0; row < SettingSNSViewController::kRowCount; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(std::string(SettingSNSViewController::actionNameOfRow(row)), c.action);
        // Starts each row from the home page, so screens of earlier rows do not pile up below the
        // new menu.
        navigation->popToRootViewControllerAnimated(false);
        auto menu = openMenu();
        ASSERT_TRUE(menu);
        // Forgets what opening the menu and the previous row recorded; the counts below are for
        // one tap.
        kits::KitRecorder::shared().clear();
        ASSERT_TRUE(tapRow(localizedString(c.title)));
        advance(1);
        EXPECT_TRUE(c.opened(navigation->topViewController()));
        // Checks all three codes for each row, so a wrong stamp fails as well as a missing one.
        // The filter row expects 1, 0, 0; the account row expects 0, 0, 0.
        for (const char* code : {"3421", "3470", "3560"})
            EXPECT_EQ(stampsOf(code).size(), c.stamp && std::string(c.stamp) == code ? 1u : 0u)
                << code;
        // Popping to the root does not remove a presented screen, so the filter order has to be
        // dismissed before the next row is tapped.
        if (navigation->presentedViewController())
            navigation->dismissViewControllerAnimated(false);
        advance(1);
    }
    // The first number past the last row gives an empty name, not a null pointer or an
    // out-of-range read.
    EXPECT_STREQ(SettingSNSViewController::actionNameOfRow(5), "");
}

TEST_F(SettingsMenuTest, ClosingStampsAndThePublicIDActionHasNoRow) {
    auto menu = openMenu();
    // No row leads to this action, so the test calls it directly; it still has to push its screen
    // and stamp.
    menu->tapLirvaneID();
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingLirvaneIDViewController>(top()));
    EXPECT_EQ(stampsOf("3520").size(), 1u);
    navigation->popViewControllerAnimated(false);
    advance(1);
    menu->tapCloseBtn(nullptr);
    advance(1);
    EXPECT_EQ(stampsOf("3420").size(), 1u);
    // Closing takes the menu off the stack as well as stamping.
    EXPECT_EQ(top(), home);
}

class FirstScreenTest : public settingstest::SettingsFixture {
  protected:
    std::shared_ptr<SettingFirstScreenViewController> open() {
        return push<SettingFirstScreenViewController>("UserSettingStoryboard",
                                                      "SettingFirstScreenNavi");
    }
    // True only when the camera label is highlighted and the home label is grey. False therefore
    // does not prove that home is chosen, which is why the fresh installation test also checks the
    // home label's colour.
    static bool cameraChosen(const SettingFirstScreenViewController& page) {
        return page.cameraLabel()->textColor() == graphics::Color(0.87, 0.33, 0.44, 1) &&
               page.homeLabel()->textColor() == graphics::Color::rgb255(156, 157, 161);
    }
    // Reads the preference itself, not the page: true stands for the camera and false for home.
    static bool stored() {
        return foundation::UserDefaults::standard().boolForKey(
            LRVRootViewController::kFirstScreenCameraKey);
    }
};

TEST_F(FirstScreenTest, AFreshInstallationShowsHomeChosen) {
    auto page = open();
    ASSERT_TRUE(page);
    EXPECT_FALSE(cameraChosen(*page));
    EXPECT_EQ(page->homeLabel()->textColor(), graphics::Color(0.87, 0.33, 0.44, 1));
    EXPECT_EQ(page->contentsView()->frame().y(), 84);
}

TEST_F(FirstScreenTest, TapsWriteTheChoiceAtOnceAndSendNoStamp) {
    auto page = open();
    kits::KitRecorder::shared().clear();
    // The second tap on the same button must leave the camera chosen. A button that toggled would
    // pass the first round and fail here.
    for (int tap = 0; tap < 2; ++tap) {
        window->tap(centreOf(*page->cameraButton()));
        EXPECT_TRUE(stored());
        EXPECT_TRUE(cameraChosen(*page));
    }
    window->tap(centreOf(*page->homeButton()));
    EXPECT_FALSE(stored());
    EXPECT_FALSE(cameraChosen(*page));
    // Covers the three taps above, since the recorder was cleared after the page opened.
    EXPECT_TRUE(uikittest::stamps().empty());
}

TEST_F(FirstScreenTest, AShorterScreenLiftsTheChoices) {
    // The page takes the screen's height when it opens, so the short bounds are set before and put
    // back right after, which also keeps them from reaching other tests.
    ui::Screen::mainScreen().setBounds({0, 0, 320, 480});
    auto page = open();
    ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
    // A screen of 480 is 88 shorter than one of 568, and the choices move up by half of that: 84 -
    // 44 = 40.
    EXPECT_EQ(page->contentsView()->frame().y(), 84 - 44);
}

TEST_F(FirstScreenTest, TheChoiceIsOnTheDeviceForTheNextStart) {
    auto page = open();
    window->tap(centreOf(*page->cameraButton()));
    // A new start reads the preferences from the device; the root screen opens the camera
    // for this value (tested with the shell's scenes).
    foundation::UserDefaults::resetStandard();
    EXPECT_TRUE(stored());
    // The return to home must reach the device too, or the next start would still find the camera
    // chosen.
    page->tapHome(nullptr);
    foundation::UserDefaults::resetStandard();
    EXPECT_FALSE(stored());
}

class NotificationSettingsTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Three different values, so that a table showing its neighbour's setting is caught: likes
        // 2, comments 0, follows 1.
        signInMember(Json{{"pushLikeType", 2}, {"pushCommentType", 0}, {"pushFollowType", 1}});
    }
    // Passing false returns before the screen has settled, which is the way to see it while the
    // service has not answered yet.
    std::shared_ptr<SettingSNSNotificationViewController> open(bool settle = true) {
        return push<SettingSNSNotificationViewController>("UserSettingStoryboard",
                                                          "SettingSNSNotification", settle);
    }
    // The marked row of a table, or -1.
    static long markedRow(ui::TableView& table) {
        // Adds a third result: -2 when more than one row is marked. With rows 0 and 2 marked, the
        // first sets 0 and the second turns it into -2, so a mark left behind can never look like
        // a valid choice.
        long marked = -1;
        for (long row = 0; row < 3; ++row) {
            auto cell = std::dynamic_pointer_cast<SettingSNSNotificationViewCell>(
                table.cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0)));
            if (cell && !cell->checkImage()->isHidden())
                marked = marked == -1 ? row : -2;
        }
        return marked;
    }
    void choose(ui::TableView& table, long row) {
        auto cell = table.cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0));
        // A fatal check in a helper leaves only the helper: the test is marked as failed but goes
        // on with its next line.
        ASSERT_TRUE(cell);
        window->tap(centreOf(*cell));
    }
};

TEST_F(NotificationSettingsTest, BeforeTheAnswerNothingIsMarkedThenTheStoredValuesAre) {
    auto screen = open(false);
    ASSERT_TRUE(screen);
    // Drawn before the answer: no marks, grey titles that are off.
    screen->goodTable()->reloadData();
    EXPECT_FALSE(screen->isSyncedWithServer());
    // Already signed in with stored values, yet no row may be marked until the service has
    // confirmed them.
    EXPECT_EQ(markedRow(*screen->goodTable()), -1);
    auto first = std::dynamic_pointer_cast<SettingSNSNotificationViewCell>(
        screen->goodTable()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)));
    EXPECT_FALSE(first->titleLabel()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return screen->isSyncedWithServer(); }));
    // Likes, comments and follows belong to the good, comment and contact tables, in that order.
    EXPECT_EQ(markedRow(*screen->goodTable()), 2);
    EXPECT_EQ(markedRow(*screen->commentTable()), 0);
    EXPECT_EQ(markedRow(*screen->contactTable()), 1);
}

TEST_F(NotificationSettingsTest, AChoiceSendsAllThreeValuesAndStampsItsType) {
    // The tag picks both the table and the settings key. The row is the value stored, while the
    // type is what the stamp reports.
    struct Case {
        long tag;
        long row;
        const char* code;
        const char* type;
    };
    // The stamp's type is not the row number: rows 1 and 2 report "2" and "1", and row 0 stays
    // "0". The fourth case returns likes to 2, the value that is chosen again at the end.
    const Case cases[] = {
        {0, 1, "3480", "2"}, {1, 2, "3490", "1"}, {2, 0, "3500", "0"}, {0, 2, "3480", "1"}};
    auto screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->isSyncedWithServer(); }));
    // Carries on through the cases, so each comparison also shows that the other settings were
    // left alone. Likes, comments and follows go from 2, 0, 1 to 1, 0, 1, then 1, 2, 1, then 1, 2,
    // 0 and last 2, 2, 0.
    Json expected = serviceSettings();
    const char* keys[] = {"pushLikeType", "pushCommentType", "pushFollowType"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Code 3480 occurs in two cases, and the first stamp found must be the one from the
        // current choice.
        kits::KitRecorder::shared().clear();
        service->clearRequests();
        auto table = c.tag == 0   ? screen->goodTable()
                     : c.tag == 1 ? screen->commentTable()
                                  : screen->contactTable();
        choose(*table, c.row);
        // Marked at once, under the overlay.
        EXPECT_EQ(markedRow(*table), c.row);
        // Has to be checked before the wait below, while the request is still under way.
        EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(),
                  ui::ProgressOverlayMaskType::Gradient);
        ASSERT_TRUE(waitFor([&] { return !stampsOf(c.code).empty(); }));
        expected[keys[c.tag]] = c.row;
        EXPECT_EQ(serviceSettings(), expected);
        EXPECT_EQ(stampsOf(c.code)[0].attributes, (Json{{"type", c.type}}));
        auto request = service->lastRequest();
        ASSERT_TRUE(request);
        // One choice changes one value, but the request must name all three.
        for (const char* key : keys)
            EXPECT_TRUE(request->formValue(key)) << key;
    }
    // The stored value chosen again is sent all the same.
    service->clearRequests();
    // Likes are at 2 already after the last case, so this choice changes nothing and must still
    // produce one request.
    choose(*screen->goodTable(), 2);
    ASSERT_TRUE(waitFor([&] { return requestsTo("/settings/update/v2") == 1; }));
}

TEST_F(NotificationSettingsTest, AFailedChangePutsTheMarkBack) {
    auto screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->isSyncedWithServer(); }));
    // Set after the screen has loaded, so that only the change is refused and there is a confirmed
    // value to go back to.
    refuseUpdates("err.777");
    choose(*screen->commentTable(), 2);
    EXPECT_EQ(markedRow(*screen->commentTable()), 2);
    // The overlay state begins with "error" and goes on with the message, so only the start is
    // compared.
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(markedRow(*screen->commentTable()), 0);
    EXPECT_TRUE(screen->isSyncedWithServer());
    // The choice is stamped after the service accepts it, so a refused one leaves no stamp.
    EXPECT_TRUE(stampsOf("3490").empty());
}

TEST_F(NotificationSettingsTest, AFailedReloadKeepsTheTablesUnmarkedAndShut) {
    // Refused before the screen opens, so its very first load fails and it never gets values to
    // show.
    refuseSettings("err.777");
    auto screen = open();
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_FALSE(screen->isSyncedWithServer());
    // With no confirmed values a choice could not be put back on failure, so the rows take no
    // taps.
    EXPECT_FALSE(screen->goodTable()->allowsSelection());
    EXPECT_EQ(markedRow(*screen->goodTable()), -1);
}

TEST_F(NotificationSettingsTest, ValuesOutsideTheRowsMarkNothing) {
    // Replaces the settings given in SetUp. The rows are 0 to 2, so 7 and -1 fall outside on
    // either side, and the valid 2 shows that the tables were drawn from the answer all the same.
    signInMember(Json{{"pushLikeType", 7}, {"pushCommentType", -1}, {"pushFollowType", 2}});
    auto screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->isSyncedWithServer(); }));
    EXPECT_EQ(markedRow(*screen->goodTable()), -1);
    EXPECT_EQ(markedRow(*screen->commentTable()), -1);
    EXPECT_EQ(markedRow(*screen->contactTable()), 2);
}

TEST_F(NotificationSettingsTest, AShortScreenScrollsAndClosingStamps) {
    ui::Screen::mainScreen().setBounds({0, 0, 320, 480});
    auto screen = open();
    ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
    // The scroll view gives up the full 88 points by which the screen is shorter, 504 - 88 = 416,
    // where the first-screen page moves by half of them.
    EXPECT_EQ(screen->scrollView()->frame().height(), 504 - 88);
    screen->tapCloseBtn(nullptr);
    EXPECT_EQ(stampsOf("3510").size(), 1u);
}

class PublicIDTest : public settingstest::SettingsFixture {
  protected:
    std::shared_ptr<SettingLirvaneIDViewController> open(bool settle = true) {
        return push<SettingLirvaneIDViewController>("UserSettingStoryboard", "SettingLirvaneID",
                                                    settle);
    }
    // Starts editing afresh (which clears the field) and types.
    void type(SettingLirvaneIDViewController& screen, const std::string& text) {
        // Ending the edit first makes the tap begin a new one, which empties the field. Without
        // this, "taken_1" typed after "ab" would be added to it. The keyboard writes to the field
        // being edited, so the tap must come before the text.
        screen.idTextField()->resignFirstResponder();
        ASSERT_TRUE(tapOn("Public ID field"));
        ASSERT_TRUE(ui::Keyboard::shared().insertText(text));
    }
};

TEST_F(PublicIDTest, TheRuleOfAPublicID) {
    // Three to fifteen letters, digits or underscores: the 15-letter case passes and the 16-letter
    // one fails. Full-width and accented letters do not count as letters, and a trailing line
    // break is refused although some pattern matchers let it through before the end.
    const std::pair<const char*, bool> cases[] = {
        {"ab", false},   {"abc", true},   {"abcdefghijklmno", true}, {"abcdefghijklmnop", false},
        {"ab-c", false}, {"ab c", false}, {"ａｂｃ", false},         {"a_1", true},
        {"___", true},   {"", false},     {"abc\n", false},          {"é12", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(SettingLirvaneIDViewController::isValidID(text), valid) << text;
}

TEST_F(PublicIDTest, AnExistingIDIsFilledOnceTheSettingsAreReloaded) {
    signInMember(Json{{"lirvaneId", "kenji_7"}, {"openLirvaneIdType", 1}});
    // The device holds another ID than the service, so the field can show kenji_7 only if it was
    // filled after the reload.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setSNSUserName(std::string("old_id")); });
    // Puts up an overlay as if an earlier screen had left it; it must be gone once the settings
    // have arrived.
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    auto screen = open(false);
    // Both controls stay shut until the reload is done, so nothing typed early can be overwritten
    // by the answer.
    EXPECT_FALSE(screen->idTextField()->isEnabled());
    EXPECT_FALSE(screen->idSearchSwitch()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return screen->idTextField()->isEnabled(); }));
    EXPECT_EQ(screen->idTextField()->text(), "kenji_7");
    EXPECT_TRUE(screen->idSearchSwitch()->isOn());
    EXPECT_EQ(overlayState(), "hidden");
    // Nothing changed: complete leaves without a request.
    service->clearRequests();
    ASSERT_TRUE(tapOn(localizedString("SNS_PROFILE_SETTING_BUTTON_OK")));
    advance(1);
    EXPECT_EQ(top(), home);
    // Leaving with the loaded ID and the loaded switch position is not a change, so no update is
    // sent.
    EXPECT_EQ(requestsTo("/settings/update/v2"), 0u);
}

TEST_F(PublicIDTest, ANonNumberVisibilityLeavesTheSwitchOff) {
    signInMember(Json{{"lirvaneId", "kenji_7"}, {"openLirvaneIdType", "x"}});
    // Device and service agree on the ID here, so the unusable visibility value is the one thing
    // out of the ordinary. It is read as off and does not stop the screen from opening its
    // controls.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setSNSUserName(std::string("kenji_7")); });
    auto screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->idTextField()->isEnabled(); }));
    EXPECT_FALSE(screen->idSearchSwitch()->isOn());
}

TEST_F(PublicIDTest, TheCompleteSequence) {
    signInMember(Json::object());
    auto screen = open();
    ASSERT_TRUE(screen);
    // Empty.
    ASSERT_TRUE(tapOn(localizedString("SNS_PROFILE_SETTING_BUTTON_OK")));
    EXPECT_EQ(alertMessage(), localizedString("SETTINGSNS_LIRVANE_ID_INPUT_NONE_MESSAGE"));
    // The alert lies over the screen, so it is dismissed and given time to go before the next
    // input.
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    // Too short: refused on return and on complete.
    type(*screen, "ab");
    EXPECT_TRUE(screen->isEditing());
    // Returning false keeps the field in editing after the refused text.
    EXPECT_FALSE(screen->textFieldShouldReturn(*screen->idTextField()));
    EXPECT_EQ(alertMessage(), localizedString("SETTINGSNS_LIRVANE_ID_CHAR_CHECK"));
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SNS_PROFILE_SETTING_BUTTON_OK")));
    EXPECT_EQ(alertMessage(), localizedString("SETTINGSNS_LIRVANE_ID_CHAR_CHECK"));
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    // Neither the empty nor the short ID got as far as asking the service whether it is free.
    EXPECT_EQ(requestsTo("/accounts/uniqueCheck/v1"), 0u);
    // Taken by another member: the screen stays with the ID named.
    takeID("taken_1");
    type(*screen, "taken_1");
    ASSERT_TRUE(tapOn(localizedString("SNS_PROFILE_SETTING_BUTTON_OK")));
    // Checked before waiting, while the service is still deciding.
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(), ui::ProgressOverlayMaskType::Black);
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(overlayState(), "error: " + foundation::format(localizedString("ERROR_MESSAGE_005"),
                                                             std::string("taken_1")));
    EXPECT_EQ(top(), screen);
    advance(5);
    // A free one with the switch on.
    type(*screen, "abc_1");
    // The position is picked up when complete is tapped; moving the switch alone saves nothing.
    screen->idSearchSwitch()->setOn(true);
    kits::KitRecorder::shared().clear();
    ASSERT_TRUE(tapOn(localizedString("SNS_PROFILE_SETTING_BUTTON_OK")));
    // Leaving the screen is the sign of success, so the stored values and the stamps are read
    // after it.
    ASSERT_TRUE(waitFor([&] { return top() == home; }));
    EXPECT_EQ(serviceSettings()["lirvaneId"], "abc_1");
    EXPECT_EQ(serviceSettings()["openLirvaneIdType"], 1);
    // Uses at(0), so a missing stamp fails the test with an exception and is not read past the end
    // of the list.
    EXPECT_EQ(stampsOf("3550").at(0).attributes, (Json{{"lirvane_id", "abc_1"}}));
    // The switch position is stamped apart from the ID, with 1 for on, the same number the service
    // stores.
    EXPECT_EQ(stampsOf("3530").at(0).attributes, (Json{{"flg", 1}}));
}

TEST_F(PublicIDTest, ClosingStamps) {
    auto screen = open();
    screen->tapCloseBtn(nullptr);
    EXPECT_EQ(stampsOf("3540").size(), 1u);
}

}  // namespace
