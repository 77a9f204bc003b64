#pragma once

#include <cstdint>
#include <functional>

#include "app/service/APIManager.h"

// Reports a post or a comment as inappropriate.
class ReportManager : public APIManager {
  public:
    using CompleteHandler = std::function<void()>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // POST "/report/v1/" with "token" and "postIdentifier".
    static void sendReportWithPostIdentifier(std::int64_t postIdentifier,
                                             CompleteHandler withCompleteHandler,
                                             FailedHandler withFailedHandler);
    // POST "/report/comment/v1/" with "token", "postIdentifier" and "commentIdentifier".
    static void sendCommentReportWithPostIdentifier(std::int64_t postIdentifier,
                                                    std::int64_t commentIdentifier,
                                                    CompleteHandler withCompleteHandler,
                                                    FailedHandler withFailedHandler);
};
