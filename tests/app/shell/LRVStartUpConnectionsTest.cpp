/*
 * Checks what an LRVStartUpConnections object ties together while it exists: loaded settings reach
 * the alert and celebrity managers, and published member relations reach the kept users.
 * Destroying the object ends those two links but keeps the data already delivered, whereas the
 * HTTP service client it installs stays in place. The managers, the relations hub and the API
 * client are shared, so tests set up the member, the stores or a fake client first and then
 * construct the connections.
 */
#include "app/shell/LRVStartUpConnections.h"

#include <memory>

#include <gtest/gtest.h>

#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/service/APIManager.h"
#include "app/service/HTTPAPIClient.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LikeManager.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/usage/FakeUserLog.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/FakeAPIClient.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

class LRVStartUpConnectionsTest : public testsupport::Fixture {
  protected:
    // Posts settings with the given number of entries in both lists. For 2 the alerts are "a0" and
    // "a1" and the celebrities are named 0 and 1, so the size of each manager's list tells which
    // post it last took.
    static void postSettings(int alerts) {
        Json list = Json::array();
        Json celebrities = Json::array();
        for (int i = 0; i < alerts; ++i) {
            LIRVANE_GCC12_STRING_BOUNDS_BEGIN
            list.push_back({{"alertId", "a" + std::to_string(i)}});
            LIRVANE_GCC12_STRING_BOUNDS_END
            celebrities.push_back({{"displayName", i}, {"newsType", "1"}});
        }
        foundation::NotificationCenter::defaultCenter().post(
            LRVApplicationMetadata::kDidLoadSettingsNotification, nullptr,
            Json{{"alerts", {{"popularsAlerts", list}}}, {"romNoticeCelebrities", celebrities}});
    }
};

TEST_F(LRVStartUpConnectionsTest, LoadedSettingsReachTheFeaturesOnlyWhileJoined) {
    auto connections = std::make_unique<LRVStartUpConnections>();
    postSettings(2);
    ASSERT_TRUE(LRVPopularsAlertManager::popularsAlerts());
    EXPECT_EQ(LRVPopularsAlertManager::popularsAlerts()->size(), 2u);
    ASSERT_TRUE(LRVRomNoticeCelebrityManager::romNoticeCelebrities());
    EXPECT_EQ(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->size(), 2u);

    // Ends the subscription. The next post carries one entry, so sizes that remain at 2 show both
    // that it was not taken and that the earlier lists were not cleared.
    connections.reset();
    postSettings(1);
    EXPECT_EQ(LRVPopularsAlertManager::popularsAlerts()->size(), 2u);
    EXPECT_EQ(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->size(), 2u);
}

TEST_F(LRVStartUpConnectionsTest, TheKeptOfficialUsersTakeTheMembersFollowsWhileJoined) {
    accounttest::becomeMember(7);
    auto& store = LRVCelebritiesDataManager::sharedManager();
    // User 42 is kept in both lists as separate objects, so one published relation must update two
    // places. User 43 is the control that must stay untouched while only 42 is published.
    store.celebrityUsers() = {User::initWithDictionary({{"identifier", 42}, {"follow", 0}}),
                              User::initWithDictionary({{"identifier", 43}, {"follow", 0}})};
    store.shopUsers() = {User::initWithDictionary({{"identifier", 42}, {"follow", 0}})};
    auto connections = std::make_unique<LRVStartUpConnections>();
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 42, .follow = true, .block = std::nullopt, .followersCount = 9});
    EXPECT_TRUE(store.celebrityUsers()[0]->isFollow());
    EXPECT_EQ(store.celebrityUsers()[0]->followersCount(), 9);
    EXPECT_TRUE(store.shopUsers()[0]->isFollow());
    EXPECT_FALSE(store.celebrityUsers()[1]->isFollow());

    connections.reset();
    // Now 43 is followed, but the connections are gone, so its kept user must still say otherwise.
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 43, .follow = true, .block = std::nullopt, .followersCount = 1});
    EXPECT_FALSE(store.celebrityUsers()[1]->isFollow());
}

TEST_F(LRVStartUpConnectionsTest, TheServiceClientThatSpeaksHTTPIsInstalledForGood) {
    // A fake client is put in place first, so finding the HTTP client afterwards proves that the
    // construction replaced it.
    testsupport::FakeAPIClient::install();
    auto connections = std::make_unique<LRVStartUpConnections>();
    EXPECT_TRUE(std::dynamic_pointer_cast<HTTPAPIClient>(APIManager::client()));
    connections.reset();
    EXPECT_TRUE(std::dynamic_pointer_cast<HTTPAPIClient>(APIManager::client()));
}

// The likes' bookkeeping stamps into the usage log from the start on: the points a member's
// first like earns are stamped.
TEST_F(LRVStartUpConnectionsTest, TheLikesStampIntoTheUsageLogFromTheStart) {
    testsupport::StandInService service;
    service.useForAllEndpoints();
    service.route("POST", "/service/likes/add/v1",
                  testsupport::CannedResponse::json(
                      {{"status", 1}, {"likes", {{"result", 1}, {"count", 1}}}}));
    service.route("POST", "/service/incentive/add/v1",
                  testsupport::CannedResponse::json({{"status", 1}}));
    accounttest::becomeMember(42);
    const auto log = usagetest::FakeUserLog::install();
    // The connections have to exist before the like is sent, or nothing would carry its
    // bookkeeping to the log installed above.
    auto connections = std::make_unique<LRVStartUpConnections>();
    bool answered = false;
    LikeManager::sendLike(
        LRVAccountManager::currentSession(), true,
        Post::initWithDictionary({{"identifier", 500}, {"user", {{"identifier", 77}}}}),
        std::nullopt, [&](bool, std::optional<std::int64_t>) { answered = true; },
        [&](const foundation::Error&) { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    // The like's answer is not the end of the work: the points are requested from a second route,
    // so the log is read only when no more work is under way.
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(log->codes(), std::vector<std::string>{"4510"});
}

}  // namespace
