#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/URLRequest.h"
#include "platform/ui/View.h"
#include "platform/ui/WebDocument.h"
#include "platform/ui/WebViewDelegate.h"

namespace net {
class HTTPRequestOperation;
}

namespace ui {

enum DataDetectorTypes : unsigned {
    DataDetectorTypeNone = 0,
    DataDetectorTypePhoneNumber = 1 << 0,
    DataDetectorTypeLink = 1 << 1,
    DataDetectorTypeAddress = 1 << 2,
    DataDetectorTypeCalendarEvent = 1 << 3,
    DataDetectorTypeAll = ~0u,
};

// Shows a web page: loads it over HTTP (or from a string), parses it with a real HTML
// parser (on a worker, not the main thread) and shows its text and links as a simple
// flow of blocks. The delegate is asked
// before every navigation, with its kind, and told when a load starts, finishes or fails.
//
// Starting a new load while one is under way cancels the old one (it fails with
// URL error −999), as does stopLoading(). A redirect of the page refused by the delegate
// ends the load with kWebKitErrorDomain 102. Pages with HTTP error statuses are shown like
// any page. Links with target "_blank" would open a new window, which this view has not:
// tapping them does nothing (pages rewrite them with a script to open them in place).
//
// The page scrolls in scrollView(), whose content draws the page and takes the taps on
// its links.
//
// Scripts are not run; stringByEvaluatingJavaScriptFromString() answers the few
// expressions the application evaluates (the title, the content height, the target
// rewrite and the style settings) and "" for anything else, as a failed script does.
class ScrollView;

class WebView : public View {
  public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }

    void loadRequest(const net::URLRequest& request);
    // `baseURL` resolves the page's relative links; without one they stay unresolved.
    void loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL);
    void reload();
    void stopLoading();
    bool isLoading() const { return loading_; }
    bool loading() const { return loading_; }
    // The request of the page shown or being loaded.
    const net::URLRequest& request() const { return request_; }

    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < long(history_.size()); }
    void goBack();
    void goForward();

    // Wide pages are laid out at a desktop width and scaled down to the view's.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on);
    // The view's points per page point (1 unless the page is scaled to fit).
    double zoomScale() const;

    unsigned dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(unsigned types) { dataDetectorTypes_ = types; }

    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    // The largest page loaded, in bytes: the setting "web.maximumPageBytes" (2 MiB unless
    // set; 0: no limit). A larger page, fetched or given as a string, fails to load with
    // "resource exceeds maximum size" (−1103).
    static std::size_t maximumPageBytes();

    // The page as laid out: its title, the height of its content in view points, its
    // links (addresses resolved against the page's URL) and where each one is.
    const WebDocument& document() const { return document_; }
    double contentHeight() const;
    std::vector<std::string> linkURLs() const;
    std::optional<Point> pointOfLink(std::size_t index) const;
    // A tap on a link, as a finger would do it (for tests and keyboard access).
    void tapLink(std::size_t index);
    // The vertical scroll position of the page, in view points.
    double scrollOffset() const;
    void setScrollOffset(double offset);
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }

    void layoutSubviews() override;

  private:
    class PageView;
    friend class PageView;
    void setUpPage();
    void drawPage();
    void pageTouchBegan(Point location);
    void pageTouchEnded(Point location);
    struct HistoryEntry {
        net::URLRequest request;
        std::optional<std::string> html;
    };
    void navigate(const net::URLRequest& request, WebViewNavigationType type,
                  std::optional<std::string> html, long historyTarget);
    void startLoad(const net::URLRequest& request, std::optional<std::string> html,
                   long historyTarget);
    void fetch(const net::URLRequest& request, std::uint64_t generation);
    // Takes the next hop of a redirect answer (or fails the load); false when the answer
    // is the page.
    bool followRedirect(std::uint64_t generation, const net::URLRequest& request,
                        const net::HTTPRequestOperation& op);
    void didReceive(std::uint64_t generation, const std::string& finalURL, const std::string& body);
    void parseAndShow(std::uint64_t generation, std::string html, std::string pageURL);
    void failLoad(std::uint64_t generation, const foundation::Error& error);
    void finishLoad(WebDocument document, const std::string& pageURL);
    void cancelCurrentLoad();
    void relayout();
    std::string pageBaseURL() const;

    std::weak_ptr<WebViewDelegate> delegate_;
    net::URLRequest request_;
    std::optional<std::string> pendingHTML_;
    std::string pageURL_;
    bool loading_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<net::HTTPRequestOperation> operation_;
    long pendingHistoryTarget_ = -1;
    int redirects_ = 0;  // hops of the current load
    std::vector<HistoryEntry> history_;
    long historyIndex_ = -1;
    bool scalesPageToFit_ = false;
    unsigned dataDetectorTypes_ = DataDetectorTypePhoneNumber;
    WebDocument document_;
    double laidOutWidth_ = -1;
    bool touchCalloutDisabled_ = false;
    bool userSelectDisabled_ = false;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<View> pageView_;
    Point touchStart_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
