#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLString.h"
#include "platform/ui/Touch.h"

namespace ui {
namespace {

// The width a page without a device-width viewport is laid out at when scaled to fit.
constexpr double kDesktopPageWidth = 980;
// A finger that moves further than this between down and up scrolls, it does not tap.
constexpr double kTapSlop = 10;
constexpr long kURLErrorUnsupportedURL = -1002;

// Scripts compared without their white space and without a final semicolon, so that
// formatting does not matter.
std::string squeeze(const std::string& script) {
    std::string out;
    for (char c : script) {
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    while (!out.empty() && out.back() == ';') out.pop_back();
    return out;
}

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

std::optional<std::string> fragmentOf(const std::string& url) {
    auto hash = url.find('#');
    if (hash == std::string::npos) return std::nullopt;
    return url.substr(hash + 1);
}

// A link's address against the page's. A reference of a fragment alone stays in the page
// (RFC 3986 §5.2.2 keeps the base's path and query for it).
std::string resolveLink(const std::string& base, const std::string& href) {
    if (!href.empty() && href[0] == '#') return withoutFragment(base) + href;
    auto resolved = net::URLString::resolve(base, href);
    return resolved ? *resolved : href;
}

std::string integerText(double value) { return std::to_string(static_cast<long long>(std::lround(value))); }

}  // namespace

WebView::WebView() { setBackgroundColor(graphics::Color::white()); }

WebView::WebView(const Rect& frame) : View(frame) { setBackgroundColor(graphics::Color::white()); }

WebView::~WebView() {
    *alive_ = false;
    if (operation_) operation_->cancel();
}

void WebView::loadRequest(const net::URLRequest& request) {
    navigate(request, WebViewNavigationType::Other, std::nullopt, -1);
}

void WebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
    navigate(net::URLRequest(baseURL && !baseURL->empty() ? *baseURL : "about:blank"), WebViewNavigationType::Other,
             html, -1);
}

void WebView::reload() {
    if (historyIndex_ < 0) return;
    const HistoryEntry entry = history_[std::size_t(historyIndex_)];
    navigate(entry.request, WebViewNavigationType::Reload, entry.html, historyIndex_);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    const HistoryEntry entry = history_[std::size_t(historyIndex_ - 1)];
    navigate(entry.request, WebViewNavigationType::BackForward, entry.html, historyIndex_ - 1);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    const HistoryEntry entry = history_[std::size_t(historyIndex_ + 1)];
    navigate(entry.request, WebViewNavigationType::BackForward, entry.html, historyIndex_ + 1);
}

void WebView::navigate(const net::URLRequest& request, WebViewNavigationType type, std::optional<std::string> html,
                       long historyTarget) {
    auto alive = alive_;
    if (auto d = delegate()) {
        if (!d->webViewShouldStartLoadWithRequest(*this, request, type)) return;
        if (!*alive) return;
    }
    // A link to a place in the page shown only scrolls there.
    auto fragment = fragmentOf(request.URL());
    if (!html && fragment && !pageURL_.empty() && !loading_ &&
        withoutFragment(request.URL()) == withoutFragment(pageURL_) && type == WebViewNavigationType::LinkClicked) {
        if (auto offset = document_.anchorOffset(*fragment)) setScrollOffset(*offset * zoomScale());
        return;
    }
    startLoad(request, std::move(html), historyTarget);
}

void WebView::startLoad(const net::URLRequest& request, std::optional<std::string> html, long historyTarget) {
    cancelCurrentLoad();
    auto alive = alive_;
    request_ = request;
    pendingHTML_ = html;
    pendingHistoryTarget_ = historyTarget;
    loading_ = true;
    std::uint64_t generation = ++generation_;
    if (auto d = delegate()) {
        d->webViewDidStartLoad(*this);
        if (!*alive || generation != generation_) return;
    }

    std::string url = request.URL();
    std::string scheme = net::URLString::scheme(url);
    if (html || url == "about:blank") {
        std::string page = html ? *html : std::string();
        foundation::RunLoop::main().post([this, alive, generation, url, page] {
            if (*alive && generation == generation_) didReceive(generation, url, page);
        });
        return;
    }
    if (scheme != "http" && scheme != "https" && scheme != "data") {
        foundation::Error error(foundation::kURLErrorDomain, kURLErrorUnsupportedURL,
                                Json{{foundation::kLocalizedDescriptionKey, "unsupported URL"},
                                     {"NSErrorFailingURLStringKey", url}});
        foundation::RunLoop::main().post([this, alive, generation, error] {
            if (*alive && generation == generation_) failLoad(generation, error);
        });
        return;
    }
    net::URLRequest outgoing = request;
    if (request.cachePolicy() != net::URLRequestCachePolicy::UseProtocolCachePolicy &&
        request.cachePolicy() != net::URLRequestCachePolicy::ReturnCacheDataElseLoad &&
        request.cachePolicy() != net::URLRequestCachePolicy::ReturnCacheDataDontLoad &&
        !request.valueForHTTPHeaderField("Cache-Control")) {
        // Nothing is cached here; the header asks caches on the way not to answer either.
        outgoing.setValue(std::string("no-cache"), "Cache-Control");
    }
    auto operation = net::HTTPRequestOperation::make(outgoing);
    // Error pages are pages too.
    operation->setAcceptableStatusCodes(100, 599);
    operation->setCompletionBlockWithSuccess(
        [this, alive, generation](net::HTTPRequestOperation& op) {
            if (!*alive || generation != generation_) return;
            std::string finalURL = op.response() ? op.response()->URL() : op.request().URL();
            didReceive(generation, finalURL, op.responseString());
        },
        [this, alive, generation](net::HTTPRequestOperation&, const foundation::Error& error) {
            if (!*alive || generation != generation_) return;
            failLoad(generation, error);
        });
    operation_ = operation;
    operation->start();
}

void WebView::didReceive(std::uint64_t generation, const std::string& finalURL, const std::string& body) {
    operation_.reset();
    auto alive = alive_;
    // A redirect is a navigation of its own, which the delegate may refuse.
    if (!pendingHTML_ && !finalURL.empty() && withoutFragment(finalURL) != withoutFragment(request_.URL())) {
        if (auto d = delegate()) {
            net::URLRequest redirected(finalURL, request_.timeoutInterval(), request_.cachePolicy());
            bool allowed = d->webViewShouldStartLoadWithRequest(*this, redirected, WebViewNavigationType::Other);
            if (!*alive || generation != generation_) return;
            if (!allowed) {
                failLoad(generation, foundation::Error(kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted,
                                                       Json{{foundation::kLocalizedDescriptionKey,
                                                             "Frame load interrupted"},
                                                            {"NSErrorFailingURLStringKey", finalURL}}));
                return;
            }
        }
    }
    finishLoad(body, finalURL.empty() ? request_.URL() : finalURL);
    if (!*alive || generation != generation_) return;
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::finishLoad(const std::string& html, const std::string& pageURL) {
    document_ = WebDocument::parse(html);
    pageURL_ = pageURL;
    touchCalloutDisabled_ = false;
    userSelectDisabled_ = false;
    laidOutWidth_ = -1;
    relayout();
    setScrollOffset(0);
    if (auto fragment = fragmentOf(pageURL)) {
        if (auto offset = document_.anchorOffset(*fragment)) setScrollOffset(*offset * zoomScale());
    }
    HistoryEntry entry{request_, pendingHTML_};
    if (pendingHistoryTarget_ >= 0 && pendingHistoryTarget_ < long(history_.size())) {
        historyIndex_ = pendingHistoryTarget_;
        history_[std::size_t(historyIndex_)] = entry;
    } else {
        history_.resize(std::size_t(historyIndex_ + 1));
        history_.push_back(entry);
        historyIndex_ = long(history_.size()) - 1;
    }
    pendingHTML_.reset();
    pendingHistoryTarget_ = -1;
    setNeedsDisplay();
}

void WebView::failLoad(std::uint64_t generation, const foundation::Error& error) {
    if (generation != generation_) return;
    operation_.reset();
    loading_ = false;
    pendingHTML_.reset();
    if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

void WebView::cancelCurrentLoad() {
    if (!loading_) return;
    std::uint64_t generation = generation_;
    if (operation_) {
        operation_->cancel();
        operation_.reset();
    }
    failLoad(generation, foundation::Error(foundation::kURLErrorDomain, foundation::kURLErrorCancelled,
                                           Json{{foundation::kLocalizedDescriptionKey, "cancelled"},
                                                {"NSErrorFailingURLStringKey", request_.URL()}}));
    // Whatever was posted for the cancelled load is ignored from now on.
    ++generation_;
}

void WebView::stopLoading() { cancelCurrentLoad(); }

void WebView::setScalesPageToFit(bool on) {
    if (scalesPageToFit_ == on) return;
    scalesPageToFit_ = on;
    laidOutWidth_ = -1;
    relayout();
}

double WebView::zoomScale() const {
    double width = bounds().width();
    if (!scalesPageToFit_ || document_.fitsDeviceWidth() || width <= 0 || width >= kDesktopPageWidth) return 1.0;
    return width / kDesktopPageWidth;
}

void WebView::relayout() {
    double width = bounds().width();
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    document_.layout(std::max(1.0, width / zoomScale()));
    setNeedsDisplay();
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    relayout();
}

double WebView::contentHeight() const { return document_.contentHeight() * zoomScale(); }

void WebView::setScrollOffset(double offset) {
    double maxOffset = std::max(0.0, contentHeight() - bounds().height());
    Rect b = bounds();
    b.origin.y = std::clamp(offset, 0.0, maxOffset);
    setBounds(b);
}

std::string WebView::pageBaseURL() const { return pageURL_.empty() ? request_.URL() : pageURL_; }

std::vector<std::string> WebView::linkURLs() const {
    std::vector<std::string> urls;
    for (const auto& link : document_.links()) {
        urls.push_back(resolveLink(pageBaseURL(), link.href));
    }
    return urls;
}

std::optional<Point> WebView::pointOfLink(std::size_t index) const {
    auto rect = document_.linkRect(index);
    if (!rect) return std::nullopt;
    double zoom = zoomScale();
    Point pagePoint{rect->x() + rect->width() / 2, rect->y() + rect->height() / 2};
    // In the view's own coordinates: scaled, less the scroll position.
    return Point{pagePoint.x * zoom - bounds().x(), pagePoint.y * zoom - bounds().y()};
}

void WebView::tapLink(std::size_t index) {
    if (index >= document_.links().size()) return;
    const auto& link = document_.links()[index];
    if (link.target && *link.target == "_blank") return;
    net::URLRequest request(resolveLink(pageBaseURL(), link.href));
    navigate(request, WebViewNavigationType::LinkClicked, std::nullopt, -1);
}

void WebView::touchesBegan(const TouchSet& touches, const Event* event) {
    if (touches.empty()) return;
    touchStart_ = touches.front()->locationInView(this);
}

void WebView::touchesEnded(const TouchSet& touches, const Event* event) {
    if (touches.empty()) return;
    Point end = touches.front()->locationInView(this);
    if (std::hypot(end.x - touchStart_.x, end.y - touchStart_.y) > kTapSlop) return;
    double zoom = zoomScale();
    // Touch locations are in bounds coordinates, which include the scroll position.
    auto link = document_.linkAt(Point{end.x / zoom, end.y / zoom});
    if (link) tapLink(*link);
}

void WebView::drawRect(const Rect& rect) {
    graphics::Context* context = graphics::Context::current();
    if (!context) return;
    relayout();
    context->save();
    double zoom = zoomScale();
    if (zoom != 1.0) context->scaleBy(zoom, zoom);
    document_.draw(*context);
    context->restore();
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    std::string s = squeeze(script);
    if (s == "document.title") return document_.title();
    if (s == "document.height" || s == "document.documentElement.clientHeight" ||
        s == "document.body.scrollHeight" || s == "document.documentElement.scrollHeight" ||
        s == "document.body.offsetHeight") {
        relayout();
        return integerText(document_.contentHeight());
    }
    if (s == blankTargetRewrite()) {
        document_.removeLinkTargets("_blank");
        return "";
    }
    if (s == "document.body.style.webkitTouchCallout='none'") {
        touchCalloutDisabled_ = true;
        return "none";
    }
    if (s == "document.documentElement.style.webkitUserSelect='none'") {
        userSelectDisabled_ = true;
        return "none";
    }
    return "";
}

}  // namespace ui
