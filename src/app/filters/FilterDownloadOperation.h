#pragma once

#include <memory>

#include "platform/foundation/OperationQueue.h"

class LirvaneFilter;

// One queued package download: an asynchronous operation that stays executing until the
// downloader has fetched, checked and installed the filter's package (or failed). A
// cancelled operation that has not started finishes at once; one that has started runs on.
class FilterDownloadOperation : public foundation::Operation {
  public:
    static std::shared_ptr<FilterDownloadOperation> initWithFilter(
        std::shared_ptr<LirvaneFilter> filter);
    explicit FilterDownloadOperation(std::shared_ptr<LirvaneFilter> filter);

    const std::shared_ptr<LirvaneFilter>& filter() const { return filter_; }
    bool isConcurrent() const { return true; }

  protected:
    void main() override;
    bool isAsynchronous() const override { return true; }

  private:
    std::shared_ptr<LirvaneFilter> filter_;
};
