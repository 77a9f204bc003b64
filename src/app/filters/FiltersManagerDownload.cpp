// FiltersManager: the package download queue and the catalogue download.

#include <algorithm>

#include "app/filters/DownloadManager.h"
#include "app/filters/FileNameManager.h"
#include "app/filters/FilterDownloadOperation.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/IncentiveDataManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/ZipArchive.h"
#include "platform/net/URLString.h"
#include "platform/security/Digest.h"

namespace {

// The list's side of its downloader: saves and the incentive filters, while the list lives.
class DownloadLibrary final : public DownloadManager::Library {
  public:
    // Held weakly because the manager itself holds the downloader made with this library; a strong
    // pointer back could keep the manager alive through its own member.
    explicit DownloadLibrary(std::weak_ptr<FiltersManager> manager)
        : manager_(std::move(manager)) {}
    void save() override {
        if (auto manager = manager_.lock())
            manager->save();
    }
    // Adapts the manager's two-argument callback to the downloader's one-argument one. The stop
    // flag is not passed on, so the receiver cannot end the walk early. `each` is captured by
    // reference and must not be kept beyond this call.
    void enumerateAllIncentiveFilters(
        const std::function<void(const std::shared_ptr<LirvaneFilter>&)>& each) override {
        if (auto manager = manager_.lock())
            manager->enumerateAllIncentiveFilters(
                [&each](const FiltersManager::Filter& filter, bool*) { each(filter); });
    }

  private:
    std::weak_ptr<FiltersManager> manager_;
};

bool isWebURL(const std::string& url) {
    const std::string scheme = net::URLString::scheme(url);
    return (scheme == "http" || scheme == "https") && url.find("://") != std::string::npos;
}

// An absent identifier counts as 0, and anything below 1 means the filter is free. With identifier
// 5 it is allowed only once action 5 is complete.
bool isAllowed(const LirvaneFilter& filter) {
    const std::int64_t action = filter.incentiveIdentifier().value_or(0);
    return action < 1 || IncentiveDataManager::sharedManager().checkCompleteAction(action);
}

}  // namespace

// Made on first use and limited to one operation at a time, so packages are fetched one after
// another. There is no lock around the creation, so callers need to stay on one thread.
foundation::OperationQueue& FiltersManager::filterDownloadQueue() {
    if (!downloadQueue_) {
        downloadQueue_ = std::make_unique<foundation::OperationQueue>("filterDownloadQueue");
        downloadQueue_->setMaxConcurrentOperationCount(1);
    }
    return *downloadQueue_;
}

// Tests what a package needs before it is queued: a directory name that is a single path
// component, and a web address.
bool FiltersManager::hasValidPackage(const LirvaneFilter& filter) {
    const auto& name = filter.directoryName();
    const auto& url = filter.fileURL();
    return name && kits::ZipArchive::isSafePathComponent(*name) && url && isWebURL(*url);
}

// True means that nothing needs fetching: either the filter is not a downloadable one, or its
// folder exists in the low or the high resolution directory. One of the two is enough. A missing
// or unusable name gives false, and hasValidPackage then keeps such a filter out of the queue.
bool FiltersManager::isDownloadFilter(const LirvaneFilter& filter) const {
    if (!filter.download().value_or(false))
        return true;
    const auto& name = filter.directoryName();
    if (!name || !kits::ZipArchive::isSafePathComponent(*name))
        return false;
    return foundation::FileManager::fileExistsAtPath(FileNameManager::lowResolutionDirectory() /
                                                     *name) ||
           foundation::FileManager::fileExistsAtPath(FileNameManager::highResolutionDirectory() /
                                                     *name);
}

// Null data gives no digest, while an empty vector is still hashed.
std::optional<std::string> FiltersManager::md5String(const std::vector<std::uint8_t>* data) {
    if (!data)
        return std::nullopt;
    return security::Digest::md5Hex(*data);
}

// A missing expected digest fails the check before anything is hashed. The texts are compared
// exactly, letter case included.
bool FiltersManager::checkMD5Data(std::span<const std::uint8_t> data,
                                  const std::optional<std::string>& md5) {
    return md5 && security::Digest::md5Hex(data) == *md5;
}

std::shared_ptr<DownloadManager> FiltersManager::downloadManager() {
    if (!downloadManager_)
        downloadManager_ =
            std::make_shared<DownloadManager>(std::make_shared<DownloadLibrary>(weakSelf()));
    return downloadManager_;
}

// Queues one package and returns its operation, so that the caller can cancel it or track it. A
// null filter queues nothing, and its handler is not called.
std::shared_ptr<FilterDownloadOperation> FiltersManager::makeAndAddDownloadOperationWithFilter(
    const Filter& filter, foundation::QueuePriority withPriority, CompleteHandler completeHandler) {
    if (!filter)
        return nullptr;
    auto operation = FilterDownloadOperation::initWithFilter(filter, downloadManager());
    // The priority and the completion block are set before the operation is added, as it may start
    // running as soon as it is in the queue.
    operation->setQueuePriority(withPriority);
    // A cancelled operation finishes on a worker; its handler still runs on the main
    // thread, where the strip and the list live.
    operation->setCompletionBlock([completeHandler] {
        if (completeHandler)
            foundation::dispatch::main(completeHandler);
    });
    filterDownloadQueue().addOperation(operation);
    return operation;
}

// Nothing is moved: this finds the first queued operation for the very same filter object,
// cancelled ones included. A queue not made yet holds none, and a lookup does not create it.
std::shared_ptr<FilterDownloadOperation> FiltersManager::moveSameOperationWithFilter(
    const Filter& filter) const {
    if (!downloadQueue_)
        return nullptr;
    for (const auto& operation : downloadQueue_->operations()) {
        auto download = std::dynamic_pointer_cast<FilterDownloadOperation>(operation);
        if (download && download->filter() == filter)
            return download;
    }
    return nullptr;
}

// Stricter than moveSameOperationWithFilter: cancelled and finished operations are passed over,
// and so are those the catalogue download queued. What remains is a download asked for singly.
bool FiltersManager::hasLiveRequestedOperation(const Filter& filter) const {
    if (!downloadQueue_)
        return false;
    for (const auto& operation : downloadQueue_->operations()) {
        auto download = std::dynamic_pointer_cast<FilterDownloadOperation>(operation);
        if (!download || download->filter() != filter || download->isCancelled() ||
            download->isFinished()) {
            continue;
        }
        // An expired entry locks to null, which cannot equal `download`, as that was tested above.
        const bool fromCatalogue =
            std::any_of(catalogueOperations_.begin(), catalogueOperations_.end(),
                        [&](const auto& weak) { return weak.lock() == download; });
        if (!fromCatalogue)
            return true;
    }
    return false;
}

// The steps depend on their order: cancel the earlier run, gather the filters, fix the total, then
// queue. A filter whose catalogue operation was just cancelled is gathered again, since cancelled
// operations do not count as live.
void FiltersManager::startDownloadAllFiltersWithProgress(Progress progress) {
    // Only what an earlier catalogue download queued is cancelled: a download the user
    // asked for stays queued.
    for (const auto& weak : catalogueOperations_) {
        if (auto operation = weak.lock())
            operation->cancel();
    }
    catalogueOperations_.clear();

    FilterList noted;
    for (const auto& filter : loadedFilters()) {
        // Filters that are locked, already there or without a usable package are left out, so the
        // total counts only what is queued.
        if (!isAllowed(*filter) || isDownloadFilter(*filter) || !hasValidPackage(*filter))
            continue;
        if (hasLiveRequestedOperation(filter))
            continue;
        noted.push_back(filter);
    }

    const long total = static_cast<long>(noted.size());
    // Each run has its own counter and total, so late handlers of a cancelled run do not disturb
    // this one's numbers. With three filters noted, progress gets (1, 3), (2, 3), (3, 3). A plain
    // long will do because the handlers all run on the main thread.
    auto finished = std::make_shared<long>(0);
    for (const auto& filter : noted) {
        auto operation = makeAndAddDownloadOperationWithFilter(
            filter, foundation::QueuePriority::VeryLow, [finished, total, progress, filter] {
                ++*finished;
                if (progress)
                    progress(*finished, total);
                // The handler captures the filter, which keeps the raw pointer posted here valid.
                foundation::NotificationCenter::defaultCenter().post(kNotificationFilterDownloaded,
                                                                     filter.get());
            });
        catalogueOperations_.push_back(operation);
    }
}
