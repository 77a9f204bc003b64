#include "platform/net/WebImagePrefetcher.h"

#include <algorithm>

#include "platform/foundation/Shared.h"

namespace net {

WebImagePrefetcher& WebImagePrefetcher::sharedImagePrefetcher() {
    return foundation::Shared<WebImagePrefetcher>::instance();
}

WebImagePrefetcher::WebImagePrefetcher() : WebImagePrefetcher(WebImageManager::sharedManager()) {}

WebImagePrefetcher::WebImagePrefetcher(WebImageManager& manager) : manager_(manager) {}

WebImagePrefetcher::~WebImagePrefetcher() {
    cancelPrefetching();
}

void WebImagePrefetcher::prefetchURLs(std::vector<std::string> urls, Progress progress,
                                      Completed completed) {
    cancelPrefetching();
    urls_ = std::move(urls);
    progress_ = std::move(progress);
    completed_ = std::move(completed);
    if (urls_.empty()) {
        if (completed_)
            completed_(0, 0);
        completed_ = nullptr;
        return;
    }
    for (std::size_t i = 0; i < maxConcurrent_ && next_ < urls_.size(); ++i)
        startNext();
}

void WebImagePrefetcher::startNext() {
    std::size_t index = next_++;
    std::uint64_t generation = generation_;
    auto operation = manager_.downloadImageWithURL(
        urls_[index], options_, nullptr,
        [this, generation](const ImagePtr&, const std::optional<foundation::Error>& error,
                           WebImageCacheType, const std::string&) {
            if (generation != generation_)
                return;
            ++finished_;
            if (error)
                ++skipped_;
            running_.erase(std::remove_if(running_.begin(), running_.end(),
                                          [](const auto& op) { return op->isFinished(); }),
                           running_.end());
            if (progress_)
                progress_(finished_, urls_.size());
            if (finished_ == urls_.size()) {
                auto completed = std::move(completed_);
                completed_ = nullptr;
                if (completed)
                    completed(finished_, skipped_);
            } else if (next_ < urls_.size()) {
                startNext();
            }
        });
    if (!operation->isFinished())
        running_.push_back(operation);
}

void WebImagePrefetcher::cancelPrefetching() {
    ++generation_;
    for (const auto& op : running_)
        op->cancel();
    running_.clear();
    urls_.clear();
    next_ = finished_ = skipped_ = 0;
    progress_ = nullptr;
    completed_ = nullptr;
}

}  // namespace net
