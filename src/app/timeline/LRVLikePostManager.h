#pragma once

#include <memory>

#include "app/timeline/LRVPagedPostManager.h"
#include "platform/foundation/JsonFwd.h"

class SignedInMember;

// The posts the member liked, 30 to a page; a shorter page is the last.
class LRVLikePostManager : public LRVPagedPostManager {
  public:
    // Titled with "SNS_PROFILE_LIKEPHOTO_TITLE"; each page is asked in `member`'s sign-in of
    // that moment.
    static std::shared_ptr<LRVLikePostManager> create(std::shared_ptr<SignedInMember> member);

  protected:
    explicit LRVLikePostManager(std::shared_ptr<SignedInMember> member);
    void requestPage(const Json& lastIdentifier, PageHandler onPage, Failure onFailure) override;

  private:
    std::shared_ptr<SignedInMember> member_;
};
