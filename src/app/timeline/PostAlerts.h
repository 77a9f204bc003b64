#pragma once

#include <functional>

#include "app/timeline/PostThread.h"

namespace foundation {
struct Error;
}

// The questions and notices about a post and its comments, alike wherever the post is shown:
// the custom alert that asks before a deletion or a report, and the progress overlay's
// success and error statuses.
class PostAlerts {
  public:
    // `cancel` may be empty.
    static void confirm(PostThread::Confirmation confirmation, std::function<void()> ok,
                        std::function<void()> cancel);
    static void showNotice(PostThread::Notice notice);
    // The service's message for the error's code.
    static void showError(const foundation::Error& error);
};
