#pragma once

#include <memory>

#include "app/timeline/LRVPagedPostManager.h"
#include "platform/foundation/JsonFwd.h"

// The posts the member liked, 30 to a page; a shorter page is the last.
class LRVLikePostManager : public LRVPagedPostManager {
  public:
    // Titled with "SNS_PROFILE_LIKEPHOTO_TITLE".
    static std::shared_ptr<LRVLikePostManager> create();

  protected:
    LRVLikePostManager();
    void requestPage(const Json& lastIdentifier, PageHandler onPage, Failure onFailure) override;
};
