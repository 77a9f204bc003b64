/*
 * Drives two web screens inside the launched application, with pages served by canned routes. For
 * a push, the tab bar presents a navigation controller holding the page, and the tests then tap
 * its links and its Close button. The common web screen is instead pushed on a tab and left with
 * Back. Loading and transitions take time, so each step waits for a condition or advances the
 * clock before the results are read.
 */
#include "app/uikit/PushContentsViewController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/LRVStoryboards.h"
#include "app/shell/ShellApplicationFixture.h"
#include "app/uikit/CommonWebViewController.h"
#include "app/uikit/LRVPushDataManager.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"
#include "support/Screenshots.h"

namespace {

using shelltest::ApplicationFixture;
using testsupport::CannedResponse;

// The title differs from the "Spring" handed over with the push, so a test can tell which of the
// two is shown. The two links cover an address the application handles itself and one it passes to
// the browser.
constexpr const char* kPushPage =
    "<html><head><title>Spring campaign</title></head><body>"
    "<h1>Spring campaign</h1>"
    "<p>Take a photo of the first flowers you see and share it with the tag #spring.</p>"
    "<p><a href=\"local#camera\">Open the camera</a></p>"
    "<p><a href=\"http://example.com/rules\">Campaign rules</a></p>"
    "</body></html>";

class PushContentsViewControllerTest : public ApplicationFixture {
  protected:
    // The page of a push opened through the tab bar, loaded.
    std::shared_ptr<PushContentsViewController> openPage() {
        // The route has to be in place before the page asks for its address.
        service.route("GET", "/howto/spring.html", CannedResponse::text(kPushPage, "text/html"));
        launch();
        auto url = LRVPushDataManager::sharedHelper().getPushContentsUrl("spring");
        tabBar()->handlingPushWithPushURL(url, std::string("Spring"));
        EXPECT_TRUE(runUntil([&] { return tabBar()->presentedViewController() != nullptr; }));
        // The tab bar presents a container, not the page itself. If either cast fails the result
        // is null, so callers assert on it before going on.
        auto container = std::dynamic_pointer_cast<ui::NavigationController>(
            tabBar()->presentedViewController());
        auto page = container ? std::dynamic_pointer_cast<PushContentsViewController>(
                                    container->topViewController())
                              : nullptr;
        if (page) {
            // Gives the presentation time to run before the wait for loading to end.
            advance(1);
            EXPECT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
        }
        return page;
    }
    // The index of the page's link to an address containing `text`.
    static std::size_t linkTo(ui::WebView& web, const std::string& text) {
        // The result is an index for tapLink. Without a match the test is marked failed and 0 is
        // returned, so the caller still goes on and taps the first link.
        auto links = web.linkURLs();
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (links[i].find(text) != std::string::npos)
                return i;
        }
        ADD_FAILURE() << "no link to " << text;
        return 0;
    }
};

TEST_F(PushContentsViewControllerTest, ThePageLoadsWithItsTitleAndMatchesItsReference) {
    auto page = openPage();
    ASSERT_TRUE(page);
    // The page's own title wins over the "Spring" given with the push.
    EXPECT_EQ(page->navigationItem()->title(), std::optional<std::string>("Spring campaign"));
    EXPECT_TRUE(page->webView()->scalesPageToFit());
    EXPECT_FALSE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(requestsTo("/howto/spring.html"), 1u);
    // Layout still pending would otherwise be missing from the captured picture.
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window(), 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "shell/push_contents_page.png"));
}

TEST_F(PushContentsViewControllerTest, TheCameraLinkClosesThePageAndShowsTheCamera) {
    auto page = openPage();
    ASSERT_TRUE(page);
    int completions = 0;
    page->setLinkCompletion([&] { ++completions; });
    auto web = page->webView();
    web->tapLink(linkTo(*web, "local#camera"));
    // Right after the tap the tab bar is still the shown scene. The completion and the change to
    // the camera are expected only once a second has passed.
    EXPECT_EQ(shownScene(), LRVRootScenesManager::LRVRootSceneTypeMainTabBar) << "not in place";
    advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(shownScene(), LRVRootScenesManager::LRVRootSceneTypeCamera);
    auto stamps = stamped("220010");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]["view_type"], "0");
}

TEST_F(PushContentsViewControllerTest, OtherLinksOpenInTheBrowserAndTheCloseButtonDismisses) {
    auto page = openPage();
    ASSERT_TRUE(page);
    auto web = page->webView();
    // Kept from before the tap, to show that the link did not navigate the page itself.
    std::string shown = web->request().URL();
    web->tapLink(linkTo(*web, "example.com/rules"));
    advance(1);
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs(),
              (std::vector<std::string>{"http://example.com/rules"}));
    EXPECT_EQ(web->request().URL(), shown) << "the page stays";
    ASSERT_TRUE(tapOn("Close"));
    advance(1);
    EXPECT_FALSE(tabBar()->presentedViewController());
    EXPECT_EQ(shownScene(), LRVRootScenesManager::LRVRootSceneTypeMainTabBar);
}

TEST_F(PushContentsViewControllerTest, TheCommonWebPageLoadsItsAddressAndFollowsLinksInPlace) {
    service.route(
        "GET", "/a.html",
        CannedResponse::text("<html><body><a href=\"/b.html\">B</a></body></html>", "text/html"));
    service.route("GET", "/b.html",
                  CannedResponse::text("<html><title>B</title><body>b</body></html>", "text/html"));
    launch();
    auto screen = std::make_shared<CommonWebViewController>();
    screen->setOpenURL(service.url("/a.html"));
    screen->setTransNavi(true);
    // Taken before the push, so that the check after Back proves exactly the pushed screen was
    // removed.
    const auto before = tab(0)->viewControllers().size();
    tab(0)->pushViewController(screen, false);
    ASSERT_TRUE(runUntil([&] { return !screen->webView()->isLoading(); }));
    ASSERT_EQ(screen->webView()->linkURLs().size(), 1u);
    screen->webView()->tapLink(0);
    // Not loading is also true of the first page before the tap takes effect, so the address has
    // to match as well.
    ASSERT_TRUE(runUntil([&] {
        return !screen->webView()->isLoading() &&
               screen->webView()->request().URL() == service.url("/b.html");
    }));
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(tab(0)->viewControllers().size(), before);
    EXPECT_FALSE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
}

}  // namespace
