// The support menu and its pages, and the settings' terms views, against the product
// site's pages on the stand-in service.

#include <gtest/gtest.h>

#include "platform/graphics/TextLayout.h"

#include "platform/graphics/AttributedString.h"

#include "platform/foundation/Utf16.h"

#include "SettingsTestSupport.h"
#include "app/account/FAQViewController.h"
#include "app/account/SNSTermOfUseOfView.h"
#include "app/account/SNSTermOfUsePolicyOfView.h"
#include "app/account/SettingPageSupport.h"
#include "app/account/SettingStaffCreditViewController.h"
#include "app/account/ShowLicenseViewController.h"
#include "app/account/SupportViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

namespace {

using foundation::localizedString;

// Every page the tests open has a canned answer here, so that taps and loads run through the real
// screens without the network. The stack under test begins at the navigation root supplied by the
// base fixture; the helpers push the menu, look at the top page and wait for web content.
class SupportPagesTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // The order of the links matters: the tests tap them by index, so 0 has to stay the answer
        // page and 1 the mail link. The mail address is deliberately not the support address,
        // which lets a test tell the two apart.
        service->route("GET", "/site/faq/ios/index.html",
                       testsupport::CannedResponse::text(
                           "<p>Questions</p><a href=\"answer.html\">An answer</a> "
                           "<a href=\"mailto:someone@elsewhere.example\">Write to us</a>",
                           "text/html"));
        service->route("GET", "/site/faq/ios/answer.html",
                       testsupport::CannedResponse::text("<p>The answer</p>", "text/html"));
        service->route("GET", "/site/staff_credit/",
                       testsupport::CannedResponse::text("<p>Staff</p>", "text/html"));
        // Here too the links are tapped by index: 0 carries the policy marker and 1 the refresh
        // marker. Both are fragments, so the terms screen has to act on them itself.
        service->route(
            "GET", "/site/sp_terms.html",
            testsupport::CannedResponse::text("<p>Terms</p><a href=\"#showpolicy\">Policy</a> "
                                              "<a href=\"#accountRefresh\">Refresh</a>",
                                              "text/html"));
        // The inquiry flow belongs to the account pages: a stand-in scene here.
        ui::Storyboard::registerScene("LRVInquiry", "InquiryStandIn", [] {
            auto page = std::make_shared<ui::ViewController>();
            page->setTitle(std::string("Inquiry stand-in"));
            return std::make_shared<ui::NavigationController>(page);
        });
        ui::Storyboard::registerInitialScene("LRVInquiry", "InquiryStandIn");
        // Answering true makes each opened address count as handled. The tests then read what was
        // opened from the application's own list.
        ui::Application::sharedApplication().setOpenURLHandler(
            [](const std::string&) { return true; });
    }
    void TearDown() override {
        // The application object is shared between tests, so a handler left in place would still
        // be called in the next one.
        ui::Application::sharedApplication().setOpenURLHandler(nullptr);
        SettingsFixture::TearDown();
    }
    std::shared_ptr<SupportViewController> openMenu() {
        return push<SupportViewController>("MainStoryboard", "Support");
    }
    bool inquiryPresented() {
        // The cast gives null both when nothing is presented and when something other than a
        // navigation controller is, so either case returns false and the title is not read.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
            navigation->presentedViewController());
        return presented && presented->topViewController()->title() ==
                                std::optional<std::string>("Inquiry stand-in");
    }
    template <class Page>
    std::shared_ptr<Page> topPage() {
        return std::dynamic_pointer_cast<Page>(top());
    }
    // Waits until the page's web view has loaded.
    bool loaded(ui::WebView& web) {
        // A web view that has not begun to load is not loading either, so the links are what prove
        // that the content arrived. A page without links would never satisfy this; the staff
        // credits page has none, and its test counts requests instead.
        return waitFor([&] { return !web.isLoading() && !web.linkURLs().empty(); });
    }
};

// The same walk through the menu is made once as a member and once at the ROM level, and the codes
// differ by level. A member leaves 3570, 3580 and 3610, the other level 3730, 3740 and 3770, and
// both leave 3780.
TEST_F(SupportPagesTest, StampsByLevel) {
    for (bool member : {true, false}) {
        SCOPED_TRACE(member);
        // The recorder is shared and would still hold the first round's stamps, which would upset
        // the counts of exactly one and the check for none.
        kits::KitRecorder::shared().clear();
        if (member)
            signInMember(Json::object());
        else
            LRVAccountManager::setLevelToROMForced();
        // The second round would otherwise start on top of the menu left by the first.
        navigation->popToRootViewControllerAnimated(false);
        auto menu = openMenu();
        ASSERT_TRUE(tapRow(localizedString("ACTION_SHEET_MENU_ABOUT_APP")));
        // This page and the FAQ appear only after an answer has come back, so the test waits for
        // them. The terms need no such wait: one step of the clock is enough.
        ASSERT_TRUE(
            waitFor([&] { return topPage<SettingStaffCreditViewController>() != nullptr; }));
        navigation->popToViewController(menu, false);
        ASSERT_TRUE(tapRow(localizedString("ACTION_SHEET_MENU_TERMS")));
        advance(1);
        EXPECT_TRUE(topPage<SNSTermOfUseOfView>());
        navigation->popToViewController(menu, false);
        ASSERT_TRUE(tapRow(localizedString("SUPPORT_MENU_FAQ")));
        ASSERT_TRUE(waitFor([&] { return topPage<FAQViewController>() != nullptr; }));
        navigation->popToViewController(menu, false);
        advance(1);
        menu->tapCloseBtn(nullptr);
        EXPECT_EQ(stampsOf(member ? "3570" : "3730").size(), 1u);
        EXPECT_EQ(stampsOf(member ? "3580" : "3740").size(), 1u);
        EXPECT_EQ(stampsOf("3780").size(), 1u);
        EXPECT_EQ(stampsOf(member ? "3610" : "3770").size(), 1u);
        // The counts above would still pass if both levels' codes were sent together. This rules
        // that out for the first pair: a member must not leave 3730, nor the other level 3570.
        EXPECT_TRUE(stampsOf(member ? "3730" : "3570").empty());
    }
}

// The first tap takes a lock that holds until the answer arrives, and the second tap falls within
// that time. The lock must be free again afterwards, or the row could not be used a second time.
TEST_F(SupportPagesTest, TheAboutRowTappedTwiceBeforeTheAnswerPushesOnce) {
    auto menu = openMenu();
    menu->tapAboutAPP(nullptr);
    EXPECT_TRUE(menu->isStaffCreditLocked());
    ASSERT_TRUE(tapRow(localizedString("ACTION_SHEET_MENU_ABOUT_APP")));
    advance(1);
    EXPECT_FALSE(menu->isStaffCreditLocked());
    EXPECT_TRUE(topPage<SettingStaffCreditViewController>());
    // Three screens are the root, the menu and one credits page. A second push would make four.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(SupportPagesTest, OfflineTheAboutAndFAQRowsAlertAndTheMenuStays) {
    foundation::Config::shared().set("site.probeURL", "http://127.0.0.1:9/");
    auto menu = openMenu();
    for (const char* row : {"ACTION_SHEET_MENU_ABOUT_APP", "SUPPORT_MENU_FAQ"}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(tapRow(localizedString(row)));
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        EXPECT_EQ(alertMessage(), localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
        // An alert left open would satisfy the wait of the next round at once, before its row had
        // done anything.
        KVTCustomAlertView::currentAlertView()->dismiss();
        advance(1);
        EXPECT_EQ(top(), menu);
        // A failed check has to release the lock just as a successful one does. In the FAQ round
        // this shows that the lock has not been left taken.
        EXPECT_FALSE(menu->isStaffCreditLocked());
    }
}

TEST_F(SupportPagesTest, InquiryIsPresentedAndLicenceIsPushedWithoutAProbe) {
    auto menu = openMenu();
    ASSERT_TRUE(tapRow(localizedString("ACTION_SHEET_MENU_INQUIRY")));
    advance(1);
    EXPECT_TRUE(inquiryPresented());
    navigation->dismissViewControllerAnimated(false);
    advance(1);
    // From here on the requests are counted afresh, so the zero below speaks for the licence row
    // alone and not for the inquiry before it.
    service->clearRequests();
    ASSERT_TRUE(tapRow(localizedString("SUPPORT_MENU_LICENSE")));
    advance(1);
    EXPECT_TRUE(topPage<ShowLicenseViewController>());
    EXPECT_EQ(requestsTo("/site/"), 0u);
}

TEST_F(SupportPagesTest, PageAddressesFollowTheLanguage) {
    struct Case {
        const char* languages;
        const char* faq;
        const char* credits;
    };
    // The two pages reduce the language differently. The FAQ folds both Chinese scripts into
    // \"zh\" but keeps the region of \"en-GB\"; the credits know only \"ja\" and use \"en\" for
    // the rest. So \"fr\" gives locale=fr for the FAQ and locale=en for the credits.
    const Case cases[] = {{"zh-Hant", "zh", "en"},
                          {"zh-Hans", "zh", "en"},
                          {"en-GB", "en-GB", "en"},
                          {"fr", "fr", "en"},
                          {"ja", "ja", "ja"}};
    const std::string site = service->url("/site");
    const std::string version = foundation::Bundle::main().shortVersion();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages);
        foundation::Config::shared().set("languages", c.languages);
        // The whole address is compared, so the order of the query parameters is fixed as well:
        // locale comes first, then the pattern or the version.
        EXPECT_EQ(SettingPageSupport::faqURL(),
                  site + "/faq/ios/index.html?locale=" + c.faq + "&pattern=v2");
        EXPECT_EQ(SettingPageSupport::staffCreditURL(),
                  site + "/staff_credit/?locale=" + c.credits + "&version=" + version);
    }
}

TEST_F(SupportPagesTest, FAQMailGoesToTheSupportAddressAndCloseStepsBack) {
    signInMember(Json::object());
    auto menu = openMenu();
    ASSERT_TRUE(tapRow(localizedString("SUPPORT_MENU_FAQ")));
    ASSERT_TRUE(waitFor([&] { return topPage<FAQViewController>() != nullptr; }));
    auto faq = topPage<FAQViewController>();
    // Links are tapped by index further down, which needs the page's content to be there first.
    ASSERT_TRUE(loaded(*faq->webView()));
    // The questions are fetched anew instead of from the local cache, so changes on the site show
    // at the next visit. The limit is 30 seconds, twice that of the staff credits.
    EXPECT_EQ(faq->webView()->request().cachePolicy(),
              net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(faq->webView()->request().timeoutInterval(), 30);
    // The mail link: a composer to the support team, never to the page's address.
    faq->webView()->tapLink(1);
    advance(1);
    auto composer = std::dynamic_pointer_cast<ui::MailComposeViewController>(
        navigation->presentedViewController());
    ASSERT_TRUE(composer);
    // The list must hold the support address and nothing else. The tapped link names another
    // address, which would show up here if the screen passed it on.
    EXPECT_EQ(composer->message().toRecipients,
              std::vector<std::string>{SettingPageSupport::supportMailAddress()});
    EXPECT_EQ(composer->message().body, faq->mailBody());
    composer->pressCancel();
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    // Without a mail account: the system's mail link to the support address.
    foundation::Config::shared().set("mail.canSend", false);
    // The foreign address is passed in directly, as the page's link would give it. The mail link
    // that is opened must be built from the support address, with no trace of the argument.
    faq->showMailComposeViewController("mailto:someone@elsewhere.example");
    ASSERT_FALSE(ui::Application::sharedApplication().openedURLs().empty());
    const std::string opened = ui::Application::sharedApplication().openedURLs().back();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The text after \"?body=\" is left open.
    EXPECT_EQ(opened.rfind("mailto:" + SettingPageSupport::supportMailAddress() + "?body=", 0), 0u);
    EXPECT_EQ(opened.find("elsewhere"), std::string::npos);
    // Close steps back through the visited pages first.
    faq->webView()->tapLink(0);
    // Having a page to go back to is not enough: the answer page must also have finished loading,
    // so that the close below does not meet a load still under way.
    ASSERT_TRUE(
        waitFor([&] { return faq->webView()->canGoBack() && !faq->webView()->isLoading(); }));
    // With one visited page behind it, the first close goes back inside the web view and the
    // screen stays. Only when no history is left does the next close pop the screen and show the
    // menu.
    faq->tapCloseBtn(nullptr);
    advance(1);
    EXPECT_EQ(top(), faq);
    ASSERT_TRUE(waitFor([&] { return !faq->webView()->canGoBack(); }));
    faq->tapCloseBtn(nullptr);
    advance(1);
    EXPECT_EQ(top(), menu);
}

// The page's links go through the screen whenever it shows: a composer closed, or any other
// screen that covered the page, does not leave the mail link doing nothing.
TEST_F(SupportPagesTest, TheFAQMailLinkWritesAgainOnceTheComposerIsClosed) {
    signInMember(Json::object());
    openMenu();
    ASSERT_TRUE(tapRow(localizedString("SUPPORT_MENU_FAQ")));
    ASSERT_TRUE(waitFor([&] { return topPage<FAQViewController>() != nullptr; }));
    auto faq = topPage<FAQViewController>();
    ASSERT_TRUE(loaded(*faq->webView()));
    // The first round would pass even if the page lost its link handling once covered. The second
    // round, after a composer has been over it, is the one that proves the handling is restored.
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        faq->webView()->tapLink(1);
        advance(1);
        auto composer = std::dynamic_pointer_cast<ui::MailComposeViewController>(
            navigation->presentedViewController());
        ASSERT_TRUE(composer) << "the mail link did nothing";
        composer->pressCancel();
        advance(1);
        // A composer still open would be found again in the next round and pass for a new one.
        ASSERT_FALSE(navigation->presentedViewController());
    }
    // Covered by another screen and shown again.
    navigation->presentViewController(std::make_shared<ui::ViewController>(), false);
    advance(1);
    navigation->dismissViewControllerAnimated(false);
    advance(1);
    // The screen inherits from more than one type, so the address of its delegate part may differ
    // from that of the object. The cast takes the same part for both sides of the comparison.
    EXPECT_EQ(faq->webView()->delegate().get(), static_cast<ui::WebViewDelegate*>(faq.get()));
}

TEST_F(SupportPagesTest, TheLicenceEndsWithTheEmergencyToken) {
    signInMember(Json::object());
    auto licence = push<ShowLicenseViewController>("MainStoryboard", "ShowLicense");
    const std::string text = licence->copyrightLabel()->text().value_or("");
    const std::string tail =
        "\n\n1\n" + LRVAccountManager::currentAccount().IDSEmergencyTokenDisplayString();
    // Without this the subtraction below would wrap around on a shorter text, and substr would
    // throw instead of giving a readable failure.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Together with the tail check this fixes both ends: the licence texts open the label and the
    // token closes it.
    EXPECT_EQ(text.rfind(ShowLicenseViewController::licenceTexts(), 0), 0u);
    EXPECT_EQ(licence->copyrightLabel()->frame().x(), 5);
    // The scrollable height follows the label with 10 points to spare: a label 900 points high
    // gives 910.
    EXPECT_EQ(licence->scrollView()->contentSize().height,
              licence->copyrightLabel()->frame().height() + 10);
}

TEST_F(SupportPagesTest, TheLicenceBreaksLinesBetweenWordsOnly) {
    signInMember(Json::object());
    auto licence = push<ShowLicenseViewController>("MainStoryboard", "ShowLicense");
    auto label = licence->copyrightLabel();
    // The loop hands its index to the layout and also reads the character at that index, so both
    // must count in the same units. Counting UTF-8 bytes would drift apart at the first character
    // beyond ASCII.
    const std::u16string units = foundation::utf16::fromUtf8(label->text().value_or(""));
    graphics::AttributedString text(label->text().value_or(""), label->font());
    // The layout is rebuilt with the label's own font, break mode and width. With other values the
    // lines found here would not be those the label shows.
    text.setParagraphStyle({graphics::TextAlignment::Left, label->lineBreakMode(), 0});
    const double width = label->bounds().width();
    std::optional<double> lineTop;
    int lines = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Characters without a box, and line breaks themselves, cannot begin a visible line and
        // are passed over.
        auto box = graphics::TextLayout::characterRect(text, width, i);
        if (!box || units[i] == u'\n')
            continue;
        // A new line is recognised by its top lying more than 1 point below the last one, which
        // tolerates small differences within a line. After a top of 20, a box at 20.5 belongs to
        // the same line and one at 34 starts the next.
        if (!lineTop || box->y() > *lineTop + 1) {
            ++lines;
            // A line starts after a space or a line break, never inside a word, and not
            // with the full stop of the line before.
            if (lineTop && i > 0) {
                // On failure the message shows up to 8 units before the break and 16 in all; near
                // the start of the text it begins at 0 so that the index cannot go negative.
                EXPECT_TRUE(units[i - 1] == u' ' || units[i - 1] == u'\n')
                    << "a line starts inside a word: "
                    << foundation::utf16::toUtf8(units.substr(i > 8 ? i - 8 : 0, 16));
            }
            EXPECT_NE(units[i], u'.') << "a full stop alone at " << i;
            lineTop = box->y();
        }
    }
    // If the layout returned no boxes, or the text fell on a single line, the checks in the loop
    // would pass without testing a wrap. This makes sure there were plenty.
    EXPECT_GT(lines, 20);
    // The whole text fits the label.
    EXPECT_GE(
        label->bounds().height(),
        graphics::TextLayout::measure(text, {width, graphics::TextLayout::unlimited}).size.height);
}

TEST_F(SupportPagesTest, StaffCreditsReloadAtEachAppearanceAndAFailureAlerts) {
    auto page = push<SettingStaffCreditViewController>("UserSettingStoryboard", "StaffCreditNavi");
    // The credits page has no links to wait for, so its arrival is judged by the requests the
    // service has received.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/site/staff_credit/") == 1; }));
    EXPECT_EQ(page->webView()->request().timeoutInterval(), 15);
    // Calling this directly stands for coming back to the screen. The count must rise to 2, which
    // a page loaded only once would not reach.
    page->viewDidAppear(false);
    ASSERT_TRUE(waitFor([&] { return requestsTo("/site/staff_credit/") == 2; }));
    service->route("GET", "/site/staff_credit/",
                   testsupport::CannedResponse::text("gone", "text/plain", 200));
    // The site now lies at a local port where no answer is expected. Starting the web view again
    // has to pick up the new address, and the failed load then raises the alert.
    foundation::Config::shared().set("site.baseURL", "http://127.0.0.1:9/site");
    page->initWebView();
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
}

TEST_F(SupportPagesTest, TermsLinksOpenThePolicyOrTheRefreshCheck) {
    auto terms = push<SNSTermOfUseOfView>("SettingStoryboard", "SNSTerms");
    ASSERT_TRUE(loaded(*terms->webview()));
    // The policy.
    terms->webview()->tapLink(0);
    advance(1);
    auto policy = topPage<SNSTermOfUsePolicyOfView>();
    ASSERT_TRUE(policy);
    // The flag tells the policy page that it was pushed from the terms. The pop that follows
    // brings the terms back to the top for the second link.
    EXPECT_TRUE(policy->transNavi());
    navigation->popViewControllerAnimated(false);
    advance(1);
    // The refresh of a device-only user (no verified address): the alert, the page stays.
    terms->webview()->tapLink(1);
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("TERMOFUSE_REFREAH_ALERT_BODY"));
    EXPECT_EQ(top(), terms);
}

TEST_F(SupportPagesTest, ALinkWithBothMarkersOpensThePolicyOnly) {
    auto terms = push<SNSTermOfUseOfView>("SettingStoryboard", "SNSTerms");
    // The address carries both markers, so either branch could claim it. The load is allowed while
    // the policy opens, and the overlay that stays hidden is the sign that the refresh check did
    // not begin.
    EXPECT_TRUE(terms->webViewShouldStartLoadWithRequest(
        *terms->webview(), net::URLRequest("http://x/#showpolicy#accountRefresh"),
        ui::WebViewNavigationType::LinkClicked));
    advance(1);
    EXPECT_TRUE(topPage<SNSTermOfUsePolicyOfView>());
    EXPECT_EQ(overlayState(), "hidden");
}

TEST_F(SupportPagesTest, ClosingTermsOpenedFromTheWelcomeAlertForgetsTheAlert) {
    // The key has to exist beforehand, or its absence at the end would prove nothing.
    foundation::UserDefaults::standard().setBool(true, "KEY_SHOW_FIRST_WELCOME_ALERT");
    auto terms =
        BaseScreenSupport::instantiate<ui::NavigationController>("SettingStoryboard", "SNSTerms");
    auto page = std::dynamic_pointer_cast<SNSTermOfUseOfView>(terms->topViewController());
    page->setIsFromFirstWelcomeAlert(true);
    home->presentViewController(terms, false);
    advance(1);
    // The tap goes through the window at the button's centre, so it also shows that the button can
    // be reached on screen.
    window->tap(centreOf(*page->backButton()));
    advance(1);
    // The object is asked for instead of the flag because a stored false and a missing key would
    // read alike as a bool. The key must be gone altogether.
    EXPECT_FALSE(foundation::UserDefaults::standard().objectForKey("KEY_SHOW_FIRST_WELCOME_ALERT"));
    EXPECT_FALSE(home->presentedViewController());
}

TEST_F(SupportPagesTest, PolicyContactOpensTheInquiryAndOtherLinksGoOut) {
    auto policy = BaseScreenSupport::instantiate<ui::NavigationController>(
        "SettingStoryboard", "GatewayPrivacyPolicyNavi");
    home->presentViewController(policy, false);
    advance(1);
    auto page = std::dynamic_pointer_cast<SNSTermOfUsePolicyOfView>(policy->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->webViewShouldStartLoadWithRequest(*page->webview(),
                                                        net::URLRequest("about:blank#contact"),
                                                        ui::WebViewNavigationType::LinkClicked));
    advance(1);
    // The inquiry is presented over the policy's own navigation, so it is dismissed from there and
    // the policy remains for the rest of the test.
    EXPECT_TRUE(policy->presentedViewController());
    policy->dismissViewControllerAnimated(false);
    advance(1);
    // False keeps the web view on the policy, and the address goes to the application to be opened
    // outside. The contact link above returns true although it, too, opens another screen.
    EXPECT_FALSE(page->webViewShouldStartLoadWithRequest(*page->webview(),
                                                         net::URLRequest("https://example.org/"),
                                                         ui::WebViewNavigationType::LinkClicked));
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(), "https://example.org/");
    // Presented, its back button closes the presentation.
    window->tap(centreOf(*page->backButton()));
    advance(1);
    EXPECT_FALSE(home->presentedViewController());
}

}  // namespace
