// How the local service counts the views of a post: the openings of the post by signed-in
// members other than its author, a member's openings within half an hour being one, whichever
// way the post was opened (from a list, which loads the newest page of its comments; by its
// identifier, from the news or a link, which fetches the post first). A reader without an
// account counts nothing, whatever device it names. The count is kept with the post and carried
// by every answer that lists posts.

#include <gtest/gtest.h>

#include <vector>

#include "LocalServiceTestSupport.h"
#include "PostViews.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

class LocalServicePostViewsTest : public localservicetest::ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        alice = world->signUp("Alice");
        bob = world->signUp("Bob");
        Answer posted = world->postPhoto(alice, "#harbour at dawn", R"({"mentionUsers":[]})");
        ASSERT_TRUE(posted.ok()) << posted.body;
        post = foundation::json::integer(posted.json, "photo_id");
    }

    std::string detailPath(const Member& reader) const {
        return "/timelines/feed/v2/" + reader.token + "/" + std::to_string(post);
    }
    std::string readOnlyDetailPath() const { return "/timelines/feed/v2r/" + std::to_string(post); }
    std::string newestComments(const Member& reader) const {
        return "/comments/get/v2/" + reader.token + "/" + std::to_string(post) + "/0";
    }
    std::string readOnlyNewestComments() const {
        return "/comments/get/v2r/" + std::to_string(post) + "/0";
    }

    // The count the answer to one fetch of the post carries.
    std::int64_t viewsFetchedBy(const std::string& path) {
        Answer answer = world->get(path);
        EXPECT_TRUE(answer.ok()) << path << ": " << answer.body;
        const Json* first = foundation::json::at(answer.json["posts"], 0);
        return first ? foundation::json::integer(*first, "viewCount", -1) : -1;
    }

    std::int64_t storedViews() {
        return world->service->world()
            .db()
            .integer("SELECT view_count FROM posts WHERE id = ?", {post})
            .value_or(-1);
    }

    // The requests the application sends when `reader` opens the post one way.
    enum class Way { FromAList, ThroughALink, ThePostAlone };
    std::vector<std::string> opening(Way way, const Member& reader) const {
        switch (way) {
            case Way::FromAList:
                // The post's screen, given the post by the list, loads its newest comments.
                return {newestComments(reader)};
            case Way::ThroughALink:
                // A lirvane: link (or the news) gives the screen the identifier alone: it
                // fetches the post, then loads its newest comments.
                return {detailPath(reader), newestComments(reader)};
            case Way::ThePostAlone:
                // A screen whose comments did not load (or a client that only fetches).
                return {detailPath(reader)};
        }
        return {};
    }
    void open(Way way, const Member& reader) {
        for (const auto& path : opening(way, reader)) {
            Answer answer = world->get(path);
            ASSERT_TRUE(answer.ok()) << path << ": " << answer.body;
        }
    }

    Member alice;
    Member bob;
    std::int64_t post = 0;
};

// Two openings by one member within half an hour are one view, whichever way each came, and
// an opening at the half hour is a view again.
TEST_F(LocalServicePostViewsTest, AMembersOpeningsWithinHalfAnHourAreOneWhicheverWayTheyCame) {
    using enum Way;
    const struct {
        const char* what;
        Way first;
        Way second;
    } cases[] = {
        {"a list twice", FromAList, FromAList},
        {"a link twice", ThroughALink, ThroughALink},
        {"the post alone twice", ThePostAlone, ThePostAlone},
        {"a list, then a link", FromAList, ThroughALink},
        {"a link, then a list", ThroughALink, FromAList},
        {"the post alone, then a link", ThePostAlone, ThroughALink},
        {"a list, then the post alone", FromAList, ThePostAlone},
    };
    const double visit = localservice::PostViews::kOneVisitSeconds;
    std::int64_t views = 0;
    int readers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Member reader = world->signUp("Reader" + std::to_string(++readers));
        const double start = world->now;
        ASSERT_NO_FATAL_FAILURE(open(c.first, reader));
        EXPECT_EQ(storedViews(), ++views) << "the first opening";
        // The last second of the half hour.
        world->now = start + visit - 1;
        ASSERT_NO_FATAL_FAILURE(open(c.second, reader));
        EXPECT_EQ(storedViews(), views) << "the second opening, 29:59 later";
        // The half hour itself: a visit of its own.
        world->now = start + visit;
        ASSERT_NO_FATAL_FAILURE(open(c.second, reader));
        EXPECT_EQ(storedViews(), ++views) << "the third opening, 30:00 after the first";
    }
}

// A reader without an account is known by a device identifier it names itself: made-up ones,
// with or without a member's token, add nothing. A member counts once whatever device it names.
TEST_F(LocalServicePostViewsTest, AMadeUpDeviceCountsNothing) {
    for (int device = 0; device < 200; ++device) {
        const httplib::Headers made = {{"UUID", "made-up-" + std::to_string(device)}};
        ASSERT_TRUE(world->get(readOnlyDetailPath(), made).ok());
        ASSERT_TRUE(world->get(readOnlyNewestComments(), made).ok());
        ASSERT_TRUE(
            world->get(readOnlyDetailPath() + "?uuid=made-up-" + std::to_string(device)).ok());
    }
    EXPECT_EQ(storedViews(), 0) << "no account, 200 devices";
    for (int device = 0; device < 200; ++device) {
        const httplib::Headers made = {{"UUID", "made-up-" + std::to_string(device)}};
        ASSERT_TRUE(world->get(detailPath(bob), made).ok());
        ASSERT_TRUE(world->get(newestComments(bob), made).ok());
    }
    EXPECT_EQ(storedViews(), 1) << "one member, 200 devices";
}

TEST_F(LocalServicePostViewsTest, TheAuthorsOwnOpeningsAndRefusedOnesCountNothing) {
    // The author opening the post (from the news of a like, say) reads the count unchanged.
    EXPECT_EQ(viewsFetchedBy(detailPath(alice)), 0);
    ASSERT_TRUE(world->get(newestComments(alice)).ok());
    Answer stranger = world->get("/timelines/feed/v2/not-a-token/" + std::to_string(post));
    EXPECT_FALSE(stranger.ok());
    EXPECT_EQ(
        world->get("/timelines/feed/v2/" + bob.token + "/" + std::to_string(post + 1)).errorCode(),
        "err.028");
    EXPECT_EQ(storedViews(), 0);

    // The answer already holds the view it counted.
    ASSERT_EQ(viewsFetchedBy(detailPath(bob)), 1);
    ASSERT_TRUE(
        world->del("/timelines/post/v1", {{"token", alice.token}, {"postIdentifier", post}}).ok());
    world->now = world->now + localservice::PostViews::kOneVisitSeconds;
    EXPECT_EQ(world->get(detailPath(bob)).errorCode(), "err.028");
    EXPECT_EQ(world->get(newestComments(bob)).errorCode(), "err.028");
    EXPECT_EQ(storedViews(), 1);
}

TEST_F(LocalServicePostViewsTest, ListsCarryTheCountWithoutAddingToIt) {
    ASSERT_TRUE(
        world
            ->post("/follows/follow/v2",
                   {{"token", bob.token}, {"userIdentifier", alice.identifier}, {"follow", "1"}})
            .ok());
    ASSERT_TRUE(
        world
            ->post("/likes/add/v1",
                   {{"token", bob.token}, {"postIdentifier", post}, {"commentIdentifier", 0}})
            .ok());
    ASSERT_EQ(viewsFetchedBy(detailPath(bob)), 1);
    ASSERT_EQ(viewsFetchedBy(detailPath(world->signUp("Carol"))), 2);

    const std::string user = std::to_string(alice.identifier);
    const struct {
        std::string path;
        const char* key;
    } lists[] = {
        {"/timelines/feeds/v2/" + bob.token + "/0", "posts"},
        {"/timelines/getUserFeed/v2/" + bob.token + "/" + user + "/0", "userFeed"},
        {"/timelines/getUserFeed/v2r/" + user + "/0", "userFeed"},
        {"/trends/getNewPosts/v2/" + bob.token + "/0", "newPosts"},
        {"/trends/getNewPosts/v2r/0", "newPosts"},
        {"/trends/getPopularPosts/v2/" + bob.token + "/0", "popularPosts"},
        {"/trends/getPopularPosts/v2r/0", "popularPosts"},
        {"/hashtags/getPhotosByHashtag/v1/0/%23harbour", "photos"},
        {"/likes/getLikePosts/v2/" + bob.token + "/0", "likePosts"},
    };
    for (const auto& list : lists) {
        Answer answer = world->get(list.path);
        ASSERT_TRUE(answer.ok()) << list.path << ": " << answer.body;
        const Json* first = foundation::json::at(answer.json[list.key], 0);
        ASSERT_TRUE(first) << list.path;
        EXPECT_EQ(foundation::json::integer(*first, "identifier"), post) << list.path;
        EXPECT_EQ(foundation::json::integer(*first, "viewCount", -1), 2) << list.path;
    }
    EXPECT_EQ(storedViews(), 2);
}

// The post's screen loads the newest page of the comments whenever it shows the post, and
// again when it comes back or after its reader sends a comment: once per visit of a member.
TEST_F(LocalServicePostViewsTest, EachMembersVisitsOfThePostsScreenCountOnce) {
    const Member carol = world->signUp("Carol");
    const Member dave = world->signUp("Dave");
    const std::string id = std::to_string(post);
    struct Step {
        const char* what;
        std::string path;
        double after;  // seconds on the clock since the step before
        std::int64_t views;
    };
    const double visit = localservice::PostViews::kOneVisitSeconds;
    const Step steps[] = {
        {"Bob opens it", newestComments(bob), 0, 1},
        {"and reads older comments", "/comments/get/v2/" + bob.token + "/" + id + "/9", 1, 1},
        {"sends a comment and the page reloads", newestComments(bob), 60, 1},
        {"Alice opens her own post", newestComments(alice), 1, 1},
        {"Carol opens it", newestComments(carol), 1, 2},
        {"a reader without an account opens it", readOnlyNewestComments(), 1, 2},
        {"Bob comes back just before his visit ends", newestComments(bob), visit - 65, 2},
        {"Bob comes back as it ends", newestComments(bob), 1, 3},
        {"Dave opens it from the news: the fetch counts", detailPath(dave), 1, 4},
        {"and the screen's page does not", newestComments(dave), 1, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        world->now = world->now + step.after;
        Answer answer = world->get(step.path);
        ASSERT_TRUE(answer.ok()) << answer.body;
        EXPECT_EQ(storedViews(), step.views);
    }
}

TEST_F(LocalServicePostViewsTest, TheCountIsKeptAcrossARestart) {
    ASSERT_EQ(viewsFetchedBy(detailPath(bob)), 1);
    world.reset();
    world = std::make_unique<Harness>(directory_);
    EXPECT_EQ(viewsFetchedBy(readOnlyDetailPath()), 1);
}

}  // namespace
