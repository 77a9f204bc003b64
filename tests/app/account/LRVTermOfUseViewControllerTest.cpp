// The terms-of-use and privacy pages: where the terms come from, what each link does,
// and the way from the terms through the policy to a sent inquiry.

#include "app/account/LRVTermOfUseViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVInquiryCategoriesViewController.h"
#include "app/account/LRVInquiryDetailsViewController.h"
#include "app/account/LRVPrivacyViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

namespace {

using foundation::localizedString;
using Nav = ui::WebViewNavigationType;
using Text = std::optional<std::string>;

// The order of the links matters, because the tests tap them by index: 0 is the policy, 1 is the
// refresh and 2 is a plain page without a marker. Moving a paragraph would make tapLink and
// pointOfLink hit another link.
constexpr const char* kTermsPage =
    "<html><body><p>Terms.</p><p><a href=\"#showpolicy\">Privacy policy</a></p>"
    "<p><a href=\"#accountRefresh\">Refresh</a></p><p><a href=\"/other.html\">Other</a></p>"
    "</body></html>";

class TermsAndPrivacyTest : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The terms address is derived from site.baseURL, so pointing it at the local service
        // under /site makes the page come from the route below. It has to be set before a terms
        // screen loads.
        foundation::Config::shared().set("site.baseURL", service->url("/site"));
        service->route("GET", "/site/sp_terms.html",
                       testsupport::CannedResponse::text(kTermsPage, "text/html"));
        // The inquiry's categories come from this JSON. The first has a list of two details; the
        // second has a plain string where a list belongs, so a test that opens the inquiry also
        // feeds it a malformed entry.
        service->route(
            "GET", "/storage/lirvane-settings/JSON/ios/inquiry.json",
            testsupport::CannedResponse::json(Json{
                {"inquiryFormats",
                 {{"en",
                   Json::array({{{"category", "Using the app"},
                                 {"details", Json::array({"Posting photos", "Filters"})}},
                                {{"category", "My account"}, {"details", "not a list"}}})}}}}));
    }
    // A terms flow over the window's root, its page loaded.
    std::shared_ptr<LRVTermOfUseViewController> openTerms() {
        auto flow = LRVRegistrationNavigationController::registrationNavigationControllerWithType(
            LRVRegistrationNavigationController::ViewTypeTerm);
        // ASSERT_NE returns without a value and so cannot stand in a function that returns one.
        // The failure is recorded here and null is handed back, which the callers check with their
        // own ASSERT_NE.
        EXPECT_NE(flow, nullptr);
        if (!flow)
            return nullptr;
        EXPECT_TRUE(LRVRegistrationNavigationController::showWithNavigationController(flow, root, 9,
                                                                                      nullptr));
        advance(0.31);
        auto terms = topScreen<LRVTermOfUseViewController>();
        EXPECT_NE(terms, nullptr);
        // The page loads asynchronously, and its links are known once it is in. Without this wait
        // a tapLink right after openTerms could find no link.
        if (terms) {
            EXPECT_TRUE(waitFor([&] { return !terms->webview()->linkURLs().empty(); }));
        }
        return terms;
    }
    std::size_t termsFetches() const {
        std::size_t count = 0;
        for (const auto& request : service->requests())
            count += request.path == "/site/sp_terms.html";
        return count;
    }
    static net::URLRequest request(const std::string& url) { return net::URLRequest(url); }
    // The controller presented last, from the window's root on.
    std::shared_ptr<ui::ViewController> topPresented() const {
        // Follows presentedViewController from the root to the end of the chain. With nothing
        // presented the result is the root itself, which the inquiry test at the end uses to show
        // that both the composer and the inquiry are gone.
        std::shared_ptr<ui::ViewController> top = window->rootViewController();
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        return top;
    }
};

TEST_F(TermsAndPrivacyTest, TheTermsComeFromTheSiteOverHttps) {
    struct Case {
        const char* site;
        const char* page;
    };
    const Case cases[] = {
        {"http://www.lirvane.com", "https://www.lirvane.com/sp_terms.html"},
        {"https://www.lirvane.com/", "https://www.lirvane.com/sp_terms.html"},
        {"http://www.lirvane.com.127.0.0.1.example/",
         "https://www.lirvane.com.127.0.0.1.example/sp_terms.html"},
        // A site on this machine (the local world) keeps its scheme.
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123/sp_terms.html"},
        {"http://localhost:8123/", "http://localhost:8123/sp_terms.html"},
    };
    for (const Case& c : cases) {
        foundation::Config::shared().set("site.baseURL", c.site);
        EXPECT_EQ(LRVTermOfUseViewController::termsURL(), c.page) << c.site;
    }
}

TEST_F(TermsAndPrivacyTest, TheTermsLinksDecideAsTheirMarkersSay) {
    auto terms = openTerms();
    ASSERT_NE(terms, nullptr);
    auto& web = *terms->webview();
    auto base = service->url("/site/sp_terms.html");
    struct Case {
        std::string url;
        Nav type;
        bool load;
    };
    // The navigation type counts before the marker does: a marker URL that arrives as Reload or
    // FormSubmitted simply loads, and a clicked link is held back even without a known marker, as
    // with #top or a foreign site.
    const Case loads[] = {
        {base, Nav::Other, true},
        {base + "#accountRefresh", Nav::Reload, true},
        {base + "#showpolicy", Nav::FormSubmitted, true},
        {"https://elsewhere.example/", Nav::LinkClicked, false},
        {base + "#top", Nav::LinkClicked, false},
    };
    for (const Case& c : loads)
        EXPECT_EQ(terms->webViewShouldStartLoadWithRequest(web, request(c.url), c.type), c.load)
            << c.url;
    // A second passes so that a screen, alert or stamp set off by the five calls would have
    // appeared by now.
    advance(1);
    EXPECT_EQ(topScreen<LRVTermOfUseViewController>(), terms);
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    EXPECT_TRUE(stampsOf("6550").empty());

    // Both markers: the policy wins.
    EXPECT_FALSE(terms->webViewShouldStartLoadWithRequest(
        web, request(base + "#accountRefresh#showpolicy"), Nav::LinkClicked));
    advance(1);
    EXPECT_NE(topScreen<LRVPrivacyViewController>(), nullptr);
    EXPECT_EQ(stampsOf("6550").size(), 1u);
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
}

// Nothing here turns the user into a member, so the tap on link 1, the refresh, ends in a local
// alert. The empty request list shows that the address check was not started.
TEST_F(TermsAndPrivacyTest, ADeviceOnlyUserIsToldToRegisterAnAddressWithoutARequest) {
    auto terms = openTerms();
    ASSERT_NE(terms, nullptr);
    terms->webview()->tapLink(1);
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("TERMOFUSE_REFREAH_ALERT_BODY"));
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_TRUE(accounts->requestsTo("/verifyEmails/getStatus/v1").empty());
    EXPECT_EQ(topScreen<LRVTermOfUseViewController>(), terms);
}

TEST_F(TermsAndPrivacyTest, AMemberIdentifiesBeforeTheRefresh) {
    accounttest::becomeMember(accounts->addMember({.displayName = "Alice"}));
    Json plain{{"timestamp", "1"},
               {"username", "alice@example.com"},
               {"password", ""},
               {"type", "response"}};
    service->route(
        "POST", accounts->prefix() + "/verifyEmails/getStatus/v1",
        testsupport::CannedResponse::json(
            Json{{"status", 1},
                 {"verify", accounttest::encipher(plain.dump(2), accounttest::kEmergencyToken)}}));
    auto terms = openTerms();
    ASSERT_NE(terms, nullptr);
    terms->webview()->tapLink(1);
    // Busy is checked straight after the tap, before any waiting, because the overlay is hidden
    // again by the end.
    EXPECT_EQ(overlayState(), "busy");
    ASSERT_TRUE(waitFor([&] { return topScreen<SettingMailCheckViewController>() != nullptr; }));
    auto check = topScreen<SettingMailCheckViewController>();
    EXPECT_TRUE(check->nextRefresh());
    EXPECT_TRUE(check->addressDispFlg());
    EXPECT_EQ(check->mailAddress(), Text("alice@example.com"));
    advance(1);
    EXPECT_EQ(check->mailTextField()->text(), "alice@example.com");
    EXPECT_EQ(overlayState(), "hidden");
}

TEST_F(TermsAndPrivacyTest, AFailedAddressCheckShowsItsErrorAndStays) {
    accounttest::becomeMember(accounts->addMember({.displayName = "Alice"}));
    service->route(
        "POST", accounts->prefix() + "/verifyEmails/getStatus/v1",
        testsupport::CannedResponse::json(Json{{"status", 0}, {"error", {{"code", "err.049"}}}}));
    auto terms = openTerms();
    ASSERT_NE(terms, nullptr);
    terms->webview()->tapLink(1);
    // Finding "error" at position 0 is a prefix test, so the wait ends on an error overlay
    // whatever its text.
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(topScreen<LRVTermOfUseViewController>(), terms);
}

TEST_F(TermsAndPrivacyTest, ThePrivacyPageSendsContactToTheInquiryAndOtherLinksOut) {
    std::string opened;
    ui::Application::sharedApplication().setOpenURLHandler([&](const std::string& url) {
        opened = url;
        return true;
    });
    auto privacy = LRVPrivacyViewController::defaultPrivacyViewController();
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->transitionType(), LRVSNSViewController::TransitionTypePresent);
    auto navigation = std::make_shared<ui::NavigationController>(privacy);
    root->presentViewController(navigation, false);
    advance(1);
    ASSERT_TRUE(waitFor([&] { return privacy->webview()->linkURLs().size() == 2; }));
    auto& web = *privacy->webview();
    EXPECT_TRUE(
        privacy->webViewShouldStartLoadWithRequest(web, request("about:blank"), Nav::Other));
    // Refusing the load keeps the web view on the policy, while the URL goes to the application's
    // handler and no new screen is presented.
    EXPECT_FALSE(privacy->webViewShouldStartLoadWithRequest(
        web, request("https://www.lirvane.com/privacy.html"), Nav::LinkClicked));
    EXPECT_EQ(opened, "https://www.lirvane.com/privacy.html");
    EXPECT_EQ(topPresented(), navigation);
    // The contact link both opens the inquiry and follows its anchor.
    EXPECT_TRUE(
        privacy->webViewShouldStartLoadWithRequest(web, request("#contact"), Nav::LinkClicked));
    advance(1);
    auto inquiry = std::dynamic_pointer_cast<ui::NavigationController>(topPresented());
    ASSERT_NE(inquiry, nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<LRVInquiryCategoriesViewController>(inquiry->topViewController()),
        nullptr);
    // The application object is shared and the handler refers to a local string, so it has to be
    // taken off before that string goes out of scope.
    ui::Application::sharedApplication().setOpenURLHandler(nullptr);
}

TEST_F(TermsAndPrivacyTest, TheTermsReloadOnEachAppearanceAndTheFactoryPresents) {
    auto terms = openTerms();
    ASSERT_NE(terms, nullptr);
    // The count goes from 1 to 2 when the user comes back from the policy: the same terms object
    // is on top again, yet its page is fetched anew.
    EXPECT_EQ(termsFetches(), 1u);
    terms->webview()->tapLink(0);
    advance(1);
    auto privacy = topScreen<LRVPrivacyViewController>();
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->title(),
              Text(localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE_POLICY")));
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(topScreen<LRVTermOfUseViewController>(), terms);
    ASSERT_TRUE(waitFor([&] { return termsFetches() == 2; }));

    auto made = LRVTermOfUseViewController::defaultTermOfUseViewController();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transitionType(), LRVSNSViewController::TransitionTypePresent);
}

TEST_F(TermsAndPrivacyTest, FromTheTermsThroughThePolicyToASentInquiry) {
    auto terms = openTerms();
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->title(), Text(localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE")));
    // This tap takes the way of a finger: the link's point is in the web view's coordinates, and
    // the null target view converts it to the window's.
    auto link = terms->webview()->pointOfLink(0);
    ASSERT_TRUE(link);
    window->tap(terms->webview()->convertPointToView(*link, nullptr));
    advance(1);
    auto privacy = topScreen<LRVPrivacyViewController>();
    ASSERT_NE(privacy, nullptr);
    ASSERT_TRUE(waitFor([&] { return privacy->webview()->linkURLs().size() == 2; }));
    // Of the policy's two links, index 1 is the contact link, the one that presents the inquiry.
    privacy->webview()->tapLink(1);
    advance(1);
    auto inquiry = std::dynamic_pointer_cast<ui::NavigationController>(topPresented());
    ASSERT_NE(inquiry, nullptr);
    // The category names arrive from the routed JSON, so the row has to be awaited before it can
    // be tapped.
    ASSERT_TRUE(waitFor([&] { return find("Using the app") != nullptr; }));
    ASSERT_TRUE(tapOn("Using the app"));
    advance(1);
    auto details =
        std::dynamic_pointer_cast<LRVInquiryDetailsViewController>(inquiry->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->title(), Text("Using the app"));
    ASSERT_TRUE(tapOn("Filters"));
    advance(1);
    auto composer = std::dynamic_pointer_cast<ui::MailComposeViewController>(topPresented());
    ASSERT_NE(composer, nullptr);
    auto message = composer->message();
    EXPECT_EQ(message.toRecipients, std::vector<std::string>{"support@lirvane.com"});
    EXPECT_NE(message.body.find("Filters"), std::string::npos);
    composer->pressSend();
    advance(2);
    // Sending takes away the composer and the inquiry together, so the chain ends at the root. The
    // policy is still the flow's top screen, which shows that the flow is not part of that chain.
    EXPECT_EQ(topPresented(), root);
    EXPECT_EQ(stampsOf("3760").size(), 1u);
    EXPECT_EQ(topScreen<LRVPrivacyViewController>(), privacy);
}

}  // namespace
