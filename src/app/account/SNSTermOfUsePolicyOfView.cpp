/*
 * Displays a policy text taken from the localized strings and decides where its links lead.
 * Loading the view fills the web view and installs this screen as delegate; from then on a tapped
 * contact link presents the inquiry flow, while other tapped links are handed to the device port.
 */
#include "app/account/SNSTermOfUsePolicyOfView.h"

#include "app/account/SettingPageSupport.h"
#include "app/service/SignedInMember.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

void SNSTermOfUsePolicyOfView::viewDidLoad() {
    SNSSettingBaseViewController::viewDidLoad();
    setNavigationBarTitle(
        foundation::localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE_POLICY"));
    auto web = SettingPageSupport::addPageWebView(*this);
    webview_ = web;
    setNavigationBarRightDummy();
    auto back = getNavigationBarBackBtn();
    std::weak_ptr<SNSTermOfUsePolicyOfView> weak = self<SNSTermOfUsePolicyOfView>();
    back->addEventHandler(
        [weak](ui::Control&) {
            // The qualified call bypasses virtual dispatch, so the base controller's close runs
            // even if a class in between overrides it.
            if (auto page = weak.lock())
                page->BaseViewController::tapCloseBtn(nullptr);
        },
        ui::ControlEventTouchUpInside);
    // The policy's links to the site are written relative to it: they lead to the site the
    // program is configured with.
    web->loadHTMLString(foundation::localizedString("TEXTVIEW_TEXT_TERMS_OF_USE_POLICY"),
                        URLLinkManager::productSiteURL() + "/");
    web->setDelegate(self<SNSTermOfUsePolicyOfView>());
}

void SNSTermOfUsePolicyOfView::tapInquiry(const std::shared_ptr<ui::Object>&) {
    // A missing storyboard or one without an initial screen leaves the flow null, and the tap then
    // presents nothing.
    auto storyboard = ui::Storyboard::storyboardWithName("LRVInquiry");
    auto flow = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    if (flow)
        presentViewController(flow, true);
}

void SNSTermOfUsePolicyOfView::tapNaviBackBtn() {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

SNSTermOfUsePolicyOfView::SNSTermOfUsePolicyOfView(AccountPorts ports) : ports_(std::move(ports)) {}

// Appends the member's identifier to the device's text after a space, so "text" with identifier 42
// gives "text 42". Without an identifier the device's text is returned unchanged.
std::string SNSTermOfUsePolicyOfView::mailBody() const {
    std::string body = ports_.device->mailBody();
    if (auto identifier = ports_.member->identifier())
        body += " " + std::to_string(*identifier);
    return body;
}

bool SNSTermOfUsePolicyOfView::webViewShouldStartLoadWithRequest(
    ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    // The embedded text is itself a load but not a link tap, so it has to be let through here or
    // the page would stay blank.
    if (navigationType != ui::WebViewNavigationType::LinkClicked)
        return true;
    if (request.URL().find("#contact") != std::string::npos) {
        tapInquiry(nullptr);
        return true;
    }
    // The address goes to the system, and false keeps the web view from opening it too, so the
    // policy text stays on screen.
    ports_.device->openURL(request.URL());
    return false;
}

void SNSTermOfUsePolicyOfView::webViewDidFinishLoad(ui::WebView& webView) {
    SettingPageSupport::disableCalloutAndSelection(webView);
}
