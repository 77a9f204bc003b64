#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// Photo posts and what hangs on them: posting and deleting, the timeline of followed
// members, single posts, comments with mentions, likes and their user lists, reports,
// the popular, newest and official lists, hashtag posts and the mention search.
class PostEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
