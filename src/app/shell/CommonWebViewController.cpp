/*
 * Shows one web page below the top bars and keeps the network indicator in step with its loading.
 * The address has to be set before the view loads, as viewDidLoad() starts the request from it.
 * From then on the web view's callbacks switch the indicator, until the screen leaves and lets go
 * of them.
 */
#include "app/shell/CommonWebViewController.h"

#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

namespace {

void showNetworkActivity(bool visible) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(visible);
}

}  // namespace

// The web view is null if the screen was never shown. Otherwise it may outlive the screen, since
// webView() shares it, and must not call back into it.
CommonWebViewController::~CommonWebViewController() {
    if (webView_)
        webView_->setDelegate(nullptr);
}

void CommonWebViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    root->setBackgroundColor(graphics::Color::white());
    webView_ = std::make_shared<ui::WebView>(root->bounds());
    root->addSubview(webView_);
    setView(root);
}

void CommonWebViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseButton();
    webView_->setDelegate(self<CommonWebViewController>());
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                  ui::ViewAutoresizingFlexibleHeight);
    webView_->setScalesPageToFit(true);
    webView_->loadRequest(net::URLRequest(openURL_));
}

void CommonWebViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    // The screen lies under the bars; the page starts below them.
    if (auto web = webView()) {
        // With bounds 568 high and bars of 64, the page starts at 64 and is 504 high, so its lower
        // edge stays at the bottom.
        ui::Rect frame = view()->bounds();
        double top = LRVUtilities::topBarsHeight(*this);
        frame.origin.y += top;
        frame.size.height -= top;
        web->setFrame(frame);
    }
}

void CommonWebViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    if (navigation && navigation->isNavigationBarHidden())
        navigation->setNavigationBarHidden(false, true);
}

void CommonWebViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // No finish or failure is reported after this, so the indicator has to be switched off here,
    // or a page left half loaded would keep it on.
    webView_->setDelegate(nullptr);
    showNetworkActivity(false);
}

void CommonWebViewController::webViewDidStartLoad(ui::WebView&) {
    showNetworkActivity(true);
}

void CommonWebViewController::webViewDidFinishLoad(ui::WebView&) {
    showNetworkActivity(false);
}

void CommonWebViewController::webViewDidFailLoadWithError(ui::WebView&, const foundation::Error&) {
    showNetworkActivity(false);
}
