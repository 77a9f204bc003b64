/*
 * Makes members post, follow, like and report incentives through the service's own requests, then
 * reads their news back. List 0 holds what concerns the member, list 1 what the people they follow
 * did. The tests pick items by action number: 12 for likes, 0 for a follow, 9 for a completed
 * wallpaper. Likes are grouped into one item with counts, so the checks look at the counts as much
 * as at the members and posts named.
 */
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
    // Assertions that end a function need one that returns nothing, so follow and like are void. A
    // failure leaves the helper, and the calling test goes on, marked as failed.
    void follow(const Member& who, const Member& whom) {
        ASSERT_TRUE(
            world
                ->post("/follows/follow/v2",
                       {{"token", who.token}, {"userIdentifier", whom.identifier}, {"follow", "1"}})
                .ok());
    }
    // The tests leave comment at 0, and such likes are counted for the photo itself.
    void like(const Member& who, std::int64_t postId, std::int64_t comment = 0) {
        ASSERT_TRUE(world
                        ->post("/likes/add/v1", {{"token", who.token},
                                                 {"postIdentifier", postId},
                                                 {"commentIdentifier", comment}})
                        .ok());
    }
    // Returns a value, so it can use only EXPECT: after a failed request the test goes on with
    // whatever the answer held.
    Json news(const Member& member, int list) {
        Answer answer =
            world->get("/news/getNotifications/v4/" + member.token + "/" + std::to_string(list));
        EXPECT_TRUE(answer.ok()) << answer.body;
        return answer.json["notifications"];
    }
    // The item of an action, if any.
    static Json itemOf(const Json& list, int action) {
        // Gives the first match in the list's order, or a null value if there is none. Callers
        // check is_object or is_null before they trust the fields.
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
    // Two members liked the photo. One is the item's user and the rest are counted, so 2 - 1 = 1.
    EXPECT_EQ(likes["otherUsersCount"], 1);
    EXPECT_EQ(likes["postsCount"], 1);
    EXPECT_EQ(likes["targetPosts"].size(), 1u);
    EXPECT_EQ(likes["targetPosts"][0]["identifier"], photo);
    Json follows = itemOf(own, 0);
    ASSERT_TRUE(follows.is_object());
    EXPECT_EQ(follows["user"]["identifier"], bob.identifier);
    // Tells whether Alice follows Bob, not the reverse: he follows her, and she has not followed
    // back.
    EXPECT_EQ(follows["user"]["follow"], 0);
    // Requested directly because the news helper expects every answer to succeed.
    Answer other = world->get("/news/getNotifications/v4/" + alice.token + "/2");
    EXPECT_EQ(other.errorCode(), "err.001") << "only lists 0 and 1";
}

TEST_F(LocalServiceNewsTest, FollowingNewsGroupsAMembersLikesWithUpToEightPosts) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    Member carol = world->signUp("Carol");
    // Carol has to follow Bob for his likes to reach her list 1; she needs no tie to Alice.
    follow(carol, bob);
    for (int i = 0; i < 9; ++i)
        like(bob, post(alice));
    Json following = news(carol, 1);
    Json likes = itemOf(following, 12);
    ASSERT_TRUE(likes.is_object()) << following.dump();
    // The count covers all nine likes while the posts listed stop at eight, so one post is counted
    // but not shown.
    EXPECT_EQ(likes["postsCount"], 9);
    EXPECT_EQ(likes["targetPosts"].size(), 8u);
    EXPECT_EQ(likes["user"]["identifier"], bob.identifier);
    // All nine photos are Alice's, so the single item can name her as the target.
    EXPECT_EQ(likes["targetUser"]["identifier"], alice.identifier);
}

// The application reports a like as the like and the comment incentive, and a new account
// as one more: what the news announces is the wallpapers they complete, each once, by name,
// with a link to the member's wallpapers (their group, and the wallpaper).
TEST_F(LocalServiceNewsTest, IncentivesAnnounceEachWallpaperTheyCompleteOnce) {
    Member alice = world->signUp("Alice");
    auto report = [&](int incentive) {
        ASSERT_TRUE(world
                        ->post("/incentive/add/v1",
                               {{"token", alice.token}, {"incentiveIdentifier", incentive}})
                        .ok());
        // The clock moves on after each report, so that no two share a time and newest first has
        // one possible order.
        world->now = world->now + 60;
    };
    report(3);  // the account: no wallpaper
    EXPECT_TRUE(itemOf(news(alice, 0), 9).is_null());
    report(8);  // a follow
    report(1);  // a like ...
    report(9);  // ... reported as a comment too
    report(1);  // and again: already held
    std::vector<Json> incentives;
    for (const auto& item : news(alice, 0))
        if (item["action"] == 9)
            incentives.push_back(item);
    // Five reports give two items: 3 completes nothing, 8 completes one wallpaper, 1 and 9 concern
    // the same second one, and the repeated 1 adds nothing.
    ASSERT_EQ(incentives.size(), 2u);
    // Newest first: the like's wallpaper, then the follow's.
    const std::string base = world->service->baseURL();
    // The whole object is compared, so an added or missing field fails too. The description holds
    // a backslash and the letter n, not a line break.
    EXPECT_EQ(incentives[0]["celebrityIncentive"],
              (Json{{"identifier", 1},
                    {"subIdentifier", 3},
                    {"description",
                     "The wallpaper \u201cHearts\u201d is now yours.\\nSee your "
                     "wallpapers"},
                    {"linkString", "See your wallpapers"},
                    {"iconFile", base + "/wallpaper-pictures/w3_s.jpg"}}));
    EXPECT_EQ(incentives[1]["celebrityIncentive"]["subIdentifier"], 1);
    EXPECT_EQ(incentives[1]["celebrityIncentive"]["description"],
              "The wallpaper \u201cFriends\u201d is now yours.\\nSee your wallpapers");
    // Items of the same kind still need ids of their own.
    EXPECT_NE(incentives[0]["notificationIdentifier"], incentives[1]["notificationIdentifier"]);
    // The following list has none.
    EXPECT_TRUE(itemOf(news(alice, 1), 9).is_null());
    // A device that reads Japanese (as its activation said) is told in Japanese.
    const std::string uuid = "0123456789ABCDEF-ja";
    // Signed up by hand, since the same uuid has to be used again in the activation, which sets
    // the locale, and in the news request.
    Answer signed_ = world->post("/accounts/signup/v1",
                                 {{"uuid", uuid}, {"os", "iOS7.000000"}, {"displayName", "Yui"}});
    ASSERT_TRUE(signed_.ok()) << signed_.body;
    const std::string yui = foundation::json::string(signed_.json, "token");
    ASSERT_TRUE(
        world->post("/accounts/activate/v1", {{"uuid", uuid}, {"token", yui}, {"locale", "ja"}})
            .ok());
    ASSERT_TRUE(
        world->post("/incentive/add/v1", {{"token", yui}, {"incentiveIdentifier", 2}}).ok());
    // The UUID header names the device that was activated with the locale ja.
    Answer japanese = world->get("/news/getNotifications/v4/" + yui + "/0", {{"UUID", uuid}});
    ASSERT_TRUE(japanese.ok()) << japanese.body;
    const Json announced = itemOf(japanese.json["notifications"], 9);
    EXPECT_EQ(announced["celebrityIncentive"]["description"],
              "壁紙「First photo」があなたのものになりました。\\n壁紙を見る");
    EXPECT_EQ(announced["celebrityIncentive"]["linkString"], "壁紙を見る");
    // The wallpaper list agrees: the two are complete, the others not.
    Json groups = world->get("/incentiveWallpapers/getAll/v1/" + alice.token).json;
    std::vector<std::int64_t> complete;
    for (const auto& wallpaper : groups["wallpaperGroupDtoList"][0]["wallpaperDataDto"])
        complete.push_back(foundation::json::integer(wallpaper, "wcompleteType"));
    // Places one and three are complete, matching the subIdentifier 1 and 3 announced above.
    EXPECT_EQ(complete, (std::vector<std::int64_t>{1, 0, 1, 0}));
}

}  // namespace
