#pragma once

#include <cstdint>
#include <functional>

#include "app/service/APIManager.h"

class MemberSession;

// Reports a post or a comment as inappropriate.
class ReportManager : public APIManager {
  public:
    using CompleteHandler = std::function<void()>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // POST "/report/v1/" with "token" and "postIdentifier".
    // Both are sent in `session` (the one of the person's action), with its token.
    static void sendReportWithPostIdentifier(const std::shared_ptr<const MemberSession>& session,
                                             std::int64_t postIdentifier,
                                             CompleteHandler withCompleteHandler,
                                             FailedHandler withFailedHandler);
    // POST "/report/comment/v1/" with "token", "postIdentifier" and "commentIdentifier".
    static void sendCommentReportWithPostIdentifier(
        const std::shared_ptr<const MemberSession>& session, std::int64_t postIdentifier,
        std::int64_t commentIdentifier, CompleteHandler withCompleteHandler,
        FailedHandler withFailedHandler);
};
