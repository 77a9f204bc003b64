#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/service/APIManager.h"
#include "app/timeline/TimelineRequester.h"
#include "platform/foundation/JsonFwd.h"

class Post;

// One post by its identifier, as the member named by the caller may see it.
class PostDetailDataManager : public APIManager {
  public:
    // Null when the answer holds no post.
    using CompleteHandler = std::function<void(std::shared_ptr<Post> post)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // GET "/timelines/feed/v2/<token>/<identifier>" for a member, "/timelines/feed/v2r/
    // <identifier>" for a device-only user.
    static void loadPostWithIdentifier(const TimelineRequester& requester, std::int64_t identifier,
                                       CompleteHandler done, FailedHandler failed);
    // The first entry of "posts"; null when there is none or it is not a post.
    static std::shared_ptr<Post> parsePost(const Json& JSON);
};
