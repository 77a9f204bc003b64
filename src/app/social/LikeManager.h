#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/service/APIManager.h"

class MemberSession;
class Post;
class UsageLogPort;
class User;

// Likes and unlikes of posts and comments, and the user lists behind a post or comment.
class LikeManager : public APIManager {
  public:
    // The answered state and like count (nullopt when the answer carries no number).
    using LikeCompleteHandler = std::function<void(bool liked, std::optional<std::int64_t> count)>;
    using ListCompleteHandler = std::function<void(std::vector<std::shared_ptr<User>> users)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // Where the likes' bookkeeping is stamped from now on (the shell installs the usage log at
    // start; nothing is stamped without one).
    static void installUsageLog(std::shared_ptr<UsageLogPort> log);

    // POST "/likes/add/v1/" (like) or DELETE "/likes/delete/v1/" (unlike) with "token",
    // "postIdentifier" (0 for a comment) and "commentIdentifier" (0 for a post). A like
    // of the member who sent it also counts for the points programme and the usage log.
    // Each request is made in `session` (the one of the person's action): it carries that
    // session's token, and its answer is judged against it; none sends the read-only forms.
    static void sendLike(const std::shared_ptr<const MemberSession>& session, bool like,
                         const std::shared_ptr<Post>& withPost,
                         std::optional<std::int64_t> withCommentIdentifier,
                         LikeCompleteHandler withCompleteHandler, FailedHandler withFailedHandler);

    static void getListWithPostIdentifier(const std::shared_ptr<const MemberSession>& session,
                                          std::int64_t postIdentifier,
                                          std::int64_t withLastIdentifier,
                                          ListCompleteHandler withCompleteHandler,
                                          FailedHandler withFailedHandler);
    static void getListWithCommentIdentifier(const std::shared_ptr<const MemberSession>& session,
                                             std::int64_t commentIdentifier,
                                             std::int64_t withLastIdentifier,
                                             ListCompleteHandler withCompleteHandler,
                                             FailedHandler withFailedHandler);
    static void getCommentListWithIdentifier(const std::shared_ptr<const MemberSession>& session,
                                             std::int64_t postIdentifier,
                                             std::int64_t withLastIdentifier,
                                             ListCompleteHandler withCompleteHandler,
                                             FailedHandler withFailedHandler);
};
