#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Json.h"

namespace profiletest {

// A user of the service's answers.
inline Json userJSON(std::int64_t identifier, const std::string& name = "someone",
                     bool follow = false, std::int64_t userType = 0) {
    // "follow" goes out as 1 or 0, not as a JSON boolean. The fixed photosCount of 12 is what the
    // delete test sees drop to 11.
    return {{"identifier", identifier}, {"displayName", name},  {"description", "About " + name},
            {"follow", follow ? 1 : 0}, {"followerCount", 5},   {"followsCount", 3},
            {"photosCount", 12},        {"likePhotosCount", 4}, {"userType", userType}};
}

// A post of user `author`.
inline Json postJSON(std::int64_t identifier, std::int64_t author = 42) {
    return {{"identifier", identifier},
            {"text", "post " + std::to_string(identifier)},
            {"user", {{"identifier", author}, {"displayName", "author"}}}};
}

// `count` posts numbered down from `first`.
inline Json postsJSON(std::size_t count, std::int64_t first = 1000) {
    Json posts = Json::array();
    // The index is cast to signed before the subtraction; postsJSON(10, 1000) runs from 1000 to
    // 991.
    for (std::size_t i = 0; i < count; ++i)
        posts.push_back(postJSON(first - static_cast<std::int64_t>(i)));
    return posts;
}

inline Json feedPage(const Json& posts) {
    return {{"status", 1}, {"userFeed", posts}};
}

// The usage stamps of one event code so far.
inline std::vector<uikittest::Stamp> stampsOf(const std::string& code) {
    std::vector<uikittest::Stamp> found;
    for (const auto& stamp : uikittest::stamps())
        if (stamp.name == uikittest::eventName(code))
            found.push_back(stamp);
    return found;
}

}  // namespace profiletest
