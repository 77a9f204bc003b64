#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The friend search's contacts upload: the member's own phone digest and the digests of
// the address book, from a device that names its member by its "UUID" (the application
// sends no token with it). Installed ahead of the social endpoints.
class FriendEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
