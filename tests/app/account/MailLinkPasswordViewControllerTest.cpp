/*
 * Opens the password screen of a mailed link above a settings stack and plays a user through it:
 * typing, sending, being refused and closing. The link's token and mode are handed over before the
 * screen is presented, and the text fields are filled afterwards. A password that fails the
 * screen's own checks brings an alert and no request; one that passes is posted, and the service's
 * answer decides between an alert whose OK closes the screen and an overlay error that leaves it
 * open. The tests therefore look at the alert, the overlay, the presented controller and the
 * recorded requests together.
 */
#include "app/account/MailLinkPasswordViewController.h"

#include <gtest/gtest.h>

#include "MailScreensTestSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using foundation::localizedString;

constexpr const char* kSetPassword = "/ridds/registerEmail/v1";

class MailLinkPasswordViewControllerTest : public mailscreens::MailFixture {
  protected:
    // The screen of a mail's link, shown over the settings as the shell shows it.
    std::shared_ptr<MailLinkPasswordViewController> open(bool reset) {
        // This creates the navigation controller that presents the screen below, so it has to come
        // first.
        openSettingsStack({});
        auto screen = make<MailLinkPasswordViewController>(
            MailLinkPasswordViewController::kStoryboardIdentifier);
        // An ASSERT cannot be used in a function that returns a value. The null pointer below
        // passes the failure on, and callers assert on it.
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        // Handed over before presenting, so that token and mode are there when the view loads;
        // title and comment depend on the mode.
        EXPECT_TRUE(ScreenHandOver::give(*screen, MailLinkHandOver{"mail-token", reset}));
        navigation->presentViewController(std::make_shared<ui::NavigationController>(screen),
                                          false);
        advance(1);
        return screen;
    }
    void type(MailLinkPasswordViewController& screen, const std::string& password,
              const std::string& again) {
        screen.passwordTextField()->setText(password);
        screen.repeatTextField()->setText(again);
    }
    // The value of the field `name` the service received in request `index`.
    std::string sent(std::size_t index, const std::string& name) const {
        auto requests = accounts->requestsTo(kSetPassword);
        // An absent request and an absent field both read as an empty string, so the caller's
        // comparison fails without reading out of range.
        return requests.size() > index ? requests[index].formValue(name).value_or("") : "";
    }
};

TEST_F(MailLinkPasswordViewControllerTest, ThePasswordIsCheckedBeforeAnyRequest) {
    auto screen = open(false);
    ASSERT_TRUE(screen);
    struct Case {
        std::string password, again;
        const char* alert;
    };
    // Five and 21 characters are refused for their length although both passwords mix letters and
    // digits. Eight letters or eight digits pass the length but lack the other kind, and "pass
    // word1" has both kinds, so its space is what is refused. The two entries match in every row
    // but the last, where only the case of the final letter differs; that row shows that the
    // comparison respects case.
    const Case cases[] = {
        {"", "", "MAIL_PASSWORD_INPUT_ALERT"},
        {"abc12", "abc12", "MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"},
        {"abcdefghijklmnopqrs12", "abcdefghijklmnopqrs12",
         "MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"},
        {"abcdefgh", "abcdefgh", "MAIL_PASSWORD_ALERT"},
        {"12345678", "12345678", "MAIL_PASSWORD_ALERT"},
        {"pass word1", "pass word1", "MAIL_PASSWORD_ALERT"},
        {"pass1word", "pass1worD", "MAIL_PASSWORD_CONFIRM_ALERT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        type(*screen, c.password, c.again);
        window->tap(centreOf(*screen->completeButton()));
        advance(1);
        EXPECT_EQ(alertMessage(), localizedString(c.alert));
        // A local refusal must not start the progress overlay.
        EXPECT_EQ(overlayState(), "hidden");
        // An alert left open would lie over the button the next case taps, and its message would
        // be read again.
        closeAlert();
    }
    EXPECT_TRUE(accounts->requestsTo(kSetPassword).empty());
}

TEST_F(MailLinkPasswordViewControllerTest, ASetPasswordIsSaidAndClosesTheScreen) {
    // Both modes send to the same path with the same fields; the texts of the screen are what
    // changes.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        answer(kSetPassword, Json{{"status", 1}, {"valid", 1}});
        auto screen = open(reset);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(),
                  localizedString(reset ? "MAIL_LINK_RESET_TITLE" : "MAIL_LINK_CONFIRM_TITLE"));
        EXPECT_EQ(screen->commentLabel()->text(),
                  localizedString(reset ? "MAIL_LINK_RESET_COMMENT" : "MAIL_LINK_CONFIRM_COMMENT"));
        type(*screen, "pass1word", "pass1word");
        // Return in the second field sends, as the button does.
        screen->textFieldShouldReturn(*screen->repeatTextField());
        // The answer comes in asynchronously, so the alert has to be waited for.
        ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        EXPECT_EQ(alertMessage(), localizedString("MAIL_LINK_PASSWORD_DONE"));
        // The service keeps the request of the first round, so the second round finds its own at
        // index 1.
        EXPECT_EQ(sent(reset ? 1 : 0, "emailToken"), "mail-token");
        EXPECT_EQ(sent(reset ? 1 : 0, "password"), "pass1word");
        ASSERT_TRUE(pressAlertButton(localizedString("ALERT_BUTTON_OK")));
        advance(1);
        EXPECT_FALSE(navigation->presentedViewController());
        // With the link's screen gone, the settings stack is as it was, the account settings on
        // top.
        EXPECT_EQ(topTitle(), "account");
    }
}

TEST_F(MailLinkPasswordViewControllerTest, EachRefusalIsSaid) {
    auto refusal = [](const char* code) {
        return Json{{"status", 0}, {"error", {{"code", code}}}};
    };
    struct Case {
        const char* name;
        Json answer;
        std::string alert;    // an alert whose OK closes the screen
        std::string overlay;  // else the overlay's error, the screen staying
    };
    // A link that can no longer be used closes the screen, since another password would not help.
    // An answer with status 1 but valid 0 is no error of the service, yet it must end like the
    // refusal err.139: the same message, with the screen kept for another try.
    const Case cases[] = {
        {"link used, late or another member's", refusal("err.138"),
         localizedString("MAIL_LINK_EXPIRED"), ""},
        {"address taken", Json{{"status", 1}, {"valid", 0}}, "",
         "error: " + localizedString("MAIL_LINK_PASSWORD_INVALID")},
        {"password refused", refusal("err.139"), "",
         "error: " + localizedString("MAIL_LINK_PASSWORD_INVALID")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(kSetPassword, c.answer);
        auto screen = open(false);
        ASSERT_TRUE(screen);
        type(*screen, "pass1word", "pass1word");
        window->tap(centreOf(*screen->completeButton()));
        // Waiting for either ending lets a wrong one fail at the expectations below instead of
        // running out the time. The kind is checked because the overlay can also be visible while
        // it shows progress.
        ASSERT_TRUE(runUntil([] {
            return KVTCustomAlertView::currentAlertView() != nullptr ||
                   (ui::ProgressOverlay::isVisible() &&
                    ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Error);
        }));
        if (!c.alert.empty()) {
            EXPECT_EQ(alertMessage(), c.alert);
            ASSERT_TRUE(pressAlertButton(localizedString("ALERT_BUTTON_OK")));
            advance(1);
            EXPECT_FALSE(navigation->presentedViewController());
        } else {
            EXPECT_EQ(overlayState(), c.overlay);
            EXPECT_TRUE(navigation->presentedViewController());
            // This ending leaves both overlay and screen up, so they are taken down by hand before
            // the next case opens its own.
            ui::ProgressOverlay::dismiss();
            navigation->dismissViewControllerAnimated(false, nullptr);
            advance(1);
        }
    }
}

TEST_F(MailLinkPasswordViewControllerTest, TheCloseButtonLeavesWithoutSending) {
    auto screen = open(true);
    ASSERT_TRUE(screen);
    // The entries would pass every check, so the absence of a request below is due to the close
    // button alone.
    type(*screen, "pass1word", "pass1word");
    auto close = screen->view()->window()->viewWithAccessibilityLabel("Close");
    ASSERT_TRUE(close);
    window->tap(centreOf(*close));
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_TRUE(accounts->requestsTo(kSetPassword).empty());
}

}  // namespace
