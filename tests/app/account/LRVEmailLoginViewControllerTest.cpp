/*
 * Exercises the e-mail login screen as reached from the welcome screen, with taps and keys sent
 * through the window and answers from the fixture's account service. The paths followed are the
 * empty-field checks, the login request with its success and failure, the way focus moves the
 * scroll view, and the exits: back, forgotten password and the two social logins. A successful
 * login closes the flow, whereas a social account without a member continues to the suggestions.
 * The tests observe all this through the overlay, the stamps, the recorded requests and the
 * `closed` counter.
 */
#include "app/account/LRVEmailLoginViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVWelcomeViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using foundation::localizedString;
using Login = LRVEmailLoginViewController;
using Text = std::optional<std::string>;

class LRVEmailLoginViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    // The login screen pushed from the welcome screen, as a person gets there.
    std::shared_ptr<Login> openLogin() {
        // The welcome flow reports its closing into `closed`, which is how the tests tell a
        // finished login from one that merely left this screen.
        showWelcome(7, &closed);
        EXPECT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
        advance(1.1);
        auto login = topScreen<Login>();
        EXPECT_NE(login, nullptr);
        return login;
    }
    std::int64_t addAlice() {
        // The space before the address and the one after the password are deliberate: a screen
        // that trimmed either text would no longer match this member, and the login would fail.
        return accounts->addMember(
            {.displayName = "Alice", .login = " alice@example.com", .password = "se cret "});
    }
    std::vector<testsupport::RecordedRequest> logins() const {
        return accounts->requestsTo("/verifyEmails/emailLogin/v1");
    }
    // Moves 180 points to the right at a constant height, starting near the left edge.
    void swipeRight() { window->drag({20, 300}, {200, 300}, 6, 0.02); }

    int closed = 0;
};

// With both fields empty only the ID's alert appears, so the ID is looked at first. The password's
// alert needs an ID: "alice" with no password reaches it.
TEST_F(LRVEmailLoginViewControllerTest, TheIDIsCheckedBeforeThePasswordAndNothingIsSentEmpty) {
    struct Case {
        std::string login;
        std::string password;
        const char* alert;
    };
    const Case cases[] = {
        {"", "", "MAIL_LOGIN_NO_TEXT"},
        {"", "pw", "MAIL_LOGIN_NO_TEXT"},
        {"alice", "", "MAIL_PASSWORD_INPUT_ALERT"},
    };
    auto login = openLogin();
    for (const Case& c : cases) {
        login->emailAddressTextField()->setText(c.login);
        login->passwordTextField()->setText(c.password);
        ASSERT_TRUE(tapOn(*login, localizedString("MAIL_LOGIN_LOGIN_BUTTON")));
        EXPECT_EQ(alertMessage(), localizedString(c.alert)) << c.login << "/" << c.password;
        // Taken down in each round, so that the next round reads its own alert and not this one.
        KVTCustomAlertView::currentAlertView()->dismiss();
        advance(1);
    }
    // The checks come before everything else a login does: no busy overlay, no 110130 stamp and no
    // request for any of the three rows.
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_TRUE(stampsOf("110130").empty());
    EXPECT_TRUE(logins().empty());
}

TEST_F(LRVEmailLoginViewControllerTest, TheTextsAreSentAsTypedAndALoginClosesTheFlow) {
    std::int64_t alice = addAlice();
    auto login = openLogin();
    EXPECT_TRUE(login->passwordTextField()->isSecureTextEntry());
    ASSERT_TRUE(typeInto("Public ID or e-mail address", " alice@example.com"));
    ASSERT_TRUE(typeInto("Password", "se cret "));
    ASSERT_TRUE(tapOn(*login, localizedString("MAIL_LOGIN_LOGIN_BUTTON")));
    // The overlay and the stamp are there straight after the tap, before the service has answered.
    EXPECT_EQ(overlayState(), "busy");
    EXPECT_EQ(stampsOf("110130").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    ASSERT_EQ(logins().size(), 1u);
    EXPECT_EQ(logins()[0].formValue("email"), Text(" alice@example.com"));
    EXPECT_EQ(logins()[0].formValue("password"), Text("se cret "));
    EXPECT_EQ(account().SNSIdentifier(), alice);
    EXPECT_EQ(overlayState(), "success: " + localizedString("COMPLETE_MESSAGE_LOGIN"));
    // The two incentive lists are fetched as a consequence of the login and may arrive after the
    // flow has closed, so they are waited for separately.
    ASSERT_TRUE(waitFor([&] {
        return !accounts->requestsTo("/incentive/getAll/v2/*").empty() &&
               !accounts->requestsTo("/incentiveWallpapers/getAll/v1/*").empty();
    }));
    advance(0.31);
    EXPECT_EQ(stampsOf("6580").size(), 1u);
    // The password reaches no stamp.
    for (const auto& stamp : uikittest::stamps())
        EXPECT_EQ(stamp.attributes.dump().find("se cret"), std::string::npos) << stamp.name;
}

TEST_F(LRVEmailLoginViewControllerTest, AFailedLoginKeepsTheScreenAndTheFields) {
    const std::string path = "/verifyEmails/emailLogin/v1";
    // Each case carries a name, a step that arranges the bad answer, and the message to expect.
    auto cases =
        badAnswers(path, "err.049", localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"));
    // Nothing is arranged for this one: the service answers normally and itself turns the login
    // down, since "wrong" is not Alice's password.
    cases.push_back({"wrong password", [] {}, localizedString("ERROR_MESSAGE_004")});
    addAlice();
    auto login = openLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        login->emailAddressTextField()->setText(std::string("alice@example.com"));
        login->passwordTextField()->setText(std::string("wrong"));
        login->tapLoginButton(login->loginButton());
        ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
        // An empty message means the case fixes no wording; then only the error state counts.
        if (!c.message.empty()) {
            EXPECT_EQ(overlayState(), "error: " + c.message);
        }
        EXPECT_EQ(topScreen<Login>(), login);
        EXPECT_EQ(login->emailAddressTextField()->text(), "alice@example.com");
        EXPECT_EQ(login->passwordTextField()->text(), "wrong");
        // Still the account without a member: a failed login must not leave anyone half signed in.
        EXPECT_TRUE(account().isROMUser());
        EXPECT_EQ(closed, 0);
        // Restores the usual answer so that one case does not leak into the next. The last case
        // relies on it, as it needs the service's own refusal.
        answerNormally(path);
        advance(5);
    }
}

TEST_F(LRVEmailLoginViewControllerTest, TheIDFieldsFontFollowsWhetherItHoldsText) {
    auto login = openLogin();
    auto field = login->emailAddressTextField();
    // Reads the font anew on each call, since the size changes with each edit below.
    auto size = [&] { return field->font().pointSize(); };
    EXPECT_EQ(size(), 10);
    ASSERT_TRUE(typeInto("Public ID or e-mail address", "a"));
    EXPECT_EQ(size(), 14);
    // "ab" less one letter is still text, so the size stays at 14; only the second deletion
    // empties the field and brings back 10.
    ASSERT_TRUE(ui::Keyboard::shared().insertText("b"));
    ASSERT_TRUE(ui::Keyboard::shared().deleteBackward());
    EXPECT_EQ(size(), 14);
    ASSERT_TRUE(ui::Keyboard::shared().deleteBackward());
    EXPECT_EQ(size(), 10);
    ASSERT_TRUE(ui::Keyboard::shared().insertText("again"));
    // The clear button empties the field by another route than the delete key, and the font has to
    // follow there too.
    EXPECT_TRUE(field->pressClearButton());
    EXPECT_EQ(size(), 10);
    double password = login->passwordTextField()->font().pointSize();
    ASSERT_TRUE(typeInto("Password", "x"));
    EXPECT_EQ(login->passwordTextField()->font().pointSize(), password);
}

TEST_F(LRVEmailLoginViewControllerTest, TheReturnKeyLeadsFromTheIDToThePasswordToTheLogin) {
    addAlice();
    auto login = openLogin();
    auto scroll = login->scrollView();
    EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 504}));
    ASSERT_TRUE(typeInto("Public ID or e-mail address", " alice@example.com"));
    // The field is scrolled 10 points below the top and the view holds still.
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, login->emailAddressTextField()->frame().y() - 10);
    // Scrolling is locked for as long as a field is being edited; it comes back only once the last
    // field has given up the keyboard.
    EXPECT_FALSE(scroll->isScrollEnabled());
    EXPECT_TRUE(ui::Keyboard::shared().pressReturn());
    EXPECT_TRUE(login->passwordTextField()->isFirstResponder());
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, login->passwordTextField()->frame().y() - 10);
    ASSERT_TRUE(ui::Keyboard::shared().insertText("se cret "));
    // The second Return puts the keyboard away and starts the login, with no tap on the button. It
    // succeeds because both texts were typed with Alice's spaces.
    EXPECT_TRUE(ui::Keyboard::shared().pressReturn());
    EXPECT_FALSE(login->passwordTextField()->isFirstResponder());
    EXPECT_EQ(stampsOf("110130").size(), 1u) << "the login ran";
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_TRUE(scroll->isScrollEnabled());
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
}

TEST_F(LRVEmailLoginViewControllerTest, ATapBesideTheFieldsPutsTheKeyboardAway) {
    auto login = openLogin();
    ASSERT_TRUE(tapOn("Password"));
    // Counts the tap recognizers on the screen's view; each comparison adds 1 or 0.
    auto taps = [&] {
        int count = 0;
        for (const auto& recognizer : login->view()->gestureRecognizers())
            count += std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer) != nullptr;
        return count;
    };
    // The recognizer is there only while a field has the keyboard: one now, none after the tap.
    // Left in place, it would go on catching taps meant for the rest of the screen.
    EXPECT_EQ(taps(), 1);
    // The label's point is converted to window coordinates, which is what the null view stands
    // for, because the tap is given to the window.
    window->tap(login->descriptionLabel()->convertPointToView({5, 5}, nullptr));
    EXPECT_FALSE(login->passwordTextField()->isFirstResponder());
    EXPECT_EQ(taps(), 0);
    advance(0.5);
    EXPECT_EQ(login->scrollView()->contentOffset().y, 0);
}

TEST_F(LRVEmailLoginViewControllerTest, TheForgottenPasswordLocksTheScreenHalfASecond) {
    auto login = openLogin();
    ASSERT_TRUE(tapOn("Password"));
    ASSERT_TRUE(tapOn(localizedString("MAIL_LOGIN_FORGET_PASSWORD_BUTTON")));
    EXPECT_EQ(stampsOf("110140").size(), 1u);
    EXPECT_FALSE(login->passwordTextField()->isFirstResponder());
    EXPECT_FALSE(login->view()->isUserInteractionEnabled());
    // 0.49 and then 0.51 seconds after the tap enclose the half second: the screen is still locked
    // at the first and free at the second.
    advance(0.49);
    EXPECT_FALSE(login->view()->isUserInteractionEnabled());
    advance(0.02);
    EXPECT_TRUE(login->view()->isUserInteractionEnabled());
}

TEST_F(LRVEmailLoginViewControllerTest, BackAndSwipeReturnToTheWelcomeScreenAndStamp) {
    auto login = openLogin();
    ASSERT_TRUE(tapOn("Back"));
    EXPECT_EQ(stampsOf("110150").size(), 1u);
    advance(1);
    EXPECT_NE(topScreen<LRVWelcomeViewController>(), nullptr);
    EXPECT_EQ(closed, 0) << "the flow stays";

    ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    advance(1.1);
    ASSERT_NE(topScreen<Login>(), nullptr);
    swipeRight();
    advance(1);
    EXPECT_NE(topScreen<LRVWelcomeViewController>(), nullptr);
    EXPECT_EQ(stampsOf("110150").size(), 2u);

    // Back is stamped also where it is forbidden.
    login->setCanBack(false);
    EXPECT_FALSE(login->back());
    EXPECT_EQ(stampsOf("110150").size(), 3u);
}

TEST_F(LRVEmailLoginViewControllerTest, ASocialAccountOfNoMemberSignsUpAndGoesOnToTheSuggestions) {
    // The session has to exist before the button is tapped, and no member belongs to "fb-new", so
    // the login turns into a sign-up under the session's name.
    openFacebookSession("fb-new", "Newcomer");
    auto login = openLogin();
    ASSERT_TRUE(tapOn(localizedString("SNS_LOGIN_FACEBOOK_BUTTON")));
    EXPECT_EQ(stampsOf("110110").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return topScreen<LRVCelebrityFollowViewController>() != nullptr; }));
    auto signUps = accounts->requestsTo("/accounts/signup/v1");
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0].formValue("displayName"), Text("Newcomer"));
    // The account exists by now, so there is no way back to the login, and the flow stays open for
    // the suggestions.
    EXPECT_FALSE(topScreen<LRVCelebrityFollowViewController>()->canBack());
    EXPECT_EQ(closed, 0);
}

TEST_F(LRVEmailLoginViewControllerTest, TwitterWithoutASessionFailsWithItsMessage) {
    auto login = openLogin();
    ASSERT_TRUE(tapOn(localizedString("SNS_LOGIN_TWITTER_BUTTON")));
    EXPECT_EQ(stampsOf("110120").size(), 1u);
    // The sign-in page needs a request token, which Twitter refuses here.
    ASSERT_TRUE(waitFor([] {
        return overlayState() == "error: " + localizedString("HUD_MESSAGE_ERROR_27");
    })) << overlayState();
    EXPECT_EQ(topScreen<Login>(), login);
}

}  // namespace
