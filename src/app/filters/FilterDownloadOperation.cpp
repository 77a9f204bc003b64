#include "app/filters/FilterDownloadOperation.h"

#include "app/filters/DownloadManager.h"
#include "app/filters/LirvaneFilter.h"
#include "platform/net/NetworkActivityIndicator.h"

std::shared_ptr<FilterDownloadOperation> FilterDownloadOperation::initWithFilter(
    std::shared_ptr<LirvaneFilter> filter) {
    return std::make_shared<FilterDownloadOperation>(std::move(filter));
}

FilterDownloadOperation::FilterDownloadOperation(std::shared_ptr<LirvaneFilter> filter)
    : filter_(std::move(filter)) {}

void FilterDownloadOperation::main() {
    if (!filter_) {
        finish();
        return;
    }
    auto& indicator = net::NetworkActivityIndicator::shared();
    indicator.setNetworkActivityIndicatorVisible(true);
    auto self = std::static_pointer_cast<FilterDownloadOperation>(shared_from_this());
    DownloadManager::sharedManager().startDownload(
        filter_, nullptr, [self](bool, const std::optional<foundation::Error>&) {
            net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
            self->finish();
        });
}
