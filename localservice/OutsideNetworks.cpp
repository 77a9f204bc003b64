/*
 * Remembers who is signed in to Facebook and Twitter in the table network_sessions, and answers
 * the calls a client makes to those networks from it. A session has to be declared through
 * "/dev/networkSession/v1" first; from then on sessionOf finds it by network and token, both for
 * the network endpoints and for `proves`, which the service calls directly. An unknown token, a
 * missing picture or an unknown user is answered in the network's own JSON error shape, while an
 * overlong parameter is thrown as a ServiceError. The handlers hold `world` by reference, so it
 * must outlive the router.
 */
#include "OutsideNetworks.h"

#include <optional>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StoredPicture.h"
#include "platform/foundation/Text.h"

namespace localservice {
namespace {

// In bytes, not characters: a value of 512 bytes passes and one of 513 is refused.
constexpr std::size_t kLongestValue = 512;

// An absent parameter comes back as an empty string, so callers that need a value test for empty
// themselves. A long value is refused rather than cut, since a shortened token would be a
// different token.
std::string bounded(const ServiceRequest& request, const char* name) {
    auto value = request.parameter(name).value_or("");
    if (value.size() > kLongestValue)
        throw ServiceError(ServiceError::kBadRequest, std::string(name) + " is too long");
    return value;
}

// Holds what may be told about a person; the token and secret stay in the table. The user lookup
// by screen name fills one too, for a person who need not be the caller.
struct Session {
    std::string identity;
    std::string name;
};

// Without a `secret` the token alone decides; with one, the stored secret must equal it exactly.
// The network is part of the lookup, so a Facebook token never opens a Twitter session.
std::optional<Session> sessionOf(ServiceWorld& world, const std::string& network,
                                 const std::string& token,
                                 const std::optional<std::string>& secret) {
    // facebookToken and oauthToken return an empty string when the request carries no token, and
    // such a request ends here without a query.
    if (token.empty())
        return std::nullopt;
    std::optional<Session> found;
    world.db().run(
        "SELECT identity, name, secret FROM network_sessions WHERE network = ? AND token = ?",
        {network, token}, [&](const SqlRow& row) {
            if (!secret || row.text(2) == *secret)
                found = Session{row.text(0), row.text(1)};
        });
    return found;
}

// The access token of a Graph request: a parameter or, as the application's client sends
// it, an "Authorization: OAuth <token>" header.
std::string facebookToken(const ServiceRequest& request) {
    std::string token = bounded(request, "access_token");
    const std::string header = request.header("authorization").value_or("");
    // The parameter wins over the header. "OAuth " is six characters, so "OAuth abc" gives "abc".
    // A header above the limit, prefix included, is ignored and leaves the token empty, where a
    // long parameter throws.
    if (token.empty() && header.rfind("OAuth ", 0) == 0 && header.size() <= kLongestValue)
        token = header.substr(6);
    return token;
}

// The HTTP status is 400 whatever the error; `code` in the body is what tells one error from
// another.
ServiceAnswer graphError(const std::string& message, int code) {
    return ServiceAnswer::json(
        {{"error", {{"message", message}, {"type", "OAuthException"}, {"code", code}}}}, 400);
}

// The longest text a photo post carries, in bytes (the application's captions are shorter).
constexpr std::size_t kLongestMessage = 64 * 1024;

// A photo posted to the member's Facebook timeline: kept in the outbox of the service's
// data, where a person reads what would have gone out, as the picture and a text file of the
// same name beside it.
ServiceAnswer postFacebookPhoto(ServiceWorld& world, const ServiceRequest& request,
                                const Session& session) {
    const UploadedFile* photo = request.file("source");
    if (!photo)
        return graphError("(#324) Requires upload file", 324);
    // Read without bounded(), whose 512 bytes would be too few for a caption. Both checks come
    // before the picture is stored, so a refused message leaves nothing in the outbox.
    const std::string message = request.parameter("message").value_or("");
    if (message.size() > kLongestMessage || !foundation::text::isValidUtf8(message))
        return graphError("(#100) The message is too long or not text", 100);
    StoredPicture::Limits limits;
    limits.waiting = &world.waitingTotal();
    std::string stored;
    try {
        // The clock times 1000 keeps three decimals in a whole number: 1700000000.25 becomes
        // "facebook-1700000000250".
        stored = StoredPicture::store(
            *photo, world.mailDirectory(),
            "facebook-" + std::to_string(static_cast<long long>(world.now() * 1000)), limits);
    } catch (const ServiceError& refusal) {
        // A 503 goes on as the service's own refusal, because it says nothing about the picture;
        // the other refusals become the Graph error for a bad image.
        if (refusal.httpStatus() == 503)
            throw;
        return graphError("(#324) Missing or invalid image file", 324);
    }
    // The last four characters are taken as the extension, so "facebook-5.jpg" gives "facebook-5".
    // A stored name must therefore end in a dot and three letters.
    const std::string stem = stored.substr(0, stored.size() - 4);
    // Written after the picture because it quotes the stored file name. Line breaks in the
    // member's name become spaces, so that the name cannot add lines of its own above the message.
    ServiceWorld::writePrivateFile(
        world.mailDirectory() / (stem + ".txt"),
        "To: Facebook, the timeline of " + foundation::text::replacingAll(session.name, "\n", " ") +
            " (" + session.identity + ")\nPhoto: " + stored + "\n\n" + message + "\n");
    return ServiceAnswer::json({{"id", stem}, {"post_id", session.identity + "_" + stem}});
}

// The OAuth token an OAuth 1.0a "Authorization" header carries.
std::string oauthToken(const std::string& header) {
    // The search includes the equals sign and opening quote, so oauth_token_secret="x" does not
    // match. From oauth_nonce="1", oauth_token="abc" the result is abc, taken as written; without
    // a closing quote it is empty.
    auto start = header.find("oauth_token=\"");
    if (start == std::string::npos)
        return "";
    start += std::string("oauth_token=\"").size();
    auto end = header.find('"', start);
    return end == std::string::npos ? "" : header.substr(start, end - start);
}

ServiceAnswer invalidTwitterToken() {
    return ServiceAnswer::json(
        {{"errors", Json::array({{{"code", 89}, {"message", "Invalid or expired token."}}})}}, 401);
}

}  // namespace

bool OutsideNetworks::proves(ServiceWorld& world, const std::string& network,
                             const std::string& identity, const std::string& token,
                             const std::string& secret) {
    // Facebook sessions have no secret to show, so only Twitter fails for lack of one.
    if (identity.empty() || token.empty() || (network == "twitter" && secret.empty()))
        return false;
    auto session =
        sessionOf(world, network, token,
                  network == "twitter" ? std::optional<std::string>(secret) : std::nullopt);
    // A known token is not enough: one that belongs to another identity proves nothing about this
    // one.
    return session && session->identity == identity;
}

void OutsideNetworks::install(Router& router, ServiceWorld& world) {
    router.json(
        "POST", "/dev/networkSession/v1", Access::StandIn, [&world](ServiceRequest& request) {
            const std::string network = bounded(request, "network");
            if (network != "facebook" && network != "twitter")
                throw ServiceError(ServiceError::kBadRequest, "no such network");
            const std::string identity = bounded(request, "identity");
            const std::string token = bounded(request, "token");
            const std::string secret = bounded(request, "tokenSecret");
            // The same demands as in `proves`: a session stored without these values could never
            // be proven.
            if (identity.empty() || token.empty() || (network == "twitter" && secret.empty()))
                throw ServiceError(ServiceError::kBadRequest,
                                   "an identity and its token are needed");
            // Declaring a session again replaces the row it collides with instead of failing. The
            // name is optional and stored empty when absent; a session without a name is not found
            // by screen name.
            world.db().run(
                "INSERT OR REPLACE INTO network_sessions(network, token, secret, identity, name) "
                "VALUES(?, ?, ?, ?, ?)",
                {network, token, secret, identity, bounded(request, "name")});
            return Json::object();
        });
    // The Graph API's "me": whose session the access token is.
    router.add("GET", "/facebook/me", Access::None, [&world](ServiceRequest& request) {
        auto session = sessionOf(world, "facebook", facebookToken(request), std::nullopt);
        if (!session)
            return graphError("Invalid OAuth access token.", 190);
        return ServiceAnswer::json({{"id", session->identity}, {"name", session->name}});
    });
    // A photo posted to the timeline of the session's person.
    router.add("POST", "/facebook/me/photos", Access::None, [&world](ServiceRequest& request) {
        auto session = sessionOf(world, "facebook", facebookToken(request), std::nullopt);
        if (!session)
            return graphError("Invalid OAuth access token.", 190);
        return postFacebookPhoto(world, request, *session);
    });
    // The stand-in takes the OAuth token of the signed request as the session; it does
    // not check the signature.
    router.add("GET", "/twitter/account/verify_credentials.json", Access::None,
               [&world](ServiceRequest& request) {
                   auto session = sessionOf(
                       world, "twitter", oauthToken(request.header("authorization").value_or("")),
                       std::nullopt);
                   if (!session)
                       return invalidTwitterToken();
                   // A session has one name, which serves as both the shown name and the screen
                   // name.
                   return ServiceAnswer::json({{"id_str", session->identity},
                                               {"name", session->name},
                                               {"screen_name", session->name}});
               });
    // A user by screen name, as a signed-in caller asks for it (a session's refresh asks for
    // its own user after the token check).
    router.add("GET", "/twitter/users/show.json", Access::None, [&world](ServiceRequest& request) {
        // The caller's session only opens the door; the answer is about the user asked for.
        if (!sessionOf(world, "twitter", oauthToken(request.header("authorization").value_or("")),
                       std::nullopt))
            return invalidTwitterToken();
        const std::string screenName = bounded(request, "screen_name");
        std::optional<Session> user;
        // The test for an empty name keeps nameless sessions from answering a request without
        // screen_name. Several sessions may bear one name, and a single row is enough.
        world.db().run(
            "SELECT identity, name FROM network_sessions WHERE network = 'twitter' AND name = ? "
            "AND name != '' LIMIT 1",
            {screenName}, [&](const SqlRow& row) {
                user = Session{row.text(0), row.text(1)};
            });
        if (!user)
            return ServiceAnswer::json(
                {{"errors", Json::array({{{"code", 50}, {"message", "User not found."}}})}}, 404);
        return ServiceAnswer::json(
            {{"id_str", user->identity}, {"name", user->name}, {"screen_name", user->name}});
    });
    // A tweet with a photo, kept among the world's records ("tweets") with whose it is, so
    // that whoever tries the program sees what a share sent.
    router.add(
        "POST", "/twitter/statuses/update_with_media.json", Access::None,
        [&world](ServiceRequest& request) {
            auto session =
                sessionOf(world, "twitter",
                          oauthToken(request.header("authorization").value_or("")), std::nullopt);
            if (!session)
                return invalidTwitterToken();
            const std::string status = bounded(request, "status");
            if (!request.file("media[]"))
                return ServiceAnswer::json(
                    {{"errors",
                      Json::array({{{"code", 44}, {"message", "media parameter is missing."}}})}},
                    400);
            world.keepRecords("tweets",
                              {Json{{"identity", session->identity}, {"status", status}}.dump()});
            // Must follow keepRecords, since the highest identifier among the tweets is taken as
            // that of the record just kept.
            const auto id =
                world.db().integer("SELECT MAX(id) FROM records WHERE kind = 'tweets'", {});
            return ServiceAnswer::json(
                {{"id_str", std::to_string(id.value_or(0))}, {"text", status}});
        });
}

}  // namespace localservice
