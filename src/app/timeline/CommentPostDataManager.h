#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/service/APIManager.h"

class Post;

// Adds and deletes comments. Adding one is also the comment action of the points
// programme and of the usage log.
class CommentPostDataManager : public APIManager {
  public:
    // The comment's identifier (nullopt on failure or when the answer gave none) and the
    // error of a failure.
    using CompleteHandler = std::function<void(std::optional<std::int64_t> commentIdentifier,
                                               const std::optional<foundation::Error>& error)>;

    // POST "/comments/add/v2/" with "token", "postIdentifier", "comment" (the wire text)
    // and "mentionUserIds" (the mention JSON, unchanged).
    static void sendComment(const std::string& comment, const std::string& withMentionUserIds,
                            const std::shared_ptr<Post>& withPost,
                            CompleteHandler withCompleteHandler);
    // DELETE "/comments/delete/v1/" with "token" and "commentIdentifier"; the completion
    // gets the identifier given here.
    static void deleteCommentWithCommentID(std::int64_t commentIdentifier,
                                           std::optional<std::int64_t> WithPostID,
                                           CompleteHandler withCompleteHandler);
};
