/*
 * Requests one page of the posts a member liked, leaving the answer to the shared page reader.
 */
#include "app/timeline/LRVLikePostAPIManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/timeline/LRVPagedPostManager.h"
#include "platform/foundation/Format.h"

void LRVLikePostAPIManager::getLikePhotoList(const std::shared_ptr<const MemberSession>& session,
                                             const Json& lastIdentifier, Completion completion,
                                             Failure failure) {
    // The token is part of the path, and the session goes along with the request as well; without
    // a session the token argument is nullopt.
    const std::string path = foundation::format("/likes/getLikePosts/v2/%@/%@",
                                                session ? session->token() : std::nullopt,
                                                foundation::json::stringFromValue(lastIdentifier));
    // `completion` needs no such replacement: the page reader tests it before the call.
    if (!failure)
        failure = [](const foundation::Error&) {};
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        LRVPagedPostManager::pageReader("likePosts", kPageSize, std::move(completion)),
        std::move(failure));
}
