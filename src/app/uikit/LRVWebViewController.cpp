#include "app/uikit/LRVWebViewController.h"

#include <algorithm>

#include "app/support/ErrorManager.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/UIWebView+Helper.h"
#include "platform/graphics/Image.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/WebView.h"

LRVWebViewController::LRVWebViewController(std::string URL, bool disableCaching,
                                           Completion completion)
    : URL_(std::move(URL)), disableCaching_(disableCaching), completion_(std::move(completion)) {
    setTitle(URL_);
    // The item lives in this screen's navigation item, so it never outlives the screen.
    navigationItem()->setLeftBarButtonItem(LRVUtilities::barButtonItemWithImage(
        graphics::Image::named("s_header_btn_close"),
        [this](ui::BarButtonItem& item, const ui::Event*) { closeBarButtonItemTapped(item); }));
    if (auto button = navigationItem()->leftBarButtonItem()->customView())
        button->setAccessibilityLabel(std::string("Close"));
}

LRVWebViewController::~LRVWebViewController() {
    if (auto view = webView_.lock())
        view->setDelegate(nullptr);
}

void LRVWebViewController::loadView() {
    webView_ = Helper::installWebPageView(*this);
}

void LRVWebViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto web = webView())
        web->setAlpha(0);
    loadPage();
}

void LRVWebViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    auto web = webView();
    if (!web)
        return;
    // The screen lies under the bars; the page starts below them.
    ui::Rect frame = LRVUtilities::boundsBelowTopBars(*this);
    auto tabBar = MainTabNavigation::of(*this);
    if (tabBar && !tabBar->tabBarHidden())
        frame.size.height -= MainTabNavigation::kTabViewHeight;
    web->setFrame(frame);
}

void LRVWebViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto web = webView();
    if (!web)
        return;
    web->setDelegate(self<LRVWebViewController>());
    // A page that finished while the screen was still coming in had nobody to tell: it
    // would stay hidden for ever. It is handled now, as if it had just finished.
    if (!web->isLoading() && web->alpha() <= 0)
        webViewDidFinishLoad(*web);
}

void LRVWebViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto web = webView())
        web->setDelegate(nullptr);
    ui::ProgressOverlay::dismiss();
    stopLoading();
}

void LRVWebViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    if (auto web = webView())
        web->setDelegate(nullptr);
}

bool LRVWebViewController::webViewShouldStartLoadWithRequest(
    ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    return shouldLoadRequest(request, navigationType);
}

void LRVWebViewController::webViewDidStartLoad(ui::WebView&) {
    setNumberOfLoadingResources(numberOfLoadingResources_ + 1);
}

void LRVWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    webView.stringByEvaluatingJavaScriptFromString(kBlankTargetScript);
    setNumberOfLoadingResources(numberOfLoadingResources_ - 1);
    fadeIn();
    std::weak_ptr<ui::WebView> weak = webView_;
    didLoadRequest(webView.request(), [weak](const std::string& script) {
        auto view = weak.lock();
        return view ? view->stringByEvaluatingJavaScriptFromString(script) : std::string();
    });
}

void LRVWebViewController::webViewDidFailLoadWithError(ui::WebView&,
                                                       const foundation::Error& error) {
    setNumberOfLoadingResources(numberOfLoadingResources_ - 1);
    fadeIn();
    bool interrupted = error.domain == ui::kWebKitErrorDomain &&
                       error.code == ui::kWebKitErrorFrameLoadInterrupted;
    bool cancelled =
        error.domain == foundation::kURLErrorDomain && error.code == foundation::kURLErrorCancelled;
    if (interrupted || cancelled)
        return;
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

void LRVWebViewController::setNumberOfLoadingResources(long count) {
    numberOfLoadingResources_ = std::max(0L, count);
    if (numberOfLoadingResources_ == 0)
        ui::ProgressOverlay::dismiss();
    else
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::None);
}

void LRVWebViewController::stopLoading() {
    setNumberOfLoadingResources(0);
    if (auto web = webView())
        web->stopLoading();
    // Nothing keeps web answers on this device, so there is no cached answer to drop.
}

void LRVWebViewController::loadPage() {
    net::URLRequest request(URL_);
    if (disableCaching_)
        request.setCachePolicy(net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    if (auto web = webView())
        web->loadRequest(request);
}

void LRVWebViewController::closeBarButtonItemTapped(ui::BarButtonItem&) {
    auto completion = completion_;
    dismissViewControllerAnimated(true, [completion] {
        if (completion)
            completion();
    });
}

bool LRVWebViewController::shouldLoadRequest(const net::URLRequest&, ui::WebViewNavigationType) {
    return true;
}

void LRVWebViewController::didLoadRequest(const net::URLRequest&, const JavascriptEvaluator&) {}

void LRVWebViewController::fadeIn() {
    auto web = webView();
    if (!web)
        return;
    std::weak_ptr<ui::WebView> weak = web;
    ui::View::animateWithDuration(kFadeDuration, [weak] {
        if (auto view = weak.lock())
            view->setAlpha(1);
    });
}
