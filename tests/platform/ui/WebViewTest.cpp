/*
 * Drives a WebView with pages from a local test service or from strings, and checks which delegate
 * calls it makes, in what order, with which errors, and what the page looks like afterwards. The
 * fixture routes a few pages and attaches a RecordingDelegate, whose log and counters the tests
 * read. Loads finish on the main loop, so a test starts one and runs the loop until a counter or
 * the loading state changes. To refuse a navigation, a test replaces the delegate's allow rule
 * first; to look at a single step, it clears the log just before.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;
using ui::WebViewNavigationType;

// Writes each call as text and answers the navigation question from a rule.
class RecordingDelegate : public ui::WebViewDelegate {
  public:
    // One entry for each call, such as "should <url> link", "start", "finish" or "fail <domain>
    // <code>", so a test can compare a whole sequence with a vector of strings.
    std::vector<std::string> log;
    std::vector<foundation::Error> errors;
    // Says yes to everything until a test replaces it. It must hold a function, since calling an
    // empty std::function throws.
    std::function<bool(const std::string& url, WebViewNavigationType type)> allow =
        [](const std::string&, WebViewNavigationType) { return true; };
    // Optional, and so checked before the call, unlike allow.
    std::function<void(ui::WebView&)> onFinish;
    // Clearing the log does not reset the counters. They add up over a test, which is why later
    // waits expect 2 or 3 finishes.
    int finishes = 0;
    int failures = 0;

    // The question is logged before the rule answers it, so refused navigations appear in the log
    // as well.
    bool webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                           WebViewNavigationType type) override {
        log.push_back("should " + request.URL() + " " + typeName(type));
        return allow(request.URL(), type);
    }
    void webViewDidStartLoad(ui::WebView&) override { log.push_back("start"); }
    // The finish is logged and counted before the hook runs, so a load started from the hook is
    // recorded after it.
    void webViewDidFinishLoad(ui::WebView& webView) override {
        log.push_back("finish");
        ++finishes;
        if (onFinish)
            onFinish(webView);
    }
    void webViewDidFailLoadWithError(ui::WebView&, const foundation::Error& error) override {
        log.push_back("fail " + error.domain + " " + std::to_string(error.code));
        errors.push_back(error);
        ++failures;
    }

    // The switch has no default, which lets a compiler warn when a navigation type is added
    // without a word here. The final return serves values outside the enumeration.
    static std::string typeName(WebViewNavigationType type) {
        switch (type) {
            case WebViewNavigationType::LinkClicked:
                return "link";
            case WebViewNavigationType::FormSubmitted:
                return "form";
            case WebViewNavigationType::BackForward:
                return "backforward";
            case WebViewNavigationType::Reload:
                return "reload";
            case WebViewNavigationType::FormResubmitted:
                return "resubmit";
            case WebViewNavigationType::Other:
                return "other";
        }
        return "?";
    }
};

// The title has extra spaces and a line break, which document.title must reduce to "Notice board".
// The order of the links matters, because tests pick them by index: 0 is relative, 1 has a _blank
// target and 2 is an anchor in the page.
const char* kPage =
    "<!DOCTYPE html><html><head><title>  Notice\n board </title></head><body>"
    "<h1>News</h1><p>First paragraph with <a href=\"/next\">the next page</a> in it.</p>"
    "<p>An <a href=\"http://elsewhere.example/x\" target=\"_blank\">outside page</a>.</p>"
    "<p><a href=\"#contact\">Contact</a></p>"
    "</body></html>";

// Sixty paragraphs separate the link, index 0, from its target, so following it has to scroll a
// long way.
std::string longPage() {
    std::string html =
        "<html><head><title>Long</title></head><body><p><a href=\"#contact\">to contact</a></p>";
    for (int i = 0; i < 60; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " of filler text.</p>";
    html += "<h2 id=\"contact\">Contact</h2><p>Write to us.</p></body></html>";
    return html;
}

class WebViewTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        service.route("GET", "/page", CannedResponse::text(kPage, "text/html"));
        service.route("GET", "/next",
                      CannedResponse::text("<title>Next</title><p>Second</p>", "text/html"));
        service.route("GET", "/long", CannedResponse::text(longPage(), "text/html"));
        webView = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 460));
        delegate = std::make_shared<RecordingDelegate>();
        webView->setDelegate(delegate);
    }

    // Returns once the load has finished or failed. A load refused at the first question does
    // neither, so tests of that call loadRequest() themselves. The ASSERT here ends only this
    // helper, not the test that called it.
    void load(const std::string& path) {
        // Counted before the request, so that even an outcome reported during the call would be
        // noticed.
        int before = delegate->finishes + delegate->failures;
        // Ignoring the local cache sends each load to the service, so its request counts can be
        // relied on.
        webView->loadRequest(net::URLRequest(
            service.url(path), 30, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData));
        ASSERT_TRUE(runUntil([&] { return delegate->finishes + delegate->failures > before; }));
    }

    testsupport::StandInService service;
    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(WebViewTest, LoadsAPageAskingFirstAndTellsStartAndFinish) {
    load("/page");
    // The question comes before the start, and a load asked for by code has the type other.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"should " + service.url("/page") + " other",
                                                       "start", "finish"}));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->request().URL(), service.url("/page"));
    auto sent = service.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->path, "/page");
    // This header follows from the cache policy that load() sets.
    EXPECT_EQ(sent->header("Cache-Control").value_or(""), "no-cache");
    // Links come back as absolute URLs: the relative one is resolved against the page, and the
    // anchor becomes the page's own URL with the fragment.
    EXPECT_EQ(webView->linkURLs(),
              (std::vector<std::string>{service.url("/next"), "http://elsewhere.example/x",
                                        service.url("/page#contact")}));
}

TEST_F(WebViewTest, ARefusedLoadStartsNothing) {
    delegate->allow = [](const std::string&, WebViewNavigationType) { return false; };
    webView->loadRequest(net::URLRequest(service.url("/page")));
    advance(1);  // whatever the refusal might have set going on the main loop
    // The question is the only call: a refusal at this point gives neither a start nor a failure.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"should " + service.url("/page") + " other"}));
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_FALSE(webView->isLoading());
}

struct ScriptCase {
    const char* script;
    const char* expected;  // nullptr: the content height
};

TEST_F(WebViewTest, AnswersTheScriptsTheApplicationEvaluates) {
    load("/page");
    // Cast to a whole number, because the scripts must answer without decimals.
    const std::string height = std::to_string(long(webView->document().contentHeight()));
    EXPECT_GT(webView->document().contentHeight(), 100);
    // A semicolon at the end makes no difference, an assignment answers with the assigned value,
    // and a script such as the alert gives an empty string. Both height scripts answer with the
    // height of the content, not of the view.
    const ScriptCase cases[] = {
        {"document.title", "Notice board"},
        {"document.title;", "Notice board"},
        {"document.height;", nullptr},
        {"document.documentElement.clientHeight;", nullptr},
        {"document.body.style.webkitTouchCallout='none';", "none"},
        {"document.documentElement.style.webkitUserSelect='none';", "none"},
        {"window.alert('x')", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(c.script),
                  c.expected ? c.expected : height)
            << c.script;
    }
}

TEST_F(WebViewTest, MeasuringViewOnePointHighReportsTheBodyHeight) {
    // With a frame only one point high, a height above 10 can come only from the content.
    auto measuring = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 1));
    auto d = std::make_shared<RecordingDelegate>();
    measuring->setDelegate(d);
    measuring->loadHTMLString("<p>One line</p>", std::nullopt);
    ASSERT_TRUE(runUntil([&] { return d->finishes > 0; }));
    // std::stol throws on text that does not start with a number, so an empty answer also fails
    // the test.
    long shortHeight =
        std::stol(measuring->stringByEvaluatingJavaScriptFromString("document.height;"));
    measuring->loadHTMLString(longPage(), std::nullopt);
    ASSERT_TRUE(runUntil([&] { return d->finishes > 1; }));
    long tallHeight =
        std::stol(measuring->stringByEvaluatingJavaScriptFromString("document.height;"));
    EXPECT_GT(shortHeight, 10);
    // The long page has 62 paragraphs and a heading against a single line, so a factor of 20
    // leaves ample room for differences in spacing.
    EXPECT_GT(tallHeight, shortHeight * 20);
}

TEST_F(WebViewTest, TappingALinkAsksWithLinkClickedAndLoadsWhenAllowed) {
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
    window->addSubview(webView);
    load("/page");
    auto point = webView->pointOfLink(0);
    ASSERT_TRUE(point);
    delegate->log.clear();
    // The link's point is in the web view's coordinates and has to be converted before the window
    // can use it. The tap then goes through the window's own event path, where tapLink() names the
    // link directly.
    window->tap(webView->convertPointToView(*point, static_cast<const ui::View*>(nullptr)));
    // The second finish, as load() has already counted the first.
    ASSERT_TRUE(runUntil([&] { return delegate->finishes == 2; }));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"should " + service.url("/next") + " link",
                                                       "start", "finish"}));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Next");
    EXPECT_TRUE(webView->canGoBack());

    delegate->log.clear();
    webView->goBack();
    ASSERT_TRUE(runUntil([&] { return delegate->finishes == 3; }));
    // Going back asks the delegate again, with a type of its own, and ends in a third finish.
    EXPECT_EQ(delegate->log.front(), "should " + service.url("/page") + " backforward");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Notice board");
    EXPECT_TRUE(webView->canGoForward());
    window->removeFromSuperview();
}

TEST_F(WebViewTest, ARefusedLinkLeavesThePageWithoutFailure) {
    load("/page");
    // Only link taps are refused, so the rule tells navigations apart by type, not by URL.
    delegate->allow = [](const std::string&, WebViewNavigationType type) {
        return type != WebViewNavigationType::LinkClicked;
    };
    delegate->log.clear();
    webView->tapLink(0);
    advance(1);  // whatever the refusal might have set going on the main loop
    // No start and no failure follow the question, and the page already shown stays.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"should " + service.url("/next") + " link"}));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Notice board");
}

TEST_F(WebViewTest, BlankTargetLinksOpenInPlaceOnlyAfterTheRewriteScript) {
    // Refusing the outside address lets the test see the question without a request leaving for
    // that host.
    delegate->allow = [](const std::string& url, WebViewNavigationType) {
        return url.find("elsewhere") == std::string::npos;
    };
    load("/page");
    delegate->log.clear();
    webView->tapLink(1);
    // While the link has its _blank target, a tap on it does not even reach the delegate.
    EXPECT_TRUE(delegate->log.empty());
    // The script removes the target from the page's links and answers with an empty string. The
    // same tap on link 1 then asks like an ordinary link.
    EXPECT_EQ(
        webView->stringByEvaluatingJavaScriptFromString(
            "var d = document.getElementsByTagName('a');for (var i = 0; i < d.length; i++) {    if "
            "(d[i].getAttribute('target') == '_blank') {        d[i].removeAttribute('target');    "
            "}}"),
        "");
    webView->tapLink(1);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"should http://elsewhere.example/x link"}));
}

TEST_F(WebViewTest, AnInPageAnchorScrollsWithoutLoading) {
    // The view is made shorter than the page, as there would be nothing to scroll otherwise.
    webView->setFrame(ui::Rect(0, 0, 320, 200));
    load("/long");
    EXPECT_EQ(webView->scrollOffset(), 0);
    delegate->log.clear();
    webView->tapLink(0);
    // The delegate is still asked about the anchor, but no start or finish follows, since the page
    // is already there.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"should " + service.url("/long#contact") + " link"}));
    EXPECT_GT(webView->scrollOffset(), 500);
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebViewTest, ThePageScrollsInItsScrollViewUnlessScrollingIsOff) {
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
    window->setHidden(false);
    webView->setFrame(ui::Rect(0, 0, 320, 200));
    window->addSubview(webView);
    load("/long");
    ASSERT_TRUE(webView->scrollView());
    // The scroll view's content size has to agree with the height the web view reports, or the end
    // of the page could not be reached.
    EXPECT_EQ(webView->scrollView()->contentSize().height, webView->contentHeight());
    // The finger moves up by 140 points. The check asks for only 50, so it does not depend on how
    // much of the drag is spent before scrolling begins.
    window->drag(ui::Point{100, 180}, ui::Point{100, 40}, 6, 0.016);
    EXPECT_GT(webView->scrollOffset(), 50);
    advance(5);  // the fling runs out

    // Back to the top, so that the same drag with scrolling off must leave the offset at exactly
    // 0. A fling still running would spoil that.
    webView->setScrollOffset(0);
    webView->scrollView()->setScrollEnabled(false);
    window->drag(ui::Point{100, 180}, ui::Point{100, 40}, 6, 0.016);
    EXPECT_EQ(webView->scrollOffset(), 0);
    window->removeFromSuperview();
}

TEST_F(WebViewTest, StoppingOrReplacingALoadFailsItAsCancelled) {
    CannedResponse slow = CannedResponse::text("<p>late</p>", "text/html");
    // Long enough that the load is still waiting for its answer when it is stopped or replaced.
    slow.delaySeconds = 30;
    service.route("GET", "/slow", slow);

    webView->loadRequest(net::URLRequest(service.url("/slow")));
    EXPECT_TRUE(webView->isLoading());
    webView->stopLoading();
    EXPECT_FALSE(webView->isLoading());
    // Checked without running the main loop: stopLoading() reports the failure before it returns.
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].domain, foundation::kURLErrorDomain);
    // -999 is the URL loading system's code for a cancelled request.
    EXPECT_EQ(delegate->errors[0].code, -999);

    webView->loadRequest(net::URLRequest(service.url("/slow")));
    // The new load cancels the one in progress. That makes a second error, after the one from
    // stopLoading(), while the new page finishes normally.
    webView->loadRequest(net::URLRequest(service.url("/next")));
    ASSERT_TRUE(runUntil([&] { return delegate->finishes == 1; }));
    ASSERT_EQ(delegate->errors.size(), 2u);
    EXPECT_EQ(delegate->errors[1].code, -999);
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Next");
    service.stop();
}

TEST_F(WebViewTest, ARefusedRedirectInterruptsTheLoadWithWebKitError102) {
    CannedResponse redirect = CannedResponse::text("", "text/html", 302);
    redirect.headers["Location"] = service.url("/next?oauth_token=t&oauth_verifier=v");
    service.route("GET", "/authorize", redirect);
    // The first address passes this rule, so the refusal falls on the redirect, when the load has
    // already begun.
    delegate->allow = [](const std::string& url, WebViewNavigationType) {
        return url.find("oauth_token") == std::string::npos;
    };
    load("/authorize");
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].domain, "WebKitErrorDomain");
    // WebKit uses 102 for a load interrupted by a policy decision. Unlike a refusal at the first
    // question, this one is reported as a failure, because the delegate has already been told of
    // the start.
    EXPECT_EQ(delegate->errors[0].code, 102);
    EXPECT_EQ(delegate->log.back(), "fail WebKitErrorDomain 102");
    EXPECT_EQ(delegate->finishes, 0);
    // The delegate was asked before the callback URL was fetched: its token and verifier
    // never left the device.
    for (const auto& request : service.requests())
        EXPECT_NE(request.path, "/next") << "the refused URL was requested";
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(WebViewTest, EachRedirectHopIsAskedForBeforeItIsRequested) {
    // A second service gives the last hop a different origin.
    testsupport::StandInService other;
    other.route("GET", "/final", CannedResponse::text("<title>Final</title>", "text/html"));
    CannedResponse first = CannedResponse::text("", "text/html", 302);
    // A relative Location is resolved against the address that sent it, while the next hop gives
    // an absolute one. The statuses differ too, 302 and then 307.
    first.headers["Location"] = "/second";
    service.route("GET", "/first", first);
    CannedResponse second = CannedResponse::text("", "text/html", 307);
    second.headers["Location"] = other.url("/final");
    service.route("GET", "/second", second);
    load("/first");
    ASSERT_EQ(delegate->finishes, 1);
    // Every hop has its own question, yet start and finish come once each for the whole chain.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"should " + service.url("/first") + " other", "start",
                                        "should " + service.url("/second") + " other",
                                        "should " + other.url("/final") + " other", "finish"}));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Final");
    EXPECT_EQ(other.requestCount(), 1u);
}

TEST_F(WebViewTest, AnUnreachableServerFailsWithAURLError) {
    webView->loadRequest(net::URLRequest(service.silentURL() + "/page", 5));
    ASSERT_TRUE(runUntil([&] { return delegate->failures > 0; }));
    EXPECT_EQ(delegate->errors[0].domain, foundation::kURLErrorDomain);
    // Which network error arises is left open. It only must not be the cancelled code, as nobody
    // stopped the load.
    EXPECT_NE(delegate->errors[0].code, -999);
    EXPECT_EQ(delegate->finishes, 0);
}

TEST_F(WebViewTest, HTMLStringsResolveLinksAgainstTheBaseURL) {
    webView->loadHTMLString("<title>Local</title><a href='help/faq.html'>FAQ</a>",
                            std::string("http://host.example/docs/"));
    // Loading a string is asynchronous too: the view reports that it is loading until the main
    // loop has run.
    EXPECT_TRUE(webView->isLoading());
    ASSERT_TRUE(runUntil([&] { return delegate->finishes == 1; }));
    // The base URL stands in for the request in the question to the delegate, though nothing is
    // fetched from it.
    EXPECT_EQ(delegate->log.front(), "should http://host.example/docs/ other");
    // The slash at the end of the base keeps docs in the path; without it, help/faq.html would
    // replace that last part.
    EXPECT_EQ(webView->linkURLs(),
              (std::vector<std::string>{"http://host.example/docs/help/faq.html"}));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Local");
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(WebViewTest, ScalingToFitLaysWidePagesOutAtDesktopWidth) {
    std::string text = "<p>";
    for (int i = 0; i < 200; ++i)
        text += "word ";
    text += "</p>";
    webView->loadHTMLString(text, std::nullopt);
    ASSERT_TRUE(runUntil([&] { return delegate->finishes == 1; }));
    // Height at the view's own width of 320, kept as the measure for both later checks.
    double narrow = webView->contentHeight();
    webView->setScalesPageToFit(true);
    // The setting takes effect on the page already loaded: zoom and height are read with no new
    // load and no turn of the main loop. Wider lines hold more words, so the text needs far less
    // height.
    EXPECT_LT(webView->zoomScale(), 0.5);
    EXPECT_LT(webView->contentHeight(), narrow / 3);

    // A page that declares the device width is laid out as if scaling were off, although the
    // setting is still on, so its height equals the first one exactly.
    webView->loadHTMLString("<meta name='viewport' content='width=device-width'>" + text,
                            std::nullopt);
    ASSERT_TRUE(runUntil([&] { return delegate->finishes == 2; }));
    EXPECT_EQ(webView->zoomScale(), 1.0);
    EXPECT_EQ(webView->contentHeight(), narrow);
}

TEST_F(WebViewTest, ADelegateClearedOrGoneIsNotCalled) {
    webView->setDelegate(nullptr);
    webView->loadRequest(net::URLRequest(service.url("/page")));
    // With no delegate the counters cannot move, so load() would wait in vain and the view's own
    // state is watched. Having nobody to ask counts as permission, and the page loads.
    ASSERT_TRUE(runUntil([&] { return !webView->isLoading(); }));
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Notice board");
}

TEST_F(WebViewTest, PagesLargerThanTheSettingFailToLoad) {
    foundation::Config::shared().set("web.maximumPageBytes", 1000);
    // With its tags the page is 2,007 bytes, about twice the limit of 1,000.
    const std::string big = "<p>" + std::string(2000, 'x') + "</p>";
    service.route("GET", "/big", CannedResponse::text(big, "text/html"));
    load("/big");
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].domain, foundation::kURLErrorDomain);
    // -1103 is the URL loading system's code for data longer than the allowed maximum.
    EXPECT_EQ(delegate->errors[0].code, -1103);

    // The limit holds for strings as well as for fetched pages, with the same error code.
    webView->loadHTMLString(big, std::nullopt);
    ASSERT_TRUE(runUntil([&] { return delegate->failures == 2; }));
    EXPECT_EQ(delegate->errors[1].code, -1103);
    EXPECT_EQ(delegate->finishes, 0);

    // Two failures leave the view usable, and this load gives the first finish of the test.
    load("/page");  // within the limit
    EXPECT_EQ(delegate->finishes, 1);
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Notice board");
}

}  // namespace
