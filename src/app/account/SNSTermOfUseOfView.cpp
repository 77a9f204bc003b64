/*
 * Shows the terms page in a web view and turns marked links in it into native actions. Loading the
 * view creates the web view, wires the back button and makes this screen the web view's delegate,
 * so later link taps arrive in the delegate method. There an address fragment selects either the
 * segue to the policy or an asynchronous account check, which can end in pushing the mail check
 * screen. Two flags steer closing: the welcome flag chooses the handler, and the transition flag
 * chooses between pop and dismissal.
 */
#include "app/account/SNSTermOfUseOfView.h"

#include "app/account/SNSTermOfUsePolicyOfView.h"
#include "app/account/SettingPageSupport.h"
#include "app/service/LRVAccountManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/WebView.h"

namespace {

constexpr const char* kWelcomeAlertKey = "KEY_SHOW_FIRST_WELCOME_ALERT";

}  // namespace

void SNSTermOfUseOfView::viewDidLoad() {
    SNSSettingBaseViewController::viewDidLoad();
    setNavigationBarTitle(foundation::localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE"));
    auto web = SettingPageSupport::addPageWebView(*this);
    webview_ = web;
    setNavigationBarRightDummy();
    auto back = getNavigationBarBackBtn();
    // The button keeps its handler, so a strong pointer captured there would let the page's own
    // button hold the page alive.
    std::weak_ptr<SNSTermOfUseOfView> weak = self<SNSTermOfUseOfView>();
    back->addEventHandler(
        [weak](ui::Control&) {
            auto page = weak.lock();
            if (!page)
                return;
            // The flag is read at the moment of the tap, so a caller may still set it after the
            // view has loaded.
            if (page->isFromFirstWelcomeAlert_)
                page->tapCloseBtnWhenFromFirstWelcomeAlert();
            else
                page->tapCloseBtn(nullptr);
        },
        ui::ControlEventTouchUpInside);
    web->loadRequest(net::URLRequest(SettingPageSupport::termsURL()));
    web->setDelegate(self<SNSTermOfUseOfView>());
}

void SNSTermOfUseOfView::viewWillAppear(bool animated) {
    SNSSettingBaseViewController::viewWillAppear(animated);
    auto web = webview();
    // Stretches the web view up to the top edge while its bottom edge stays put: y 64 and height
    // 416 become y 0 and height 480. The height must grow before y is cleared, or the offset would
    // be lost. On a later appearance with y already 0 the sum adds nothing, so repeating it does
    // no harm.
    if (!transNavi() && SettingPageSupport::isSystemBefore7() && web) {
        ui::Rect frame = web->frame();
        frame.size.height += frame.y();
        frame.origin.y = 0;
        web->setFrame(frame);
    }
}

void SNSTermOfUseOfView::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                         const ui::SegueSender& sender) {
    SNSSettingBaseViewController::prepareForSegue(segue, sender);
    // The destination is flagged as reached by navigation before it appears. In this class the
    // same flag makes closing pop the stack instead of dismissing it.
    if (segue->identifier() == kPolicySegue) {
        if (auto destination = segue->destinationViewController())
            BaseScreenSupport::setTransNavi(*destination, true);
    }
}

// The sender is ignored, which is why the callers here can pass null. Without a navigation
// controller the call does nothing.
void SNSTermOfUseOfView::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    auto navigation = navigationController();
    if (!navigation)
        return;
    if (transNavi())
        navigation->popViewControllerAnimated(true);
    else
        navigation->dismissViewControllerAnimated(true);
}

// Removes the stored welcome entry first and then closes in the ordinary way, so the entry is gone
// even when there is no navigation controller to close.
void SNSTermOfUseOfView::tapCloseBtnWhenFromFirstWelcomeAlert() {
    foundation::UserDefaults::standard().removeObjectForKey(kWelcomeAlertKey);
    tapCloseBtn(nullptr);
}

bool SNSTermOfUseOfView::webViewShouldStartLoadWithRequest(
    ui::WebView&, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    // Loads that no link tap started, such as the first request for the terms, pass through
    // without being examined.
    if (navigationType != ui::WebViewNavigationType::LinkClicked)
        return true;
    const std::string& address = request.URL();
    // The marker may stand anywhere in the address, and the policy marker wins if both are
    // present. Either way the method goes on to return true, so the web view follows the link as
    // well as the native action running.
    if (address.find("#showpolicy") != std::string::npos)
        performSegueWithIdentifier(kPolicySegue, self<SNSTermOfUseOfView>());
    else if (address.find("#accountRefresh") != std::string::npos)
        checkAddressForRefresh();
    return true;
}

// Covers the screen with a black progress mask until the check answers. Each of the two callbacks
// has to end that state: the first dismisses the mask, the second replaces it with the error text.
void SNSTermOfUseOfView::checkAddressForRefresh() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::weak_ptr<SNSTermOfUseOfView> weak = self<SNSTermOfUseOfView>();
    LRVAccountManager::checkSNSAccountIfEmailAddressVerifiedWithCompletion(
        [weak](const std::optional<std::string>& address) {
            // Dismissed before the page is looked up, because the overlay is not tied to the page
            // and would otherwise stay up when the page has gone in the meantime.
            ui::ProgressOverlay::dismiss();
            auto page = weak.lock();
            if (!page)
                return;
            // A successful answer without an address stops here with an alert; the mail check
            // screen needs an address to work with.
            if (!address) {
                auto alert = KVTCustomAlertView::alertViewWithTitle(
                    std::nullopt, foundation::localizedString("TERMOFUSE_REFREAH_ALERT_BODY"));
                alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
                alert->showWithMaskType(1);
                return;
            }
            // The mail check screen belongs to the account pages: it is reached by its
            // scene, and learns the address and the refresh that follows through its
            // registered preparation.
            auto check =
                BaseScreenSupport::instantiate("SettingAccountStoryboard", "SettingMailCheck");
            auto navigation = page->navigationController();
            if (!check || !navigation)
                return;
            // The scene may come wrapped in its own navigation controller. Its top screen is taken
            // out first and the wrapper emptied after that, so the screen does not belong to two
            // stacks when it is pushed; in the reverse order there would be no top screen left to
            // take.
            if (auto container = std::dynamic_pointer_cast<ui::NavigationController>(check)) {
                check = container->topViewController();
                container->setViewControllers({}, false);
            }
            // An empty wrapper yields null here, so this second test is needed besides the one
            // before the unwrapping.
            if (!check)
                return;
            // The address is handed over before the push, so the screen already has it when it
            // comes up.
            SettingPageSupport::prepareMailCheckForRefresh(*check, *address);
            navigation->pushViewController(check, true);
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

// Runs after a finished load rather than once at set-up, so it is applied again for a page loaded
// later.
void SNSTermOfUseOfView::webViewDidFinishLoad(ui::WebView& webView) {
    SettingPageSupport::disableCalloutAndSelection(webView);
}
