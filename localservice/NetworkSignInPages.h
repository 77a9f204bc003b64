#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The sign-in pages of the stand-in Facebook and Twitter: what a person uses, in the
// browser or in the application's web page, to let the application act for them on the
// network. As a network's own page shows the person already signed in there (it knows them
// by what only their browser holds), the pages offer the identities of the network this world
// knows (the latest kMostIdentitiesShown) to the person the world belongs to, known by the
// owner's ticket in the page's address (StandInSecret::isOwnerTicket), so that a member who
// joined with the network comes back as the same member; to anyone, a new identity. Agreeing
// opens a session for the identity chosen (as the token checks of OutsideNetworks then answer)
// and hands the caller back to the application the way the networks do:
// - Facebook: "/facebook/dialog/oauth" (the login dialog; its "redirect_uri" must be the
//   application's "fb<client_id>://authorize…"; "owner_ticket" the owner's ticket for its
//   "state", taken once), opened in the browser, posts its choice to ".../allow", which
//   leads to the callback with the access token in the fragment. A choice of a known identity
//   carries a proof only the page the ticket opened gives.
// - Twitter: "/twitter/oauth/request_token" (signed by the application, naming its
//   "oauth_callback": its site's "/twitteroauth", the site being this world), then the page
//   "/twitter/oauth/authenticate" or ".../authorize" ("owner_ticket" the owner's ticket for
//   the request token), opened in the application's web page, whose links lead to the
//   callback with the request token and a verifier, which "/twitter/oauth/access_token"
//   exchanges for the member's token and secret. A request token whose page the ticket
//   opened may agree as a known identity.
// Request tokens waiting for a person are kept in memory, at most kMaximumWaiting (the oldest
// go first).
class NetworkSignInPages {
  public:
    static constexpr int kMaximumWaiting = 256;
    static constexpr int kMostIdentitiesShown = 20;
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
