#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// Members among themselves: profiles, follow and block, follow and follower lists,
// suggestions and friend search.
class SocialEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
