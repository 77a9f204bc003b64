/*
 * Serves the posts of the timeline: posting, reading, commenting, liking, reporting and finding
 * members to mention. A handler first settles who is asking, then checks its input, works on the
 * database and has ServiceWorld build the JSON for that viewer. Most reading routes come in pairs
 * that share one handler: the form with a token needs a member, the "r" form does not, and its
 * viewer can be 0. Posts and comments are deleted by a flag, so queries must test it, and the
 * counts of likes and comments kept beside them change in the same transaction as the rows they
 * count.
 */
#include "PostEndpoints.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "PostViews.h"
#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StoredPicture.h"
#include "platform/foundation/Text.h"
#include "platform/security/Base64.h"

namespace localservice {
namespace {

// Counted in characters by checkText, not in bytes.
constexpr std::size_t kMaximumCaption = 1000;
// The application lets a comment's wire text (the shown text with its mention markers) run
// to 3000 UTF-16 units; the service takes every comment it lets through.
constexpr std::size_t kMaximumComment = 3000;
// Used by the feed and by a single user's posts; the other lists here take
// ServiceWorld::kListPage.
constexpr std::int64_t kTimelinePage = 10;
constexpr std::int64_t kCommentPage = 10;

// The reader of a path with or without a token segment (the "r" forms): 0 for a
// device-only user.
// The upper bound of a page that goes on below `last` (0: from the newest).
std::int64_t before(std::int64_t last) {
    // Callers compare with "id < ?", so `last` itself is not repeated: 57 gives the posts from 56
    // down. The largest integer stands for no bound, which lets one statement serve the first page
    // and the later ones.
    return last > 0 ? last : INT64_MAX;
}

// A deleted post is refused just like one that never existed.
void requirePost(ServiceWorld& world, std::int64_t post) {
    if (!world.db().integer("SELECT 1 FROM posts WHERE id = ? AND deleted = 0", {post}))
        throw ServiceError(ServiceError::kPostNotFound, "no such post");
}

// Doubles as the existence check, so callers that need the author do not call requirePost as well.
std::int64_t authorOf(ServiceWorld& world, std::int64_t post) {
    auto author =
        world.db().integer("SELECT member_id FROM posts WHERE id = ? AND deleted = 0", {post});
    if (!author)
        throw ServiceError(ServiceError::kPostNotFound, "no such post");
    return *author;
}

// The encoding is tested before the length, because counting characters only makes sense in valid
// UTF-8. A text of exactly `maximum` characters passes.
void checkText(const std::string& text, std::size_t maximum) {
    if (!foundation::text::isValidUtf8(text))
        throw ServiceError(ServiceError::kBadRequest, "the text is not UTF-8");
    if (ServiceWorld::characterCount(text) > maximum)
        throw ServiceError(ServiceError::kTextTooLong, "the text is too long");
}

void installPosting(Router& router, ServiceWorld& world) {
    router.json("POST", "/timelines/post/v2", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        // The header is optional, but when it is sent it must name the same token as the request,
        // so that one request cannot speak for two sessions.
        if (auto header = request.header("sns_token"); header && *header != request.text("token"))
            throw ServiceError(ServiceError::kBadRequest, "the header token differs");
        std::string text = request.text("text", "");
        // The caption and the mentions are checked before the picture is stored, so that refusing
        // either leaves no file behind.
        checkText(text, kMaximumCaption);
        auto mentioned = world.mentionedMembers(request.text("mentionUserIds", "{}"));
        const UploadedFile* photo = request.file("photo");
        if (!photo)
            throw ServiceError(ServiceError::kPhotoRefused, "the photo part is missing");
        StoredPicture::Limits limits;
        limits.waiting = &world.waitingTotal();
        // The file name starts with the member's identifier, "12p" for member 12. The name that
        // comes back is what the post's row keeps.
        std::string file = StoredPicture::store(*photo, world.photoDirectory(),
                                                std::to_string(member) + "p", limits);
        std::int64_t post = 0;
        auto& db = world.db();
        // The post's row comes first because the mentions and hashtags refer to its identifier.
        // One transaction keeps a post from appearing without them.
        db.transaction([&] {
            post =
                db.insert("INSERT INTO posts(member_id, text, photo, created) VALUES(?, ?, ?, ?)",
                          {member, text, file, world.now()});
            // Numbers the mentions from 0 in the order they were given, which the rows alone would
            // not preserve.
            std::int64_t position = 0;
            for (auto user : mentioned)
                db.run("INSERT INTO post_mentions(post_id, member_id, position) VALUES(?, ?, ?)",
                       {post, user, position++});
            // Tags are stored in lower case because the search by hashtag folds its word the same
            // way. "#Sun" and "#sun" in one caption become the same tag, and OR IGNORE lets the
            // repeat pass without failing the whole post.
            for (const auto& tag : ServiceWorld::hashtags(text))
                db.run("INSERT OR IGNORE INTO hashtags(tag, post_id) VALUES(?, ?)",
                       {foundation::text::lowercased(tag), post});
        });
        // Despite its name, photo_id is the post's identifier, not the stored picture's name.
        return Json{{"photo_id", post}, {"url", world.baseURL() + "/p/" + std::to_string(post)}};
    });
    router.json("DELETE", "/timelines/post/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        std::int64_t post = request.integer("postIdentifier");
        // authorOf refuses a deleted post, so deleting twice ends in "no such post".
        if (authorOf(world, post) != member)
            throw ServiceError(ServiceError::kNotAllowed, "the post is someone else's");
        world.db().transaction([&] {
            // The row stays, marked as deleted, while its hashtags really go. Its likes and
            // comments are left in place, which is why the list of liked posts joins the posts to
            // test the flag.
            world.db().run("UPDATE posts SET deleted = 1 WHERE id = ?", {post});
            world.db().run("DELETE FROM hashtags WHERE post_id = ?", {post});
        });
        return Json::object();
    });
}

void installReading(Router& router, ServiceWorld& world, const std::shared_ptr<PostViews>& views) {
    router.json("GET", "/timelines/feeds/v2/:token/:last", Access::Member,
                [&world](ServiceRequest& request) {
                    // UNION, unlike UNION ALL, drops repeats, so a member who follows itself would
                    // still see each own post once. The order and the limit apply to the merged
                    // list, not to either half.
                    std::int64_t member = world.authenticate(request);
                    // The member's own posts and those of the members it follows, each
                    // read along the author's index and merged, blocked authors probed by
                    // key: lists of the follows and blocks would each cost a temporary
                    // table per request.
                    auto page = world.ids(
                        "SELECT p.id FROM posts p WHERE p.member_id = ?1 AND p.deleted = 0 AND "
                        "p.id < ?2 AND NOT EXISTS(SELECT 1 FROM blocks WHERE blocker_id = ?1 AND "
                        "blocked_id = p.member_id) "
                        "UNION SELECT p.id FROM follows f JOIN posts p ON p.member_id = "
                        "f.followee_id WHERE f.follower_id = ?1 AND p.deleted = 0 AND p.id < ?2 "
                        "AND NOT EXISTS(SELECT 1 FROM blocks WHERE blocker_id = ?1 AND "
                        "blocked_id = p.member_id) "
                        "ORDER BY 1 DESC LIMIT ?3",
                        {member, before(request.integer("last")), kTimelinePage});
                    return Json{{"posts", world.postJSONs(page, member)}};
                });
    // Fetching one post is how its screen opens when reached by the post's identifier alone
    // (the news, a link), so a fetch is an opening (PostViews); lists show posts in passing and
    // count none. The author's own openings are left out: they come mostly from the news of
    // likes and comments on the post, and would swamp the count of the people it reached.
    auto single = [&world, views](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        std::int64_t post = request.integer("post");
        std::optional<Json> json;
        // The opening is counted before the post is read, and a missing post throws from inside
        // the transaction, before it can commit.
        world.db().transaction([&] {
            views->countOpening(post, viewer);
            json = world.postJSON(post, viewer);
            if (!json)
                throw ServiceError(ServiceError::kPostNotFound, "no such post");
        });
        // One post still travels as a list, in the same "posts" shape as the feed.
        return Json{{"posts", Json::array({std::move(*json)})}};
    };
    router.json("GET", "/timelines/feed/v2/:token/:post", Access::Member, single);
    router.json("GET", "/timelines/feed/v2r/:post", Access::None, single);

    auto userFeed = [&world](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        std::int64_t user = request.integer("user");
        world.requireMember(user);
        std::vector<std::int64_t> page;
        // A viewer whom this user blocks gets an empty page, not an error. isBlocked takes the
        // blocker first. Viewer 0 has no member to be blocked, so the test is skipped.
        if (!viewer || !world.isBlocked(user, viewer))
            page = world.ids(
                "SELECT id FROM posts WHERE member_id = ? AND deleted = 0 AND id < ? "
                "ORDER BY id DESC LIMIT ?",
                {user, before(request.integer("last")), kTimelinePage});
        return Json{{"userFeed", world.postJSONs(page, viewer)}};
    };
    router.json("GET", "/timelines/getUserFeed/v2/:token/:user/:last", Access::Member, userFeed);
    router.json("GET", "/timelines/getUserFeed/v2r/:user/:last", Access::None, userFeed);

    auto newest = [&world](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        // The direction is the reverse of the user feed: this hides authors whom the viewer
        // blocks, not authors who block the viewer.
        auto page = world.ids(
            "SELECT id FROM posts WHERE deleted = 0 AND id < ?1 AND member_id NOT IN "
            "(SELECT blocked_id FROM blocks WHERE blocker_id = ?2) "
            "ORDER BY id DESC LIMIT ?3",
            {before(request.integer("last")), viewer, ServiceWorld::kListPage});
        return Json{{"newPosts", world.postJSONs(page, viewer)}};
    };
    router.json("GET", "/trends/getNewPosts/v2/:token/:last", Access::Member, newest);
    router.json("GET", "/trends/getNewPosts/v2r/:last", Access::None, newest);

    // Popular: most liked first, then the newest. The next page starts after the given
    // post's place.
    auto popular = [&world](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        std::int64_t last = request.integer("last");
        // Likes do not follow identifiers, so "id < last" cannot page this list. The ranking is
        // read anew for each request, at most 1000 posts deep, and the page is cut out of it.
        auto ranking = world.ids(
            "SELECT id FROM posts WHERE deleted = 0 AND "
            "member_id NOT IN (SELECT blocked_id FROM blocks WHERE blocker_id = ?) "
            "ORDER BY like_count DESC, id DESC LIMIT 1000",
            {viewer});
        auto start = ranking.begin();
        if (last > 0) {
            auto found = std::find(ranking.begin(), ranking.end(), last);
            // A post that has left the ranking since the last page, by deletion for example, gives
            // an empty page; starting over would show the reader the same posts again.
            start = found == ranking.end() ? ranking.end() : found + 1;
        }
        // Limited by what remains, since stepping past the end of the ranking is undefined: with
        // three posts left the page holds at most three.
        std::vector<std::int64_t> page(
            start,
            start + std::min<std::ptrdiff_t>(ServiceWorld::kListPage, ranking.end() - start));
        return Json{{"popularPosts", world.postJSONs(page, viewer)}};
    };
    router.json("GET", "/trends/getPopularPosts/v2/:token/:last", Access::Member, popular);
    router.json("GET", "/trends/getPopularPosts/v2r/:last", Access::None, popular);

    auto official = [&world](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        // Runs the given query and wraps each member as {"user": ...}; one for whom userJSON gives
        // nothing is left out.
        auto entries = [&](const std::string& sql) {
            Json list = Json::array();
            for (auto user : world.ids(sql, {}))
                if (auto json = world.userJSON(user, viewer))
                    list.push_back(Json{{"user", *json}});
            return list;
        };
        return Json{
            {"gridCelebrityDto", entries("SELECT id FROM members WHERE user_type = 3 ORDER BY id")},
            {"specialCelebrityDto",
             entries("SELECT id FROM members WHERE user_type = 2 ORDER BY id")},
            // The most followed members besides the shops and celebrities listed above.
            {"rankingCelebrityDto",
             entries("SELECT m.id FROM members m WHERE m.user_type < 2 AND EXISTS(SELECT 1 FROM "
                     "follows WHERE followee_id = m.id) ORDER BY (SELECT COUNT(*) FROM follows "
                     "WHERE followee_id = m.id) DESC, m.id LIMIT 10")}};
    };
    router.json("GET", "/trends/getOfficialRanking/v2/:token/:last", Access::Member, official);
    router.json("GET", "/trends/getOfficialRanking/v2r/:last", Access::None, official);

    router.json(
        "GET", "/hashtags/getPhotosByHashtag/v1/:last/:tag", Access::None,
        [&world](ServiceRequest& request) {
            // Brings the word to the form in which posting stores tags: "Sun", "sun" and "#SUN"
            // all look up "#sun".
            std::string tag = foundation::text::lowercased(request.text("tag"));
            if (!foundation::text::hasPrefix(tag, "#"))
                tag = "#" + tag;
            auto page = world.ids(
                "SELECT h.post_id FROM hashtags h JOIN posts p ON p.id = h.post_id "
                "WHERE h.tag = ? AND p.deleted = 0 AND h.post_id < ? "
                "ORDER BY h.post_id DESC LIMIT ?",
                {tag, before(request.integer("last")), ServiceWorld::kListPage});
            // The route carries no token, so the posts are built for viewer 0. A full page reports
            // more, even when it happens to be the last one; the page after it is then empty.
            return Json{
                {"photos", world.postJSONs(page, 0)},
                {"more", page.size() >= static_cast<std::size_t>(ServiceWorld::kListPage) ? 1 : 0}};
        });
    router.json("GET", "/likes/getLikePosts/v2/:token/:last", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    // A like of a post has comment_id 0, which keeps likes of comments out. The
                    // order and the paging go by the post's identifier, not by when it was liked.
                    auto page = world.ids(
                        "SELECT l.post_id FROM likes l JOIN posts p ON p.id = l.post_id WHERE "
                        "l.member_id = ? AND l.comment_id = 0 AND p.deleted = 0 AND l.post_id < ? "
                        "ORDER BY l.post_id DESC LIMIT ?",
                        {member, before(request.integer("last")), ServiceWorld::kListPage});
                    return Json{{"likePosts", world.postJSONs(page, member)}};
                });
}

void installComments(Router& router, ServiceWorld& world, const std::shared_ptr<PostViews>& views) {
    auto page = [&world, views](ServiceRequest& request) {
        std::int64_t viewer = world.viewer(request);
        std::int64_t post = request.integer("post");
        // Comes before the counting, so that a missing or deleted post gets no opening.
        requirePost(world, post);
        // The newest page is what the post's screen loads when it shows the post.
        if (request.integer("last") <= 0)
            views->countOpening(post, viewer);
        Json list = world.commentJSONs(post, before(request.integer("last")), kCommentPage, viewer);
        return Json{{"comments", list}};
    };
    router.json("GET", "/comments/get/v2/:token/:post/:last", Access::Member, page);
    router.json("GET", "/comments/get/v2r/:post/:last", Access::None, page);

    router.json("POST", "/comments/add/v2", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        std::int64_t post = request.integer("postIdentifier");
        std::string text = request.text("comment");
        checkText(text, kMaximumComment);
        // A text of nothing but blanks passes checkText, so it is refused separately.
        if (foundation::text::isBlank(text))
            throw ServiceError(ServiceError::kBadRequest, "the comment is empty");
        // authorOf also throws for a missing or deleted post, so this one line covers the
        // existence check too.
        if (world.isBlocked(authorOf(world, post), member))
            throw ServiceError(ServiceError::kNotAllowed, "the author blocks this member");
        auto mentioned = world.mentionedMembers(request.text("mentionUserIds"));
        std::int64_t comment = 0;
        auto& db = world.db();
        db.transaction([&] {
            comment = db.insert(
                "INSERT INTO comments(post_id, member_id, text, created) VALUES(?, ?, ?, ?)",
                {post, member, text, world.now()});
            // comment_count saves counting the rows on reading. It must move together with them,
            // so deleting a comment takes the one off again.
            db.run("UPDATE posts SET comment_count = comment_count + 1 WHERE id = ?", {post});
            std::int64_t position = 0;
            for (auto user : mentioned)
                db.run(
                    "INSERT INTO comment_mentions(comment_id, member_id, position) VALUES(?, ?, ?)",
                    {comment, user, position++});
        });
        return Json{{"commentIdentifier", comment}};
    });
    router.json("DELETE", "/comments/delete/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        std::int64_t comment = request.integer("commentIdentifier");
        // Stays empty when no undeleted comment has this identifier, which is how the missing case
        // is told apart.
        std::optional<std::int64_t> writer;
        std::int64_t post = 0;
        world.db().run("SELECT member_id, post_id FROM comments WHERE id = ? AND deleted = 0",
                       {comment}, [&](const SqlRow& row) {
                           writer = row.integer(0);
                           post = row.integer(1);
                       });
        if (!writer)
            throw ServiceError(ServiceError::kCommentNotFound, "no such comment");
        // The writer of the comment and the author of the post may delete it.
        auto author = world.db().integer("SELECT member_id FROM posts WHERE id = ?", {post});
        // The author is read without testing the deleted flag, so a comment on a deleted post can
        // still be removed. Should the post have no row at all, 0 stands in and matches no member.
        if (*writer != member && author.value_or(0) != member)
            throw ServiceError(ServiceError::kNotAllowed, "the comment is someone else's");
        // The lookup above skips deleted comments, so a repeated request stops there and does not
        // lower the count again.
        world.db().transaction([&] {
            world.db().run("UPDATE comments SET deleted = 1 WHERE id = ?", {comment});
            world.db().run("UPDATE posts SET comment_count = comment_count - 1 WHERE id = ?",
                           {post});
        });
        return Json::object();
    });
}

// Likes of a post (comment 0) or of a comment (post 0 on the wire).
void installLikes(Router& router, ServiceWorld& world) {
    // Builds the handler for adding (`on`) or removing a like. The handler is kept by the router
    // after this function returns, so it copies `on` and refers only to `world`.
    auto like = [&world](bool on) {
        return [&world, on](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            std::int64_t comment = request.integer("commentIdentifier", 0);
            // A comment identifier above 0 wins, and the post is then stored as 0: comment 8 gives
            // the table "comments", target 8 and a like row (0, 8, member).
            std::int64_t post = comment > 0 ? 0 : request.integer("postIdentifier");
            // SQL cannot bind a table name, so it is joined into the statements below. Only these
            // two literals can get there; request values are always bound.
            const char* table = comment > 0 ? "comments" : "posts";
            std::int64_t target = comment > 0 ? comment : post;
            auto& db = world.db();
            std::int64_t count = 0;
            db.transaction([&] {
                if (!db.integer(
                        std::string("SELECT 1 FROM ") + table + " WHERE id = ? AND deleted = 0",
                        {target}))
                    throw ServiceError(
                        comment > 0 ? ServiceError::kCommentNotFound : ServiceError::kPostNotFound,
                        "nothing to like");
                // The number of rows changed: 0 when the member already likes the target, or when
                // there is no like to remove.
                int changed =
                    on ? db.run(
                             "INSERT OR IGNORE INTO likes(post_id, comment_id, member_id, "
                             "created) VALUES(?, ?, ?, ?)",
                             {post, comment, member, world.now()})
                       : db.run(
                             "DELETE FROM likes WHERE post_id = ? AND comment_id = ? AND "
                             "member_id = ?",
                             {post, comment, member});
                // The count follows real changes only, so liking twice adds one and removing a
                // like that is not there takes nothing off.
                if (changed > 0)
                    db.run(std::string("UPDATE ") + table + " SET like_count = like_count " +
                               (on ? "+" : "-") + " 1 WHERE id = ?",
                           {target});
                // Read back inside the transaction, so the answer includes the change just made
                // and is right when nothing changed too.
                count = db.integer(std::string("SELECT like_count FROM ") + table + " WHERE id = ?",
                                   {target})
                            .value_or(0);
            });
            return Json{{"likes", {{"result", on ? 1 : 0}, {"count", count}}}};
        };
    };
    router.json("POST", "/likes/add/v1", Access::Member, like(true));
    router.json("DELETE", "/likes/delete/v1", Access::Member, like(false));

    // `column` is joined into the SQL, so it must stay one of the literals passed below and never
    // come from a request.
    auto likers = [&world](const char* column) {
        return [&world, column](ServiceRequest& request) {
            std::int64_t viewer = world.viewer(request);
            bool ofComment = std::string(column) == "comment_id";
            // Members are paged upwards, unlike posts: 0 starts the list, and the last identifier
            // received asks for those after it. For a post the extra condition keeps out likes of
            // comments, whose post_id is 0; for a comment "1" is simply true.
            auto users = world.ids(
                std::string("SELECT member_id FROM likes WHERE ") + column + " = ? AND " +
                    (ofComment ? "1" : "comment_id = 0") +
                    " AND member_id > ? ORDER BY member_id LIMIT ?",
                {request.integer("id"), request.integer("last"), ServiceWorld::kListPage});
            return Json{{"likes", world.userJSONs(users, viewer)}};
        };
    };
    router.json("GET", "/likes/get/v1/:token/:id/:last", Access::Member, likers("post_id"));
    router.json("GET", "/likes/get/v1r/:id/:last", Access::None, likers("post_id"));
    router.json("GET", "/likes/getCommentLikes/v1/:token/:id/:last", Access::Member,
                likers("comment_id"));
    router.json("GET", "/likes/getCommentLikes/v1r/:id/:last", Access::None, likers("comment_id"));

    // The users who commented on a post, each once, in identifier order.
    router.json(
        "GET", "/comments/getPhotoComments/v1/:token/:post/:last", Access::Member,
        [&world](ServiceRequest& request) {
            std::int64_t viewer = world.viewer(request);
            // DISTINCT because a member may have written several comments. Paging by member
            // identifier keeps such a member from turning up again on a later page.
            auto users = world.ids(
                "SELECT DISTINCT member_id FROM comments WHERE post_id = ? AND deleted = 0 AND "
                "member_id > ? ORDER BY member_id LIMIT ?",
                {request.integer("post"), request.integer("last"), ServiceWorld::kListPage});
            return Json{{"comments", world.userJSONs(users, viewer)}};
        });

    // Builds the handlers for reporting a post and for reporting a comment. In both cases the post
    // must exist and not be deleted.
    auto report = [&world](bool ofComment) {
        return [&world, ofComment](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            std::int64_t post = request.integer("postIdentifier");
            // 0 marks a report of the post itself, so a member can report a post and also a
            // comment on it: the test for repeats compares all three identifiers.
            std::int64_t comment = ofComment ? request.integer("commentIdentifier") : 0;
            requirePost(world, post);
            // A comment is reported on its own post only: made-up ones would each add a row.
            if (ofComment && !world.db().integer("SELECT 1 FROM comments WHERE id = ? AND "
                                                 "post_id = ? AND deleted = 0",
                                                 {comment, post}))
                throw ServiceError(ServiceError::kCommentNotFound, "no such comment on the post");
            // A member reports a post (or a comment) once: reporting it again adds nothing.
            world.db().run(
                "INSERT INTO reports(reporter_id, post_id, comment_id, created) "
                "SELECT ?1, ?2, ?3, ?4 WHERE NOT EXISTS (SELECT 1 FROM reports WHERE "
                "reporter_id = ?1 AND post_id = ?2 AND comment_id = ?3)",
                {member, post, comment, world.now()});
            return Json::object();
        };
    };
    router.json("POST", "/report/v1", Access::Member, report(false));
    router.json("POST", "/report/comment/v1", Access::Member, report(true));
}

// The search word travels as URL-safe Base64 of its UTF-8 bytes.
void installMentions(Router& router, ServiceWorld& world) {
    router.json(
        "GET", "/mentions/get/v1/:token/:comment/:query", Access::Member,
        [&world](ServiceRequest& request) {
            std::int64_t viewer = world.authenticate(request);
            auto bytes = security::Base64::decodeURLSafe(request.text("query"));
            if (!bytes)
                throw ServiceError(ServiceError::kBadRequest, "the search word is not Base64");
            std::string word(bytes->begin(), bytes->end());
            // The limit is 100 bytes of decoded text, not of Base64. The encoding is tested before
            // the word is folded to lower case and compared.
            if (word.size() > 100 || !foundation::text::isValidUtf8(word))
                throw ServiceError(ServiceError::kBadRequest, "the search word is refused");
            std::string folded = foundation::text::lowercased(word);
            std::vector<std::int64_t> found;
            // Names are compared in the callback, not in SQL, so the statement has no LIMIT: 20
            // rows taken before the prefix test could all be misses. Followed members come first
            // and so fill the list first. A member whose open_lirvane_id_type is 0 yields an empty
            // identifier, which no typed word can match.
            world.db().run(
                "SELECT m.id, lower(m.display_name), "
                "CASE WHEN m.open_lirvane_id_type != 0 THEN lower(COALESCE(m.lirvane_id, '')) "
                "ELSE '' END FROM "
                "members m "
                "WHERE m.id != ?1 AND m.id NOT IN (SELECT blocked_id FROM blocks WHERE blocker_id "
                "= ?1) "
                "ORDER BY EXISTS(SELECT 1 FROM follows WHERE follower_id = ?1 AND followee_id = "
                "m.id) "
                "DESC, m.id",
                {viewer}, [&](const SqlRow& row) {
                    // Returning only skips the row; the query still runs to its end.
                    if (found.size() >= 20)
                        return;
                    // SQLite's built-in lower() folds ASCII letters only, so the display name is
                    // folded again here, the same way as the search word.
                    if (foundation::text::hasPrefix(foundation::text::lowercased(row.text(1)),
                                                    folded) ||
                        foundation::text::hasPrefix(row.text(2), folded))
                        found.push_back(row.integer(0));
                });
            return Json{{"mentionUserDtoList", world.userJSONs(found, viewer)}};
        });
}

}  // namespace

// One PostViews serves both the fetch of a post and its first page of comments, because either can
// be how a post is opened. The handlers hold shared copies, which keep it alive after this
// function returns; `world` is held by reference and must outlive the router.
void PostEndpoints::install(Router& router, ServiceWorld& world) {
    auto views = std::make_shared<PostViews>(world);
    installPosting(router, world);
    installReading(router, world, views);
    installComments(router, world, views);
    installLikes(router, world);
    installMentions(router, world);
}

}  // namespace localservice
