// The settings' terms page opens the identification by its scene for an account refresh:
// the identification's registration tells how it takes the refresh and the address.

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/SNSTermOfUseOfView.h"
#include "app/account/SettingMailCheckViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/WebView.h"

namespace {

using foundation::localizedString;

// Prepares what the walk from the terms page to the refresh needs: a page with one link, a screen
// for the refresh and a signed-in member whose address the server can report.
class SettingMailCheckFromTermsTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // The page holds a single link, so the test can wait for a link count of 1 and tap index
        // 0.
        service->route("GET", "/site/sp_terms.html",
                       testsupport::CannedResponse::text(
                           "<p>Terms</p><a href=\"#accountRefresh\">Refresh</a>", "text/html"));
        if (!ui::Storyboard::hasScene("SettingStoryboard", "AccountRefresh"))
            ui::Storyboard::registerScene("SettingStoryboard", "AccountRefresh", [] {
                auto screen = std::make_shared<ui::ViewController>();
                screen->setTitle(std::string("refresh stand-in"));
                return screen;
            });
        signInMember(Json::object());
        // The username in this answer is the address the identification must show later. The
        // object is enciphered before it goes into "verify", as the status request expects an
        // enciphered payload there and not plain JSON.
        Json plain{{"timestamp", "1"},
                   {"username", "alice@example.com"},
                   {"password", ""},
                   {"type", "response"}};
        service->route(
            "POST", accounts->prefix() + "/verifyEmails/getStatus/v1",
            testsupport::CannedResponse::json(Json{
                {"status", 1},
                {"verify", accounttest::encipher(plain.dump(2), accounttest::kEmergencyToken)}}));
    }
};

TEST_F(SettingMailCheckFromTermsTest, TheRefreshLinkOpensTheIdentificationForARefresh) {
    auto terms = push<SNSTermOfUseOfView>("SettingStoryboard", "SNSTerms");
    ASSERT_NE(terms, nullptr);
    // The page loads asynchronously, and tapping before its link has been parsed would have
    // nothing to hit.
    ASSERT_TRUE(waitFor([&] { return terms->webview()->linkURLs().size() == 1; }));
    terms->webview()->tapLink(0);
    // The status request runs between the tap and the push, so the test waits for the
    // identification to appear. On a timeout the overlay's state is printed, which tells a pending
    // request from an error.
    bool opened = waitFor([&] {
        return std::dynamic_pointer_cast<SettingMailCheckViewController>(top()) != nullptr;
    });
    ASSERT_TRUE(opened) << overlayState();
    auto check = std::dynamic_pointer_cast<SettingMailCheckViewController>(top());
    EXPECT_TRUE(check->nextRefresh());
    EXPECT_TRUE(check->addressDispFlg());
    EXPECT_EQ(check->mailAddress(), std::optional<std::string>("alice@example.com"));
    // Gives the screen time to appear and copy its address into the text field.
    advance(1);
    EXPECT_EQ(check->mailTextField()->text(), "alice@example.com");

    // The right password leads on to the refresh.
    service->route("POST", accounts->prefix() + "/verifyEmails/auth/v1",
                   testsupport::CannedResponse::json(Json{{"status", 1}}));
    ASSERT_TRUE(typeInto("Password", "abc12345"));
    // Ends the typing through the keyboard's return key before the complete button is tapped.
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    advance(1);
    ASSERT_TRUE(tapOn(*check, localizedString("MAIL_COMPLETE_BUTTON_TITLE")));
    // Both conditions matter: the next screen must be on top and the progress overlay must be gone
    // before the stack is examined.
    ASSERT_TRUE(waitFor([&] { return top() != check && !ui::ProgressOverlay::isVisible(); }));
    EXPECT_TRUE(ui::Storyboard::hasScene("SettingStoryboard", "AccountRefresh"));
    EXPECT_EQ(navigation->viewControllers().size(), 4u);
}

}  // namespace
