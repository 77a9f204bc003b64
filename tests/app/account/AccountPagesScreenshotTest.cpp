// The forgotten-password, terms, privacy, inquiry and identification screens as they are
// drawn, against reference pictures.

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVForgetPasswordViewController.h"
#include "app/account/LRVInquiry.h"
#include "app/account/LRVInquiryCategoriesViewController.h"
#include "app/account/LRVInquiryDetailsViewController.h"
#include "app/account/LRVPrivacyViewController.h"
#include "app/account/LRVTermOfUseViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/WebView.h"
#include "support/Screenshots.h"

namespace {

using foundation::localizedString;

// The terms test counts the two links in this page to know that it has loaded, so taking one out
// or adding one leaves that wait unmet.
constexpr const char* kScreenshotTermsPage =
    "<html><body><h2>Terms of Use</h2><p>By using Lirvane you agree to these terms. Post only "
    "photos you took or may share, and treat other members with respect.</p><p>How we handle "
    "your data is told in the <a href=\"#showpolicy\">privacy policy</a>.</p><p>You may remove "
    "every post of your account at any time: <a href=\"#accountRefresh\">refresh your "
    "account</a>.</p></body></html>";

// Each test puts its screen in the fixture's window, waits where the content comes from the
// service, lets a second go by so that the screen settles, and only then compares the picture.
class AccountPagesScreenshotTest : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The site's address must point at the service before a test makes a screen; with "/site"
        // as the base, the terms page is served at the path routed next.
        foundation::Config::shared().set("site.baseURL", service->url("/site"));
        service->route("GET", "/site/sp_terms.html",
                       testsupport::CannedResponse::text(kScreenshotTermsPage, "text/html"));
        // One detail is far longer than the others, so the picture of the detail list covers a
        // long row beside short ones. The last category has an empty list of details.
        service->route(
            "GET", "/storage/lirvane-settings/JSON/ios/inquiry.json",
            testsupport::CannedResponse::json(Json{
                {"inquiryFormats",
                 {{"en",
                   Json::array(
                       {{{"category", "Using the app"},
                         {"details", Json::array({"Posting photos", "Filters and frames",
                                                  "My photos do not reach my friends' timelines "
                                                  "after I post them"})}},
                        {{"category", "My account"}, {"details", Json::array({"Log in"})}},
                        {{"category", "Points and rewards"}, {"details", Json::array()}}})}}}}));
        root->view()->setBackgroundColor(graphics::Color::rgb255(236, 240, 244));
    }
    // Layout runs first so that changes still waiting for it are in the picture. The name is taken
    // under "account/": "terms_page.png" is compared as "account/terms_page.png".
    bool matches(const std::string& name) {
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "account/" + name);
    }
    // The screen becomes the bottom of a new navigation stack. The window holds that stack as its
    // root, so the tests may drop the returned pointer.
    std::shared_ptr<ui::NavigationController> showInNavigation(
        const std::shared_ptr<ui::ViewController>& screen) {
        auto navigation = std::make_shared<ui::NavigationController>(screen);
        window->setRootViewController(navigation);
        advance(1);
        return navigation;
    }
};

TEST_F(AccountPagesScreenshotTest, TheForgottenPasswordScreenWithAnAddressTyped) {
    auto screen = std::make_shared<LRVForgetPasswordViewController>();
    showInNavigation(screen);
    // The text goes in once the screen is already showing, so time has to advance again before the
    // picture is taken.
    screen->mailTextField()->setText(std::string("hanako@example.com"));
    advance(1);
    EXPECT_TRUE(matches("forget_password_typed.png"));
}

TEST_F(AccountPagesScreenshotTest, TheTermsPageFromTheSite) {
    auto terms = LRVTermOfUseViewController::defaultTermOfUseViewController();
    ASSERT_NE(terms, nullptr);
    showInNavigation(terms);
    // The page arrives from the service in its own time, so the test waits for its links; a
    // picture taken sooner could show a page still empty.
    ASSERT_TRUE(waitFor([&] { return terms->webview()->linkURLs().size() == 2; }));
    advance(1);
    EXPECT_TRUE(matches("terms_page.png"));
}

TEST_F(AccountPagesScreenshotTest, ThePrivacyPolicy) {
    auto privacy = LRVPrivacyViewController::defaultPrivacyViewController();
    ASSERT_NE(privacy, nullptr);
    showInNavigation(privacy);
    // The wait wants exactly two links: a policy that gains or loses one ends the test here,
    // before a picture is compared.
    ASSERT_TRUE(waitFor([&] { return privacy->webview()->linkURLs().size() == 2; }));
    advance(1);
    EXPECT_TRUE(matches("privacy_page.png"));
}

TEST_F(AccountPagesScreenshotTest, TheInquiryCategoriesAndADetailList) {
    auto flow =
        LRVInquiryCategoriesViewController::inquiryCategoriesNavigationsControllerFromStoryBoard();
    ASSERT_NE(flow, nullptr);
    window->setRootViewController(flow);
    // This is the last category of the served list, so finding it means that the list has arrived
    // and its rows are filled.
    ASSERT_TRUE(waitFor([&] { return find("Points and rewards") != nullptr; }));
    // The progress overlay would be drawn over the list, so it has to be gone before the picture.
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    advance(1);
    EXPECT_TRUE(matches("inquiry_categories.png"));
    // The first category is the one with several details; the second picture is of the list that
    // this tap opens.
    ASSERT_TRUE(tapOn("Using the app"));
    advance(1);
    EXPECT_TRUE(matches("inquiry_details.png"));
}

TEST_F(AccountPagesScreenshotTest, TheIdentificationWithTheAddressGiven) {
    // An empty controller lies at the bottom of the stack, so the identification screen is pushed
    // over something, as it is in a flow, rather than standing as the root.
    auto navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(navigation);
    SettingMailCheckViewController::pushForRefresh(*navigation, "hanako@example.com");
    advance(1);
    EXPECT_TRUE(matches("identification_for_refresh.png"));
}

}  // namespace
