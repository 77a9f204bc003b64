/*
 * Shows a help page from the product site in a web view. viewDidLoad adds the web view, and
 * viewWillAppear makes this screen its delegate and requests the page. The delegate calls then
 * drive the progress overlay: it goes up when loading starts, comes down when it finishes, and
 * shows an error text when it fails.
 */
#include "app/account/SettingModelChangeHelpViewController.h"

#include "app/account/SettingPageSupport.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/WebView.h"

SettingModelChangeHelpViewController::SettingModelChangeHelpViewController(AccountPorts ports)
    : ports_(std::move(ports)) {}

// The language fills the locale parameter: for "en" the query reads "?locale=en&pattern=v2".
std::string SettingModelChangeHelpViewController::helpURL() {
    return foundation::format(
        "%@?locale=%@&pattern=v2",
        URLLinkManager::productSiteURL() + "/faq/ios/answer/lirvaneAccount.html",
        SettingPageSupport::faqLanguage());
}

void SettingModelChangeHelpViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    setTransNavi(true);
    auto web = SettingPageSupport::addPageWebView(*this);
    // Only a weak reference is kept, so webView() returns null once the web view is gone, and
    // callers have to check it.
    webView_ = web;
}

void SettingModelChangeHelpViewController::viewWillAppear(bool animated) {
    setTitle(foundation::localizedString("SNS_MODEL_CHANGE_HELP_TITLE"));
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    if (auto web = webView()) {
        // The delegate is set before the request, so that the start of loading already reaches
        // this screen and raises the overlay.
        web->setDelegate(self<SettingModelChangeHelpViewController>());
        // The local cache is bypassed, so each appearance fetches the page anew and a changed page
        // shows up at once.
        web->loadRequest(net::URLRequest(helpURL(), kTimeout,
                                         net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData));
    }
    ports_.log->stamp(UsageEvent::DeviceChangeHowToShown, Json());
}

void SettingModelChangeHelpViewController::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    if (auto navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
}

void SettingModelChangeHelpViewController::webViewDidStartLoad(ui::WebView&) {
    ui::ProgressOverlay::show();
}

void SettingModelChangeHelpViewController::webViewDidFinishLoad(ui::WebView&) {
    ui::ProgressOverlay::dismiss();
}

// Replaces the loading overlay with a general message; the error's own details are not shown.
void SettingModelChangeHelpViewController::webViewDidFailLoadWithError(ui::WebView&,
                                                                       const foundation::Error&) {
    ui::ProgressOverlay::showErrorWithStatus(
        foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
}
