#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/service/APIManager.h"
#include "platform/foundation/JsonFwd.h"

class Comment;

// One page of a post's comments, newest first.
class CommentsDataManager : public APIManager {
  public:
    using Comments = std::vector<std::shared_ptr<Comment>>;
    // nullopt when the answer held no comment list.
    using CompleteHandler = std::function<void(std::optional<Comments> comments)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // GET of the comments older than `withLastIdentifier` (0: the newest page), sent in
    // `session`.
    static void loadCommentsWithIdentifier(const std::shared_ptr<const MemberSession>& session,
                                           std::int64_t postIdentifier,
                                           std::int64_t withLastIdentifier,
                                           CompleteHandler withCompleteHandler,
                                           FailedHandler withFailedHandler);
    // One comment per object of "comments" (anything else is skipped; a value that is
    // not a list gives none); nullopt when "status" is not "1" or "comments" is absent.
    static std::optional<Comments> parseCommentsItems(const Json& JSON);
};
