// The local service's incentive and wallpaper endpoints.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LocalServiceProgrammeTest : public localservicetest::ServiceFixture {};

TEST_F(LocalServiceProgrammeTest, IncentivesAreReportedListedAndRewardCodesRefused) {
    auto member = world->signUp("Alice");
    EXPECT_TRUE(
        world->post("/incentive/add/v1", {{"token", member.token}, {"incentiveIdentifier", 8}})
            .ok());
    // Both codes have to be refused without leaving a record, which the full list at the end
    // confirms.
    for (int code : {10000, 19999}) {
        Answer refused = world->post("/incentive/add/v1",
                                     {{"token", member.token}, {"incentiveIdentifier", code}});
        EXPECT_EQ(refused.errorCode(), "err.001") << code;
    }
    EXPECT_TRUE(world->get("/incentive/get/v1/" + member.token + "/8").ok());
    // Incentive 9 was not reported, so asking for it fails where 8 succeeds.
    EXPECT_FALSE(world->get("/incentive/get/v1/" + member.token + "/9").ok());
    Answer all = world->get("/incentive/getAll/v2/" + member.token);
    ASSERT_TRUE(all.ok()) << all.body;
    // Exactly one entry: the refused codes are not in it, nor is 9, which was only asked about.
    EXPECT_EQ(all.json["incentiveFiltersInfo"],
              (Json::array({{{"incentiveIdentifier", 8}, {"completeType", 1}}})));
}

TEST_F(LocalServiceProgrammeTest, IncentiveWallpapersAreCompletedByTheMembersIncentives) {
    auto member = world->signUp("Alice");
    // Gives the wallpapers of the first group only. The check inside is an EXPECT because a lambda
    // that returns a value cannot use ASSERT.
    auto wallpapers = [&](const std::string& path) {
        Answer answer = world->get(path);
        EXPECT_TRUE(answer.ok()) << answer.body;
        return answer.json["wallpaperGroupDtoList"][0]["wallpaperDataDto"];
    };
    // Taken before the incentive is reported, so that the change seen afterwards can only come
    // from that report.
    Json before = wallpapers("/incentiveWallpapers/getAll/v1/" + member.token);
    ASSERT_EQ(before.size(), 4u);
    for (const Json& w : before)
        EXPECT_EQ(w["wcompleteType"], 0);
    ASSERT_TRUE(
        world->post("/incentive/add/v1", {{"token", member.token}, {"incentiveIdentifier", 8}})
            .ok());
    Json after = wallpapers("/incentiveWallpapers/getAll/v1/" + member.token);
    // Incentive 8 completes the first wallpaper and leaves the second as it was.
    EXPECT_EQ(after[0]["wcompleteType"], 1) << "the follow wallpaper";
    EXPECT_EQ(after[1]["wcompleteType"], 0);
    // This form of the path carries a language and no token, so Alice's incentive does not show in
    // it.
    EXPECT_EQ(wallpapers("/incentiveWallpapers/getAll/v1r/ja")[0]["wcompleteType"], 0);
    // An unknown token is an error, not a reader without incentives.
    EXPECT_EQ(world->get("/incentiveWallpapers/getAll/v1/nobody").errorCode(), "err.037");

    std::string url = after[0]["wimageUrl"];
    Answer picture = world->get(url.substr(url.find("/wallpaper-pictures/")));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/jpeg");
    // %2F is an encoded slash, so the name decodes to "../x.jpg"; it has to end in 404.
    EXPECT_EQ(world->get("/wallpaper-pictures/..%2Fx.jpg").status, 404);
}

TEST_F(LocalServiceProgrammeTest, TheGalleryWantsTheApplicationsKey) {
    EXPECT_EQ(world->get("/wallpapers/get/v1").status, 401);
    Answer list = world->get("/wallpapers/get/v1", {{"API-KEY", "key"}});
    ASSERT_EQ(list.status, 200) << list.body;
    EXPECT_EQ(list.json["status"], "1");
    // Stops the test if the size is wrong, because the last entry, index 6, is read below.
    ASSERT_EQ(list.json["wallpapers"].size(), 7u);
    EXPECT_EQ(list.json["count"], 7);
    std::string thumb = list.json["wallpapers"][6]["imageUrlSmall"];
    EXPECT_EQ(world->get(thumb.substr(thumb.find("/wallpaper-pictures/"))).status, 200);
}

}  // namespace
