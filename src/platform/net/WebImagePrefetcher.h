#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/WebImageManager.h"

namespace net {

// Fetches a list of pictures into the web-image cache ahead of need, a few at a time, at
// low priority. Main thread.
class WebImagePrefetcher {
  public:
    using Progress = std::function<void(std::size_t finishedCount, std::size_t totalCount)>;
    using Completed = std::function<void(std::size_t finishedCount, std::size_t skippedCount)>;

    static WebImagePrefetcher& sharedImagePrefetcher();
    WebImagePrefetcher();
    explicit WebImagePrefetcher(WebImageManager& manager);
    ~WebImagePrefetcher();

    // Replaces any prefetching under way. `completed` runs once every URL has been
    // fetched or has failed (skipped).
    void prefetchURLs(std::vector<std::string> urls, Progress progress = nullptr,
                      Completed completed = nullptr);
    void cancelPrefetching();

    void setMaxConcurrentDownloads(std::size_t count) { maxConcurrent_ = count > 0 ? count : 1; }
    // WebImageLowPriority unless changed; add WebImageRetryFailed to try failed URLs again.
    void setOptions(unsigned options) { options_ = options; }
    unsigned options() const { return options_; }

  private:
    void startNext();

    WebImageManager& manager_;
    std::size_t maxConcurrent_ = 3;
    unsigned options_ = WebImageLowPriority;
    std::vector<std::string> urls_;
    std::size_t next_ = 0;
    std::size_t finished_ = 0;
    std::size_t skipped_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<std::shared_ptr<WebImageOperation>> running_;
    Progress progress_;
    Completed completed_;
};

}  // namespace net
