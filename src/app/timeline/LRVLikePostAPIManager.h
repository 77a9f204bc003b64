#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class MemberSession;
class Post;

// The service request for the posts the member liked.
class LRVLikePostAPIManager {
  public:
    using Completion = std::function<void(std::vector<std::shared_ptr<Post>> posts, bool more)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // A full page holds this many posts; a shorter one is the last.
    static constexpr std::size_t kPageSize = 30;

    // GET "/likes/getLikePosts/v2/<token>/<last>": the posts of "likePosts" and whether
    // more pages exist (a page of 30 or more). Failures reach `failure` unchanged.
    // Sent in `session`, with its token.
    static void getLikePhotoList(const std::shared_ptr<const MemberSession>& session,
                                 const Json& lastIdentifier, Completion completion,
                                 Failure failure);
};
