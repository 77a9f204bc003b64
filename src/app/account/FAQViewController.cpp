/*
 * Shows the FAQ page in a web view and turns its mail links into a support mail. The request goes
 * out in viewDidLoad, while the web view's delegate is set again on each appearance and cleared on
 * each disappearance. A mailto link is stopped in the load callback and handed to
 * showMailComposeViewController, which opens a composer or, where the device can't send mail, a
 * system mail link. The load callbacks switch the network indicator on and off.
 */
#include "app/account/FAQViewController.h"

#include "app/account/LRVSupportMail.h"
#include "app/account/SettingPageSupport.h"
#include "app/support/NSDictionary+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/WebView.h"

FAQViewController::FAQViewController(AccountPorts ports) : ports_(std::move(ports)) {}

std::string FAQViewController::mailBody() const {
    return LRVSupportMail::bodyAbout(ports_);
}

void FAQViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    ui::ViewController::setTitle(foundation::localizedString("SUPPORT_MENU_FAQ"));
    setCloseButton();
    auto web = SettingPageSupport::addPageWebView(*this);
    // The member is a weak reference, so webView() can return null and later users test it first.
    webView_ = web;
    net::URLRequest request(SettingPageSupport::faqURL(), kTimeout,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // The delegate is set before the load starts, so that the first start callback already reaches
    // this screen.
    web->setDelegate(self<FAQViewController>());
    web->loadRequest(request);
}

void FAQViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Leaving lets go of the page (below); shown again, after a composer or any screen that
    // covered it, the screen takes its links back, or a mail link would do nothing.
    if (auto web = webView())
        web->setDelegate(self<FAQViewController>());
}

void FAQViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // With the delegate cleared, a load still running can no longer report its end here, which is
    // why the indicator is switched off by hand just below.
    if (auto web = webView())
        web->setDelegate(nullptr);
    ports_.device->showNetworkActivity(false);
}

void FAQViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    auto web = webView();
    // The button serves as "back" while the page has history: two links deep, the first two taps
    // go back and the third closes the screen.
    if (web && web->canGoBack()) {
        web->goBack();
        return;
    }
    BaseViewController::tapCloseBtn(sender);
}

bool FAQViewController::webViewShouldStartLoadWithRequest(ui::WebView&,
                                                          const net::URLRequest& request,
                                                          ui::WebViewNavigationType) {
    // The comparison ignores case, so "MAILTO:" counts too. Returning false keeps the web view
    // from trying to load the link itself.
    if (foundation::text::hasPrefixCaseInsensitive(request.URL(), "mailto:")) {
        showMailComposeViewController(request.URL());
        return false;
    }
    return true;
}

void FAQViewController::webViewDidStartLoad(ui::WebView&) {
    ports_.device->showNetworkActivity(true);
}

void FAQViewController::webViewDidFinishLoad(ui::WebView&) {
    ports_.device->showNetworkActivity(false);
}

void FAQViewController::webViewDidFailLoadWithError(ui::WebView&, const foundation::Error&) {
    ports_.device->showNetworkActivity(false);
}

void FAQViewController::showMailComposeViewController(const std::string&) {
    // The page's own address is never used: no page chooses who receives the account's
    // recovery data.
    const std::string address = SettingPageSupport::supportMailAddress();
    const std::string body = mailBody();
    if (ui::MailComposeViewController::canSendMail()) {
        auto composer = std::make_shared<ui::MailComposeViewController>();
        // The false marks the body as plain text, not HTML.
        composer->setMessageBody(body, false);
        composer->setToRecipients({address});
        composer->setMailComposeDelegate(self<FAQViewController>());
        presentViewController(composer, true);
        return;
    }
    ports_.device->openURL("mailto:" + address + "?" +
                           LRVUtilities::URLParametersString(Json{{"body", body}}));
}

void FAQViewController::mailComposeController(ui::MailComposeViewController& controller,
                                              ui::MailComposeResult,
                                              const std::optional<foundation::Error>&) {
    // The composer doesn't close itself, so it is dismissed whatever the result, including cancel
    // and failure.
    controller.dismissViewControllerAnimated(true);
}
