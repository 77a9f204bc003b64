/*
 * Shows a localized HTML text in a web view and decides where its links lead. Each appearance sets
 * the delegate, the title and the text anew, and each disappearance takes the delegate away, so
 * link and load callbacks belong to the time the page is on screen. A clicked link goes either to
 * the inquiry screens or to the device port.
 */
#include "app/account/LRVPrivacyViewController.h"

#include "app/account/LRVInquiryCategoriesViewController.h"
#include "app/account/LRVTermOfUseViewController.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Localization.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

std::shared_ptr<LRVPrivacyViewController> LRVPrivacyViewController::defaultPrivacyViewController() {
    auto storyboard =
        ui::Storyboard::storyboardWithName(LRVRegistrationNavigationController::kStoryboardName);
    // A missing storyboard, a missing scene and a scene of another class all end as null here, so
    // callers have to check the result.
    auto page = std::dynamic_pointer_cast<LRVPrivacyViewController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier)
                   : nullptr);
    if (page)
        page->setTransitionType(TransitionTypePresent);
    return page;
}

LRVPrivacyViewController::LRVPrivacyViewController(AccountPorts ports) : ports_(std::move(ports)) {}

LRVPrivacyViewController::~LRVPrivacyViewController() = default;

void LRVPrivacyViewController::loadView() {
    auto root = makeRootView(graphics::Color::white());
    webview_ = std::make_shared<ui::WebView>(root->bounds());
    root->addSubview(webview_);
}

void LRVPrivacyViewController::viewWillAppear(bool animated) {
    LRVSNSViewController::viewWillAppear(animated);
    // Set before loadHTML below, so that the end of that load reaches webViewDidFinishLoad.
    webview_->setDelegate(self<LRVPrivacyViewController>());
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    localize();
    loadHTML();
}

void LRVPrivacyViewController::viewDidDisappear(bool animated) {
    webview_->setDelegate(nullptr);
    LRVSNSViewController::viewDidDisappear(animated);
}

void LRVPrivacyViewController::viewDidLayoutSubviews() {
    LRVSNSViewController::viewDidLayoutSubviews();
    ui::Rect bounds = view()->bounds();
    double top = topBarsHeight();
    // With bounds 568 high and bars of 64, the page starts at 64 and is 504 high.
    webview_->setFrame({0, top, bounds.width(), bounds.height() - top});
}

void LRVPrivacyViewController::tapInquiry() {
    // Nothing is presented when the inquiry screens cannot be made.
    if (auto inquiry = LRVInquiryCategoriesViewController::
            inquiryCategoriesNavigationsControllerFromStoryBoard())
        presentViewController(inquiry, true);
}

void LRVPrivacyViewController::loadHTML() {
    // The policy's links to the site are written relative to it: they lead to the site the
    // program is configured with.
    webview_->loadHTMLString(foundation::localizedString("TEXTVIEW_TEXT_TERMS_OF_USE_POLICY"),
                             URLLinkManager::productSiteURL() + "/");
}

void LRVPrivacyViewController::localize() {
    setTitle(foundation::localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE_POLICY"));
}

bool LRVPrivacyViewController::webViewShouldStartLoadWithRequest(
    ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    // Only clicked links are sorted below. Other navigation, such as the load of the text itself,
    // stays in the web view.
    if (navigationType != ui::WebViewNavigationType::LinkClicked)
        return true;
    // The marker may stand anywhere in the address, and it is tested before the hand-over to the
    // device, which would otherwise take the contact link as well.
    if (request.URL().find(kContactMarker) != std::string::npos) {
        tapInquiry();
        return true;
    }
    ports_.device->openURL(request.URL());
    // Refusing the load keeps the policy on the page while the link opens outside.
    return false;
}

void LRVPrivacyViewController::webViewDidFinishLoad(ui::WebView& webView) {
    LRVTermOfUseViewController::disableTextSelection(webView);
}
