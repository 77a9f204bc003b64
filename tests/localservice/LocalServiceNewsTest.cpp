#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

class LocalServiceNewsTest : public localservicetest::ServiceFixture {
  protected:
    std::int64_t post(const Member& member) {
        return foundation::json::integer(
            world->postPhoto(member, "sea", R"({"mentionUsers":[]})").json, "photo_id");
    }
    void follow(const Member& who, const Member& whom) {
        ASSERT_TRUE(
            world
                ->post("/follows/follow/v2",
                       {{"token", who.token}, {"userIdentifier", whom.identifier}, {"follow", "1"}})
                .ok());
    }
    void like(const Member& who, std::int64_t postId, std::int64_t comment = 0) {
        ASSERT_TRUE(world
                        ->post("/likes/add/v1", {{"token", who.token},
                                                 {"postIdentifier", postId},
                                                 {"commentIdentifier", comment}})
                        .ok());
    }
    Json news(const Member& member, int list) {
        Answer answer =
            world->get("/news/getNotifications/v4/" + member.token + "/" + std::to_string(list));
        EXPECT_TRUE(answer.ok()) << answer.body;
        return answer.json["notifications"];
    }
    // The item of an action, if any.
    static Json itemOf(const Json& list, int action) {
        for (const auto& item : list)
            if (item["action"] == action)
                return item;
        return Json();
    }
};

TEST_F(LocalServiceNewsTest, OwnNewsGroupsLikesPerPostAndCountsTheOthers) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    Member carol = world->signUp("Carol");
    follow(bob, alice);
    const auto photo = post(alice);
    like(bob, photo);
    like(carol, photo);
    Json own = news(alice, 0);
    Json likes = itemOf(own, 12);
    ASSERT_TRUE(likes.is_object()) << own.dump();
    EXPECT_EQ(likes["otherUsersCount"], 1);
    EXPECT_EQ(likes["postsCount"], 1);
    EXPECT_EQ(likes["targetPosts"].size(), 1u);
    EXPECT_EQ(likes["targetPosts"][0]["identifier"], photo);
    Json follows = itemOf(own, 0);
    ASSERT_TRUE(follows.is_object());
    EXPECT_EQ(follows["user"]["identifier"], bob.identifier);
    EXPECT_EQ(follows["user"]["follow"], 0);
    Answer other = world->get("/news/getNotifications/v4/" + alice.token + "/2");
    EXPECT_EQ(other.errorCode(), "err.001") << "only lists 0 and 1";
}

TEST_F(LocalServiceNewsTest, FollowingNewsGroupsAMembersLikesWithUpToEightPosts) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    Member carol = world->signUp("Carol");
    follow(carol, bob);
    for (int i = 0; i < 9; ++i)
        like(bob, post(alice));
    Json following = news(carol, 1);
    Json likes = itemOf(following, 12);
    ASSERT_TRUE(likes.is_object()) << following.dump();
    EXPECT_EQ(likes["postsCount"], 9);
    EXPECT_EQ(likes["targetPosts"].size(), 8u);
    EXPECT_EQ(likes["user"]["identifier"], bob.identifier);
    EXPECT_EQ(likes["targetUser"]["identifier"], alice.identifier);
}

}  // namespace
