// How the local service counts the views of a post: each fetch of the single post by
// someone other than its author is one view, kept with the post and carried by every
// answer that lists posts.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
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

TEST_F(LocalServicePostViewsTest, TheCountIsKeptAcrossARestart) {
    ASSERT_EQ(viewsFetchedBy(detailPath(bob)), 1);
    world.reset();
    world = std::make_unique<Harness>(directory_);
    EXPECT_EQ(viewsFetchedBy(readOnlyDetailPath()), 2);
}

}  // namespace
