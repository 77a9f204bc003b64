#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace localservice {

class ServiceRequest;

// What a handler answers: a JSON document (the service's envelope) or raw bytes (photos,
// stored files, pages).
struct ServiceAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string location;  // where a redirect sends the caller

    static ServiceAnswer json(const Json& value, int status = 200);
    static ServiceAnswer raw(std::string body, std::string contentType, int status = 200);
    // "303 See Other" to `location`, the way a sign-in page hands the browser back.
    static ServiceAnswer redirect(std::string location);
};

// What a route asks of its caller before its handler runs, declared when it is registered
// and checked by the service for every request: nothing (pages, pictures, sign-in and
// sign-up, which prove who calls in their own way), the application's key ("API-KEY"), a
// device (its "UUID" header or "uuid" parameter), a member's token (the "token" capture
// or parameter, valid, unexpired and of the device's member), or the stand-in networks'
// secret (the "X-Stand-In-Secret" header or "standInSecret" parameter; StandInSecret).
enum class Access { None, APIKey, Device, Member, StandIn };
const char* accessName(Access access);

// Who may reach a route at all, checked before what it asks of its caller: the world belongs to
// one person, and answers only the programs that hold its owner's key ("X-Owner-Key", the key
// this start of the service keeps in its folder; StandInSecret::isOwnerKey), whatever else the
// route asks. The site's, help and terms pages are anyone's; a page the person's browser opens
// that acts for a member (a sign-in dialog, a mail's confirmation, an offer's completion)
// carries a proof of its own, which its handler checks, since a browser holds no key.
enum class Reach { Owner, Anyone, OwnProof };
// The header of the owner key, as the service reads its headers (lower case); the program sends
// it as net::OwnerKey names it.
inline constexpr const char* kOwnerKeyHeader = "x-owner-key";
const char* reachName(Reach reach);

// The routes of the service: a method and a path pattern whose segments are literal or
// ":name" captures, matched against the request's decoded segments.
class Router {
  public:
    using Handler = std::function<ServiceAnswer(ServiceRequest&)>;
    // A handler whose JSON answer gets "status" 1 unless it sets one.
    using JSONHandler = std::function<Json(ServiceRequest&)>;

    struct Route {
        std::string method;
        std::string pattern;
        Access access = Access::None;
        Reach reach = Reach::Owner;
        std::vector<std::string> segments;
        Handler handler;
    };

    void add(const std::string& method, const std::string& pattern, Access access, Handler handler,
             Reach reach = Reach::Owner);
    void json(const std::string& method, const std::string& pattern, Access access,
              JSONHandler handler, Reach reach = Reach::Owner);

    // The route of the request, its captures filled in; nullptr when none matches.
    // `pathMatched` tells whether another method would have matched the path.
    const Route* match(ServiceRequest& request, bool* pathMatched = nullptr) const;

    // "METHOD /pattern access" of every route, in the order they were added, followed by its
    // reach where that is not the owner's alone ("anyone", "own-proof").
    std::vector<std::string> describe() const;

  private:
    std::vector<Route> routes_;
};

}  // namespace localservice
