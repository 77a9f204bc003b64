#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/ImageRequestOperation.h"
#include "platform/net/WebImageCache.h"

namespace net {

enum WebImageOptions : unsigned {
    WebImageNoOptions = 0,
    // Try again a URL whose download failed before (otherwise it fails at once).
    WebImageRetryFailed = 1u << 0,
    WebImageLowPriority = 1u << 1,
    WebImageHighPriority = 1u << 2,
};

// Whatever shows a loaded picture: an image view, or one state's image or background of
// a button. The loader knows it only by identity: `object` is the view, `slot` tells
// apart the pictures one view shows.
struct WebImageTarget {
    const void* object = nullptr;
    int slot = 0;
    auto operator<=>(const WebImageTarget&) const = default;
};

// One load: cancel it and no handler of it runs any more.
class WebImageOperation {
  public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }

  private:
    friend class WebImageManager;
    bool cancelled_ = false;  // main thread
    bool finished_ = false;   // main thread
    std::weak_ptr<HTTPRequestOperation> download_;
};

// The web-image loader: answers a URL from the cache (memory, then disk) or downloads it
// (at most maxConcurrentDownloads at a time), decodes it off the main thread and keeps it
// in the cache. Progress and completion run on the main thread; a memory hit completes
// at once, before the call returns. Main thread.
class WebImageManager {
  public:
    using Progress = std::function<void(std::int64_t receivedSize, std::int64_t expectedSize)>;
    using Completed =
        std::function<void(const ImagePtr& image, const std::optional<foundation::Error>& error,
                           WebImageCacheType cacheType, const std::string& url)>;

    static WebImageManager& sharedManager();
    WebImageManager();
    explicit WebImageManager(WebImageCache& cache);
    ~WebImageManager();

    std::shared_ptr<WebImageOperation> downloadImageWithURL(const std::string& url,
                                                            unsigned options, Progress progress,
                                                            Completed completed);
    // Loads `url` for `target`, cancelling the target's earlier load first.
    std::shared_ptr<WebImageOperation> loadImage(WebImageTarget target, const std::string& url,
                                                 unsigned options, Progress progress,
                                                 Completed completed);
    void cancelCurrentImageLoad(WebImageTarget target);
    void cancelAll();

    bool cachedImageExistsForURL(const std::string& url) const;
    WebImageCache& imageCache() { return cache_; }
    void setMaxConcurrentDownloads(int count);
    int maxConcurrentDownloads() const;
    // Seconds without data before a download gives up.
    void setDownloadTimeout(double seconds) { timeout_ = seconds; }

  private:
    void track(const std::shared_ptr<WebImageOperation>& operation);
    void startDownload(const std::shared_ptr<WebImageOperation>& operation, const std::string& url,
                       unsigned options, Progress progress, Completed completed);

    WebImageCache& cache_;
    foundation::OperationQueue downloads_{"web-image-downloads"};
    std::set<std::string> failedURLs_;
    std::map<WebImageTarget, std::shared_ptr<WebImageOperation>> loads_;
    // Loads under way, for cancelAll. Each load is owned by its pending handlers.
    std::vector<std::weak_ptr<WebImageOperation>> running_;
    double timeout_ = 15.0;
};

}  // namespace net
