/*
 * Shows one web page in a screen with a title and a close button, and decides what becomes of a
 * tapped link. The hand-over has to set the address before the screen appears, because
 * viewWillAppear builds the request from it. The delegate is attached just before loading and
 * dropped when the screen disappears or is destroyed. While it is attached, its callbacks drive
 * the network indicator, the title and the handling of links.
 */
#include "app/uikit/PushContentsViewController.h"

#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/UIWebView+Helper.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Text.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"

// The hand-over is accepted on each call, before the early return, while the navigation scene is
// added just when the screen's own scene was newly registered.
void PushContentsViewController::registerScene() {
    ScreenHandOver::accept(&PushContentsViewController::receive);
    if (!BaseScreenSupport::registerSceneOnce<PushContentsViewController>(kStoryboardName,
                                                                          kStoryboardIdentifier))
        return;
    BaseScreenSupport::registerNavigationScene(kStoryboardName, kNavigationIdentifier,
                                               kStoryboardIdentifier);
}

void PushContentsViewController::receive(const PushContentsHandOver& handOver) {
    setContentsUrl(handOver.contentsUrl);
    // An empty completion leaves an earlier one in place, whereas the address is replaced each
    // time.
    if (handOver.linkCompletion)
        setLinkCompletion(handOver.linkCompletion);
}

PushContentsViewController::~PushContentsViewController() {
    // webView_ is weak, so the lock gives nothing once the view is gone. A web view that outlives
    // the screen must not go on calling it.
    if (auto web = webView_.lock())
        web->setDelegate(nullptr);
}

void PushContentsViewController::loadView() {
    webView_ = Helper::installWebPageView(*this);
}

void PushContentsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto web = webView()) {
        web->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                 ui::ViewAutoresizingFlexibleHeight);
        web->setScalesPageToFit(true);
    }
    setCloseButton();
}

void PushContentsViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    // The screen lies under the bars; the page starts below them.
    if (auto web = webView())
        web->setFrame(LRVUtilities::boundsBelowTopBars(*this));
}

void PushContentsViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    auto web = webView();
    if (!web)
        return;
    // Requested anew at each appearance and past the local cache, so coming back to the screen
    // loads the page again.
    net::URLRequest request(contentsUrl_, kTimeout,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // Set before the load starts, so that its first callbacks reach this screen.
    web->setDelegate(self<PushContentsViewController>());
    web->loadRequest(request);
}

void PushContentsViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    if (auto web = webView())
        web->setDelegate(nullptr);
}

void PushContentsViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    tapClose(sender);
}

void PushContentsViewController::tapClose(const std::shared_ptr<ui::Object>&) {
    dismissViewControllerAnimated(true);
}

bool PushContentsViewController::webViewShouldStartLoadWithRequest(
    ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    // Loads that are not tapped links, such as the request made in viewWillAppear, go ahead in the
    // page.
    if (navigationType != ui::WebViewNavigationType::LinkClicked)
        return true;
    // The marker may stand anywhere in the address, so a link ending in "tips/local#camera" counts
    // as well.
    if (foundation::text::contains(request.URL(), "local#camera")) {
        // Copied into the closure because it runs after the dismissal, when the screen itself may
        // be gone. The completion comes first, then the unanimated switch to the camera.
        auto completion = linkCompletion_;
        dismissViewControllerAnimated(true, [completion] {
            if (completion)
                completion();
            RootSceneNavigation::switchSceneWithSceneType(
                RootSceneNavigation::LRVRootSceneTypeCamera, 0, false, nullptr);
            UserLogManager::sharedManager().stamp(UsageEvent::TipsCameraTapped,
                                                  Json{{"view_type", "0"}});
        });
    } else {
        ui::Application::sharedApplication().openURL(request.URL());
    }
    return false;
}

void PushContentsViewController::webViewDidStartLoad(ui::WebView&) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(true);
}

void PushContentsViewController::webViewDidFinishLoad(ui::WebView& webView) {
    // Both styles belong to the loaded document, so they are set after each load: the first turns
    // off the long-press callout, the second the selection of text.
    webView.stringByEvaluatingJavaScriptFromString(
        "document.body.style.webkitTouchCallout='none';");
    webView.stringByEvaluatingJavaScriptFromString(
        "document.documentElement.style.webkitUserSelect='none';");
    std::string title = webView.stringByEvaluatingJavaScriptFromString("document.title");
    setTitle(title);
    navigationItem()->setTitleView(BaseScreenSupport::navigationTitleLabel(title));
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
}

void PushContentsViewController::webViewDidFailLoadWithError(ui::WebView&,
                                                             const foundation::Error&) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
}
