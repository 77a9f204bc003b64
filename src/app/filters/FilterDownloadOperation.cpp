/*
 * Wraps one package download as a queued operation: it starts the downloader and ends only when
 * the downloader reports back.
 */
#include "app/filters/FilterDownloadOperation.h"

#include "app/filters/DownloadManager.h"
#include "app/filters/LirvaneFilter.h"
#include "platform/net/NetworkActivityIndicator.h"

std::shared_ptr<FilterDownloadOperation> FilterDownloadOperation::initWithFilter(
    std::shared_ptr<LirvaneFilter> filter, std::shared_ptr<DownloadManager> downloads) {
    return std::make_shared<FilterDownloadOperation>(std::move(filter), std::move(downloads));
}

FilterDownloadOperation::FilterDownloadOperation(std::shared_ptr<LirvaneFilter> filter,
                                                 std::shared_ptr<DownloadManager> downloads)
    : filter_(std::move(filter)), downloads_(std::move(downloads)) {}

void FilterDownloadOperation::main() {
    // Without a filter or a downloader no callback would ever come, so the operation must finish
    // itself here.
    if (!filter_ || !downloads_) {
        finish();
        return;
    }
    auto& indicator = net::NetworkActivityIndicator::shared();
    indicator.setNetworkActivityIndicatorVisible(true);
    // The callback holds this pointer, which keeps the operation alive until the download ends.
    auto self = std::static_pointer_cast<FilterDownloadOperation>(shared_from_this());
    downloads_->startDownload(
        filter_, nullptr, [self](bool, const std::optional<foundation::Error>&) {
            // Success and failure take the same path, so the indicator request made above is
            // always paired.
            net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
            self->finish();
        });
}
