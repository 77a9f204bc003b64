#include "app/timeline/LRVLikePostManager.h"

#include "app/timeline/LRVLikePostAPIManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"

std::shared_ptr<LRVLikePostManager> LRVLikePostManager::create() {
    return std::shared_ptr<LRVLikePostManager>(new LRVLikePostManager());
}

LRVLikePostManager::LRVLikePostManager()
    : LRVPagedPostManager(foundation::localizedString("SNS_PROFILE_LIKEPHOTO_TITLE")) {}

void LRVLikePostManager::requestPage(const Json& lastIdentifier, PageHandler onPage,
                                     Failure onFailure) {
    LRVLikePostAPIManager::getLikePhotoList(lastIdentifier, std::move(onPage),
                                            std::move(onFailure));
}
