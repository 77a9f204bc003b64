#include "NewsEndpoints.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "WallpaperEndpoints.h"

namespace localservice {
namespace {

constexpr std::size_t kMaximumItems = 50;
constexpr std::size_t kMaximumPosts = 8;

// One thing a member did: a follow, a like of a post or comment, a comment, a mention.
struct Deed {
    int action;
    double created;
    std::int64_t actor;
    std::int64_t target;
    std::int64_t post;
    std::int64_t comment;
};

// What one news item gathers: the deeds of one kind about one post, comment or member.
struct Group {
    int action = 0;
    double created = 0;
    std::int64_t key = 0;
    std::vector<Deed> deeds;  // newest first
};

std::vector<Deed> deedsFor(ServiceWorld& world, std::int64_t member, bool following) {
    // Own news: what others did to the member. Following news: what the members the
    // member follows did.
    const std::string who = following ? "IN (SELECT followee_id FROM follows WHERE "
                                        "follower_id = ?1)"
                                      : "!= ?1";
    const std::string whom = following ? "IS NOT NULL" : "= ?1";
    // Own news also tells the member where others mentioned her: 10 in a comment, 11 in a
    // post (the news kinds have no following-news form for them).
    const std::string mentions =
        following ? ""
                  : " UNION ALL "
                    "SELECT 10, c.created, c.member_id, m.member_id, c.post_id, c.id FROM "
                    "comment_mentions m JOIN comments c ON c.id = m.comment_id JOIN posts p ON "
                    "p.id = c.post_id WHERE c.deleted = 0 AND p.deleted = 0 AND m.member_id = ?1 "
                    "AND c.member_id != ?1"
                    " UNION ALL "
                    "SELECT 11, p.created, p.member_id, m.member_id, p.id, 0 FROM post_mentions m "
                    "JOIN posts p ON p.id = m.post_id WHERE p.deleted = 0 AND m.member_id = ?1 "
                    "AND p.member_id != ?1";
    std::vector<Deed> deeds;
    world.db().run(
        "SELECT 0, created, follower_id, followee_id, 0, 0 FROM follows WHERE follower_id " + who +
            " AND followee_id " + whom +
            " UNION ALL "
            "SELECT CASE WHEN l.comment_id = 0 THEN 12 ELSE 14 END, l.created, l.member_id, "
            "COALESCE(p.member_id, c.member_id), "
            "CASE WHEN l.comment_id = 0 THEN l.post_id ELSE c.post_id END, l.comment_id "
            "FROM likes l LEFT JOIN posts p ON p.id = l.post_id AND l.comment_id = 0 AND "
            "p.deleted = 0 LEFT JOIN comments c ON c.id = l.comment_id AND c.deleted = 0 "
            "WHERE l.member_id " +
            who + " AND COALESCE(p.member_id, c.member_id) " + whom +
            " UNION ALL "
            "SELECT 13, c.created, c.member_id, p.member_id, c.post_id, c.id FROM comments c "
            "JOIN posts p ON p.id = c.post_id WHERE c.deleted = 0 AND p.deleted = 0 AND "
            "c.member_id " +
            who + " AND p.member_id " + whom + mentions + " ORDER BY 2 DESC",
        {member}, [&](const SqlRow& row) {
            deeds.push_back({static_cast<int>(row.integer(0)), row.real(1), row.integer(2),
                             row.integer(3), row.integer(4), row.integer(5)});
        });
    return deeds;
}

// Own news: likes and comments grouped per post, comment likes per comment. Following
// news: each member's likes grouped, comments and follows one by one.
std::vector<Group> grouped(const std::vector<Deed>& deeds, bool following) {
    std::map<std::pair<int, std::int64_t>, std::size_t> index;
    std::vector<Group> groups;
    std::int64_t single = 0;
    for (const auto& deed : deeds) {
        std::int64_t key = 0;
        if (!following && deed.action == 12)
            key = deed.post;
        else if (!following && deed.action == 13)
            key = deed.post;
        else if (!following && deed.action == 14)
            key = deed.comment;
        else if (following && deed.action == 12)
            key = deed.actor;
        else
            key = -(++single);
        auto [at, added] = index.emplace(std::make_pair(deed.action, key), groups.size());
        if (added)
            groups.push_back({deed.action, deed.created, key, {}});
        groups[at->second].deeds.push_back(deed);
    }
    return groups;
}

Json newsUser(ServiceWorld& world, std::int64_t id, std::int64_t viewer) {
    auto user = world.userJSON(id, viewer);
    if (!user)
        return Json();
    return Json{{"identifier", id},
                {"displayName", (*user)["displayName"]},
                {"targetFile", (*user)["iconFile"]},
                {"follow", (*user)["follow"]}};
}

Json postEntry(ServiceWorld& world, std::int64_t post, std::int64_t comment) {
    auto photo = world.db().text("SELECT photo FROM posts WHERE id = ?", {post});
    Json target{{"identifier", post}, {"targetFile", photo ? world.photoURL(*photo) : ""}};
    if (comment)
        target["commentIdentifier"] = comment;
    return target;
}

Json itemOf(ServiceWorld& world, const Group& group, std::int64_t member, bool following) {
    const Deed& newest = group.deeds.front();
    Json item{{"notificationIdentifier",
               (group.key >= 0 ? group.key : -group.key) * 64 + group.action * 2 + following},
              {"action", group.action},
              {"created", ServiceWorld::dateText(group.created)},
              {"user", newsUser(world, newest.actor, member)},
              {"targetUser", newsUser(world, newest.target, member)}};
    if (group.action == 0) {
        item["otherUsersCount"] = 0;
        item["postsCount"] = 0;
        return item;
    }
    std::set<std::int64_t> actors;
    std::vector<std::int64_t> posts;
    for (const auto& deed : group.deeds) {
        actors.insert(deed.actor);
        if (std::find(posts.begin(), posts.end(), deed.post) == posts.end())
            posts.push_back(deed.post);
    }
    item["otherUsersCount"] = static_cast<std::int64_t>(actors.size()) - 1;
    item["postsCount"] = static_cast<std::int64_t>(posts.size());
    Json targets = Json::array();
    for (std::size_t i = 0; i < posts.size() && i < kMaximumPosts; ++i)
        targets.push_back(postEntry(world, posts[i], i == 0 ? newest.comment : 0));
    item["targetPosts"] = targets;
    return item;
}

// What the member's incentives gave: one item per incentive wallpaper completed, named
// after it, whose link opens the member's wallpapers (the news hands their group to the
// other tab, which shows it). Likes and comments are one incentive, and an incentive without
// a wallpaper (creating the account, say) gives nothing to announce.
void addIncentives(ServiceWorld& world, std::int64_t member, bool japanese,
                   std::vector<std::pair<double, Json>>& items) {
    const std::string link = japanese ? "壁紙を見る" : "See your wallpapers";
    for (const auto& completed : WallpaperEndpoints::completedWallpapers(world, member)) {
        const std::string name = completed.name;
        // Line breaks are written as a backslash and an "n", as the application reads them.
        const std::string text =
            (japanese ? "壁紙「" + name + "」があなたのものになりました。"
                      : "The wallpaper \u201c" + name + "\u201d is now yours.") +
            "\\n" + link;
        items.emplace_back(
            completed.created,
            Json{{"notificationIdentifier", std::int64_t(completed.identifier) * 64 + 9 * 2},
                 {"action", 9},
                 {"created", ServiceWorld::dateText(completed.created)},
                 {"celebrityIncentive",
                  {{"identifier", WallpaperEndpoints::kIncentiveGroup},
                   {"subIdentifier", completed.identifier},
                   {"description", text},
                   {"linkString", link},
                   {"iconFile",
                    WallpaperEndpoints::thumbnailURL(world.baseURL(), completed.identifier)}}}});
    }
}

// Whether the device asking reads Japanese (the locale it registered).
bool readsJapanese(ServiceWorld& world, const ServiceRequest& request) {
    const auto device = request.header("uuid");
    const auto locale =
        device ? world.db().text("SELECT locale FROM devices WHERE uuid = ?", {*device})
               : std::nullopt;
    return locale && locale->rfind("ja", 0) == 0;
}

}  // namespace

void NewsEndpoints::install(Router& router, ServiceWorld& world) {
    router.json("GET", "/news/getNotifications/v4/:token/:kind", Access::Member,
                [&world](ServiceRequest& request) {
                    const std::int64_t member = world.authenticate(request);
                    const std::int64_t kind = request.integer("kind");
                    if (kind != 0 && kind != 1)
                        throw ServiceError(ServiceError::kBadRequest, "the list is 0 or 1");
                    const bool following = kind == 1;
                    std::vector<std::pair<double, Json>> items;
                    for (const auto& group : grouped(deedsFor(world, member, following), following))
                        items.emplace_back(group.created, itemOf(world, group, member, following));
                    if (!following)
                        addIncentives(world, member, readsJapanese(world, request), items);
                    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
                        return a.first > b.first;
                    });
                    Json list = Json::array();
                    for (std::size_t i = 0; i < items.size() && i < kMaximumItems; ++i)
                        list.push_back(std::move(items[i].second));
                    return Json{{"notifications", list}};
                });
}

}  // namespace localservice
