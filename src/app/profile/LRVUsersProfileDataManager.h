#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace foundation {
template <class T>
class Shared;
}
class MemberSession;
class Post;
class User;

// Loads other users' profiles and the pages of their posts, and keeps the last answer of
// each user on disk: the user in Caches/.contents/user/<id>.dat, every post page loaded
// since the last first page in Caches/.contents/userfeed/<id>.dat. Both files are only
// caches: one that cannot be read is cleared and read as absent. The files are named by
// the numeric identifier alone, so a user without one is never cached.
class LRVUsersProfileDataManager {
  public:
    using Posts = std::vector<std::shared_ptr<Post>>;
    using UserCompletion = std::function<void(const std::shared_ptr<User>& user)>;
    using PostsCompletion = std::function<void(const Posts& posts, bool hasMore)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // A page of this many posts (or more) means more follow.
    static constexpr std::size_t kPageSize = 10;

    static LRVUsersProfileDataManager& sharedManager();

    // Each request is sent in `session`, the sign-in of the person's action, with its token.

    // Refreshes `user` from the service and caches it; the object and its file stay as
    // they were on failure.
    void reloadUser(const std::shared_ptr<const MemberSession>& session,
                    const std::shared_ptr<User>& user, UserCompletion completion, Failure failure);
    // A user known only by identifier: the answer refreshes the cached record when there
    // is one.
    void loadUserWithIdentifier(const std::shared_ptr<const MemberSession>& session,
                                std::int64_t identifier, UserCompletion completion,
                                Failure failure);
    // A page of the user's posts after `lastIdentifier` (0: the first page, which replaces
    // the cached list); completion gets every cached post. When `stillWanted` is given and
    // answers false on arrival (the list was asked for afresh since), the cache is left as
    // it is.
    void loadUsersTimelineWithIdentifier(const std::shared_ptr<const MemberSession>& session,
                                         std::int64_t identifier, std::int64_t lastIdentifier,
                                         PostsCompletion completion, Failure failure,
                                         std::function<bool()> stillWanted = nullptr);

    bool saveUserCache(const std::shared_ptr<User>& user);
    std::shared_ptr<User> userFromCacheWithIdentifier(std::optional<std::int64_t> identifier);
    std::shared_ptr<User> cachedUserWithIdentifier(std::optional<std::int64_t> identifier);
    bool clearUserCache(const std::shared_ptr<User>& user);
    bool saveUsersTimelinePostsCache(const Posts& posts, std::optional<std::int64_t> identifier);
    std::optional<Posts> cachedUsersTimelinePostsWithIdentifier(
        std::optional<std::int64_t> identifier);
    bool clearUsersTimelinePostsCacheWithIdentifier(std::optional<std::int64_t> identifier);
    // Removes those posts (matched by identifier) from the cached list and saves it.
    std::optional<Posts> removePosts(
        const Posts& posts, std::optional<std::int64_t> fromCachedUsersTimelinePostsWithIdentifier);

    // The cache files (their folders made sure of); nothing without an identifier.
    std::optional<std::filesystem::path> filePathForUserWithIdentifier(
        std::optional<std::int64_t> identifier);
    std::optional<std::filesystem::path> filePathForUserPostsWithIdentifier(
        std::optional<std::int64_t> identifier);
    // Makes each folder in turn below `inDirectory` (a non-folder in the way is replaced)
    // and returns the last one.
    static std::filesystem::path checkDirectoryComponents(
        const std::vector<std::string>& components, const std::filesystem::path& inDirectory);

    bool isLoading() const { return isUserLoading_ || isPostsLoading_; }
    bool isUserLoading() const { return isUserLoading_; }
    void setIsUserLoading(bool loading) { isUserLoading_ = loading; }
    bool isPostsLoading() const { return isPostsLoading_; }
    void setIsPostsLoading(bool loading) { isPostsLoading_ = loading; }

  private:
    friend class foundation::Shared<LRVUsersProfileDataManager>;
    LRVUsersProfileDataManager() = default;

    std::optional<std::filesystem::path> cachePath(const char* folder,
                                                   std::optional<std::int64_t> identifier);

    bool isUserLoading_ = false;
    bool isPostsLoading_ = false;
};
