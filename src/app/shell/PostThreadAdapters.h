#pragma once

#include <memory>

#include "app/timeline/CommentPostDataManager.h"

struct TimelinePorts;

// The post thread's ports on the service's posts, comments, likes and reports, and on what
// the member's doings count in: the usage log's status, the points programme and the rating
// prompt.
class PostThreadAdapters {
  public:
    static void add(TimelinePorts& ports);
    // The points programme and the usage log that count the member's comments.
    static std::shared_ptr<CommentPostDataManager::Counting> commentCounting();
};
