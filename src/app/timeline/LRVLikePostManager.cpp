/*
 * Feeds the shared paging with the posts a member liked; the request and its page size sit in
 * LRVLikePostAPIManager.
 */
#include "app/timeline/LRVLikePostManager.h"

#include "app/service/SignedInMember.h"
#include "app/timeline/LRVLikePostAPIManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"

std::shared_ptr<LRVLikePostManager> LRVLikePostManager::create(
    std::shared_ptr<SignedInMember> member) {
    return std::shared_ptr<LRVLikePostManager>(new LRVLikePostManager(std::move(member)));
}

LRVLikePostManager::LRVLikePostManager(std::shared_ptr<SignedInMember> member)
    : LRVPagedPostManager(foundation::localizedString("SNS_PROFILE_LIKEPHOTO_TITLE")),
      member_(std::move(member)) {}

void LRVLikePostManager::requestPage(const Json& lastIdentifier, PageHandler onPage,
                                     Failure onFailure) {
    // The session is read anew for each page, so a page asked after a new sign-in does not go out
    // with the old one. A source without a member passes a null session.
    LRVLikePostAPIManager::getLikePhotoList(member_ ? member_->session() : nullptr, lastIdentifier,
                                            std::move(onPage), std::move(onFailure));
}
