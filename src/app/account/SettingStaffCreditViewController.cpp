/*
 * Shows the staff credits in a web view that fills in once the screen has appeared. viewDidLoad
 * builds the page and becomes its delegate, viewDidAppear starts the request, and the delegate
 * methods either finish the page or report the failure. A failed load ends the visit: confirming
 * the alert closes the screen.
 */
#include "app/account/SettingStaffCreditViewController.h"

#include "app/account/SettingPageSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

void SettingStaffCreditViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    ui::ViewController::setTitle(foundation::localizedString("ACTION_SHEET_MENU_ABOUT_APP"));
    setCloseButton();
    auto web = SettingPageSupport::addPageWebView(*this);
    webView_ = web;
    // Set before viewDidAppear starts the request, so that its success or failure reaches this
    // screen.
    web->setDelegate(self<SettingStaffCreditViewController>());
}

void SettingStaffCreditViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    initWebView();
}

void SettingStaffCreditViewController::initWebView() {
    // The view owns the web view; once that is gone there is nothing to load into.
    auto web = webView();
    if (!web)
        return;
    // Nothing is kept between visits: the request skips every cached answer.
    web->loadRequest(net::URLRequest(SettingPageSupport::staffCreditURL(), kTimeout,
                                     net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData));
}

void SettingStaffCreditViewController::webViewDidFinishLoad(ui::WebView& webView) {
    // Repeated after each load, since the setting is applied to the loaded page.
    SettingPageSupport::disableCalloutAndSelection(webView);
}

void SettingStaffCreditViewController::webViewDidFailLoadWithError(ui::WebView&,
                                                                   const foundation::Error&) {
    // The alert may outlive the screen, so its button holds the page weakly and does nothing when
    // it is gone.
    std::weak_ptr<SettingStaffCreditViewController> weak = self<SettingStaffCreditViewController>();
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                                    [weak](KVTCustomAlertView&) {
                                        auto page = weak.lock();
                                        if (!page)
                                            return;
                                        // Inside a navigation controller the whole stack is
                                        // dismissed; a page standing alone dismisses itself.
                                        if (auto navigation = page->navigationController())
                                            navigation->dismissViewControllerAnimated(true);
                                        else
                                            page->dismissViewControllerAnimated(true);
                                    });
    alert->showWithMaskType(1);
}
