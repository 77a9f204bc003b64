#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/social/LRVPostManagerProtocol.h"
#include "platform/foundation/JsonFwd.h"

// What the paged post sources share: the list, the loading flags, the cursor and the
// rule that a reload supersedes the pages in flight. A source only says how one page is
// requested and when an answer still applies. Sources are owned by shared pointers; a
// request in flight keeps its source alive.
class LRVPagedPostManager : public LRVPostManagerProtocol,
                            public std::enable_shared_from_this<LRVPagedPostManager> {
  public:
    void getPostsNextPage(Success success, Failure failure) override;
    void reloadPhotos(Success success, Failure failure) override;
    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    Posts& posts() override { return posts_; }
    bool isLoading() const override { return isLoading_; }
    bool isLastPage() const override { return isLastPage_; }

    // One Post per entry of the answer's `key` that gives one, in order; nothing when the
    // value is missing or not a list.
    static Posts postsInAnswer(const Json& JSON, std::string_view key);
    // The success handler of a page request of the service: the posts of `key` and
    // whether more pages exist (the page holds `pageSize` posts or more).
    static std::function<void(const Json& JSON)> pageReader(
        std::string key, std::size_t pageSize,
        std::function<void(Posts posts, bool more)> completion);

  protected:
    // The posts of one page and whether the service has more.
    using PageHandler = std::function<void(Posts posts, bool more)>;
    // Whether an answer may still be applied; asked when it arrives.
    using AnswerGuard = std::function<bool()>;

    explicit LRVPagedPostManager(std::string title) : title_(std::move(title)) {}

    // Sends the request for the page after `lastIdentifier` (0 for the first page).
    virtual void requestPage(const Json& lastIdentifier, PageHandler onPage, Failure onFailure) = 0;
    // Called just before a further page (not the first) is requested.
    virtual void willRequestFurtherPage() {}
    // Made when a page is requested; by default every answer applies.
    virtual AnswerGuard answerGuard() const { return {}; }

  private:
    std::string title_;
    Posts posts_;
    bool isLoading_ = false;
    bool isLastPage_ = false;
    // Counts reloads: an answer to a request made before the latest reload is dropped.
    std::uint64_t reloadGeneration_ = 0;
};
