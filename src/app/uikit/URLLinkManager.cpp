/*
 * Opens links from user texts and prepares those texts for display. Opening a link first runs a
 * blocking request to the probe page; its success callback pushes the web page screen, and its
 * failure callback shows an alert. The text functions share one clean-up, so the string that is
 * measured is the same one that is wrapped for display. Nothing is kept between calls.
 */
#include "app/uikit/URLLinkManager.h"

#include "app/support/NSString+LRVLinkSpacing.h"
#include "app/uikit/CommonWebViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

namespace text = foundation::text;

// Both online checks end up here. The callbacks are set before the start, and an empty one is
// skipped, so a caller may pass only the outcome it cares about.
void probe(std::function<void()> whenYES,
           std::function<void(const foundation::Error& error)> whenNO) {
    // The local cache is bypassed because a stored copy of the page would answer even with no
    // connection.
    net::URLRequest request(URLLinkManager::probeURL(), URLLinkManager::kProbeTimeout,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    operation->setCompletionBlockWithSuccess(
        [whenYES](net::HTTPRequestOperation&) {
            if (whenYES)
                whenYES();
        },
        [whenNO](net::HTTPRequestOperation&, const foundation::Error& error) {
            if (whenNO)
                whenNO(error);
        });
    operation->start();
    // The caller waits for the answer (at most the time-out); the outcome's callback is
    // queued for the main queue and runs once the caller has returned to it.
    operation->waitUntilFinished();
}

}  // namespace

std::string URLLinkManager::productSiteURL() {
    std::string site =
        foundation::Config::shared().string("site.baseURL", "https://www.lirvane.com");
    // Removes each trailing slash, so a setting that ends in two loses both. The empty check comes
    // first because back() may not be called on an empty string.
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

// The slash added here is the only one at the end of the default, since productSiteURL() has
// stripped its own.
std::string URLLinkManager::probeURL() {
    return foundation::Config::shared().string("site.probeURL", productSiteURL() + "/");
}

void URLLinkManager::isConnectedToInternetWhenYES(std::function<void()> whenYES,
                                                  std::function<void()> WhenNO) {
    // Drops the error for callers that only need yes or no; checkOnLine passes it on.
    probe(std::move(whenYES), [WhenNO](const foundation::Error&) {
        if (WhenNO)
            WhenNO();
    });
}

void URLLinkManager::checkOnLine(std::function<void()> whenYES,
                                 std::function<void(const foundation::Error& error)> WhenNO) {
    probe(std::move(whenYES), std::move(WhenNO));
}

void URLLinkManager::showURLLinkWebView(const std::shared_ptr<ui::ViewController>& viewController,
                                        const std::string& withURL) {
    // The callback runs after this method has returned, and the screen may be gone by then. In
    // that case, or when it has no navigation controller, nothing opens. A null `viewController`
    // ends the same way, though the check still runs.
    std::weak_ptr<ui::ViewController> weak = viewController;
    isConnectedToInternetWhenYES(
        [weak, withURL] {
            auto from = weak.lock();
            auto navigation = from ? from->navigationController() : nullptr;
            if (!navigation)
                return;
            // The page comes wrapped in its own navigation controller. The local pointer `page`
            // keeps it alive between leaving that stack and joining the caller's.
            auto container = CommonWebViewController::instantiateNavigation();
            auto page = container ? std::dynamic_pointer_cast<CommonWebViewController>(
                                        container->topViewController())
                                  : nullptr;
            if (!page)
                return;
            // The page leaves the storyboard's own container for the caller's stack.
            container->setViewControllers({});
            // The address and options are set before the push, so the page has them before it is
            // shown.
            page->setKindStr("f");
            page->setOpenURL(withURL);
            page->setTransNavi(true);
            navigation->pushViewController(page, true);
        },
        [] {
            auto alert = KVTCustomAlertView::alertViewWithTitle(
                std::nullopt, foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
            alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                                            nullptr);
            alert->showWithMaskType(1);
        });
}

std::string URLLinkManager::getStringForAttributedString(const std::optional<std::string>& text) {
    return LRVLinkSpacing::spacedLinkText(text);
}

graphics::AttributedString URLLinkManager::getAttributedString(
    const std::optional<std::string>& text) {
    return graphics::AttributedString(getStringForAttributedString(text));
}

// Measures the cleaned text, not the raw one: the added blanks and the trimming can change where
// lines break, and so the height.
float URLLinkManager::getLinkLabelHeight(const std::optional<std::string>& text,
                                         double WithFontSize,
                                         graphics::LineBreakMode WithLineBreakMode,
                                         double WithWidth) {
    return static_cast<float>(ui::LinkLabel::heightForText(
        getStringForAttributedString(text), WithFontSize, WithLineBreakMode, WithWidth));
}

std::string URLLinkManager::inputSpaceProtocol(const std::string& protocol,
                                               const std::string& withTargetString) {
    return LRVLinkSpacing::inputSpaceProtocol(protocol, withTargetString);
}
