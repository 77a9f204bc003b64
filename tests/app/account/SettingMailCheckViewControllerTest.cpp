/*
 * Tests the screen that asks a member for name and password before an account refresh. The fixture
 * opens it through its own push function with a known address and leaves it on top of an untitled
 * root. From there the tests fill the fields, tap the complete button and follow the result: an
 * alert for an empty field, an overlay error for overlong or rejected input, or the refresh screen
 * after a successful answer. Leaving for the password reset and the layout while typing are
 * covered too.
 */
#include "app/account/SettingMailCheckViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/SettingMailPasswordForgetViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/support/ErrorManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"

namespace {

using foundation::localizedString;
using Check = SettingMailCheckViewController;
using Text = std::optional<std::string>;

constexpr const char* kAuth = "/verifyEmails/auth/v1";

// Keeps the navigation stack and the identification as members, so every test starts with the
// screen already open for a refresh.
class SettingMailCheckViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        accounttest::becomeMember(accounts->addMember({.displayName = "Alice"}));
        // The screens this one leads to, as stand-ins.
        ui::Storyboard::registerScene("SettingStoryboard", "AccountRefresh", [] {
            auto screen = std::make_shared<ui::ViewController>();
            screen->setTitle(std::string("refresh"));
            return screen;
        });
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        // The push function sets both the refresh mode and the address, so the tests begin with a
        // filled name field and one 5080 stamp.
        Check::pushForRefresh(*navigation, "alice@example.com");
        advance(1);
        check = std::dynamic_pointer_cast<Check>(navigation->topViewController());
        ASSERT_NE(check, nullptr);
    }
    void answerAuth(const Json& answer) {
        // Called by a test after the screen is open but before the button is tapped, since the
        // request goes out on the tap.
        service->route("POST", accounts->prefix() + kAuth,
                       testsupport::CannedResponse::json(answer));
    }
    std::string topTitle() const {
        auto top = navigation->topViewController();
        return top && top->title() ? *top->title() : "";
    }
    // A failed assertion in here ends this helper, not the calling test, which goes on to its own
    // checks.
    void complete() { ASSERT_TRUE(tapOn(*check, localizedString("MAIL_COMPLETE_BUTTON_TITLE"))); }

    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<Check> check;
};

TEST_F(SettingMailCheckViewControllerTest, TheNameIsAskedForBeforeThePasswordAndNothingIsSent) {
    struct Case {
        std::string name;
        std::string password;
        const char* alert;
    };
    // With both fields empty the name is the one complained about, and a filled password does not
    // change that. The password's own alert needs a name to be present.
    const Case cases[] = {
        {"", "", "MAIL_USERNAME_INPUT_ALERT"},
        {"", "abc123", "MAIL_USERNAME_INPUT_ALERT"},
        {"alice@example.com", "", "MAIL_PASSWORD_INPUT_ALERT"},
    };
    for (const Case& c : cases) {
        check->mailTextField()->setText(c.name);
        check->passwordTextField()->setText(c.password);
        complete();
        EXPECT_EQ(alertMessage(), localizedString(c.alert)) << c.name << "/" << c.password;
        EXPECT_EQ(overlayState(), "hidden");
        KVTCustomAlertView::currentAlertView()->dismiss();
        advance(1);
    }
    EXPECT_TRUE(accounts->requestsTo(kAuth).empty());
}

TEST_F(SettingMailCheckViewControllerTest, OverlongNamesAndPasswordsAreRefusedWithoutARequest) {
    // The last row is one character over the limit and fixes the boundary; the rows with 10000
    // characters show that far larger input takes the same path.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(10000, 'a') + "@example.com", "abc123"},
        {"alice@example.com", std::string(10000, 'a')},
        {"alice@example.com", std::string(Check::kMaximumPasswordLength + 1, 'a')},
    };
    for (const auto& [name, password] : cases) {
        check->mailTextField()->setText(name);
        check->passwordTextField()->setText(password);
        complete();
        // Overlong input gets the same message 4 as a rejected sign-in, in the overlay and not as
        // an alert.
        EXPECT_EQ(overlayState(), "error: " + ErrorManager::getErrorMessage(4));
        EXPECT_EQ(alertMessage(), "");
        // The error overlay is dismissed and given time to go, so that the next case reads its own
        // error and not this one.
        ui::ProgressOverlay::dismiss();
        advance(5);
    }
    EXPECT_TRUE(accounts->requestsTo(kAuth).empty());
}

// Follows the successful path from the prefilled address to the refresh screen and then inspects
// the one request that was sent.
TEST_F(SettingMailCheckViewControllerTest, OpenedForARefreshTheRightPasswordLeadsToTheRefresh) {
    EXPECT_EQ(check->mailTextField()->text(), "alice@example.com");
    EXPECT_EQ(stampsOf("5080").size(), 1u);
    EXPECT_TRUE(check->passwordTextField()->isSecureTextEntry());
    answerAuth({{"status", 1}});
    // The space is deliberate: the password is taken as typed, and the request below must carry it
    // unchanged.
    ASSERT_TRUE(typeInto("Password", "abc 123"));
    advance(0.5);
    complete();
    EXPECT_EQ(alertMessage(), "");
    // Read straight after the tap, while the answer is still outstanding.
    EXPECT_EQ(overlayState(), "busy");
    ASSERT_TRUE(waitFor([&] { return topTitle() == "refresh"; }));
    EXPECT_EQ(overlayState(), "hidden");
    auto sent = accounts->requestsTo(kAuth);
    ASSERT_EQ(sent.size(), 1u);
    // The form's "verify" field holds enciphered JSON, so it is deciphered and parsed before the
    // name and the password can be compared.
    Json verify = Json::parse(
        accounttest::decipher(*sent[0].formValue("verify"), accounttest::kEmergencyToken));
    EXPECT_EQ(verify["username"], "alice@example.com");
    EXPECT_EQ(verify["password"], "abc 123");
    // The password reaches no stamp.
    for (const auto& stamp : uikittest::stamps())
        EXPECT_EQ(stamp.attributes.dump().find("abc 123"), std::string::npos) << stamp.name;
}

TEST_F(SettingMailCheckViewControllerTest, AWrongPasswordShowsTheMappedMessageAndKeepsTheFields) {
    // The server's "err.004" is turned into the number 4, whose message the overlay shows.
    answerAuth({{"status", 0}, {"error", {{"code", "err.004"}}}});
    check->passwordTextField()->setText(std::string("wrong1"));
    complete();
    // Finding "error" at position 0 is a prefix test, so the wait ends on whatever error appears
    // and the next line compares the full text.
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(overlayState(), "error: " + ErrorManager::getErrorMessage(4));
    EXPECT_EQ(navigation->topViewController(), check);
    EXPECT_EQ(check->passwordTextField()->text(), "wrong1");
}

TEST_F(SettingMailCheckViewControllerTest, ForgotOpensTheResetAndComingBackRefillsTheAddress) {
    // An address unlike the one the screen was opened with, so that the check after coming back
    // can tell the two apart.
    check->mailTextField()->setText(std::string("typed@example.com"));
    ASSERT_TRUE(tapOn(*check, localizedString("MAIL_IDENTIFICATION_FORGOT_PASSWORD_TITLE")));
    advance(1);
    EXPECT_EQ(stampsOf("5090").size(), 1u);
    // The stored tracker lets later mail screens know that the reset was started from the
    // identification.
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey(Check::kPrevScreenTrackerKey),
              Text("fromAuth"));
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingMailPasswordForgetViewController>(
        navigation->topViewController()));
    navigation->popViewControllerAnimated(false);
    advance(1);
    // Appearing again writes the opening address over the typed one, and it stamps 5080 a second
    // time.
    EXPECT_EQ(check->mailTextField()->text(), "alice@example.com");
    EXPECT_EQ(stampsOf("5080").size(), 2u);
}

// The delegate methods are called directly, so each step states which edit is about to happen and
// the font must already match the text that would result.
TEST_F(SettingMailCheckViewControllerTest, TheNameFieldsFontFollowsItsTextAndThePasswordLifts) {
    auto name = check->mailTextField();
    EXPECT_EQ(name->font().pointSize(), Check::kFontSize);
    EXPECT_TRUE(check->textFieldShouldClear(*name));
    EXPECT_EQ(name->font().pointSize(), Check::kEmptyFontSize);
    check->textField(*name, {0, 0}, "a");
    EXPECT_EQ(name->font().pointSize(), Check::kFontSize);
    // Replaces the whole text with nothing, which must count as empty. The range is measured in
    // UTF-16 units, as text field ranges are, not in bytes.
    check->textField(*name, {0, foundation::utf16::length(name->text())}, "");
    EXPECT_EQ(name->font().pointSize(), Check::kEmptyFontSize);

    // The starting position is remembered because the lift is relative: going to the password
    // raises the view by kLift, and returning to the name field must bring it back to exactly this
    // value.
    double top = check->view()->frame().y();
    ASSERT_TRUE(tapOn("Password"));
    // A quarter of a second is allowed for the movement to finish before the frame is read.
    advance(0.25);
    EXPECT_DOUBLE_EQ(check->view()->frame().y(), top - Check::kLift);
    ASSERT_TRUE(tapOn("Public ID or e-mail address"));
    advance(0.25);
    EXPECT_DOUBLE_EQ(check->view()->frame().y(), top);
}

}  // namespace
