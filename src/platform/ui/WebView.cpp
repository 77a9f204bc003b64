/*
 * Loads a page, shows it in a scroll view and keeps the history. Each load passes navigate(),
 * which asks the delegate, and startLoad(), which numbers it; a given string goes straight to
 * parsing, an address goes through fetch() and its redirects. Parsing runs on a worker, and
 * finishLoad() puts the document in place on the main thread. Callbacks carry a copy of alive_ and
 * the load's generation, and have to test both before touching the view. The document is laid out
 * in page units, and zoomScale() converts between these and the view's points.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NetworkEngine.h"
#include "platform/net/RedirectRule.h"
#include "platform/net/URLString.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

namespace ui {
namespace {

// The width a page without a device-width viewport is laid out at when scaled to fit.
constexpr double kDesktopPageWidth = 980;
// A finger that moves further than this between down and up scrolls, it does not tap.
constexpr double kTapSlop = 10;
constexpr long kURLErrorUnsupportedURL = -1002;
constexpr long kURLErrorResourceTooLarge = -1103;
// Pages larger than this are not loaded (the setting "web.maximumPageBytes").
constexpr double kDefaultMaximumPageBytes = 2.0 * 1024 * 1024;

// Scripts compared without their white space and without a final semicolon, so that
// formatting does not matter.
std::string squeeze(const std::string& script) {
    // White space goes everywhere, inside quotes too, so the result serves for comparison and is
    // no longer a script: "document.title ;" becomes "document.title".
    std::string out;
    for (char c : script) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    }
    while (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

// Squeezed once, on the first call, to be compared with scripts squeezed in the same way.
const std::string& blankTargetRewrite() {
    static const std::string script = squeeze(
        "var d = document.getElementsByTagName('a');for (var i = 0; i < d.length; i++) {    if "
        "(d[i].getAttribute('target') == '_blank') {        d[i].removeAttribute('target');    }}");
    return script;
}

std::string withoutFragment(const std::string& url) {
    auto hash = url.find('#');
    return hash == std::string::npos ? url : url.substr(0, hash);
}

// An address that ends in "#" gives an empty fragment, which is not the same as none.
std::optional<std::string> fragmentOf(const std::string& url) {
    auto hash = url.find('#');
    if (hash == std::string::npos)
        return std::nullopt;
    return url.substr(hash + 1);
}

// A link's address against the page's.
std::string resolveLink(const std::string& base, const std::string& href) {
    auto resolved = net::URLString::resolve(base, href);
    // An address that cannot be resolved is handed on as it was written.
    return resolved ? *resolved : href;
}

std::string integerText(double value) {
    return std::to_string(static_cast<long long>(std::lround(value)));
}

}  // namespace

// The page itself, in the scroll view's content: drawn at the web view's zoom scale.
class WebView::PageView : public View {
  public:
    // `owner_` is a plain pointer back to the web view that creates this view in setUpPage().
    explicit PageView(WebView* owner) : owner_(owner) { setOpaque(false); }
    void drawRect(const Rect&) override { owner_->drawPage(); }
    void touchesBegan(const TouchSet& touches, const Event*) override {
        // Only the first touch of the set counts, in this view's coordinates, which are still
        // scaled by the zoom.
        if (!touches.empty())
            owner_->pageTouchBegan(touches.front()->locationInView(this));
    }
    void touchesEnded(const TouchSet& touches, const Event*) override {
        if (!touches.empty())
            owner_->pageTouchEnded(touches.front()->locationInView(this));
    }

  private:
    WebView* owner_;
};

WebView::WebView() {
    setUpPage();
}

WebView::WebView(const Rect& frame) : View(frame) {
    setUpPage();
}

// Shared by the constructors. The scroll view fills the web view and follows its size; the page
// view inside gets its size from relayout().
void WebView::setUpPage() {
    setBackgroundColor(graphics::Color::white());
    Rect b = bounds();
    scrollView_ = std::make_shared<ScrollView>(Rect(0, 0, b.width(), b.height()));
    scrollView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth |
                                     ViewAutoresizingFlexibleHeight);
    // Lets the white background of the web view show through where the page draws nothing.
    scrollView_->setOpaque(false);
    pageView_ = std::make_shared<PageView>(this);
    scrollView_->addSubview(pageView_);
    addSubview(scrollView_);
}

// The flag is cleared before the cancel, so that a callback run by it, or one already queued,
// finds the view gone. Callbacks hold their own share of the flag and can read it afterwards.
WebView::~WebView() {
    *alive_ = false;
    if (operation_)
        operation_->cancel();
}

void WebView::loadRequest(const net::URLRequest& request) {
    // A history target of -1 asks finishLoad() for a new entry.
    navigate(request, WebViewNavigationType::Other, std::nullopt, -1);
}

void WebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
    // A missing or empty base becomes "about:blank"; otherwise the base stands as the page's
    // address, against which links are resolved.
    navigate(net::URLRequest(baseURL && !baseURL->empty() ? *baseURL : "about:blank"),
             WebViewNavigationType::Other, html, -1);
}

void WebView::reload() {
    if (historyIndex_ < 0)
        return;
    // Copied, because the delegate called during navigate() may start loads that change history_.
    // The same index goes along as the target, so the entry is replaced and not added again.
    const HistoryEntry entry = history_[std::size_t(historyIndex_)];
    navigate(entry.request, WebViewNavigationType::Reload, entry.html, historyIndex_);
}

void WebView::goBack() {
    if (!canGoBack())
        return;
    const HistoryEntry entry = history_[std::size_t(historyIndex_ - 1)];
    // historyIndex_ does not move yet; finishLoad() sets it once the page is there, so a refused
    // or failed load leaves the position as it was.
    navigate(entry.request, WebViewNavigationType::BackForward, entry.html, historyIndex_ - 1);
}

void WebView::goForward() {
    if (!canGoForward())
        return;
    const HistoryEntry entry = history_[std::size_t(historyIndex_ + 1)];
    navigate(entry.request, WebViewNavigationType::BackForward, entry.html, historyIndex_ + 1);
}

void WebView::navigate(const net::URLRequest& request, WebViewNavigationType type,
                       std::optional<std::string> html, long historyTarget) {
    auto alive = alive_;
    if (auto d = delegate()) {
        // The delegate may destroy the view in this call. A refusal returns without touching a
        // member, and the flag is tested before anything else is read.
        if (!d->webViewShouldStartLoadWithRequest(*this, request, type))
            return;
        if (!*alive)
            return;
    }
    // A link to a place in the page shown only scrolls there.
    auto fragment = fragmentOf(request.URL());
    // With a.html shown, a click on a.html#notes scrolls and loads nothing, and an unknown name
    // leaves the page where it is. Other kinds of navigation go on to a full load.
    if (!html && fragment && !pageURL_.empty() && !loading_ &&
        withoutFragment(request.URL()) == withoutFragment(pageURL_) &&
        type == WebViewNavigationType::LinkClicked) {
        // The offset is in page units and the scroll position in view points, hence the zoom.
        if (auto offset = document_.anchorOffset(*fragment))
            setScrollOffset(*offset * zoomScale());
        return;
    }
    startLoad(request, std::move(html), historyTarget);
}

void WebView::startLoad(const net::URLRequest& request, std::optional<std::string> html,
                        long historyTarget) {
    // Comes before request_ is replaced, as the cancellation error names the address of the load
    // being ended.
    cancelCurrentLoad();
    auto alive = alive_;
    request_ = request;
    pendingHTML_ = html;
    pendingHistoryTarget_ = historyTarget;
    loading_ = true;
    // Results of earlier loads carry a smaller number and are ignored when they arrive.
    std::uint64_t generation = ++generation_;
    if (auto d = delegate()) {
        d->webViewDidStartLoad(*this);
        // The delegate may have destroyed the view or started another load in its callback; this
        // load then ends here.
        if (!*alive || generation != generation_)
            return;
    }

    std::string url = request.URL();
    std::string scheme = net::URLString::scheme(url);
    // Checks a given string; fetched pages get the same limit in fetch(). A cap of 0 means no
    // limit.
    if (const std::size_t cap = maximumPageBytes(); html && cap > 0 && html->size() > cap) {
        foundation::Error error = net::NetworkEngine::makeError(kURLErrorResourceTooLarge, url);
        // Posted and not called directly, so that the caller gets control back before the delegate
        // hears of the outcome.
        foundation::RunLoop::main().post([this, alive, generation, error] {
            if (*alive && generation == generation_)
                failLoad(generation, error);
        });
        return;
    }
    if (html || url == "about:blank") {
        // "about:blank" without a string is shown as an empty page.
        std::string page = html ? *html : std::string();
        foundation::RunLoop::main().post([this, alive, generation, url, page] {
            if (*alive && generation == generation_)
                didReceive(generation, url, page);
        });
        return;
    }
    if (scheme != "http" && scheme != "https" && scheme != "data") {
        foundation::Error error(foundation::kURLErrorDomain, kURLErrorUnsupportedURL,
                                Json{{foundation::kLocalizedDescriptionKey, "unsupported URL"},
                                     {"NSErrorFailingURLStringKey", url}});
        foundation::RunLoop::main().post([this, alive, generation, error] {
            if (*alive && generation == generation_)
                failLoad(generation, error);
        });
        return;
    }
    // Reset here and not in fetch(), which runs again for each hop of the same load.
    redirects_ = 0;
    fetch(request, generation);
}

void WebView::fetch(const net::URLRequest& request, std::uint64_t generation) {
    auto alive = alive_;
    // The changes below go into a copy; `request` stays as it was for the redirect rule, which
    // derives the next hop from it.
    net::URLRequest outgoing = request;
    if (request.cachePolicy() != net::URLRequestCachePolicy::UseProtocolCachePolicy &&
        request.cachePolicy() != net::URLRequestCachePolicy::ReturnCacheDataElseLoad &&
        request.cachePolicy() != net::URLRequestCachePolicy::ReturnCacheDataDontLoad &&
        !request.valueForHTTPHeaderField("Cache-Control")) {
        // Nothing is cached here; the header asks caches on the way not to answer either.
        outgoing.setValue(std::string("no-cache"), "Cache-Control");
    }
    // Redirects come back here, one hop at a time, so that the delegate is asked before
    // anything is requested from the next address.
    outgoing.setRedirects(net::URLRequestRedirects::None);
    auto operation = net::HTTPRequestOperation::make(outgoing);
    operation->setMaximumResponseBytes(maximumPageBytes());
    // Error pages are pages too.
    operation->setAcceptableStatusCodes(100, 599);
    operation->setCompletionBlockWithSuccess(
        [this, alive, generation, request](net::HTTPRequestOperation& op) {
            // Tested before any member is used, as the view may be gone or busy with another load
            // by now.
            if (!*alive || generation != generation_)
                return;
            // True means the response has been dealt with, by a further hop or by a failure; false
            // means it is the page to show.
            if (followRedirect(generation, request, op))
                return;
            std::string finalURL = op.response() ? op.response()->URL() : op.request().URL();
            didReceive(generation, finalURL, op.responseString());
        },
        [this, alive, generation](net::HTTPRequestOperation&, const foundation::Error& error) {
            if (!*alive || generation != generation_)
                return;
            failLoad(generation, error);
        });
    // Stored before the start, so that a callback run within start() already finds it in place.
    operation_ = operation;
    operation->start();
}

// Returns false when the response is to be shown as a page, and true when nothing is left for the
// caller to do, be it a new request, a failure or a load that is no longer current.
bool WebView::followRedirect(std::uint64_t generation, const net::URLRequest& request,
                             const net::HTTPRequestOperation& op) {
    const net::HTTPURLResponse* response = op.response();
    if (!response || !net::RedirectRule::isRedirect(response->statusCode()))
        return false;
    auto location = response->valueForHTTPHeaderField("Location");
    if (!location)
        return false;
    // Location may be relative, so it is resolved against the address that answered, not the one
    // first asked for.
    std::string target = resolveLink(response->URL(), *location);
    auto decision = net::RedirectRule::next(request, response->statusCode(), target);
    // Returns true so that the branches below can report a failure and end in one statement.
    auto fail = [&](long domainCode, const std::string& domain, const char* description) {
        failLoad(generation,
                 foundation::Error(domain, domainCode,
                                   Json{{foundation::kLocalizedDescriptionKey, description},
                                        {"NSErrorFailingURLStringKey", target}}));
        return true;
    };
    switch (decision.kind) {
        case net::RedirectRule::Decision::Kind::HandBack:
            return false;
        case net::RedirectRule::Decision::Kind::Fail:
            failLoad(generation, net::NetworkEngine::makeError(decision.errorCode, target));
            return true;
        case net::RedirectRule::Decision::Kind::Follow:
            break;
    }
    // Counted before the comparison: exactly kMaximumRedirects hops are followed, and the next one
    // fails.
    if (++redirects_ > net::RedirectRule::kMaximumRedirects)
        return fail(-1007, foundation::kURLErrorDomain, "too many HTTP redirects");
    // A redirect is a navigation of its own, which the delegate may refuse before it is
    // requested.
    auto alive = alive_;
    if (auto d = delegate()) {
        bool allowed = d->webViewShouldStartLoadWithRequest(*this, decision.next,
                                                            WebViewNavigationType::Other);
        // Tested before the answer is used: when the view is gone or another load has begun, this
        // one must not report a failure.
        if (!*alive || generation != generation_)
            return true;
        if (!allowed) {
            return fail(kWebKitErrorFrameLoadInterrupted, kWebKitErrorDomain,
                        "Frame load interrupted");
        }
    }
    fetch(decision.next, generation);
    return true;
}

void WebView::didReceive(std::uint64_t generation, const std::string& finalURL,
                         const std::string& body) {
    // The request is done, so a later cancel has nothing to stop. Given strings come through here
    // too, with no operation to release.
    operation_.reset();
    // Redirects were asked for one hop at a time (followRedirect): this is the page.
    parseAndShow(generation, body, finalURL.empty() ? request_.URL() : finalURL);
}

void WebView::parseAndShow(std::uint64_t generation, std::string html, std::string pageURL) {
    // Parsing a page is the longest step of a load: it runs on a worker, and its result
    // is shown only if this load is still the current one.
    auto alive = alive_;
    // The worker does not touch the view: `this` is only carried along to the main thread, where
    // the flag is tested first.
    foundation::dispatch::global(
        [this, alive, generation, html = std::move(html), pageURL = std::move(pageURL)]() mutable {
            std::string failure;
            // Held by a shared pointer so that the closure can pass to the main thread without
            // copying the blocks.
            auto document = std::make_shared<WebDocument>(WebDocument::parse(html, &failure));
            foundation::dispatch::main([this, alive, generation, document, pageURL, failure] {
                if (!*alive || generation != generation_)
                    return;
                // Set when the parser could not be loaded; the page shown before stays in place.
                if (!failure.empty()) {
                    failLoad(generation,
                             foundation::Error(kWebKitErrorDomain, kWebKitErrorCannotShowURL,
                                               Json{{foundation::kLocalizedDescriptionKey, failure},
                                                    {"NSErrorFailingURLStringKey", pageURL}}));
                    return;
                }
                finishLoad(std::move(*document), pageURL);
                if (!*alive || generation != generation_)
                    return;
                // Cleared once the page is in place and before the delegate is told, so that a
                // load started from its callback does not cancel this finished one.
                loading_ = false;
                if (auto d = delegate())
                    d->webViewDidFinishLoad(*this);
            });
        });
}

std::size_t WebView::maximumPageBytes() {
    const double limit =
        foundation::Config::shared().number("web.maximumPageBytes", kDefaultMaximumPageBytes);
    // Zero or less in the setting turns the limit off. The upper bound is there because converting
    // a double too large for size_t is undefined.
    return limit > 0 ? static_cast<std::size_t>(std::min(limit, 1e18)) : 0;
}

void WebView::finishLoad(WebDocument document, const std::string& pageURL) {
    document_ = std::move(document);
    pageURL_ = pageURL;
    touchCalloutDisabled_ = false;
    userSelectDisabled_ = false;
    // Forces relayout() to run; the width is often unchanged, and the new document would otherwise
    // stay without positions.
    laidOutWidth_ = -1;
    relayout();
    // After relayout(), because the range of the scroll position and the anchor offsets come from
    // the new layout.
    setScrollOffset(0);
    if (auto fragment = fragmentOf(pageURL)) {
        if (auto offset = document_.anchorOffset(*fragment))
            setScrollOffset(*offset * zoomScale());
    }
    // Keeps the request as first made, so going back to a redirected page follows its redirects
    // again.
    HistoryEntry entry{request_, pendingHTML_};
    if (pendingHistoryTarget_ >= 0 && pendingHistoryTarget_ < long(history_.size())) {
        // Reload, back and forward land on an existing entry and replace it; the entries after it
        // stay.
        historyIndex_ = pendingHistoryTarget_;
        history_[std::size_t(historyIndex_)] = entry;
    } else {
        // A new page cuts off the forward entries: with A, B, C and the index at B, loading D
        // leaves A, B, D. At the first load the index is -1, so the list is cut to nothing and the
        // index becomes 0.
        history_.resize(std::size_t(historyIndex_ + 1));
        history_.push_back(entry);
        historyIndex_ = long(history_.size()) - 1;
    }
    pendingHTML_.reset();
    pendingHistoryTarget_ = -1;
    setNeedsDisplay();
}

// Ends the load without touching the document or the history, so the earlier page stays usable.
void WebView::failLoad(std::uint64_t generation, const foundation::Error& error) {
    if (generation != generation_)
        return;
    operation_.reset();
    // Cleared before the delegate is told, so that a load started from its callback finds nothing
    // to cancel.
    loading_ = false;
    pendingHTML_.reset();
    if (auto d = delegate())
        d->webViewDidFailLoadWithError(*this, error);
}

void WebView::cancelCurrentLoad() {
    // Without a load under way the delegate hears nothing.
    if (!loading_)
        return;
    std::uint64_t generation = generation_;
    if (operation_) {
        operation_->cancel();
        operation_.reset();
    }
    failLoad(generation,
             foundation::Error(foundation::kURLErrorDomain, foundation::kURLErrorCancelled,
                               Json{{foundation::kLocalizedDescriptionKey, "cancelled"},
                                    {"NSErrorFailingURLStringKey", request_.URL()}}));
    // Whatever was posted for the cancelled load is ignored from now on.
    ++generation_;
}

void WebView::stopLoading() {
    cancelCurrentLoad();
}

void WebView::setScalesPageToFit(bool on) {
    if (scalesPageToFit_ == on)
        return;
    scalesPageToFit_ = on;
    // The bounds have not changed, so without this relayout() would return at once.
    laidOutWidth_ = -1;
    relayout();
}

// View points per page unit. A view 320 wide shows a desktop page at 320 / 980, about 0.33. Pages
// that ask for the device's width, and views of 980 or more, stay at 1.
double WebView::zoomScale() const {
    double width = bounds().width();
    if (!scalesPageToFit_ || document_.fitsDeviceWidth() || width <= 0 ||
        width >= kDesktopPageWidth)
        return 1.0;
    return width / kDesktopPageWidth;
}

void WebView::relayout() {
    double width = bounds().width();
    // Keeps repeated layout passes cheap. Whoever changes the document or the zoom at the same
    // width has to reset laidOutWidth_ first.
    if (width == laidOutWidth_)
        return;
    laidOutWidth_ = width;
    double zoom = zoomScale();
    // At width 320 and zoom 320 / 980 the page is laid out 980 wide; a content height of 3000 then
    // takes about 980 points in the scroll view.
    document_.layout(std::max(1.0, width / zoom));
    Size size{width, document_.contentHeight() * zoom};
    pageView_->setFrame(Rect(0, 0, size.width, size.height));
    scrollView_->setContentSize(size);
    pageView_->setNeedsDisplay();
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    // Catches changes of the view's width, which alter the line breaks and, for desktop pages, the
    // zoom.
    relayout();
}

double WebView::contentHeight() const {
    // In view points, unlike the height the script queries below return, which is in page units.
    return document_.contentHeight() * zoomScale();
}

double WebView::scrollOffset() const {
    return scrollView_->contentOffset().y;
}

void WebView::setScrollOffset(double offset) {
    // Content shorter than the view would give a negative maximum, and std::clamp() needs its
    // upper bound at or above the lower. Content of 600 in a view of 480 scrolls by up to 120.
    double maxOffset = std::max(0.0, contentHeight() - scrollView_->bounds().height());
    scrollView_->setContentOffset(
        Point{scrollView_->contentOffset().x, std::clamp(offset, 0.0, maxOffset)});
}

std::string WebView::pageBaseURL() const {
    // Until a first page has been shown, the address of the request stands in.
    return pageURL_.empty() ? request_.URL() : pageURL_;
}

// In the order of the document's links, so that a position here is also the index tapLink() and
// pointOfLink() take.
std::vector<std::string> WebView::linkURLs() const {
    std::vector<std::string> urls;
    for (const auto& link : document_.links()) {
        urls.push_back(resolveLink(pageBaseURL(), link.href));
    }
    return urls;
}

std::optional<Point> WebView::pointOfLink(std::size_t index) const {
    auto rect = document_.linkRect(index);
    if (!rect)
        return std::nullopt;
    double zoom = zoomScale();
    // The centre of the link's first character, which lies on the link even where its text wraps
    // over several lines.
    Point pagePoint{rect->x() + rect->width() / 2, rect->y() + rect->height() / 2};
    // In the web view's coordinates: scaled, less the scroll position.
    return pageView_->convertPointToView(Point{pagePoint.x * zoom, pagePoint.y * zoom},
                                         static_cast<const View*>(this));
}

void WebView::tapLink(std::size_t index) {
    if (index >= document_.links().size())
        return;
    const auto& link = document_.links()[index];
    // A link meant for a new window does nothing until its target is removed, which the script
    // known to blankTargetRewrite() does.
    if (link.target && *link.target == "_blank")
        return;
    net::URLRequest request(resolveLink(pageBaseURL(), link.href));
    navigate(request, WebViewNavigationType::LinkClicked, std::nullopt, -1);
}

void WebView::pageTouchBegan(Point location) {
    touchStart_ = location;
}

void WebView::pageTouchEnded(Point end) {
    // Measured before the division by the zoom, so the slop is the same distance on the screen at
    // any scale.
    if (std::hypot(end.x - touchStart_.x, end.y - touchStart_.y) > kTapSlop)
        return;
    double zoom = zoomScale();
    // At zoom 320 / 980 a touch at x = 160 is page position 490.
    auto link = document_.linkAt(Point{end.x / zoom, end.y / zoom});
    if (link)
        tapLink(*link);
}

void WebView::drawPage() {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    // The saved state keeps the scale from reaching whatever is drawn next in the same context.
    context->save();
    double zoom = zoomScale();
    if (zoom != 1.0)
        context->scaleBy(zoom, zoom);
    document_.draw(*context);
    context->restore();
}

// No script is run: after squeezing, the text is compared with a handful of known ones, and
// anything else gives an empty string.
std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    std::string s = squeeze(script);
    if (s == "document.title")
        return document_.title();
    if (s == "document.height" || s == "document.documentElement.clientHeight" ||
        s == "document.body.scrollHeight" || s == "document.documentElement.scrollHeight" ||
        s == "document.body.offsetHeight") {
        // The bounds may have changed since the last layout pass, and the height depends on them.
        relayout();
        return integerText(document_.contentHeight());
    }
    if (s == blankTargetRewrite()) {
        document_.removeLinkTargets("_blank");
        return "";
    }
    if (s == "document.body.style.webkitTouchCallout='none'") {
        touchCalloutDisabled_ = true;
        // The value the assignment itself would have in JavaScript.
        return "none";
    }
    if (s == "document.documentElement.style.webkitUserSelect='none'") {
        userSelectDisabled_ = true;
        return "none";
    }
    return "";
}

}  // namespace ui
