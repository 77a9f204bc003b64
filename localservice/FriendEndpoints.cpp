#include "FriendEndpoints.h"

#include <set>

#include "platform/foundation/Text.h"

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

}  // namespace

void FriendEndpoints::install(Router& router, ServiceWorld& world) {
    router.json("POST", "/friends/add/v1", [&world](ServiceRequest& request) {
        const std::int64_t member = uploader(world, request);
        const std::string own = request.text("myPhoneNumber");
        const std::string list = request.text("friendsPhoneNumber", "");
        if (own.size() > kDigestLength || list.size() > kLongestList)
            throw ServiceError(ServiceError::kBadRequest, "too many numbers");
        auto& db = world.db();
        db.transaction([&] {
            if (!own.empty())
                db.run("UPDATE members SET phone_hash = ? WHERE id = ?", {own, member});
            db.run("INSERT INTO records(kind, member_id, body, created) VALUES('phones', ?, ?, ?)",
                   {member, list, world.now()});
        });
        return Json::object();
    });
    // Members whose own digest is in the member's last uploaded list, each with the digest
    // it was found by ("phoneNumber"), as the found-friends list matches contacts by it.
    router.json("POST", "/friends/findByPhoneNumber/v1", [&world](ServiceRequest& request) {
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
