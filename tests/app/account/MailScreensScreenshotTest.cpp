// The e-mail and password screens of the account settings as they are drawn, against
// reference pictures.

#include <gtest/gtest.h>

#include "MailScreensTestSupport.h"
#include "app/account/MailLinkPasswordViewController.h"
#include "app/account/SendConfirmMailViewController.h"
#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/account/SettingMailChangerViewController.h"
#include "app/account/SettingMailPWChangeCompleteViewController.h"
#include "app/account/SettingMailPasswordForgetViewController.h"
#include "app/account/SettingMailRegisterViewController.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/display/Screenshot.h"
#include "support/Screenshots.h"

namespace {

// Each test builds a settings stack, fills in what a user would have typed and compares the whole
// window with a picture in the account folder.
class MailScreensScreenshotTest : public mailscreens::MailFixture {
  protected:
    void SetUp() override {
        // The base comes first: it makes the member and the root view that the next lines change.
        MailFixture::SetUp();
        root->view()->setBackgroundColor(graphics::Color::rgb255(236, 240, 244));
        account().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& copy) { copy.setSNSDisplayName(std::string("Hanako")); });
    }
    bool matches(const std::string& name) {
        // Time passes and the layout is brought up to date before the capture, so that a change of
        // text made just before is in the picture.
        advance(1);
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "account/" + name);
    }
    // Makes the screen and gives it the member's address, but does not show it. The caller can
    // still set a mode before pushing it.
    template <class Screen>
    std::shared_ptr<Screen> show(const char* identifier) {
        auto screen = make<Screen>(identifier);
        screen->setMailAddress("hanako@example.com");
        return screen;
    }
};

TEST_F(MailScreensScreenshotTest, TheRegistrationWithAnAddressTyped) {
    auto screen = show<SettingMailRegisterViewController>("SettingMailRegister");
    openSettingsStack({screen});
    // Typed after the push, so nothing the screen puts in its field while opening can replace it.
    screen->mailTextField()->setText(std::string("hanako@example.com"));
    EXPECT_TRUE(matches("mail_register_typed.png"));
}

TEST_F(MailScreensScreenshotTest, TheMenuWithTheCurrentAddress) {
    openSettingsStack({show<SettingMailChangerViewController>("SettingMailChanger")});
    EXPECT_TRUE(matches("mail_menu.png"));
}

TEST_F(MailScreensScreenshotTest, TheChangerInBothModes) {
    // The address mode is drawn with a new address typed, the password mode with a new password;
    // each has a picture of its own.
    for (bool address : {true, false}) {
        auto screen = show<SettingMailAddressChangerViewController>("SettingMailAddressChanger");
        // The mode is set before the push, so the screen opens in it.
        screen->setAddressDispFlg(address);
        openSettingsStack({screen});
        if (address)
            screen->mailTextField()->setText(std::string("hanako.new@example.com"));
        else
            screen->passwordTextField()->setText(std::string("abc12345"));
        EXPECT_TRUE(matches(address ? "mail_changer_address.png" : "mail_changer_password.png"));
    }
}

TEST_F(MailScreensScreenshotTest, TheForgottenPasswordWithTheAddressOffered) {
    auto screen = show<SettingMailPasswordForgetViewController>("SettingMailPasswordForget");
    openSettingsStack({screen});
    // The test enters the address itself, so the picture does not depend on whether the screen
    // offers one.
    screen->mailAddresssTF()->setText(std::string("hanako@example.com"));
    EXPECT_TRUE(matches("mail_password_forget.png"));
}

TEST_F(MailScreensScreenshotTest, TheResultScreens) {
    openSettingsStack({show<SendConfirmMailViewController>("SendConfirmMail")});
    EXPECT_TRUE(matches("mail_confirmation_sent.png"));
    // A new navigation controller replaces the first stack altogether, so nothing of the
    // confirmation screen is left in the second picture.
    openSettingsStack(
        {show<SettingMailPWChangeCompleteViewController>("SettingMailPWChangeComplete")});
    EXPECT_TRUE(matches("mail_password_changed.png"));
}

TEST_F(MailScreensScreenshotTest, TheMailsLinkPasswordInBothModes) {
    for (bool reset : {false, true}) {
        openSettingsStack({});
        auto screen = make<MailLinkPasswordViewController>(
            MailLinkPasswordViewController::kStoryboardIdentifier);
        // Given before presenting, as the mode decides which texts the screen draws.
        ASSERT_TRUE(ScreenHandOver::give(*screen, MailLinkHandOver{"token", reset}));
        // The bar is part of the picture, so the screen gets the app's light navigation controller
        // here and not a plain one.
        navigation->presentViewController(LRVUtilities::wrapInLightNavigationController(screen),
                                          false);
        advance(1);
        screen->passwordTextField()->setText(std::string("abc12345"));
        EXPECT_TRUE(matches(reset ? "mail_link_reset.png" : "mail_link_confirm.png"));
        // The next round builds a new stack, so the presented screen is taken away from the old
        // one first.
        navigation->dismissViewControllerAnimated(false, nullptr);
    }
}

}  // namespace
