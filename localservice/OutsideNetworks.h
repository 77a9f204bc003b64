#pragma once

#include <string>

namespace localservice {

class Router;
class ServiceWorld;

// Facebook and Twitter as this machine has them: a stand-in that knows which sign-in
// session (a token, and for Twitter its secret) belongs to which identity. The service
// asks it before it lets a network identity sign a member in with a token it has not
// seen, or links an identity to a member; without such a check anyone who knows a
// member's Facebook or Twitter identifier could sign in as that member.
class OutsideNetworks {
  public:
    // The stand-in's endpoints: "/dev/networkSession/v1" declares a session (the way a
    // person signing in to the network would open one), and each network's own token
    // check ("/facebook/me", "/twitter/account/verify_credentials.json") answers whose
    // session a token is. A photo posted to Facebook ("/facebook/me/photos") is kept in the
    // outbox of the data folder, the picture and its text, as the service keeps its mails.
    // For a caller with a Twitter session, "/twitter/users/show.json" answers a user by
    // screen name and "/twitter/statuses/update_with_media.json" takes a tweet with its
    // photo, kept as a record.
    static void install(Router& router, ServiceWorld& world);

    // Whether `token` (and `secret`, for Twitter) is an open session of `identity` on
    // `network` ("facebook" or "twitter").
    static bool proves(ServiceWorld& world, const std::string& network, const std::string& identity,
                       const std::string& token, const std::string& secret = "");
};

}  // namespace localservice
