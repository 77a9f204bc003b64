#include "FriendEndpoints.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/foundation/Text.h"

#include "OutsideNetworks.h"
#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"

namespace localservice {

namespace {

// The member of the request: its token when it sends one, else the member the device's
// UUID was activated for.
std::int64_t uploader(ServiceWorld& world, ServiceRequest& request) {
    if (auto token = request.parameter("token"); token && !token->empty())
        return world.authenticate(request);
    auto uuid = request.header("uuid");
    auto member = uuid ? world.db().integer("SELECT member_id FROM devices WHERE uuid = ?", {*uuid})
                       : std::nullopt;
    if (!member)
        throw ServiceError(ServiceError::kTokenUnknown, "the device has no member");
    return *member;
}

constexpr std::size_t kLongestList = 200000;
constexpr std::size_t kDigestLength = 64;
constexpr std::int64_t kFriendsPage = 100;
constexpr std::size_t kLongestParameter = 200;

// One outside network's friend search: the columns its identity is kept in, the request's
// names for them, and the code of a refused authorisation.
struct Network {
    const char* name;         // "facebook" or "twitter", as the friendships are declared
    const char* idColumn;     // the member's identity on that network
    const char* idParameter;  // its name in requests and entries
    std::vector<std::pair<const char*, const char*>> tokens;  // parameter, member column
    int authorisationFailed;
};

const Network kFacebook{"facebook",
                        "facebook_id",
                        "facebookId",
                        {{"facebookToken", "facebook_token"}},
                        ServiceError::kFacebookAuthFailed};
const Network kTwitter{
    "twitter",
    "twitter_id",
    "twitterId",
    {{"twitterToken", "twitter_token"}, {"twitterTokenSecret", "twitter_token_secret"}},
    ServiceError::kTwitterAuthFailed};

std::string boundedText(const ServiceRequest& request, const char* name) {
    auto value = request.parameter(name).value_or("");
    if (value.size() > kLongestParameter)
        throw ServiceError(ServiceError::kBadRequest, std::string(name) + " is too long");
    return value;
}

// The network identity a search is for. A member searches with the identity linked to the
// account, proven by the stored tokens it sends; a device-only user with the identity and
// tokens of its open session, which must match a member's stored ones when a member holds
// that identity. Anything else is a refused authorisation, which the application answers by
// signing in to the network again.
std::string searchedIdentity(ServiceWorld& world, ServiceRequest& request, const Network& network,
                             std::int64_t viewer) {
    auto refused = [&network] {
        return ServiceError(network.authorisationFailed,
                            std::string("the ") + network.name + " authorisation is not valid");
    };
    std::string identity;
    std::int64_t holder = viewer;
    if (viewer) {
        identity =
            world.db()
                .text(std::string("SELECT ") + network.idColumn + " FROM members WHERE id = ?",
                      {viewer})
                .value_or("");
    } else {
        identity = boundedText(request, network.idParameter);
        holder =
            world.db()
                .integer(std::string("SELECT id FROM members WHERE ") + network.idColumn + " = ?",
                         {identity})
                .value_or(0);
    }
    if (identity.empty())
        throw refused();
    std::vector<std::string> presented;
    for (const auto& [parameter, column] : network.tokens) {
        const std::string given = boundedText(request, parameter);
        if (given.empty())
            throw refused();
        presented.push_back(given);
        if (!holder)
            continue;
        auto stored = world.db().text(
            std::string("SELECT ") + column + " FROM members WHERE id = ?", {holder});
        if (stored.value_or("") != given)
            throw refused();
    }
    // An identity no member holds has no stored session to compare: the network itself
    // vouches for the one presented.
    if (!holder && !OutsideNetworks::proves(world, network.name, identity, presented[0],
                                            presented.size() > 1 ? presented[1] : ""))
        throw refused();
    return identity;
}

// The friends of `identity` on the network, a page of 100: members first as the
// application's user entries, the others with what an invitation needs.
Json networkFriends(ServiceWorld& world, const Network& network, const std::string& identity,
                    std::int64_t page, std::int64_t viewer) {
    struct Friendship {
        std::string friendID, name, screenName;
    };
    std::vector<Friendship> found;
    world.db().run(
        "SELECT friend_id, name, screen_name FROM network_friends WHERE network = ? AND "
        "identity = ? ORDER BY id LIMIT ? OFFSET ?",
        {std::string(network.name), identity, kFriendsPage, page * kFriendsPage},
        [&](const SqlRow& row) {
            found.push_back({row.text(0), row.text(1), row.text(2)});
        });
    Json friends = Json::array();
    for (const auto& friendship : found) {
        Json entry;
        auto member = world.db().integer(
            std::string("SELECT id FROM members WHERE ") + network.idColumn + " = ?",
            {friendship.friendID});
        if (auto user =
                member && *member != viewer ? world.userJSON(*member, viewer) : std::nullopt) {
            entry = std::move(*user);
            entry["lirvaneUser"] = 1;
        } else {
            entry = Json{{"lirvaneUser", 0},
                         {"follow", false},
                         {"displayName", friendship.name},
                         {"iconFile", nullptr}};
        }
        entry[network.idParameter] = friendship.friendID;
        if (std::string(network.name) == "twitter")
            entry["screenName"] = friendship.screenName;
        friends.push_back(std::move(entry));
    }
    return friends;
}

void installNetworkSearch(Router& router, ServiceWorld& world, const Network& network,
                          const std::string& path) {
    router.json("POST", path + "/v1", Access::Member, [&world, &network](ServiceRequest& request) {
        const std::int64_t viewer = world.authenticate(request);
        const std::string identity = searchedIdentity(world, request, network, viewer);
        const std::int64_t page = std::max<std::int64_t>(0, request.integer("page", 0));
        return Json{{"friends", networkFriends(world, network, identity, page, viewer)}};
    });
    // Device-only users ask for the first page only.
    router.json("POST", path + "/v1r", Access::None, [&world, &network](ServiceRequest& request) {
        const std::string identity = searchedIdentity(world, request, network, 0);
        return Json{{"friends", networkFriends(world, network, identity, 0, 0)}};
    });
}

}  // namespace

void FriendEndpoints::install(Router& router, ServiceWorld& world) {
    installNetworkSearch(router, world, kFacebook, "/friends/findByFacebookId");
    installNetworkSearch(router, world, kTwitter, "/friends/findByTwitterId");
    // The outside networks are not reached from here: who is whose friend there is declared
    // for the stand-in identities, in both directions.
    router.json(
        "POST", "/dev/networkFriends/v1", Access::StandIn, [&world](ServiceRequest& request) {
            const std::string network = boundedText(request, "network");
            if (network != kFacebook.name && network != kTwitter.name)
                throw ServiceError(ServiceError::kBadRequest, "no such network");
            const std::string identity = boundedText(request, "identity");
            const std::string friendID = boundedText(request, "friendId");
            if (identity.empty() || friendID.empty() || identity == friendID)
                throw ServiceError(ServiceError::kBadRequest, "two identities are needed");
            auto& db = world.db();
            db.transaction([&] {
                db.run(
                    "INSERT OR REPLACE INTO network_friends(network, identity, friend_id, name, "
                    "screen_name) VALUES(?, ?, ?, ?, ?)",
                    {network, identity, friendID, boundedText(request, "name"),
                     boundedText(request, "screenName")});
                db.run(
                    "INSERT OR IGNORE INTO network_friends(network, identity, friend_id, name, "
                    "screen_name) VALUES(?, ?, ?, ?, ?)",
                    {network, friendID, identity, boundedText(request, "friendOfName"),
                     boundedText(request, "friendOfScreenName")});
            });
            return Json::object();
        });
    router.json("POST", "/friends/add/v1", Access::Device, [&world](ServiceRequest& request) {
        const std::int64_t member = uploader(world, request);
        const std::string own = request.text("myPhoneNumber");
        const std::string list = request.text("friendsPhoneNumber", "");
        if (own.size() > kDigestLength || list.size() > kLongestList)
            throw ServiceError(ServiceError::kBadRequest, "too many numbers");
        auto& db = world.db();
        db.transaction([&] {
            if (!own.empty())
                db.run("UPDATE members SET phone_hash = ? WHERE id = ?", {own, member});
            // Only the last list is read: an earlier one goes.
            db.run("DELETE FROM records WHERE kind = 'phones' AND member_id = ?", {member});
            db.run("INSERT INTO records(kind, member_id, body, created) VALUES('phones', ?, ?, ?)",
                   {member, list, world.now()});
        });
        return Json::object();
    });
    // Members whose own digest is in the member's last uploaded list, each with the digest
    // it was found by ("phoneNumber"), as the found-friends list matches contacts by it.
    router.json(
        "POST", "/friends/findByPhoneNumber/v1", Access::Member, [&world](ServiceRequest& request) {
            const std::int64_t member = world.authenticate(request);
            auto phones = world.db().text(
                "SELECT body FROM records WHERE kind = 'phones' AND member_id = ? ORDER BY id DESC "
                "LIMIT 1",
                {member});
            Json friends = Json::array();
            std::set<std::int64_t> seen;
            for (const auto& digest : foundation::text::split(phones.value_or(""), ",")) {
                if (digest.empty())
                    continue;
                auto user = world.db().integer(
                    "SELECT id FROM members WHERE phone_hash = ? AND id != ?", {digest, member});
                if (!user || !seen.insert(*user).second)
                    continue;
                for (auto& entry : world.userJSONs({*user}, member)) {
                    entry["lirvaneUser"] = 1;
                    entry["phoneNumber"] = digest;
                    friends.push_back(std::move(entry));
                }
            }
            return Json{{"friends", friends}};
        });
}

}  // namespace localservice
