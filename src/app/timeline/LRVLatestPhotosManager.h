#pragma once

#include <memory>
#include <vector>

#include "app/timeline/LRVPagedPostManager.h"
#include "app/timeline/TimelineRequester.h"
#include "platform/foundation/JsonFwd.h"

// The newest posts of the whole service, paged for the post-list screen. An answer that
// arrives after the member changed is dropped (its handler still runs); an empty page
// ends the paging until the next reload.
class LRVLatestPhotosManager : public LRVPagedPostManager {
  public:
    // Titled "#" + "SNS_LATEST_PHOTO_TITLE"; each page is asked for the member signed in
    // then.
    static std::shared_ptr<LRVLatestPhotosManager> init(std::shared_ptr<SignedInMember> member);
    // The title a newest-posts entry carries.
    static std::string latestTitle();

    // One Post per entry of "newPosts" that gives one, in order.
    static Posts parseNewsItems(const Json& JSON);

  protected:
    explicit LRVLatestPhotosManager(std::shared_ptr<SignedInMember> member);
    void requestPage(const Json& lastIdentifier, PageHandler onPage, Failure onFailure) override;
    AnswerGuard answerGuard() const override;

  private:
    std::shared_ptr<SignedInMember> member_;
};
