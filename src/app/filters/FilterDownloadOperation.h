#pragma once

#include <memory>

#include "platform/foundation/OperationQueue.h"

class DownloadManager;
class LirvaneFilter;

// One queued package download: an asynchronous operation that stays executing until the
// downloader has fetched, checked and installed the filter's package (or failed). A
// cancelled operation that has not started finishes at once; one that has started runs on.
class FilterDownloadOperation : public foundation::Operation {
  public:
    // `downloads`: the downloader of the operation's owner.
    static std::shared_ptr<FilterDownloadOperation> initWithFilter(
        std::shared_ptr<LirvaneFilter> filter, std::shared_ptr<DownloadManager> downloads);
    FilterDownloadOperation(std::shared_ptr<LirvaneFilter> filter,
                            std::shared_ptr<DownloadManager> downloads);

    const std::shared_ptr<LirvaneFilter>& filter() const { return filter_; }
    bool isConcurrent() const { return true; }

  protected:
    void main() override;
    bool isAsynchronous() const override { return true; }

  private:
    std::shared_ptr<LirvaneFilter> filter_;
    std::shared_ptr<DownloadManager> downloads_;
};
