#pragma once

// One fuzz input: a service answer read as each of the popular screens' pages — popular
// posts (against a held list), official users, liked, hashtag and newest posts, one post's
// detail, and a mention search merged into the suggestion list and the candidate cache. The
// libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVShareMentionUsersDataSource.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/LRVLatestPhotosManager.h"
#include "app/timeline/LRVPagedPostManager.h"
#include "app/timeline/PopularDataManager.h"
#include "app/timeline/PostDetailDataManager.h"
#include "platform/foundation/Json.h"

namespace feedsfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    // A first page, then the same answer matched against what the first left.
    const auto page = PopularDataManager::parseTimeLineItems(*value, {});
    (void)PopularDataManager::parseTimeLineItems(*value, page);
    for (const char* key : {"gridCelebrityDto", "specialCelebrityDto", "rankingCelebrityDto"})
        (void)LRVCelebritiesDataManager::parseCelebrityUsers(foundation::json::get(*value, key));
    for (const char* key : {"likePosts", "photos"})
        (void)LRVPagedPostManager::postsInAnswer(*value, key);
    (void)LRVLatestPhotosManager::parseNewsItems(*value);
    (void)PostDetailDataManager::parsePost(*value);
    auto suggestions = LRVShareMentionUsersDataSource::create(nullptr);
    // The first user counts as mentioned already: it leaves the cache and is not offered.
    LRVShareMentionUsersDataSource::Users mentioned;
    const Json* list = foundation::json::get(*value, "mentionUserDtoList");
    if (const Json* first = list ? foundation::json::at(*list, 0) : nullptr) {
        if (auto user = User::initWithDictionary(*first))
            mentioned.push_back(std::move(user));
    }
    suggestions->mergeServerAnswer(*value, mentioned);
    return 0;
}

}  // namespace feedsfuzz
