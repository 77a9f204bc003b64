#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/service/APIManager.h"
#include "app/timeline/TimelineRequester.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

class Post;

// Adds and deletes comments for the member the caller names. Adding one is also the comment
// action of the points programme and of the usage log, which the caller's `Counting` reaches.
class CommentPostDataManager : public APIManager {
  public:
    // What an added comment counts in.
    class Counting {
      public:
        virtual ~Counting() = default;
        // Whether the points programme's action `code` is complete for the member.
        virtual bool isActionComplete(long code) = 0;
        // Asks for the action's reward; `done(result)` with the programme's answer.
        virtual void permitAction(long code, std::function<void(int result)> done) = 0;
        // The member's level and status as the usage log records them.
        virtual int accountLevel() = 0;
        virtual Json statusAttributes() = 0;
        virtual void stamp(UsageEvent event, const Json& attributes) = 0;
    };

    // The comment's identifier (nullopt on failure or when the answer gave none) and the
    // error of a failure.
    using CompleteHandler = std::function<void(std::optional<std::int64_t> commentIdentifier,
                                               const std::optional<foundation::Error>& error)>;

    // POST "/comments/add/v2/" with "token", "postIdentifier", "comment" (the wire text)
    // and "mentionUserIds" (the mention JSON, unchanged).
    static void sendComment(const TimelineRequester& requester,
                            const std::shared_ptr<Counting>& counting, const std::string& comment,
                            const std::string& withMentionUserIds,
                            const std::shared_ptr<Post>& withPost,
                            CompleteHandler withCompleteHandler);
    // DELETE "/comments/delete/v1/" with "token" and "commentIdentifier"; the completion
    // gets the identifier given here.
    static void deleteCommentWithCommentID(const TimelineRequester& requester,
                                           std::int64_t commentIdentifier,
                                           std::optional<std::int64_t> WithPostID,
                                           CompleteHandler withCompleteHandler);
};
