/*
 * Tests the screen on which a member registers an e-mail address. An address is checked locally,
 * with a full-width at sign corrected first, and only then sent to the service inside an
 * enciphered field. A positive answer records where the member came from and opens the
 * confirmation screen. Every other answer keeps the screen and leaves that record untouched.
 */
#include "app/account/SettingMailRegisterViewController.h"

#include <gtest/gtest.h>

#include "MailScreensTestSupport.h"
#include "app/account/SendConfirmMailViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"

namespace {

using foundation::localizedString;
using Register = SettingMailRegisterViewController;

constexpr const char* kCheckYourMail = "/verifyEmails/checkYourMail/v1";

// Each test opens the screen as the only one above the account settings and works on it through
// its button texts.
class SettingMailRegisterViewControllerTest : public mailscreens::MailFixture {
  protected:
    std::shared_ptr<Register> open() {
        auto screen = make<Register>(Register::kStoryboardIdentifier);
        // Only noted as a failure here, because a function with a return value cannot use ASSERT;
        // a test may assert on the pointer it gets back.
        EXPECT_NE(screen, nullptr);
        openSettingsStack({screen});
        return screen;
    }
    void send() { ASSERT_TRUE(tapOn(localizedString("MAIL_REGISTER_COMPLETE_BUTTON"))); }
};

TEST_F(SettingMailRegisterViewControllerTest, TheAddressIsCheckedBeforeAnythingIsSent) {
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(stampsOf("5200").size(), 1u);
    EXPECT_EQ(screen->title(), std::optional(localizedString("MAIL_REGISTER_TITLE")));
    struct Case {
        std::string typed;
        const char* alert;
    };
    // One fault per entry: no text, no domain, a last domain part of one letter, a space, a letter
    // outside ASCII, and a length of 10000 + 12 = 10012 characters. Only the missing text has an
    // alert of its own.
    const Case cases[] = {
        {"", "MAIL_ADDRESS_INPUT_ALERT"},
        {"hanako@", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {"hanako@example.c", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {"hana ko@example.com", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        // Another non-ASCII character is not corrected.
        {"hanakö@example.com", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {std::string(10000, 'a') + "@example.com", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
    };
    for (const Case& c : cases) {
        screen->mailTextField()->setText(c.typed);
        send();
        EXPECT_EQ(alertMessage(), localizedString(c.alert)) << c.typed.substr(0, 20);
        EXPECT_EQ(overlayState(), "hidden");
        closeAlert();
    }
    EXPECT_TRUE(accounts->requestsTo(kCheckYourMail).empty());
    // The button stamps on each tap, even when the address is turned down, so the count equals the
    // number of cases: 6.
    EXPECT_EQ(stampsOf("5210").size(), std::size(cases));
}

TEST_F(SettingMailRegisterViewControllerTest, ATypedAddressWithAFullWidthAtSignIsCorrectedAndSent) {
    // Set to true beforehand so that the check further down shows the flag being reset, and not
    // just never having been set.
    setFromModelChange(true);
    answer(kCheckYourMail, {{"status", 1}, {"result", true}});
    auto screen = open();
    ASSERT_TRUE(typeInto("E-mail address", "hanako＠example.com"));
    send();
    // The corrected address is in the field, and the overlay busy, right after the tap and before
    // any answer has been waited for.
    EXPECT_EQ(screen->mailTextField()->text(), "hanako@example.com");
    EXPECT_EQ(overlayState(), "busy");
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<SendConfirmMailViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    EXPECT_EQ(overlayState(), "hidden");
    auto sent = accounts->requestsTo(kCheckYourMail);
    ASSERT_EQ(sent.size(), 1u);
    // The address goes as the username within the enciphered `verify` field. The password in it is
    // present but empty, since a registration has none to send.
    Json verify = Json::parse(
        accounttest::decipher(*sent[0].formValue("verify"), accounttest::kEmergencyToken));
    EXPECT_EQ(verify["username"], "hanako@example.com");
    EXPECT_EQ(verify["password"], "");
    EXPECT_EQ(tracker(), std::optional<std::string>("fromRegisterMail"));
    // The confirmation is the registration's: it returns to the account settings.
    EXPECT_FALSE(fromModelChange());
    advance(1);
    // The stamps agree with the cleared flag: the confirmation screen writes 5220 once and 230040
    // not at all.
    EXPECT_EQ(stampsOf("5220").size(), 1u);
    EXPECT_TRUE(stampsOf("230040").empty());
}

TEST_F(SettingMailRegisterViewControllerTest, ARefusalOrAFailureKeepsTheScreen) {
    struct Case {
        const char* name;
        Json answer;
        std::string alert;
        std::string overlay;
    };
    // Only a result that is really true counts as sent: false, a missing result and the text "yes"
    // all end in the same alert. The service error shows in the overlay instead, with the text
    // that the local check uses for a malformed address.
    const Case cases[] = {
        {"not sent",
         {{"status", 1}, {"result", false}},
         localizedString("MAIL_SEND_REGISTER_CONFIRM_MAIL_ERROR"),
         "hidden"},
        {"no result",
         {{"status", 1}},
         localizedString("MAIL_SEND_REGISTER_CONFIRM_MAIL_ERROR"),
         "hidden"},
        {"result as text",
         {{"status", 1}, {"result", "yes"}},
         localizedString("MAIL_SEND_REGISTER_CONFIRM_MAIL_ERROR"),
         "hidden"},
        {"service error",
         {{"status", 0}, {"error", {{"code", "err.049"}}}},
         "",
         "error: " + localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG")},
    };
    auto screen = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A known value to compare with afterwards. It must survive each failed attempt, as the
        // success path is what replaces it with "fromRegisterMail".
        setTracker("before");
        answer(kCheckYourMail, c.answer);
        screen->mailTextField()->setText(std::string("hanako@example.com"));
        send();
        // The overlay is busy from the tap on, so leaving that state or showing an alert marks the
        // end of the request.
        ASSERT_TRUE(waitFor(
            [&] { return overlayState() != "busy" || KVTCustomAlertView::currentAlertView(); }));
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(overlayState(), c.overlay);
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_EQ(tracker(), std::optional<std::string>("before"));
        // Each round starts without alert and overlay; a leftover of either would end the next
        // wait too early.
        closeAlert();
        ui::ProgressOverlay::dismiss();
        advance(5);
    }
}

TEST_F(SettingMailRegisterViewControllerTest, ThePrivacyButtonPresentsThePolicy) {
    auto screen = open();
    ASSERT_TRUE(tapOn(localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE_POLICY")));
    advance(1);
    // The policy comes in a navigation controller of its own, presented over the current one. The
    // stack below is not changed, which the last check confirms.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->topViewController()->title(), std::optional<std::string>("policy"));
    EXPECT_EQ(navigation->topViewController(), screen);
}

}  // namespace
