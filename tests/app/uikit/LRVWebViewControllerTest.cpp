/*
 * Loads small pages from a service run by the test into the web screen, and checks its load
 * counter, progress overlay, fade-in, hooks and closing. Two kinds of time are at work: network
 * loads finish on the run loop, which waitForLoad turns, while presentations and fades move only
 * when a test advances the manual clock. The order of the two decides the case under test, because
 * the screen becomes the web view's delegate only once it has appeared. Calling the delegate
 * methods directly covers failures and unbalanced notices that a real load would rarely give.
 */
#include "app/uikit/LRVWebViewController.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/WebView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// The tests rely on two details of this page: its title, which the script evaluator must return,
// and its single link, which is tapped by index 0 and asks for a new window.
constexpr const char* kPage =
    "<html><head><title>Guidelines</title></head><body>"
    "<h1>Point guidelines</h1>"
    "<p>Points are given for each photo you share and can be used for products of the "
    "shop.</p>"
    "<p><a href=\"/more.html\" target=\"_blank\">More about points</a></p>"
    "</body></html>";

// A subclass that refuses one address and keeps what it is told.
class Hooked : public LRVWebViewController {
  public:
    using LRVWebViewController::LRVWebViewController;
    // Grows by one address per page reported as loaded, so its size also shows that a load was not
    // reported twice.
    std::vector<std::string> loaded;
    std::string evaluatedTitle;
    // Refuses an address that has "refused" anywhere in it. For "/refused.html" the search finds a
    // position instead of npos, and the result is false.
    bool shouldLoadRequest(const net::URLRequest& request,
                           ui::WebViewNavigationType type) override {
        return request.URL().find("refused") == std::string::npos;
    }
    void didLoadRequest(const net::URLRequest& request,
                        const JavascriptEvaluator& evaluator) override {
        loaded.push_back(request.URL());
        // The script runs while the page is being reported, so the title belongs to that page. A
        // later page overwrites it, unlike the list of addresses.
        evaluatedTitle = evaluator("document.title");
    }
};

class LRVWebViewControllerTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Routes are set before a test creates a screen, since presenting one already starts its
        // first load.
        service.route("GET", "/page.html", CannedResponse::text(kPage, "text/html"));
        service.route(
            "GET", "/more.html",
            CannedResponse::text("<html><title>More</title><body>More</body></html>", "text/html"));
    }
    // The screen presented in a navigation controller, as the product screens show it.
    template <class Screen = LRVWebViewController>
    std::shared_ptr<Screen> present(const std::string& path, bool disableCaching = false,
                                    const std::optional<std::string>& title = std::nullopt) {
        // The completion counts in the fixture through the captured this, so a test can tell a
        // completion that ran twice from one that ran once.
        auto screen =
            std::make_shared<Screen>(service.url(path), disableCaching, [this] { ++completions; });
        // Without a title of its own the screen shows the page's address, as the first test
        // checks. That address holds the service's port.
        if (title)
            screen->setTitle(title);
        root->presentViewController(LRVUtilities::wrapInLightNavigationController(screen), false);
        return screen;
    }
    void waitForLoad(LRVWebViewController& screen) {
        // The web view may not exist yet, so it is checked before its state is asked for. The
        // counter must be back at zero as well, because the screen lowers it separately from the
        // web view's own loading flag. A failed ASSERT here leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(runUntil([&] {
            return screen.webView() && !screen.webView()->isLoading() &&
                   screen.numberOfLoadingResources() == 0;
        }));
    }
    testsupport::StandInService service;
    int completions = 0;
};

TEST_F(LRVWebViewControllerTest, ThePageLoadsUnderTheOverlayAndFadesIn) {
    auto screen = present("/page.html");
    EXPECT_EQ(screen->title(), std::optional<std::string>(service.url("/page.html")));
    ASSERT_TRUE(screen->navigationItem()->leftBarButtonItem());
    EXPECT_DOUBLE_EQ(screen->webView()->alpha(), 0);
    // The screen becomes the web view's delegate when it has appeared; a load from then
    // on counts.
    advance(1);
    waitForLoad(*screen);
    // The first load may have finished before the screen was the delegate, so it is not used for
    // counting. This one starts afterwards and raises the counter to 1 at once, before the run
    // loop has turned.
    screen->loadPage();
    EXPECT_EQ(screen->numberOfLoadingResources(), 1);
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(), ui::ProgressOverlayMaskType::None)
        << "the close button stays usable";
    waitForLoad(*screen);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
    // The fade starts when the load has finished and takes 0.3 s of manual time, which waiting for
    // the load does not advance.
    advance(0.31);
    EXPECT_DOUBLE_EQ(screen->webView()->alpha(), 1);
}

TEST_F(LRVWebViewControllerTest, APageLoadedBeforeTheScreenAppearedIsShownWhenItAppears) {
    // Presented with its slide, which runs on the manual clock: the page loads meanwhile.
    auto screen = std::make_shared<Hooked>(service.url("/page.html"), false, nullptr);
    root->presentViewController(LRVUtilities::wrapInLightNavigationController(screen), true);
    // Turning the run loop finishes the load but leaves the clock alone, so the slide is still at
    // its start and the screen has not appeared.
    waitForLoad(*screen);
    ASSERT_FALSE(screen->webView()->delegate()) << "finished before the screen appeared";
    EXPECT_DOUBLE_EQ(screen->webView()->alpha(), 0);
    // The first step ends the slide, and the screen then catches up on the load it missed. The
    // second covers the fade that begins only at that point.
    advance(1);
    advance(0.31);
    EXPECT_DOUBLE_EQ(screen->webView()->alpha(), 1);
    // The hook is called for the missed load too, and exactly once.
    EXPECT_EQ(screen->loaded, std::vector<std::string>{service.url("/page.html")});
    EXPECT_EQ(screen->evaluatedTitle, "Guidelines");
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
}

TEST_F(LRVWebViewControllerTest, TheLoadCounterNeverGoesBelowZero) {
    auto screen = present("/page.html");
    waitForLoad(*screen);
    // These finish notices have no matching start. Each would lower the counter from 0, and a
    // negative count would make the next real load look finished.
    for (int i = 0; i < 3; ++i)
        screen->webViewDidFinishLoad(*screen->webView());
    EXPECT_EQ(screen->numberOfLoadingResources(), 0);
    screen->webViewDidFailLoadWithError(*screen->webView(),
                                        foundation::Error(foundation::kURLErrorDomain, -999));
    EXPECT_EQ(screen->numberOfLoadingResources(), 0);
    screen->setNumberOfLoadingResources(-4);
    EXPECT_EQ(screen->numberOfLoadingResources(), 0);
    // Setting the counter alone brings the overlay up, and stopLoading takes it down whatever the
    // count, here from 2 straight to 0.
    screen->setNumberOfLoadingResources(2);
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    screen->stopLoading();
    EXPECT_EQ(screen->numberOfLoadingResources(), 0);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
}

TEST_F(LRVWebViewControllerTest, FailuresShowTheirMessageButInterruptionsAndCancelsDoNot) {
    auto screen = present("/page.html");
    waitForLoad(*screen);
    struct Case {
        foundation::Error error;
        bool shown;
    };
    // The pairs share their domains: 102 is silent while 101 is shown, and -999 is silent while
    // -1009 is shown. The domain alone therefore cannot decide.
    const Case cases[] = {
        {foundation::Error(ui::kWebKitErrorDomain, 102), false},
        {foundation::Error(foundation::kURLErrorDomain, -999), false},
        {foundation::Error(ui::kWebKitErrorDomain, 101), true},
        {foundation::Error(foundation::kURLErrorDomain, -1009), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.code);
        // Overlay and opacity are reset each round, or an error shown for one case could pass for
        // the result of the next.
        ui::ProgressOverlay::dismiss();
        screen->webView()->setAlpha(0);
        screen->webViewDidFailLoadWithError(*screen->webView(), c.error);
        advance(0.31);
        EXPECT_DOUBLE_EQ(screen->webView()->alpha(), 1) << "the page shows what it has";
        auto overlay = ui::ProgressOverlay::sharedView();
        EXPECT_EQ(
            ui::ProgressOverlay::isVisible() && overlay->kind() == ui::ProgressOverlayKind::Error,
            c.shown);
        if (c.shown) {
            // The expected text comes from the same error manager, so the test ties the overlay to
            // that lookup and not to any wording.
            EXPECT_EQ(overlay->status(),
                      ErrorManager::getErrorMessage(ErrorManager::getErrorCode(c.error)));
        }
    }
}

TEST_F(LRVWebViewControllerTest, HooksSeeEachNavigationAndEachLoadedPage) {
    auto screen = present<Hooked>("/page.html");
    waitForLoad(*screen);
    // Lets the screen appear, since until then there is no delegate to call the hooks.
    advance(1);
    ASSERT_EQ(screen->loaded.size(), 1u);
    EXPECT_EQ(screen->loaded[0], service.url("/page.html"));
    EXPECT_EQ(screen->evaluatedTitle, "Guidelines");
    // "_blank" links open in place once the page has loaded.
    ASSERT_EQ(screen->webView()->linkURLs().size(), 1u);
    screen->webView()->tapLink(0);
    waitForLoad(*screen);
    ASSERT_EQ(screen->loaded.size(), 2u);
    EXPECT_EQ(screen->loaded[1], service.url("/more.html"));
    // A refused navigation stays unloaded.
    screen->webView()->loadRequest(net::URLRequest(service.url("/refused.html")));
    // A refused request starts no load, so this wait can end at once. What counts is that the list
    // of loaded pages stays at two.
    waitForLoad(*screen);
    EXPECT_EQ(screen->loaded.size(), 2u);
}

TEST_F(LRVWebViewControllerTest, WithoutCachingEveryLoadGoesToTheNetwork) {
    auto screen = present("/page.html", true);
    waitForLoad(*screen);
    // The repeated load is the one a cache could answer. Together with the first it must give two
    // requests at the service, each with the no-cache header.
    screen->loadPage();
    waitForLoad(*screen);
    std::size_t fetched = 0;
    for (const auto& request : service.requests()) {
        // Only requests for the page count; others the web view may make do not disturb the total.
        if (request.path == "/page.html") {
            ++fetched;
            EXPECT_EQ(request.header("Cache-Control"), std::optional<std::string>("no-cache"));
        }
    }
    EXPECT_EQ(fetched, 2u);
}

TEST_F(LRVWebViewControllerTest, TheCloseButtonDismissesThenRunsTheCompletionOnce) {
    // The address (with the stand-in's port) would be the title; the picture needs a fixed one.
    auto screen = present("/page.html", false, std::string("Guidelines"));
    waitForLoad(*screen);
    advance(1);
    // Pending layout is carried out before the capture, so that the picture has the final frames.
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "uikit/web_view_page.png"));
    ASSERT_TRUE(tapOn("Close"));
    // The dismissal is animated and the clock has not moved since the tap, so a completion at this
    // point would have run too early.
    EXPECT_EQ(completions, 0) << "only once dismissed";
    advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(root->presentedViewController());
    // The test's own pointer keeps the screen alive after the dismissal, which makes it possible
    // to see that the delegate was cleared by leaving and not by destruction.
    EXPECT_FALSE(screen->webView()->delegate()) << "no delegate once it has gone";
}

}  // namespace
