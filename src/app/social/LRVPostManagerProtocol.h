#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

class Post;

// A paged source of posts that the post-list screen shows.
//
// getPostsNextPage asks for the page after the last post held (the first page, with 0,
// when none is held); isLoading is YES until the answer; a successful answer appends its
// posts in order and updates isLastPage by the source's rule, then calls `success`; a
// failure leaves the list and isLastPage as they were and calls `failure`. reloadPhotos
// empties the list at once and asks for the first page; it supersedes every page still
// in flight, whose answers are then dropped. Callers ask for a next page only while
// neither isLoading nor isLastPage holds. Main thread only.
class LRVPostManagerProtocol {
  public:
    using Success = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using Posts = std::vector<std::shared_ptr<Post>>;

    virtual ~LRVPostManagerProtocol() = default;

    virtual void getPostsNextPage(Success success, Failure failure) = 0;
    virtual void reloadPhotos(Success success, Failure failure) = 0;
    // The screen's title for this source.
    virtual std::string title() const = 0;
    virtual Posts& posts() = 0;
    virtual bool isLoading() const = 0;
    virtual bool isLastPage() const = 0;
};
