/*
 * Fetches one post and turns the service's answer into a Post. An answer without a usable post
 * still goes to `done`, with null, so `failed` hears of request errors only.
 */
#include "app/timeline/PostDetailDataManager.h"

#include <utility>

#include "app/service/APIRequest.h"
#include "app/service/Post.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"

void PostDetailDataManager::loadPostWithIdentifier(const TimelineRequester& requester,
                                                   std::int64_t identifier, CompleteHandler done,
                                                   FailedHandler failed) {
    // The %lld in the formats takes a long long, which std::int64_t need not be.
    const long long number = identifier;
    const std::string path = requester.readOnly
                                 ? foundation::format("/timelines/feed/v2r/%lld", number)
                                 : foundation::format("/timelines/feed/v2/%@/%lld",
                                                      requester.token.value_or(""), number);
    // A read-only requester sends no session, and its path carries no token.
    apiRequest(
        {.method = APIMethod::GET,
         .urlPath = path,
         .session = requester.readOnly ? nullptr : requester.session},
        [done = std::move(done)](const Json& JSON) {
            if (done)
                done(parsePost(JSON));
        },
        [failed = std::move(failed)](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}

std::shared_ptr<Post> PostDetailDataManager::parsePost(const Json& JSON) {
    const Json* posts = foundation::json::get(JSON, "posts");
    // Checked before front(), which must not be called on an empty array.
    if (!posts || !posts->is_array() || posts->empty())
        return nullptr;
    return Post::initWithDictionary(posts->front());
}
