#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Json.h"

namespace timelinetest {

// A post of the service's answers: its identifier, an author and one photo at `photoURL`
// (no photo when empty).
inline Json postJSON(std::int64_t identifier, const std::string& photoURL = {},
                     std::int64_t author = 100) {
    Json post = {{"identifier", identifier},
                 {"text", "post " + std::to_string(identifier)},
                 {"user", {{"identifier", author}, {"displayName", "author"}}}};
    if (!photoURL.empty())
        post["photos"] = Json::array({photoURL, photoURL});
    return post;
}

// `count` posts numbered down from `first`.
inline Json postsJSON(std::size_t count, std::int64_t first = 1000,
                      const std::string& photoURL = {}) {
    Json posts = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        posts.push_back(postJSON(first - static_cast<std::int64_t>(i), photoURL));
    return posts;
}

// A page answer of the service: status 1 and the posts under `key`.
inline Json page(const std::string& key, const Json& posts) {
    return {{"status", 1}, {key, posts}};
}

// An official-list entry of user `identifier`.
inline Json officialJSON(std::int64_t identifier, const std::string& name, bool follow = false,
                         std::int64_t followers = 0, const std::string& iconURL = {}) {
    Json user = {{"identifier", identifier},
                 {"displayName", name},
                 {"description", "About " + name},
                 {"follow", follow ? 1 : 0},
                 {"followerCount", followers},
                 {"followsCount", 3},
                 {"photosCount", 12},
                 {"userType", 2}};
    if (!iconURL.empty())
        user["iconFile"] = iconURL;
    return {{"user", user}, {"rank", 1}};
}

}  // namespace timelinetest
