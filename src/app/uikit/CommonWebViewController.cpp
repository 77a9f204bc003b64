/*
 * Shows one web page inside a navigation and keeps the network indicator in step with its loading.
 * The opener gets the navigation from instantiateNavigation() and sets the address before the view
 * loads, because viewDidLoad() starts the request. The web view reports back to this screen until
 * it disappears or is destroyed.
 */
#include "app/uikit/CommonWebViewController.h"

#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/UIWebView+Helper.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

void CommonWebViewController::registerScene() {
    // The navigation is registered together with the screen, so a screen already known means that
    // both are.
    if (!BaseScreenSupport::registerSceneOnce<CommonWebViewController>(kStoryboardName,
                                                                       kStoryboardIdentifier))
        return;
    BaseScreenSupport::registerNavigationScene(kStoryboardName, kNavigationIdentifier,
                                               kStoryboardIdentifier);
}

std::shared_ptr<ui::NavigationController> CommonWebViewController::instantiateNavigation() {
    // Registering first spares the callers any set-up; the result is null if the scene is not a
    // navigation controller.
    registerScene();
    return std::dynamic_pointer_cast<ui::NavigationController>(
        BaseScreenSupport::instantiate(kStoryboardName, kNavigationIdentifier));
}

CommonWebViewController::~CommonWebViewController() {
    // Null when the screen was never shown and its view never loaded.
    if (webView_)
        webView_->setDelegate(nullptr);
}

void CommonWebViewController::loadView() {
    webView_ = Helper::installWebPageView(*this);
}

void CommonWebViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseButton();
    // Set before the request starts, so that the start of the load is reported too.
    webView_->setDelegate(self<CommonWebViewController>());
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                  ui::ViewAutoresizingFlexibleHeight);
    webView_->setScalesPageToFit(true);
    // The address is read here once; a later setOpenURL() does not load anything by itself.
    webView_->loadRequest(net::URLRequest(openURL_));
}

void CommonWebViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    // The screen lies under the bars; the page starts below them.
    if (auto web = webView())
        web->setFrame(LRVUtilities::boundsBelowTopBars(*this));
}

void CommonWebViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    // The screen before this one may have hidden the bar.
    if (navigation && navigation->isNavigationBarHidden())
        navigation->setNavigationBarHidden(false, true);
}

void CommonWebViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // Detached before the indicator is switched off: a load still running could otherwise switch
    // it on again after the screen has gone.
    webView_->setDelegate(nullptr);
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
}

void CommonWebViewController::webViewDidStartLoad(ui::WebView&) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(true);
}

void CommonWebViewController::webViewDidFinishLoad(ui::WebView&) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
}

void CommonWebViewController::webViewDidFailLoadWithError(ui::WebView&, const foundation::Error&) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
}
