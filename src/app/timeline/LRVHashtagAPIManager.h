#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class Post;

// The service request for the posts of one hashtag.
class LRVHashtagAPIManager {
  public:
    using Completion = std::function<void(std::vector<std::shared_ptr<Post>> posts, bool more)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // A page of this many posts or more says that more exist.
    static constexpr std::size_t kPageSize = 30;

    // GET "/hashtags/getPhotosByHashtag/v1/<last>/<hashtag>" (no member token): the posts
    // of "photos" and whether more pages exist. Failures reach `failure` unchanged.
    static void getHashTagList(const std::string& hashtag, const Json& lastPhotoIdentifier,
                               Completion completion, Failure failure);
    // The path of that request; the hashtag percent-escaped with the reserved characters
    // too ("#猫" → "%23%E7%8C%AB").
    static std::string pathForHashTag(const std::string& hashtag, const Json& lastPhotoIdentifier);
};
