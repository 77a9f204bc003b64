/*
 * Tests the forgotten-password screen, reached through the welcome and login screens. An address
 * is checked on the device first, and only a well-formed one is sent to the reset endpoint. An
 * answered request leads to an alert whose OK returns to the login screen, while a failed one
 * shows its message in the overlay and leaves the screen as it was. Answers are set with
 * answerReset before an address is sent, and pressOK has to clear each alert before the next step.
 */
#include "app/account/LRVForgetPasswordViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"

namespace {

using foundation::localizedString;
using Forget = LRVForgetPasswordViewController;
using Text = std::optional<std::string>;

// Without the service's prefix, as requestsTo expects it; answerReset puts the prefix in front
// when it sets the route.
constexpr const char* kReset = "/verifyEmails/resetPassword/v1";

class LRVForgetPasswordViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    // Welcome → login → forgotten password, as a person gets there.
    std::shared_ptr<Forget> openForget() {
        showWelcome(7);
        EXPECT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
        advance(1.1);
        auto login = topScreen<LRVEmailLoginViewController>();
        EXPECT_NE(login, nullptr);
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded above and null is returned for the caller to check.
        if (!login)
            return nullptr;
        EXPECT_TRUE(tapOn(*login, localizedString("MAIL_LOGIN_FORGET_PASSWORD_BUTTON")));
        advance(1.1);
        auto forget = topScreen<Forget>();
        EXPECT_NE(forget, nullptr);
        return forget;
    }
    // Setting the route again replaces the former answer, which lets one test go through several
    // answers in turn.
    void answerReset(const Json& answer) {
        service->route("POST", accounts->prefix() + kReset,
                       testsupport::CannedResponse::json(answer));
    }
    std::vector<testsupport::RecordedRequest> resets() const {
        return accounts->requestsTo(kReset);
    }
    void send(Forget& forget, const std::string& address) {
        // The text is set directly, without the keyboard, so the address reaches the check exactly
        // as written in the case.
        forget.mailTextField()->setText(address);
        ASSERT_TRUE(tapOn(forget, localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_BTN_TEXT")));
    }
    // After the alert's entrance, as a person would.
    void pressOK() {
        advance(1);
        ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
        advance(1);
        EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    }
};

TEST_F(LRVForgetPasswordViewControllerTest, BadAddressesAreRefusedBeforeAnyRequest) {
    struct Case {
        std::string address;
        const char* alert;
    };
    // The rows with spaces hold a good address and fail only for the space. The fourth uses a
    // full-width at sign, and the fifth ends in a single letter where "cc" would do. The last is
    // 10,005 characters long and has to be turned down like the others, without a crash or a
    // stall.
    const Case cases[] = {
        {"", "MAIL_ADDRESS_INPUT_ALERT"},
        // Nothing is trimmed.
        {" a@b.cc", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {"a@b.cc ", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {"a＠b.cc", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        {"a@b.c", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
        // Longer than any address can be.
        {std::string(10000, 'a') + "@b.cc", "MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"},
    };
    auto forget = openForget();
    ASSERT_NE(forget, nullptr);
    for (const Case& c : cases) {
        // Cut to 20 characters, so that the very long address does not fill the failure output.
        SCOPED_TRACE(c.address.substr(0, 20));
        send(*forget, c.address);
        EXPECT_EQ(alertMessage(), localizedString(c.alert));
        pressOK();
        // OK on one of these alerts only closes it; the user stays to correct the address.
        EXPECT_EQ(topScreen<Forget>(), forget);
    }
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_TRUE(resets().empty());
}

TEST_F(LRVForgetPasswordViewControllerTest, EitherResultEndsOnTheLoginScreenAfterOK) {
    // The locale sent with the request is taken from this setting, so "ja-JP" must turn up in the
    // form below.
    foundation::Config::shared().set("languages", Json::array({"ja-JP"}));
    struct Case {
        const char* name;
        Json answer;
        const char* alert;
    };
    // All four have status 1, so the request itself succeeded and `result` alone picks the alert.
    // The text "1" counts as true, and a missing result counts as false.
    const Case cases[] = {
        {"sent", {{"status", 1}, {"result", true}}, "MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_SUCCESS"},
        {"sent as text",
         {{"status", 1}, {"result", "1"}},
         "MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_SUCCESS"},
        {"not sent", {{"status", 1}, {"result", false}}, "MAIL_SEND_CONFIRM_MAIL_ERROR"},
        {"no result", {{"status", 1}}, "MAIL_SEND_CONFIRM_MAIL_ERROR"},
    };
    openForget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerReset(c.answer);
        // Fetched anew in each round, because OK popped the screen of the round before.
        auto forget = topScreen<Forget>();
        ASSERT_NE(forget, nullptr);
        send(*forget, "hanako@example.com");
        EXPECT_EQ(overlayState(), "busy");
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        EXPECT_EQ(overlayState(), "hidden");
        EXPECT_EQ(alertMessage(), localizedString(c.alert));
        // The screen waits beneath the alert; it is popped by OK and not by the answer.
        EXPECT_EQ(topScreen<Forget>(), forget);
        pressOK();
        auto login = topScreen<LRVEmailLoginViewController>();
        ASSERT_NE(login, nullptr);
        // Goes back in for the next round, so every case starts from a newly pushed screen.
        ASSERT_TRUE(tapOn(*login, localizedString("MAIL_LOGIN_FORGET_PASSWORD_BUTTON")));
        advance(1.1);
    }
    auto sent = resets();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].formValue("email"), Text("hanako@example.com"));
    EXPECT_EQ(sent[0].formValue("locale"), Text("ja-JP"));
    // The user is not signed in here, so the form has no token field at all, not even an empty
    // one.
    EXPECT_FALSE(sent[0].formValue("token"));
    // The configuration is shared by the whole process, so the language is taken out again for the
    // tests that follow.
    foundation::Config::shared().set("languages", nullptr);
}

TEST_F(LRVForgetPasswordViewControllerTest, AFailureShowsTheMappedMessageAndStays) {
    answerReset({{"status", 0}, {"error", {{"code", "err.049"}}}});
    auto forget = openForget();
    ASSERT_NE(forget, nullptr);
    send(*forget, "hanako@example.com");
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    // The code "err.049" is looked up by its number, 49. A failure uses the overlay only, so no
    // alert may appear.
    EXPECT_EQ(overlayState(), "error: " + ErrorManager::getErrorMessage(49));
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    advance(5);
    EXPECT_EQ(topScreen<Forget>(), forget);
    EXPECT_EQ(forget->mailTextField()->text(), "hanako@example.com");
}

TEST_F(LRVForgetPasswordViewControllerTest, CancelPopsAtOnceAndALateAnswerStillAlerts) {
    answerReset({{"status", 1}, {"result", true}});
    auto forget = openForget();
    ASSERT_NE(forget, nullptr);
    send(*forget, "hanako@example.com");
    // Called before any answer has been waited for, so the request is still out when the screen is
    // popped.
    forget->tapCancelButton(forget->cancelBtn());
    advance(1);
    auto login = topScreen<LRVEmailLoginViewController>();
    EXPECT_NE(login, nullptr);
    std::weak_ptr<Forget> gone = forget;
    // Gives up the test's own reference, so that `gone` can show whether anything else holds the
    // popped screen.
    forget.reset();
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_SUCCESS"));
    pressOK();
    // OK pops nothing more: the login screen stays.
    EXPECT_EQ(topScreen<LRVEmailLoginViewController>(), login);
    // Checked last, since the pending request or its alert may hold the screen until then; after
    // OK nothing should.
    EXPECT_TRUE(gone.expired());
}

TEST_F(LRVForgetPasswordViewControllerTest, TheFieldTakesAnAddressAndReturnCloseTheKeyboard) {
    auto forget = openForget();
    ASSERT_NE(forget, nullptr);
    EXPECT_EQ(forget->title(), Text(localizedString("MAIL_FORGET_PASSWORD_TITLE")));
    EXPECT_EQ(forget->mailTextField()->keyboardType(), ui::KeyboardType::EmailAddress);
    EXPECT_EQ(forget->mailTextField()->returnKeyType(), ui::ReturnKeyType::Done);
    EXPECT_EQ(forget->mailTextField()->leftViewMode(), ui::TextFieldViewMode::Always);
    ASSERT_TRUE(typeInto("E-mail address", "hanako@example.com"));
    EXPECT_TRUE(forget->mailTextField()->isFirstResponder());
    // Return on this field only puts the keyboard away: the text stays and the user remains on the
    // screen.
    ui::Keyboard::shared().pressReturn();
    EXPECT_FALSE(forget->mailTextField()->isFirstResponder());
    EXPECT_EQ(forget->mailTextField()->text(), "hanako@example.com");
}

}  // namespace
