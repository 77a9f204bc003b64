#pragma once

#include <string>

namespace localservice {

class Router;
class ServiceWorld;

// The sign-in pages of the stand-in Facebook and Twitter: what a person uses, in the browser
// or in the application's web page, to let the application act for them on the network.
// As a network's own page shows the person already signed in there, the pages offer the
// identity the asking program names as its own (Facebook's "login_hint", Twitter's
// "screen_name": the one it last signed in as), when this world knows it, beside a new one;
// never the list of the identities the world knows. Each choice a page offers carries a proof of
// its own, bound to the identity it names and to the one sign-in, taken once: choosing ends the
// page's other choices, which then say the sign-in has ended, and the same choice again (a double
// click) says the sign-in is done and gives nothing more. Refusals speak a person's words.
// Agreeing hands the caller back to the application the way the networks do, with what is worth
// nothing to anyone but the program that asked:
// - Facebook: "/facebook/dialog/oauth" (the login dialog, opened in the person's browser, which
//   holds no owner key: it comes with "owner_ticket", the owner's ticket for its "state" and
//   "code_challenge", taken once) asks for a code ("response_type" "code", a PKCE challenge of
//   method S256; "redirect_uri" the application's "fb<client_id>://authorize…"). Its buttons post
//   to ".../allow", which sends the browser to the callback with a code bound to the challenge,
//   good once and for kCodeSeconds; "/facebook/oauth/access_token", asked by the program over
//   its own connection, exchanges it with the verifier for the member's token.
// - Twitter: "/twitter/oauth/request_token" (signed by the stand-in's application, naming its
//   "oauth_callback": its site's "/twitteroauth", the site being this world), then the page
//   "/twitter/oauth/authenticate" or ".../authorize", opened in the application's own web page,
//   whose links lead to the callback with the request token and a verifier, which
//   "/twitter/oauth/access_token" exchanges for the member's token and secret, once, only when
//   signed with the request token's secret, which only the program that asked holds.
// Sign-ins waiting for a person, and the choices made on them, are kept in memory, at most
// kMaximumWaiting of each network (the oldest go first).
class NetworkSignInPages {
  public:
    static constexpr int kMaximumWaiting = 256;
    // How long a Facebook code may wait for its exchange.
    static constexpr double kCodeSeconds = 60;

    // The Twitter application the stand-in Twitter knows: its consumer key and secret (the
    // program's settings "twitter.consumerKey" and "twitter.consumerSecret").
    struct TwitterApplication {
        std::string consumerKey = "lirvane-local";
        std::string consumerSecret = "lirvane-local-secret";
    };

    static void install(Router& router, ServiceWorld& world, TwitterApplication twitter);
};

}  // namespace localservice
