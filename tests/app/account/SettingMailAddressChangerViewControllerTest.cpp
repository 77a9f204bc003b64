/*
 * Tests the screen that changes a member's mail address or password, using canned server answers.
 * The fixture builds the whole path down to the changer, so the address and the mode reach it
 * through the identification's segue as in real use. The tests then fill in the fields, tap the
 * complete button and look at the alert, the overlay, the requests sent and the screen on top. One
 * flag decides the mode: true shows the address part, false the password part.
 */
#include "app/account/SettingMailAddressChangerViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

using foundation::localizedString;
using Changer = SettingMailAddressChangerViewController;
using Text = std::optional<std::string>;

constexpr const char* kChange = "/verifyEmails/changeEmail/v1";
constexpr const char* kPassword = "/verifyEmails/editYourPassword/v1";

// A plain screen standing for one this test does not open for real.
std::shared_ptr<ui::ViewController> standIn(const char* title) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->setTitle(std::string(title));
    return screen;
}

// Holds the navigation stack and the menu as members, because the back test compares the top
// controller with the menu itself.
class SettingMailAddressChangerViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        accounttest::becomeMember(accounts->addMember({.displayName = "Alice"}));
        SettingMailBaseViewController::registerStoryboard(AccountPortAdapters::make());
        const char* storyboard = SettingMailBaseViewController::kStoryboardName;
        ui::Storyboard::registerScene(storyboard, "SendConfirmMail",
                                      [] { return standIn("sent"); });
        ui::Storyboard::registerScene(storyboard, "CompleteMailPW",
                                      [] { return standIn("changed"); });
        ui::Storyboard::registerSegue(storyboard, Changer::kStoryboardIdentifier,
                                      "SendConfirmMailSegue", "SendConfirmMail",
                                      ui::SegueKind::Push);
        ui::Storyboard::registerSegue(storyboard, Changer::kStoryboardIdentifier,
                                      "CompleteMailPWSegue", "CompleteMailPW", ui::SegueKind::Push);
    }
    // Settings root, account settings, a screen, the menu, the identification, the changer.
    std::shared_ptr<Changer> open(bool address) {
        auto storyboard =
            ui::Storyboard::storyboardWithName(SettingMailBaseViewController::kStoryboardName);
        navigation = std::make_shared<ui::NavigationController>(standIn("settings"));
        window->setRootViewController(navigation);
        navigation->pushViewController(standIn("account"), false);
        navigation->pushViewController(standIn("other"), false);
        // The menu is a bare base controller, enough to be recognised as the place the back
        // control returns to. It gets no title, so it has to be recognised by its pointer.
        menu = std::make_shared<SettingMailBaseViewController>(AccountPortAdapters::make());
        navigation->pushViewController(menu, false);
        auto check = std::dynamic_pointer_cast<SettingMailCheckViewController>(
            storyboard->instantiateViewControllerWithIdentifier("SettingMailCheck"));
        // The address is handed to the identification before its segue runs, and the tests expect
        // to find it in the changer afterwards.
        check->setMailAddress("alice@example.com");
        check->setAddressDispFlg(address);
        navigation->pushViewController(check, false);
        advance(1);
        // Running the segue directly skips the password request of the identification, so no
        // answer for it is needed here.
        check->performSegueWithIdentifier("EmailChangeSegue", address);
        advance(1);
        auto changer = std::dynamic_pointer_cast<Changer>(navigation->topViewController());
        // A fatal assertion cannot be used in a function that returns a value, so this one is
        // non-fatal and callers assert the pointer again before using it.
        EXPECT_NE(changer, nullptr);
        return changer;
    }
    void answer(const char* path, const Json& body) {
        // The path is joined to the account server's prefix, so the constants above hold the part
        // after it. The route must be in place before the button is tapped.
        service->route("POST", accounts->prefix() + path, testsupport::CannedResponse::json(body));
    }
    std::string topTitle() const {
        auto top = navigation->topViewController();
        return top && top->title() ? *top->title() : "";
    }
    void closeAlert() {
        // Works without an alert too, which the answer test relies on: its successful case shows
        // none. Time is advanced either way.
        if (auto alert = KVTCustomAlertView::currentAlertView())
            alert->dismiss();
        advance(1);
    }

    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<SettingMailBaseViewController> menu;
};

// Covers input that is refused on the device. Each refused tap shows an alert, leaves the overlay
// hidden and sends no request.
TEST_F(SettingMailAddressChangerViewControllerTest, AddressInputIsCheckedBeforeAnyRequest) {
    auto changer = open(true);
    ASSERT_NE(changer, nullptr);
    EXPECT_TRUE(changer->addressDispFlg());
    EXPECT_EQ(changer->mailAddress(), Text("alice@example.com"));
    EXPECT_EQ(stampsOf("5120").size(), 1u);
    EXPECT_TRUE(changer->passwordView()->isHidden());
    struct Case {
        std::string typed;
        const char* alert;
    };
    // An empty field has its own message; a missing domain, an inner space and a 10005-character
    // address share the format message. The last row passes the format check after its correction
    // and is refused for being the address already in use.
    const Case cases[] = {
        {"", "MAIL_ADDRESS_INPUT_ALERT"},
        {"alice@", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {"al ice@example.com", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {std::string(10000, 'a') + "@b.cc", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        // The current address, typed with a full-width "＠": corrected, then refused.
        {"alice＠example.com", "ERROR_MESSAGE_061"},
    };
    for (const Case& c : cases) {
        changer->mailTextField()->setText(c.typed);
        changer->tapComplete(changer->completeButton());
        EXPECT_EQ(alertMessage(), localizedString(c.alert)) << c.typed.substr(0, 20);
        EXPECT_EQ(overlayState(), "hidden");
        closeAlert();
    }
    // This is the text left by the last case: the full-width sign was replaced in the field
    // itself, not just in the value being compared.
    EXPECT_EQ(changer->mailTextField()->text(), "alice@example.com");
    EXPECT_TRUE(accounts->requestsTo(kChange).empty());
    // The stamp is recorded on the tap, before the input is judged, so five refused taps still
    // make five stamps.
    EXPECT_EQ(stampsOf("5130").size(), 5u);
}

TEST_F(SettingMailAddressChangerViewControllerTest, AnAddressChangeAnswer) {
    struct Case {
        const char* name;
        Json answer;
        std::string alert;
        std::string overlay;
        bool sent;
    };
    // Status and result are separate: status 1 with result false is an answered request whose mail
    // was not sent, and it gives an alert. Among the failures, err.049 gives an alert while
    // err.004 goes to the overlay as an error text.
    const Case cases[] = {
        {"sent", {{"status", 1}, {"result", true}}, "", "hidden", true},
        {"not sent",
         {{"status", 1}, {"result", false}},
         localizedString("MAIL_SEND_EDIT_ADDRESS_CONFIRM_MAIL_ERROR"),
         "hidden",
         false},
        {"code 49",
         {{"status", 0}, {"error", {{"code", "err.049"}}}},
         ErrorManager::getErrorMessage(49),
         "hidden",
         false},
        {"other code",
         {{"status", 0}, {"error", {{"code", "err.004"}}}},
         "",
         "error: " + ErrorManager::getErrorMessage(4),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to true beforehand so that the false read after a successful change shows that the
        // changer cleared it, rather than that it was never set.
        foundation::UserDefaults::standard().setBool(true, Changer::kFromModelChangeKey);
        answer(kChange, c.answer);
        auto changer = open(true);
        ASSERT_NE(changer, nullptr);
        changer->mailTextField()->setText(std::string("new@example.com"));
        changer->tapComplete(changer->completeButton());
        EXPECT_EQ(overlayState(), "busy");
        // An answer can end in an alert or in a change of the overlay, so the wait accepts
        // whichever comes first. The further second lets a push finish before the top screen is
        // read.
        ASSERT_TRUE(waitFor(
            [&] { return overlayState() != "busy" || KVTCustomAlertView::currentAlertView(); }));
        advance(1);
        EXPECT_EQ(alertMessage(), c.alert);
        if (c.overlay != "hidden") {
            EXPECT_EQ(overlayState(), c.overlay);
        }
        EXPECT_EQ(topTitle() == "sent", c.sent);
        if (c.sent) {
            EXPECT_EQ(
                foundation::UserDefaults::standard().stringForKey(Changer::kPrevScreenTrackerKey),
                Text("fromChangeMail"));
            EXPECT_FALSE(
                foundation::UserDefaults::standard().boolForKey(Changer::kFromModelChangeKey));
        }
        // Alert and overlay are shared by the whole application, so both are taken down before the
        // next case, which expects to see "busy" right after its own tap.
        closeAlert();
        ui::ProgressOverlay::dismiss();
        advance(5);
    }
}

// Walks through the password rules in the order in which they are applied. Both fields are filled
// before each tap, and the alert names the first rule broken.
TEST_F(SettingMailAddressChangerViewControllerTest, PasswordRulesThenConfirmation) {
    accounts->addMember({.displayName = "x"});
    auto changer = open(false);
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(stampsOf("5170").size(), 1u);
    EXPECT_TRUE(changer->addressView()->isHidden());
    EXPECT_TRUE(changer->passwordTextField()->isSecureTextEntry());
    EXPECT_TRUE(changer->repeatTextField()->isSecureTextEntry());
    EXPECT_EQ(changer->nicknameLabel()->text(), account().SNSDisplayName());
    EXPECT_EQ(changer->mailAddressLabel()->text(), Text("alice@example.com"));
    struct Case {
        std::string password;
        std::string repeat;
        const char* alert;
    };
    // Length is judged first: "ab1" is too short, and 10000 letters with an empty repeat give the
    // length message, not the mismatch. Then come the characters, where "abcdefgh" lacks a digit
    // and "abc_1234" has an underscore. The two entries are compared last, so 12345 against 12346
    // gives the mismatch. The final row breaks no rule and gets the confirmation question.
    const Case cases[] = {
        {"", "", "MAIL_PASSWORD_INPUT_ALERT"},
        {"ab1", "ab1", "MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"},
        {std::string(10000, 'a'), "", "MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"},
        {"abcdefgh", "abcdefgh", "MAIL_PASSWORD_ALERT"},
        {"abc_1234", "abc_1234", "MAIL_PASSWORD_ALERT"},
        {"abc12345", "abc12346", "MAIL_PASSWORD_CONFIRM_ALERT"},
        {"abc12345", "abc12345", "MAIL_ADDRESS_CHANGE_PASSWORD_CHANGE_CONFIRM_MSG"},
    };
    for (const Case& c : cases) {
        changer->passwordTextField()->setText(c.password);
        changer->repeatTextField()->setText(c.repeat);
        changer->tapComplete(changer->completeButton());
        EXPECT_EQ(alertMessage(), localizedString(c.alert)) << c.password.substr(0, 20);
        closeAlert();
    }
    // Cancelled: nothing is sent.
    EXPECT_TRUE(accounts->requestsTo(kPassword).empty());
    EXPECT_EQ(overlayState(), "hidden");
}

TEST_F(SettingMailAddressChangerViewControllerTest, BackReturnsToTheMenuOrOneScreenOnAShortStack) {
    auto changer = open(true);
    ASSERT_NE(changer, nullptr);
    changer->tapBackBtn();
    advance(1);
    // From the six-screen stack the way back skips the identification and lands on the menu, two
    // levels down.
    EXPECT_EQ(navigation->topViewController(), menu);

    auto alone = std::make_shared<Changer>(AccountPortAdapters::make());
    // No segue leads to this changer, so its mode is set by hand before the push loads its view.
    alone->setAddressDispFlg(true);
    navigation = std::make_shared<ui::NavigationController>(standIn("root"));
    window->setRootViewController(navigation);
    navigation->pushViewController(alone, false);
    advance(1);
    // Uses the visible control here, where the first half called the handler directly. With
    // nothing but the root below, it goes back one screen.
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(topTitle(), "root");
}

}  // namespace
