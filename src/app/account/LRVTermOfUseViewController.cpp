/*
 * Shows the terms in a web view and turns two marked links in them into steps inside the app. Each
 * appearance sets the delegate and then loads the page; the delegate lets that load through but
 * stops every clicked link. A policy link leads to a segue, while a refresh link starts an account
 * check whose answer may come after the page has gone. Disappearing takes the delegate off again,
 * so the web view no longer reports to a page that is out of sight.
 */
#include "app/account/LRVTermOfUseViewController.h"

#include "app/account/SettingMailCheckViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

namespace {

// Compares whole names, so a host that merely begins with "localhost" does not count as this
// machine.
bool isThisMachine(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

}  // namespace

std::shared_ptr<LRVTermOfUseViewController>
LRVTermOfUseViewController::defaultTermOfUseViewController() {
    auto storyboard =
        ui::Storyboard::storyboardWithName(LRVRegistrationNavigationController::kStoryboardName);
    // Null when the storyboard is not found or the scene is of another class, so callers have to
    // check the result.
    auto page = std::dynamic_pointer_cast<LRVTermOfUseViewController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier)
                   : nullptr);
    if (page)
        page->setTransitionType(TransitionTypePresent);
    return page;
}

std::string LRVTermOfUseViewController::termsURL() {
    std::string url = URLLinkManager::productSiteURL() + "/sp_terms.html";
    auto parsed = foundation::URL::parse(url);
    if (url.starts_with("http://") && !(parsed && isThisMachine(parsed->host())))
        url.replace(0, 4, "https");
    return url;
}

LRVTermOfUseViewController::LRVTermOfUseViewController(AccountPorts ports)
    : ports_(std::move(ports)) {}

LRVTermOfUseViewController::~LRVTermOfUseViewController() = default;

void LRVTermOfUseViewController::loadView() {
    auto root = makeRootView(graphics::Color::white());
    webview_ = std::make_shared<ui::WebView>(root->bounds());
    root->addSubview(webview_);
}

void LRVTermOfUseViewController::viewWillAppear(bool animated) {
    LRVSNSViewController::viewWillAppear(animated);
    // Set before loadHTML, so that the answers about links and the end of the load already reach
    // this page.
    webview_->setDelegate(self<LRVTermOfUseViewController>());
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    localize();
    loadHTML();
}

void LRVTermOfUseViewController::viewDidDisappear(bool animated) {
    webview_->setDelegate(nullptr);
    LRVSNSViewController::viewDidDisappear(animated);
}

void LRVTermOfUseViewController::viewDidLayoutSubviews() {
    LRVSNSViewController::viewDidLayoutSubviews();
    ui::Rect bounds = view()->bounds();
    double top = topBarsHeight();
    // The page starts below the top bars and loses their height: with a view 568 high and bars of
    // 64, it is 504 high.
    webview_->setFrame({0, top, bounds.width(), bounds.height() - top});
}

void LRVTermOfUseViewController::loadHTML() {
    webview_->loadRequest(net::URLRequest(termsURL()));
}

void LRVTermOfUseViewController::localize() {
    setTitle(foundation::localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE"));
}

bool LRVTermOfUseViewController::webViewShouldStartLoadWithRequest(
    ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    // Loads that are not clicks, the page's own first load among them, go ahead. Stopping them
    // would leave the view blank.
    if (navigationType != ui::WebViewNavigationType::LinkClicked)
        return true;
    const std::string& url = request.URL();
    // The marker may stand anywhere in the address. It is tested before the refresh marker, so a
    // link that carried both would open the policy.
    if (url.find(kPolicyMarker) != std::string::npos) {
        performSegueWithIdentifier("PrivacyTransition", {});
        ports_.log->stamp(UsageEvent::SignUpPrivacyPolicyTapped, Json());
        return false;
    }
    if (url.find(kAccountRefreshMarker) != std::string::npos)
        openAccountRefresh();
    // Reached by the refresh link and by links with no marker; the latter do nothing at all, which
    // keeps the view on the terms.
    return false;
}

void LRVTermOfUseViewController::openAccountRefresh() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    // The check can outlast the page, so the callback holds it weakly and does not keep a closed
    // page alive.
    std::weak_ptr<LRVTermOfUseViewController> weak = self<LRVTermOfUseViewController>();
    LRVAccountManager::checkSNSAccountIfEmailAddressVerifiedWithCompletion(
        [weak](const std::optional<std::string>& address) {
            // Comes before any test of the page, because the overlay must go away even when the
            // page is gone. Otherwise it would stay up with nothing left to remove it.
            ui::ProgressOverlay::dismiss();
            if (!address) {
                showAlertWithMessage(foundation::localizedString("TERMOFUSE_REFREAH_ALERT_BODY"));
                return;
            }
            // The refresh deletes the member's posts: the password is asked for first.
            auto screen = weak.lock();
            auto navigation = screen ? screen->navigationController() : nullptr;
            // Needs both the page and its navigation controller; if the user has left meanwhile,
            // the verified address is dropped and no screen opens.
            if (navigation)
                SettingMailCheckViewController::pushForRefresh(*navigation, *address);
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

void LRVTermOfUseViewController::webViewDidFinishLoad(ui::WebView& webView) {
    disableTextSelection(webView);
}

void LRVTermOfUseViewController::disableTextSelection(ui::WebView& webView) {
    // The styles belong to the loaded document, so a new load starts without them and they have to
    // be set again.
    webView.stringByEvaluatingJavaScriptFromString(
        "document.body.style.webkitTouchCallout='none';");
    webView.stringByEvaluatingJavaScriptFromString(
        "document.documentElement.style.webkitUserSelect='none';");
}
