/*
 * Builds the path for one page of a hashtag's posts and sends the request, leaving the answer to
 * the shared page reader.
 */
#include "app/timeline/LRVHashtagAPIManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/Post.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/timeline/LRVPagedPostManager.h"
#include "platform/foundation/Format.h"

std::string LRVHashtagAPIManager::pathForHashTag(const std::string& hashtag,
                                                 const Json& lastPhotoIdentifier) {
    // The cursor comes before the hashtag. Escaping keeps a "/" or "#" within the tag from
    // splitting the path or starting a fragment.
    return foundation::format("/hashtags/getPhotosByHashtag/v1/%1$@/%2$@",
                              foundation::json::stringFromValue(lastPhotoIdentifier),
                              LRVUtilities::URLEncodedString(hashtag));
}

void LRVHashtagAPIManager::getHashTagList(const std::string& hashtag,
                                          const Json& lastPhotoIdentifier, Completion completion,
                                          Failure failure) {
    // An empty handler is replaced, so the request holds one that can be called.
    if (!failure)
        failure = [](const foundation::Error&) {};
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = pathForHashTag(hashtag, lastPhotoIdentifier)},
        LRVPagedPostManager::pageReader("photos", kPageSize, std::move(completion)),
        std::move(failure));
}
