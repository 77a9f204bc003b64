// The edit screen's prompts for filters that cannot be used yet: the download question.

#include "app/camera/NewMainViewController.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ProgressOverlay.h"

void NewMainViewController::filterScrollViewDidAskDownload(const ui::IndexPath& indexPath,
                                                            std::function<void()> withCompleteHandler,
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
