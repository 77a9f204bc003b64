/*
 * Tests the screen that mails a member a way to reset a forgotten password. Most tests reach it by
 * tapping through from the identification screen, because the depth of that screen in the stack
 * decides whether its address is offered. A typed address is checked locally first; only a valid
 * one goes to the service, whose canned answer then decides between an alert and an error overlay.
 * Success returns to the identification, and anything else keeps the screen.
 */
#include "app/account/SettingMailPasswordForgetViewController.h"

#include <gtest/gtest.h>

#include "MailScreensTestSupport.h"
#include "app/account/SettingMailChangerViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"

namespace {

using foundation::localizedString;
using SettingsForget = SettingMailPasswordForgetViewController;
using Check = SettingMailCheckViewController;

// Used both to set the service's answer and to count what was sent, which is how a test shows that
// no request left.
constexpr const char* kResetPath = "/verifyEmails/resetPassword/v1";

class SettingMailPasswordForgetViewControllerTest : public mailscreens::MailFixture {
  protected:
    // From the identification, as the member reaches it: with the mail menu in the
    // settings flow (the identification at index 4), or for a refresh (index 3).
    std::shared_ptr<SettingsForget> openFromIdentification(bool throughMenu) {
        // The identification always carries an address, in both flows. Whether the next screen
        // takes it over therefore depends on the stack alone.
        auto check = make<Check>(Check::kStoryboardIdentifier);
        check->setMailAddress("alice@example.com");
        std::vector<std::shared_ptr<ui::ViewController>> screens{check};
        // Inserting the menu in front moves the identification from index 3 to index 4.
        if (throughMenu)
            screens.insert(screens.begin(),
                           make<SettingMailChangerViewController>(
                               SettingMailChangerViewController::kStoryboardIdentifier));
        openSettingsStack(screens);
        identification = check;
        // EXPECT is used because ASSERT cannot return from a function that has a value. If the tap
        // fails, the cast below gives null, and the callers check for that.
        EXPECT_TRUE(tapOn(*check, localizedString("MAIL_IDENTIFICATION_FORGOT_PASSWORD_TITLE")));
        advance(1);
        return std::dynamic_pointer_cast<SettingsForget>(navigation->topViewController());
    }
    // Only taps; it does not wait for an answer. Tests that expect one wait for the alert or the
    // overlay themselves.
    void send(SettingsForget& screen) {
        ASSERT_TRUE(tapOn(screen, localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_BTN_TEXT")));
    }

    // The identification of the latest openFromIdentification(), kept so that a test can check
    // that the very same screen is on top again.
    std::shared_ptr<Check> identification;
};

TEST_F(SettingMailPasswordForgetViewControllerTest,
       TheIdentificationsAddressIsOfferedInTheSettings) {
    auto screen = openFromIdentification(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mailAddresssTF()->text(), "alice@example.com");
    EXPECT_EQ(screen->mailAddress(), std::optional<std::string>("alice@example.com"));
    EXPECT_EQ(screen->title(), std::optional(localizedString("MAIL_FORGET_PASSWORD_TITLE")));
    // The stack reaches up to index 5 here. Going to index 2 and then back once more leaves
    // indices 0 and 1, on which the second flow is built.
    navigation->popToViewController(navigation->viewControllers()[2], false);
    navigation->popViewControllerAnimated(false);
    advance(1);
    // For a refresh the identification stands lower: nothing is offered.
    screen = openFromIdentification(false);
    ASSERT_NE(screen, nullptr);
    // The field shows an empty text while the screen's address is not set at all, so the two are
    // checked differently.
    EXPECT_EQ(screen->mailAddresssTF()->text(), "");
    EXPECT_FALSE(screen->mailAddress());
}

TEST_F(SettingMailPasswordForgetViewControllerTest, TheAddressIsCheckedAsTypedBeforeAnyRequest) {
    auto screen = openFromIdentification(false);
    ASSERT_NE(screen, nullptr);
    struct Case {
        std::string typed;
        const char* alert;
    };
    // The first case has no text and gets its own alert; the others share the one for a malformed
    // address. "alice@example" lacks a dot in its domain, and the last address is 10000 + 12 =
    // 10012 characters long.
    const Case cases[] = {
        {"", "MAIL_ADDRESS_INPUT_ALERT"},
        // Not corrected here.
        {"alice＠example.com", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {"alice@example", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {std::string(10000, 'a') + "@example.com", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
    };
    for (const Case& c : cases) {
        screen->mailAddresssTF()->setText(c.typed);
        send(*screen);
        EXPECT_EQ(alertMessage(), localizedString(c.alert)) << c.typed.substr(0, 20);
        EXPECT_EQ(overlayState(), "hidden");
        // The text must stay exactly as typed, so that the member can mend it.
        EXPECT_EQ(screen->mailAddresssTF()->text(), c.typed);
        closeAlert();
    }
    // Checked once after the loop, so it covers all four inputs together.
    EXPECT_TRUE(accounts->requestsTo(kResetPath).empty());
}

TEST_F(SettingMailPasswordForgetViewControllerTest, TheOverlayStaysUntilTheSentMailIsAcknowledged) {
    answer(kResetPath, {{"status", 1}, {"result", true}});
    auto screen = openFromIdentification(true);
    ASSERT_NE(screen, nullptr);
    send(*screen);
    // Waits for the alert and not for the overlay, which stays busy behind it until the alert is
    // acknowledged.
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_SUCCESS"));
    EXPECT_EQ(overlayState(), "busy");
    // Time alone must not close the screen: after this the alert is still unanswered and the
    // screen is still on top.
    advance(10);
    EXPECT_EQ(navigation->topViewController(), screen);
    auto sent = accounts->requestsTo(kResetPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("email"), std::optional<std::string>("alice@example.com"));
    // The address travels as a plain field. Neither a token nor an enciphered `verify` goes with
    // it.
    EXPECT_FALSE(sent[0].formValue("token"));
    EXPECT_FALSE(sent[0].formValue("verify"));
    ASSERT_TRUE(tapAlertButton(localizedString("ALERT_BUTTON_OK")));
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_EQ(navigation->topViewController(), identification);
}

TEST_F(SettingMailPasswordForgetViewControllerTest, ARefusalOrAFailureKeepsTheScreen) {
    struct Case {
        const char* name;
        Json answer;
        std::string alert;
        std::string overlay;
    };
    // A false result and a missing one both give the same alert with the overlay hidden. A failed
    // status gives no alert but an overlay with the text for its code, here "err.049" and message
    // 49.
    const Case cases[] = {
        {"refused",
         {{"status", 1}, {"result", false}},
         localizedString("MAIL_SEND_CONFIRM_MAIL_ERROR"),
         "hidden"},
        {"without result",
         {{"status", 1}},
         localizedString("MAIL_SEND_CONFIRM_MAIL_ERROR"),
         "hidden"},
        {"failed",
         {{"status", 0}, {"error", {{"code", "err.049"}}}},
         "",
         "error: " + ErrorManager::getErrorMessage(49)},
    };
    auto screen = openFromIdentification(true);
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(kResetPath, c.answer);
        send(*screen);
        // Ends on either outcome: an alert, or an overlay that is no longer busy. The checks below
        // then tell which of the two came.
        ASSERT_TRUE(waitFor(
            [&] { return overlayState() != "busy" || KVTCustomAlertView::currentAlertView(); }));
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(overlayState(), c.overlay);
        EXPECT_EQ(navigation->topViewController(), screen);
        // Clears both signs of this case, since the next wait would otherwise be satisfied by
        // them.
        closeAlert();
        ui::ProgressOverlay::dismiss();
        advance(5);
    }
}

// Only the tracker "fromAuth" leads to stamps. The same taps run for both trackers, so any
// difference in the counts comes from the tracker.
TEST_F(SettingMailPasswordForgetViewControllerTest, StampsOnlyWhenOpenedFromTheIdentification) {
    for (const char* from : {"fromAuth", "fromLogin"}) {
        SCOPED_TRACE(from);
        // Stamps add up in a shared recorder. Without clearing it, the second round would still
        // count those of the first.
        kits::KitRecorder::shared().clear();
        auto screen = make<SettingsForget>(SettingsForget::kStoryboardIdentifier);
        openSettingsStack({screen});
        setTracker(from);
        send(*screen);
        // Removes the alert raised by sending without an address, so that the cancel button can be
        // tapped.
        closeAlert();
        ASSERT_TRUE(
            tapOn(*screen, localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_CANCEL_BTN_TEXT")));
        advance(1);
        EXPECT_EQ(topTitle(), "account");
        // Compared as a std::string, because comparing two `const char*` would compare pointers
        // and not the text.
        bool stamped = std::string(from) == "fromAuth";
        EXPECT_EQ(stampsOf("5100").size(), stamped ? 1u : 0u);
        EXPECT_EQ(stampsOf("5110").size(), stamped ? 1u : 0u);
    }
}

}  // namespace
