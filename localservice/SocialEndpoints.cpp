/*
 * Answers the requests by which members look at, follow, block and find one another. The handlers
 * work out who is asking, check the other member, change or read the follows and blocks tables,
 * and build user JSON as seen by the asker. Following and blocking are tied together: a block in
 * either direction prevents a new follow, and making a block removes the follows that exist both
 * ways. Several handlers are registered twice, once for members and once for visitors, and in the
 * suggestions and the search the id 0 stands for a visitor.
 */
#include "SocialEndpoints.h"

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "platform/foundation/Text.h"

namespace localservice {
namespace {

// Counts the pieces of the list as sent, repeats included: 100 pass, 101 are refused.
constexpr std::size_t kMaximumBulk = 100;

// Follows or unfollows; blocked pairs cannot follow. Returns the target's follower count.
std::int64_t follow(ServiceWorld& world, std::int64_t member, std::int64_t target, bool on) {
    // Ends the call for an unknown target before anything is written. Callers that must not fail
    // on such a target have to test it first, as bulkFollow does.
    world.requireMember(target);
    if (target == member)
        throw ServiceError(ServiceError::kNotAllowed, "a member cannot follow itself");
    // Checked in both directions, but only for a new follow; an unfollow goes through whatever the
    // blocks are. The error is the one used for a missing user, so it does not name the block as
    // the reason.
    if (on && (world.isBlocked(target, member) || world.isBlocked(member, target)))
        throw ServiceError(ServiceError::kUserNotFound, "this user is not available");
    // Repeating a request does no harm: a pair already stored is ignored and keeps its first
    // "created" time, and deleting a pair that is not there removes nothing.
    if (on)
        world.db().run(
            "INSERT OR IGNORE INTO follows(follower_id, followee_id, created) VALUES(?, ?, ?)",
            {member, target, world.now()});
    else
        world.db().run("DELETE FROM follows WHERE follower_id = ? AND followee_id = ?",
                       {member, target});
    // Read after the change, so the count already includes or lacks this member.
    return world.db()
        .integer("SELECT COUNT(*) FROM follows WHERE followee_id = ?", {target})
        .value_or(0);
}

void installProfiles(Router& router, ServiceWorld& world) {
    // One handler for both routes below. It asks for the viewer and does not insist on a member,
    // because the second route carries no token.
    auto profile = [&world](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        auto user = world.userJSON(request.integer("user"), viewer);
        if (!user)
            throw ServiceError(ServiceError::kUserNotFound, "no such user");
        return Json{{"account", *user}};
    };
    router.json("GET", "/accounts/get/v3/:token/:user", Access::Member, profile);
    router.json("GET", "/accounts/get/v3r/:user", Access::None, profile);

    router.json("POST", "/follows/follow/v2", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        // Compared as text, so "01" or "true" is refused as well, before the transaction begins.
        std::string state = request.text("follow");
        if (state != "0" && state != "1")
            throw ServiceError(ServiceError::kBadRequest, "follow is 0 or 1");
        std::int64_t count = 0;
        // The change and the count that is reported belong to one transaction, so the number
        // answered fits the follow just made or removed.
        world.db().transaction([&] {
            count = follow(world, member, request.integer("userIdentifier"), state == "1");
        });
        return Json{{"follows", {{"result", state == "1" ? 1 : 0}, {"count", count}}}};
    });
    router.json(
        "POST", "/follows/bulkFollow/v1", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            auto pieces = foundation::text::split(request.text("userIdentifiers"), ",");
            if (pieces.size() > kMaximumBulk)
                throw ServiceError(ServiceError::kBadRequest, "too many users");
            // A piece that is no integer ends the whole request with an error, while a well-formed
            // user who cannot be followed is only skipped.
            world.db().transaction([&] {
                for (const auto& piece : pieces) {
                    auto target = ServiceRequest::parseInteger(foundation::text::trimmed(piece));
                    if (!target)
                        throw ServiceError(ServiceError::kBadRequest,
                                           "userIdentifiers is malformed");
                    // These are the cases in which follow() would throw; testing them first lets
                    // the rest of the list go on. If member 5 sends "5, 8,8", the 5 is skipped,
                    // the first 8 is followed and the second is ignored by the insert. A new
                    // refusal in follow() needs its counterpart here.
                    if (*target != member && world.memberExists(*target) &&
                        !world.isBlocked(*target, member) && !world.isBlocked(member, *target))
                        follow(world, member, *target, true);
                }
            });
            return Json::object();
        });
    // Makes the handler for either direction, so that blocking and unblocking share the same
    // checks and the same answer.
    auto block = [&world](bool on) {
        return [&world, on](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            std::int64_t target = request.integer("blockedUserIdentifier");
            world.requireMember(target);
            if (target == member)
                throw ServiceError(ServiceError::kNotAllowed, "a member cannot block itself");
            auto& db = world.db();
            db.transaction([&] {
                if (on) {
                    db.run("INSERT OR IGNORE INTO blocks(blocker_id, blocked_id) VALUES(?, ?)",
                           {member, target});
                    // The numbered parameters let two values fill four places. This belongs in the
                    // same transaction as the block: follow() refuses blocked pairs only when a
                    // follow is made, so follows from before have to be removed here.
                    db.run(
                        "DELETE FROM follows WHERE (follower_id = ?1 AND followee_id = ?2) OR "
                        "(follower_id = ?2 AND followee_id = ?1)",
                        {member, target});
                } else {
                    // Lifts only the member's own block; one the target made stays. The follows
                    // removed by the block do not come back.
                    db.run("DELETE FROM blocks WHERE blocker_id = ? AND blocked_id = ?",
                           {member, target});
                }
            });
            // Built after the transaction, so the user is described with the block already made or
            // lifted.
            return Json{{"user", world.userJSON(target, member).value_or(Json::object())}};
        };
    };
    router.json("POST", "/blocks/add/v1", Access::Member, block(true));
    router.json("DELETE", "/blocks/delete/v1", Access::Member, block(false));

    // Kind 0: whom the user follows; 1: who follows the user.
    auto lists = [&world](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        std::int64_t user = request.integer("user");
        world.requireMember(user);
        std::int64_t kind = request.integer("kind");
        if (kind != 0 && kind != 1)
            throw ServiceError(ServiceError::kBadRequest, "the list kind is 0 or 1");
        // Pages by id, not by offset: "last" is the highest id the caller already has, so last=12
        // continues with 13 or above. This works only while the compared column is also the one
        // sorted by. Both queries take their three values in the same order and can share one
        // list.
        auto users =
            world.ids(kind == 0 ? "SELECT followee_id FROM follows WHERE follower_id = ? AND "
                                  "followee_id > ? ORDER BY followee_id LIMIT ?"
                                : "SELECT follower_id FROM follows WHERE followee_id = ? AND "
                                  "follower_id > ? ORDER BY follower_id LIMIT ?",
                      {user, request.integer("last"), ServiceWorld::kListPage});
        return Json{{"users", world.userJSONs(users, viewer)}};
    };
    router.json("GET", "/follows/getUsers/v1/:token/:user/:kind/:last", Access::Member, lists);
    router.json("GET", "/follows/getUsers/v1r/:user/:kind/:last", Access::None, lists);
}

// Suggestions: members the member does not follow yet, the most followed first.
std::vector<std::int64_t> suggestions(ServiceWorld& world, std::int64_t member,
                                      std::int64_t offset) {
    // The sort by id after the follower count gives members with equal counts a fixed order, which
    // paging by OFFSET needs. The parameter ?1 is used three times: to leave out the member
    // itself, those it follows and those it has blocked.
    return world.ids(
        "SELECT m.id FROM members m WHERE m.id != ?1 AND m.id NOT IN "
        "(SELECT followee_id FROM follows WHERE follower_id = ?1) AND m.id NOT IN "
        "(SELECT blocked_id FROM blocks WHERE blocker_id = ?1) ORDER BY "
        "(SELECT COUNT(*) FROM follows WHERE followee_id = m.id) DESC, m.id LIMIT ?2 "
        "OFFSET ?3",
        {member, ServiceWorld::kListPage, offset});
}

void installFriends(Router& router, ServiceWorld& world) {
    router.json("GET", "/follows/getCandidateList/v1/:token/:os", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    Json list = Json::array();
                    for (auto user : suggestions(world, member, 0)) {
                        // A user for whom no JSON can be built is left out, so the list may be
                        // shorter than a page.
                        auto json = world.userJSON(user, member);
                        if (!json)
                            continue;
                        list.push_back(Json{{"identifier", std::to_string(user)},
                                            {"displayName", (*json)["displayName"]},
                                            {"iconFile", (*json)["iconFile"]},
                                            {"candidateType", 0}});
                    }
                    return Json{{"candidates", list}};
                });
    router.json(
        "GET", "/friends/suggestion/v1/:token/:page", Access::Member,
        [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            // A negative page is read as the first one, since the offset is a multiple of it. Page
            // 2 skips twice kListPage members.
            std::int64_t page = std::max<std::int64_t>(0, request.integer("page"));
            return Json{{"friendsSuggestionList",
                         world.userJSONs(suggestions(world, member, page * ServiceWorld::kListPage),
                                         member)}};
        });
    router.json("POST", "/friends/suggestion/v1r", Access::None, [&world](ServiceRequest& request) {
        return Json{{"friendsSuggestionList", world.userJSONs(suggestions(world, 0, 0), 0)}};
    });
    // Members found by their display name or public ID, as "friends" entries.
    auto find = [&world](const char* column, const char* parameter, bool member) {
        // The column name is joined into the SQL because a name cannot be bound as a parameter. It
        // must therefore stay a constant from the registrations below; the searched text itself is
        // bound.
        return [&world, column, parameter, member](ServiceRequest& request) {
            std::int64_t viewer = member ? world.authenticate(request) : 0;
            std::vector<std::int64_t> found;
            // A missing or empty search text is no error; it skips the query and gives an empty
            // list.
            if (auto value = request.parameter(parameter); value && !value->empty()) {
                if (value->size() > 200)
                    throw ServiceError(ServiceError::kBadRequest, "the search text is too long");
                // The search box takes a public ID as well as a display name; a member who
                // closed its public ID is not found by it.
                found = world.ids(std::string("SELECT id FROM members WHERE (") + column +
                                      " = ?1 OR (lirvane_id = ?1 AND open_lirvane_id_type != 0)) "
                                      "AND id != ?2 ORDER BY id LIMIT 50",
                                  {*value, viewer});
            }
            Json friends = Json::array();
            for (auto& user : world.userJSONs(found, viewer)) {
                // Added to what userJSONs returns, because entries of a "friends" list carry these
                // fields too; targetFile repeats the icon.
                user["lirvaneUser"] = 1;
                user["targetFile"] = user["iconFile"];
                friends.push_back(user);
            }
            return Json{{"friends", friends}};
        };
    };
    router.json("POST", "/friends/findByDisplayName/v1", Access::Member,
                find("display_name", "displayName", true));
    router.json("POST", "/friends/findByDisplayName/v1r", Access::None,
                find("display_name", "displayName", false));
}

}  // namespace

void SocialEndpoints::install(Router& router, ServiceWorld& world) {
    installProfiles(router, world);
    installFriends(router, world);
}

}  // namespace localservice
