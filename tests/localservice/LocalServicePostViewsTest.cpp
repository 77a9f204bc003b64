// How the local service counts the views of a post: each fetch of the single post by
// someone other than its author is one view, and so is each visit of a reader to the post's
// screen; the count is kept with the post and carried by every answer that lists posts.

#include <gtest/gtest.h>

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

    Member alice;
    Member bob;
    std::int64_t post = 0;
};

TEST_F(LocalServicePostViewsTest, EachFetchByAReaderCountsOnceAndTheAuthorsOwnDoNot) {
    EXPECT_EQ(storedViews(), 0);
    // The answer already holds the view it counted.
    EXPECT_EQ(viewsFetchedBy(detailPath(bob)), 1);
    EXPECT_EQ(viewsFetchedBy(detailPath(bob)), 2);
    // A device-only reader has no token and counts as well.
    EXPECT_EQ(viewsFetchedBy(readOnlyDetailPath()), 3);
    // The author opening the post (from the news of a like, say) reads the count unchanged.
    EXPECT_EQ(viewsFetchedBy(detailPath(alice)), 3);
    EXPECT_EQ(storedViews(), 3);
}

TEST_F(LocalServicePostViewsTest, RefusedFetchesCountNothing) {
    Answer stranger = world->get("/timelines/feed/v2/not-a-token/" + std::to_string(post));
    EXPECT_FALSE(stranger.ok());
    EXPECT_EQ(world->get("/timelines/feed/v2r/" + std::to_string(post + 1)).errorCode(), "err.028");
    EXPECT_EQ(storedViews(), 0);

    ASSERT_EQ(viewsFetchedBy(detailPath(bob)), 1);
    ASSERT_TRUE(
        world->del("/timelines/post/v1", {{"token", alice.token}, {"postIdentifier", post}}).ok());
    EXPECT_EQ(world->get(detailPath(bob)).errorCode(), "err.028");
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
    ASSERT_EQ(viewsFetchedBy(readOnlyDetailPath()), 2);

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

// The post's screen loads the newest page of the comments whenever it shows the post: that
// load is the opening, once per visit of a reader.
TEST_F(LocalServicePostViewsTest, EachReadersOpeningOfThePostsScreenCountsOncePerVisit) {
    const Member carol = world->signUp("Carol");
    const Member dave = world->signUp("Dave");
    const std::string id = std::to_string(post);
    auto newest = [&](const Member& reader) {
        return "/comments/get/v2/" + reader.token + "/" + id + "/0";
    };
    const std::string readOnly = "/comments/get/v2r/" + id + "/0";
    struct Step {
        const char* what;
        std::string path;
        std::string device;  // the device-only reader's UUID
        double after;        // seconds on the clock since the step before
        std::int64_t views;
    };
    const double visit = localservice::PostViews::kOneVisitSeconds;
    const Step steps[] = {
        {"Bob opens it", newest(bob), "", 0, 1},
        {"and reads older comments", "/comments/get/v2/" + bob.token + "/" + id + "/9", "", 1, 1},
        {"sends a comment and the page reloads", newest(bob), "", 60, 1},
        {"Alice opens her own post", newest(alice), "", 1, 1},
        {"Carol opens it", newest(carol), "", 1, 2},
        {"a device-only reader opens it", readOnly, "device-e", 1, 3},
        {"and again", readOnly, "device-e", 1, 3},
        {"another device-only reader", readOnly, "device-f", 1, 4},
        {"Bob comes back just before his visit ends", newest(bob), "", visit - 67, 4},
        {"Bob comes back as it ends", newest(bob), "", 1, 5},
        {"Dave opens it from the news: the fetch counts", detailPath(dave), "", 1, 6},
        {"and the screen's page does not", newest(dave), "", 1, 6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        world->now = world->now + step.after;
        httplib::Headers headers;
        if (!step.device.empty())
            headers.emplace("UUID", step.device);
        Answer answer = world->get(step.path, headers);
        ASSERT_TRUE(answer.ok()) << answer.body;
        EXPECT_EQ(storedViews(), step.views);
    }
    // A deleted post counts nothing more.
    ASSERT_TRUE(
        world->del("/timelines/post/v1", {{"token", alice.token}, {"postIdentifier", post}}).ok());
    EXPECT_EQ(world->get(readOnly, {{"UUID", "device-g"}}).errorCode(), "err.028");
    EXPECT_EQ(storedViews(), 6);
}

TEST_F(LocalServicePostViewsTest, TheCountIsKeptAcrossARestart) {
    ASSERT_EQ(viewsFetchedBy(detailPath(bob)), 1);
    world.reset();
    world = std::make_unique<Harness>(directory_);
    EXPECT_EQ(viewsFetchedBy(readOnlyDetailPath()), 2);
}

}  // namespace
