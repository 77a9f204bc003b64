#include "platform/net/WebImageManager.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shared.h"
#include "platform/net/NetworkEngine.h"

namespace net {
namespace {

bool isTransient(const foundation::Error& error) {
    if (error.domain != foundation::kURLErrorDomain)
        return false;
    return error.code == foundation::kURLErrorCancelled ||
           error.code == foundation::kURLErrorTimedOut ||
           error.code == foundation::kURLErrorNotConnectedToInternet || error.code == -1005;
}

}  // namespace

void WebImageOperation::cancel() {
    cancelled_ = true;
    if (auto download = download_.lock())
        download->cancel();
    download_.reset();
}

WebImageManager& WebImageManager::sharedManager() {
    return foundation::Shared<WebImageManager>::instance();
}

WebImageManager::WebImageManager() : WebImageManager(WebImageCache::sharedImageCache()) {}

WebImageManager::WebImageManager(WebImageCache& cache) : cache_(cache) {
    downloads_.setMaxConcurrentOperationCount(6);
}

WebImageManager::~WebImageManager() {
    cancelAll();
}

void WebImageManager::setMaxConcurrentDownloads(int count) {
    downloads_.setMaxConcurrentOperationCount(count);
}

int WebImageManager::maxConcurrentDownloads() const {
    return downloads_.maxConcurrentOperationCount();
}

bool WebImageManager::cachedImageExistsForURL(const std::string& url) const {
    return cache_.imageFromMemoryCacheForKey(url) != nullptr || cache_.diskImageExistsWithKey(url);
}

std::shared_ptr<WebImageOperation> WebImageManager::downloadImageWithURL(const std::string& url,
                                                                         unsigned options,
                                                                         Progress progress,
                                                                         Completed completed) {
    auto operation = std::make_shared<WebImageOperation>();
    auto fail = [&](foundation::Error error) {
        track(operation);
        foundation::dispatch::main([operation, completed, error, url] {
            if (operation->cancelled_)
                return;
            operation->finished_ = true;
            if (completed)
                completed(nullptr, error, WebImageCacheType::None, url);
        });
    };
    if (url.empty()) {
        fail(NetworkEngine::makeError(foundation::kURLErrorBadURL, url));
        return operation;
    }
    if (!(options & WebImageRetryFailed) && failedURLs_.count(url)) {
        fail(NetworkEngine::makeError(-1100, url));
        return operation;
    }
    track(operation);
    // Every handler looks at the cancel flag before anything else: a manager that has gone
    // away has cancelled its loads first.
    cache_.queryDiskCacheForKey(
        url, [this, operation, url, options, progress = std::move(progress),
              completed = std::move(completed)](ImagePtr image, WebImageCacheType type) {
            if (operation->cancelled_)
                return;
            if (image) {
                operation->finished_ = true;
                if (completed)
                    completed(image, std::nullopt, type, url);
                return;
            }
            startDownload(operation, url, options, progress, completed);
        });
    return operation;
}

void WebImageManager::startDownload(const std::shared_ptr<WebImageOperation>& operation,
                                    const std::string& url, unsigned options, Progress progress,
                                    Completed completed) {
    auto download = std::make_shared<ImageRequestOperation>(
        URLRequest(url, timeout_, URLRequestCachePolicy::ReloadIgnoringLocalCacheData));
    if (options & WebImageHighPriority) {
        download->setQueuePriority(foundation::QueuePriority::High);
    } else if (options & WebImageLowPriority) {
        download->setQueuePriority(foundation::QueuePriority::Low);
    }
    std::weak_ptr<WebImageOperation> weak = operation;
    if (progress) {
        download->setDownloadProgressBlock(
            [weak, progress](std::size_t, std::int64_t total, std::int64_t expected) {
                auto op = weak.lock();
                if (op && !op->cancelled_)
                    progress(total, expected);
            });
    }
    download->setCompletionBlockWithSuccess(
        [this, op = operation, url, completed](HTTPRequestOperation& http) {
            if (op->cancelled_)
                return;
            auto& imageOp = static_cast<ImageRequestOperation&>(http);
            op->finished_ = true;
            failedURLs_.erase(url);
            cache_.storeImage(imageOp.responseImage(), imageOp.responseData(), url, true);
            if (completed)
                completed(imageOp.responseImage(), std::nullopt, WebImageCacheType::None, url);
        },
        [this, op = operation, url, completed](HTTPRequestOperation&,
                                               const foundation::Error& error) {
            if (op->cancelled_)
                return;
            op->finished_ = true;
            // A URL that failed for a lasting reason is not tried again unless asked.
            if (!isTransient(error))
                failedURLs_.insert(url);
            if (completed)
                completed(nullptr, error, WebImageCacheType::None, url);
        });
    operation->download_ = download;
    downloads_.addOperation(download);
}

std::shared_ptr<WebImageOperation> WebImageManager::loadImage(WebImageTarget target,
                                                              const std::string& url,
                                                              unsigned options, Progress progress,
                                                              Completed completed) {
    cancelCurrentImageLoad(target);
    auto answered = std::make_shared<bool>(false);
    auto operation = downloadImageWithURL(
        url, options, std::move(progress),
        [this, target, answered, completed = std::move(completed)](
            const ImagePtr& image, const std::optional<foundation::Error>& error,
            WebImageCacheType type, const std::string& url) {
            *answered = true;
            auto it = loads_.find(target);
            if (it != loads_.end() && it->second->isFinished())
                loads_.erase(it);
            if (completed)
                completed(image, error, type, url);
        });
    // A memory hit has answered already.
    if (!*answered)
        loads_[target] = operation;
    return operation;
}

void WebImageManager::cancelCurrentImageLoad(WebImageTarget target) {
    auto it = loads_.find(target);
    if (it == loads_.end())
        return;
    auto operation = it->second;
    loads_.erase(it);
    operation->cancel();
}

void WebImageManager::track(const std::shared_ptr<WebImageOperation>& operation) {
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [](const auto& weak) {
                                      auto op = weak.lock();
                                      return !op || op->isFinished() || op->isCancelled();
                                  }),
                   running_.end());
    running_.push_back(operation);
}

void WebImageManager::cancelAll() {
    auto running = std::move(running_);
    running_.clear();
    for (const auto& weak : running) {
        if (auto operation = weak.lock())
            operation->cancel();
    }
    loads_.clear();
    downloads_.cancelAllOperations();
}

}  // namespace net
