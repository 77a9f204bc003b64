/*
 * Drives the paging of the post sources: the cursor comes from the last post held, and each answer
 * is appended to the list. A reload raises the generation, empties the list and takes the same
 * path from cursor 0. Every request carries the generation it started in, by which both of its
 * handlers recognize a superseded answer.
 */
#include "app/timeline/LRVPagedPostManager.h"

#include "app/service/Post.h"

LRVPagedPostManager::Posts LRVPagedPostManager::postsInAnswer(const Json& JSON,
                                                              std::string_view key) {
    return ModelObject::listForKey<Post>(JSON, key);
}

std::function<void(const Json& JSON)> LRVPagedPostManager::pageReader(
    std::string key, std::size_t pageSize, std::function<void(Posts posts, bool more)> completion) {
    return [key = std::move(key), pageSize, completion = std::move(completion)](const Json& JSON) {
        auto posts = postsInAnswer(JSON, key);
        const bool more = posts.size() >= pageSize;
        if (completion)
            completion(std::move(posts), more);
    };
}

// Consults neither isLoading_ nor isLastPage_, so holding back is up to the caller: two calls
// before an answer would send the same cursor and append both pages.
void LRVPagedPostManager::getPostsNextPage(Success success, Failure failure) {
    Json lastIdentifier = 0;
    if (posts_.empty()) {
        posts_ = Posts();
    } else {
        auto identifier = posts_.back()->identifier();
        lastIdentifier = identifier ? Json(*identifier) : Json(nullptr);
        willRequestFurtherPage();
    }
    isLoading_ = true;
    const std::uint64_t generation = reloadGeneration_;
    auto self = shared_from_this();
    requestPage(
        lastIdentifier,
        [self, generation, guard = answerGuard(), success](Posts page, bool more) {
            // With generation 3 captured and 4 current, neither callback runs, and isLoading_ is
            // left to the newer request.
            if (generation != self->reloadGeneration_)
                return;
            self->isLoading_ = false;
            // A refused answer still ends the loading and runs `success`, but leaves the list and
            // isLastPage_ as they were.
            if (!guard || guard()) {
                self->posts_.insert(self->posts_.end(), page.begin(), page.end());
                self->isLastPage_ = !more;
            }
            if (success)
                success();
        },
        [self, generation, failure](const foundation::Error& error) {
            if (generation != self->reloadGeneration_)
                return;
            self->isLoading_ = false;
            if (failure)
                failure(error);
        });
}

void LRVPagedPostManager::reloadPhotos(Success success, Failure failure) {
    // Must come before the request, which captures the new value; raised afterwards, it would make
    // the reload's own answer look superseded.
    ++reloadGeneration_;
    posts_ = Posts();
    getPostsNextPage(std::move(success), std::move(failure));
}
