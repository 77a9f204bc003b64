// The move to a new phone: the address sent for the confirmation mail, its refusals, and
// the help page.

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/SNSTermOfUsePolicyOfView.h"
#include "app/account/SettingModelChangeHelpViewController.h"
#include "app/account/SettingModelChangeViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/WebView.h"

namespace {

using foundation::localizedString;
using testsupport::CannedResponse;

// Signs a member in, opens the model change screen by its storyboard scene and works it through
// taps and the keyboard. Stamps, requests, the alert and the overlay are then read to see how far
// an address got.
class ModelChangeTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        signInMember(Json::object());
        // This scene is the one opened after a mail was sent. A titled page takes its place, and
        // the tests recognise it by that title.
        ui::Storyboard::registerScene("SettingAccountStoryboard", "SendConfirmMail", [] {
            auto page = std::make_shared<ui::ViewController>();
            page->setTitle(std::string("Sent stand-in"));
            return page;
        });
    }
    // The status is 1 in both cases; the result alone says whether the mail went out. A false
    // argument is thus a successful answer that reports an unsent mail, not an error of the
    // service.
    void answerMail(bool sent) {
        service->route("POST",
                       testsupport::StandInAccounts::prefix() + "/verifyEmails/checkYourMail/v1",
                       CannedResponse::json(Json{{"status", 1}, {"result", sent ? 1 : 0}}));
    }
    std::shared_ptr<SettingModelChangeViewController> open() {
        return push<SettingModelChangeViewController>("UserSettingStoryboard",
                                                      "SettingModelChange");
    }
    // The tap puts the focus in the field and the keyboard inserts the text there, so the field's
    // editing callbacks take part as they would for a user. An ASSERT that fails here leaves this
    // helper only, not the test that called it.
    void type(const std::string& text) {
        ASSERT_TRUE(tapOn("E-mail address"));
        ASSERT_TRUE(ui::Keyboard::shared().insertText(text));
    }
    void complete() { ASSERT_TRUE(tapOn(localizedString("MAIL_REGISTER_COMPLETE_BUTTON"))); }
};

TEST_F(ModelChangeTest, AFullWidthAtSignIsSentAsAnAtSign) {
    answerMail(true);
    auto screen = open();
    EXPECT_EQ(stampsOf("230010").size(), 1u);
    type("a＠b.cc");
    // The button that hides the keyboard is on view while the field is being edited.
    EXPECT_FALSE(screen->keyboardHideButton()->isHidden());
    complete();
    // The field itself holds the changed text right after the tap, before the answer has been
    // waited for.
    EXPECT_EQ(screen->mailAddressTextField()->text(), "a@b.cc");
    // The answer is asynchronous; the change of the top screen is the sign that it was handled.
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    EXPECT_EQ(top()->title(), std::optional<std::string>("Sent stand-in"));
    // The flag stays in the user defaults, where it outlives this screen.
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("FROM_MODEL_CHANGE"));
    EXPECT_EQ(requestsTo("/verifyEmails/checkYourMail/v1"), 1u);
    EXPECT_EQ(stampsOf("230020").size(), 1u);
}

TEST_F(ModelChangeTest, EmptyAndInvalidAddressesAreRefusedBeforeAnyRequest) {
    auto screen = open();
    // Nothing has been typed yet: an empty field has its own message, different from the one for a
    // malformed address.
    complete();
    EXPECT_EQ(alertMessage(), localizedString("MAIL_ADDRESS_INPUT_ALERT"));
    // The alert would cover the field, so it has to go before the next text is typed.
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    type("a＠b");
    complete();
    EXPECT_EQ(screen->mailAddressTextField()->text(), "a@b");
    EXPECT_EQ(alertMessage(), localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"));
    EXPECT_EQ(requestsTo("/verifyEmails/checkYourMail/v1"), 0u);
}

TEST_F(ModelChangeTest, AMailTheServiceDidNotSendIsSaid) {
    answerMail(false);
    auto screen = open();
    type("a@b.cc");
    complete();
    // A match at position 0 means the state begins with "error", so the progress shown before it
    // does not end the wait.
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(overlayState(), "error: " + localizedString("MAIL_SEND_REGISTER_CONFIRM_MAIL_ERROR"));
    // The screen stays, so the address can be changed and sent again.
    EXPECT_EQ(top(), screen);
}

TEST_F(ModelChangeTest, PrivacyIsPresentedAndClosingStamps) {
    auto screen = open();
    ASSERT_TRUE(tapOn(localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE_POLICY")));
    advance(1);
    // The policy comes in a navigation controller of its own, presented over the stack and not
    // pushed onto it.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<SNSTermOfUsePolicyOfView>(presented->topViewController()));
    // The policy is dismissed first, so that the close button below acts on the model change
    // screen with nothing presented over it.
    navigation->dismissViewControllerAnimated(false);
    advance(1);
    screen->tapCloseBtn(nullptr);
    EXPECT_EQ(stampsOf("230030").size(), 1u);
}

TEST_F(ModelChangeTest, TheHelpPageFollowsTheLanguageAndClosesToTheRoot) {
    // Both Chinese scripts become plain "zh", while "en-GB" keeps its region. For "zh-Hant" the
    // address therefore ends in "?locale=zh&pattern=v2".
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hans", "zh"}, {"zh-Hant", "zh"}, {"en-GB", "en-GB"}, {"ja", "ja"}};
    for (const auto& [languages, locale] : cases) {
        foundation::Config::shared().set("languages", languages);
        EXPECT_EQ(SettingModelChangeHelpViewController::helpURL(),
                  service->url("/site") + "/faq/ios/answer/lirvaneAccount.html?locale=" + locale +
                      "&pattern=v2");
    }
    // The loop leaves "ja" behind; the rest of the test runs in English.
    foundation::Config::shared().set("languages", "en");
    // The route must exist before the screen is pushed, because the page is loaded on opening.
    service->route("GET", "/site/faq/ios/answer/lirvaneAccount.html",
                   CannedResponse::text("<p>Moving</p>", "text/html"));
    // This puts the model change screen beneath the help page. Closing must pass over it, which
    // the last line shows by finding home on top.
    open();
    auto help = push<SettingModelChangeHelpViewController>("UserSettingStoryboard",
                                                           "SettingModelChangeHelp");
    ASSERT_TRUE(help);
    EXPECT_EQ(stampsOf("230060").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return !help->webView()->isLoading(); }));
    // The overlay must be gone once the page has loaded.
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_EQ(help->webView()->request().timeoutInterval(), 30);
    help->tapCloseBtn(nullptr);
    advance(1);
    EXPECT_EQ(top(), home);
}

TEST_F(ModelChangeTest, AHelpPageThatCannotLoadSaysSo) {
    // Nothing is expected to listen on this local port, so the load fails without any outside
    // network.
    foundation::Config::shared().set("site.baseURL", "http://127.0.0.1:9/site");
    auto help = push<SettingModelChangeHelpViewController>("UserSettingStoryboard",
                                                           "SettingModelChangeHelp");
    ASSERT_TRUE(waitFor([&] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(overlayState(), "error: " + localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
}

TEST_F(ModelChangeTest, Screenshots) {
    auto screen = open();
    type("a＠b.cc");
    // The keyboard is put away first, so the picture shows the screen without it.
    screen->tapKeyboardClose(nullptr);
    advance(1);
    EXPECT_TRUE(matches("model_change.png"));
}

TEST_F(ModelChangeTest, ScreenshotOfTheHelpPage) {
    // A fixed text keeps the picture independent of the real help page.
    service->route("GET", "/site/faq/ios/answer/lirvaneAccount.html",
                   CannedResponse::text("<h3>Moving to a new phone</h3><p>Register and confirm "
                                        "an e-mail address, then log in with it on the new "
                                        "phone.</p>",
                                        "text/html"));
    auto help = push<SettingModelChangeHelpViewController>("UserSettingStoryboard",
                                                           "SettingModelChangeHelp");
    // Taken any earlier, the picture could show an empty page or the overlay.
    ASSERT_TRUE(waitFor([&] { return !help->webView()->isLoading(); }));
    advance(1);
    EXPECT_TRUE(matches("model_change_help.png"));
}

}  // namespace
