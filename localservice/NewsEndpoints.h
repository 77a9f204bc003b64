#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The two news lists, made from what happened: follows, likes of posts grouped per post,
// comments and comment likes with how many others did the same, and the member's granted
// incentives; the following list groups each followed member's likes with up to 8 posts.
class NewsEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
