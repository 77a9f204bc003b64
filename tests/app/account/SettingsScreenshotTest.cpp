// The settings screens as they are drawn, against reference pictures.

#include <algorithm>

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/FAQViewController.h"
#include "app/account/LRVRomSettingViewController.h"
#include "app/account/SNSTermOfUseOfView.h"
#include "app/account/SNSTermOfUsePolicyOfView.h"
#include "app/account/SettingFirstScreenViewController.h"
#include "app/account/SettingLirvaneIDViewController.h"
#include "app/account/SettingSNSNotificationViewController.h"
#include "app/account/SettingSNSViewController.h"
#include "app/account/SettingStaffCreditViewController.h"
#include "app/account/ShowLicenseViewController.h"
#include "app/account/SupportViewController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"

namespace {

// Each test puts a screen into the fixture's window, waits where needed for what the screen loads,
// and compares the whole window with a picture. The page texts are fixed here, so a change of
// wording in them also changes the pictures.
class SettingsScreenshotTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        service->route("GET", "/site/faq/ios/index.html",
                       testsupport::CannedResponse::text(
                           "<h3>Frequently asked questions</h3><p><a href=\"a1.html\">How do I "
                           "change my public ID?</a></p><p><a href=\"a2.html\">Why do I not get "
                           "notifications?</a></p><p>Still stuck? <a "
                           "href=\"mailto:support@lirvane.com\">Write to us</a>.</p>",
                           "text/html"));
        service->route("GET", "/site/staff_credit/",
                       testsupport::CannedResponse::text(
                           "<h3>Lirvane</h3><p>Made by the Lirvane team.</p><p>Design, "
                           "engineering and support: the people who take your photos "
                           "seriously.</p>",
                           "text/html"));
        // The order of the links matters. "#showpolicy" is link 0, the one the terms test taps;
        // "#accountRefresh" is link 1.
        service->route("GET", "/site/sp_terms.html",
                       testsupport::CannedResponse::text(
                           "<h3>Terms of use</h3><p>By using Lirvane you agree to these "
                           "terms.</p><p>Read the <a href=\"#showpolicy\">privacy "
                           "policy</a>.</p><p>Want a fresh start? <a "
                           "href=\"#accountRefresh\">Refresh your account</a>.</p>",
                           "text/html"));
    }
};

TEST_F(SettingsScreenshotTest, TheSettingsMenu) {
    signInMember(Json::object());
    push<SettingSNSViewController>("UserSettingStoryboard", "SettingSNS");
    EXPECT_TRUE(matches("settings_menu.png"));
}

TEST_F(SettingsScreenshotTest, TheFirstScreenWithHomeChosen) {
    push<SettingFirstScreenViewController>("UserSettingStoryboard", "SettingFirstScreenNavi");
    EXPECT_TRUE(matches("settings_first_screen_home.png"));
}

TEST_F(SettingsScreenshotTest, NotificationsBeforeAndAfterTheAnswer) {
    // The three types get different values (2, 0 and 1), so settings mixed up between rows can
    // show in the picture.
    signInMember(Json{{"pushLikeType", 2}, {"pushCommentType", 0}, {"pushFollowType", 1}});
    // The last argument turns off the half second that push otherwise lets pass. With it, the
    // answer could arrive before the first picture.
    auto screen = push<SettingSNSNotificationViewController>("UserSettingStoryboard",
                                                             "SettingSNSNotification", false);
    // Drawn before the main loop turns, so before the answer can arrive.
    ASSERT_FALSE(screen->isSyncedWithServer());
    EXPECT_TRUE(matches("settings_notifications_waiting.png"));
    ASSERT_TRUE(waitFor([&] { return screen->isSyncedWithServer(); }));
    // The wait ends as soon as the flag turns true; the extra second lets the screen finish
    // changing before it is captured.
    advance(1);
    EXPECT_TRUE(matches("settings_notifications.png"));
}

TEST_F(SettingsScreenshotTest, ThePublicIDOfAMember) {
    signInMember(Json{{"lirvaneId", "kenji_7"}, {"openLirvaneIdType", 1}});
    // Gives the signed-in account the same name the service holds, so both sources agree on
    // "kenji_7". It changes the current account, so it has to follow signInMember.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setSNSUserName(std::string("kenji_7")); });
    auto screen = push<SettingLirvaneIDViewController>("UserSettingStoryboard", "SettingLirvaneID");
    // The screen is taken to be ready once its text field accepts input. Without this wait the
    // picture could show the field still disabled.
    ASSERT_TRUE(waitFor([&] { return screen->idTextField()->isEnabled(); }));
    advance(1);
    EXPECT_TRUE(matches("settings_public_id.png"));
}

TEST_F(SettingsScreenshotTest, TheReadOnlySettingsWithFacebookOn) {
    openFacebookSession("fb-1", "Fumi Sato");
    push<LRVRomSettingViewController>("UserSettingStoryboard", "RomSetting");
    EXPECT_TRUE(matches("settings_read_only.png"));
}

TEST_F(SettingsScreenshotTest, TheSupportMenu) {
    push<SupportViewController>("MainStoryboard", "Support");
    EXPECT_TRUE(matches("support_menu.png"));
}

TEST_F(SettingsScreenshotTest, TheFAQ) {
    auto page = push<FAQViewController>("MainStoryboard", "ShowFAQ");
    // The routed page holds links, so a list that is no longer empty shows that its content has
    // arrived.
    ASSERT_TRUE(waitFor([&] { return !page->webView()->linkURLs().empty(); }));
    advance(1);
    EXPECT_TRUE(matches("support_faq.png"));
}

TEST_F(SettingsScreenshotTest, TheLicences) {
    signInMember(Json::object());
    push<ShowLicenseViewController>("MainStoryboard", "ShowLicense");
    EXPECT_TRUE(matches("support_licence.png"));
}

TEST_F(SettingsScreenshotTest, TheStaffCredits) {
    auto page = push<SettingStaffCreditViewController>("UserSettingStoryboard", "StaffCreditNavi");
    // This page has no links to wait for. A view that has not begun to load may also report that
    // it is not loading, so the test asks as well for a recorded request whose path contains
    // "staff", which "/site/staff_credit/" does.
    ASSERT_TRUE(waitFor([&] { return !page->webView()->isLoading() && requestsTo("staff") > 0; }));
    advance(1);
    EXPECT_TRUE(matches("support_staff_credits.png"));
}

TEST_F(SettingsScreenshotTest, TheTermsAndThePolicy) {
    auto terms = push<SNSTermOfUseOfView>("SettingStoryboard", "SNSTerms");
    ASSERT_TRUE(waitFor([&] { return !terms->webview()->linkURLs().empty(); }));
    advance(1);
    EXPECT_TRUE(matches("settings_terms.png"));
    // Link 0 is the privacy policy in the terms page routed in SetUp; tapping it should put the
    // policy screen on top of the stack.
    terms->webview()->tapLink(0);
    advance(1);
    // The cast gives null when some other screen is on top, and the assertion below then ends the
    // test before the pointer is used.
    auto policy = std::dynamic_pointer_cast<SNSTermOfUsePolicyOfView>(top());
    ASSERT_TRUE(policy);
    ASSERT_TRUE(waitFor([&] { return !policy->webview()->linkURLs().empty(); }));
    const auto links = policy->webview()->linkURLs();
    // Looks for the contact link at whatever position it has, so other links may be added to the
    // policy or moved without breaking the test.
    EXPECT_TRUE(std::any_of(links.begin(), links.end(), [](const std::string& url) {
        return url.find("#contact") != std::string::npos;
    }));
    advance(1);
    EXPECT_TRUE(matches("settings_policy.png"));
}

}  // namespace
