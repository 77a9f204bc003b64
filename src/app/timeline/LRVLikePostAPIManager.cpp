#include "app/timeline/LRVLikePostAPIManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/timeline/LRVPagedPostManager.h"
#include "platform/foundation/Format.h"

void LRVLikePostAPIManager::getLikePhotoList(const Json& lastIdentifier, Completion completion,
                                             Failure failure) {
    const std::string path = foundation::format("/likes/getLikePosts/v2/%@/%@",
                                                LRVAccountManager::currentSession()->token(),
                                                foundation::json::stringFromValue(lastIdentifier));
    if (!failure)
        failure = [](const foundation::Error&) {};
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path},
        LRVPagedPostManager::pageReader("likePosts", kPageSize, std::move(completion)),
        std::move(failure));
}
