#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The sign-in pages of the stand-in Facebook and Twitter: what a person uses, in the
// browser or in the application's web page, to let the application act for them on the
// network. Agreeing opens a session for a new identity of the network (as the token checks
// of OutsideNetworks then answer) and hands the caller back to the application the way the
// networks do:
// - Facebook: "/facebook/dialog/oauth" (the login dialog; its "redirect_uri" must be the
//   application's "fb<client_id>://authorize…") leads to the callback with the access
//   token in the fragment.
// - Twitter: "/twitter/oauth/request_token" (signed by the application, naming its
//   "oauth_callback"), then the page "/twitter/oauth/authenticate" or ".../authorize",
//   which leads to the callback with the request token and a verifier, which
//   "/twitter/oauth/access_token" exchanges for the member's token and secret.
// The pages use links only, so that any browser and the application's own web page can
// follow them. Request tokens waiting for a person are kept in memory, at most
// kMaximumWaiting (the oldest go first).
class NetworkSignInPages {
  public:
    static constexpr int kMaximumWaiting = 256;
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
