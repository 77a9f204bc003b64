// The edit screen's prompts: the download question for filters that are not on the device,
// and the pop-up after each appearance (the filter guidance once, later a filter alert).

#include "app/camera/FiltersAlertManager.h"
#include "app/camera/NewMainViewController.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/ImageCacheManager.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UserDefaultManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ProgressOverlay.h"

void NewMainViewController::filterScrollViewDidAskDownload(
    const ui::IndexPath& indexPath, std::function<void()> withCompleteHandler,
    std::function<void()> cancelHandler) {
    auto& manager = FiltersManager::sharedManager();
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(manager.countOfFilters())) {
        if (cancelHandler)
            cancelHandler();
        return;
    }
    auto filter = manager.objectInFiltersAtIndex(static_cast<std::size_t>(indexPath.section));
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedFormat("DOWNLOAD_ASK_MESSAGE", filter->displayName()));
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_CANCEL"),
                                    [cancelHandler](KVTCustomAlertView&) {
                                        if (cancelHandler)
                                            cancelHandler();
                                    });
    alert->addButtonWithTitle(
        foundation::localizedString("ALERT_BUTTON_OK"),
        [filter, withCompleteHandler](KVTCustomAlertView&) {
            // The download's end, whatever it was, lets the strip look at the filter again.
            FiltersManager::sharedManager().makeAndAddDownloadOperationWithFilter(
                filter, foundation::QueuePriority::High, [withCompleteHandler] {
                    if (withCompleteHandler)
                        withCompleteHandler();
                });
        });
    foundation::dispatch::main([alert, cancelHandler] {
        if (net::Reachability::reachabilityForInternetConnection()->isReachable()) {
            alert->showWithMaskType(1);
            return;
        }
        if (cancelHandler)
            cancelHandler();
        ui::ProgressOverlay::showErrorWithStatus(foundation::localizedString("ERROR_MESSAGE_500"));
    });
}

void NewMainViewController::setPopupWhenDidAppear() {
    auto& defaults = UserDefaultManager::sharedManager();
    if (!defaults.getBoolValueForKey("KEY_SHOW_GUIDANCE_FILTER")) {
        // Written before it shows, so that no later appearance shows it again.
        defaults.setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
        GuidanceManager::sharedManager().showGuidanceWithType(5);
        return;
    }
    const auto alert = FiltersAlertManager::sharedManager().filtersAlertBeforeCheck();
    if (!alert)
        return;
    const std::string imageURL = foundation::json::string(*alert, "imageurl");
    const auto entry = FiltersAlertManager::messageAtSelectLocaleFromAlert(*alert);
    if (imageURL.empty() || !entry)
        return;
    auto show = [entry](const graphics::Image* image) {
        auto view = KVTCustomAlertView::alertViewWithTitle(
            foundation::json::string(*entry, "title"), foundation::json::string(*entry, "message"));
        if (image)
            view->setTopImage(*image);
        view->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
        view->showWithMaskType(1);
    };
    // A cached image comes back at once and the block is not called: shown exactly once.
    auto cached = ImageCacheManager::sharedInstance().imageWithURL(
        imageURL,
        [show](RemoteImageCache::ImagePtr image, const std::optional<foundation::Error>&) {
            show(image ? image.get() : nullptr);
        });
    if (cached)
        show(cached.get());
}
