/*
 * Drives the shared usage record by posting notifications and moving the clock, then reads back
 * counters, levels, timers and log attributes. A notification with a seller's id adds a visit,
 * like or comment to that seller's own record, whose level runs from 0 to 2, and the status keeps
 * ordered lists of the sellers whose level rose. Sellers must be set before posting, because other
 * ids are ignored. Restarting reads the record back from its file and so shows what was saved.
 * Timers are tested both through the status and alone.
 */
#include <set>

#include <gtest/gtest.h>

#include "app/service/LRVApplicationMetadata.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogDateSet.h"
#include "app/usage/LRVLogTimer.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "support/TestFixture.h"

namespace {

using foundation::NotificationCenter;

class LRVLogUserStatusTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        // Other ids, such as 9 or 99, count for nothing until a test adds them to this list.
        setSellers({7, 8});
        // Read at launch at the latest; from then on it observes the notifications.
        status();
    }

    LRVLogUserStatus& status() { return LRVLogUserStatus::sharedObject(); }

    // The sellers as the server-driven settings last gave them.
    static void setSellers(const Json& ids) {
        // Replaces the whole list, so leaving an id out removes that seller.
        LRVApplicationMetadata::sharedInstance().userDefaults().setValue(ids, "sellerUserIDs");
    }

    void post(const char* name, Json userInfo) {
        NotificationCenter::defaultCenter().post(name, nullptr, std::move(userInfo));
    }

    // A process start: the shared record is read again from its file.
    void restart() {
        // Only the object in memory is dropped, not the file. The access that follows builds the
        // next one at once, before the test posts more.
        foundation::Shared<LRVLogUserStatus>::reset();
        status();
    }
};

TEST_F(LRVLogUserStatusTest, FanThresholds) {
    struct Case {
        int visits, likes, comments;
        unsigned level;
    };
    // A single counter can reach a level: 4 visits, 3 likes or 1 comment give 1, and 8 visits, 13
    // likes or 5 comments give 2. Counters are not added together: 7/12/4 is one short of level 2
    // on all three and stays at 1.
    const Case cases[] = {
        {0, 0, 0, 0},  {3, 2, 0, 0}, {4, 0, 0, 1},  {0, 3, 0, 1}, {0, 0, 1, 1},
        {7, 12, 4, 1}, {8, 0, 0, 2}, {0, 13, 0, 2}, {0, 0, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visits << "/" << c.likes << "/" << c.comments);
        LRVLogCelebrity celebrity(7);
        for (int i = 0; i < c.visits; ++i)
            celebrity.addVisit();
        for (int i = 0; i < c.likes; ++i)
            celebrity.addLikeWithPostIdentifier(100 + i);
        for (int i = 0; i < c.comments; ++i)
            celebrity.addComment();
        EXPECT_EQ(celebrity.fanType(), c.level);
    }
}

TEST_F(LRVLogUserStatusTest, LikesOfOnePostCountOnce) {
    LRVLogCelebrity celebrity(7);
    // Thirteen likes of different posts would give level 2, so level 0 shows that the repeats
    // collapsed to one.
    for (int i = 0; i < 13; ++i)
        celebrity.addLikeWithPostIdentifier(55);
    EXPECT_EQ(celebrity.likeCount(), 1u);
    EXPECT_EQ(celebrity.fanType(), 0u);
}

TEST_F(LRVLogUserStatusTest, VisitsRaiseTheLevelInTwoStepsThatAreRecordedInOrder) {
    for (int i = 0; i < 4; ++i)
        post(LRVLogUserStatusViewDidVisitNotification, {{"userIdentifier", 7}});
    EXPECT_EQ(status().becameInterestLayerCelebrities(), std::vector<std::int64_t>{7});
    EXPECT_TRUE(status().becameFanCelebrities().empty());
    EXPECT_EQ(status().statusFanType(), 1u);
    for (int i = 0; i < 4; ++i)
        post(LRVLogUserStatusViewDidVisitNotification, {{"userIdentifier", 7}});
    EXPECT_EQ(status().becameFanCelebrities(), std::vector<std::int64_t>{7});
    EXPECT_EQ(status().statusFanType(), 2u);
    EXPECT_EQ(status().logAttributes()["fan_user"], 7);

    // One comment makes an interested user, five a fan.
    for (int i = 0; i < 5; ++i)
        post(LRVLogUserStatusViewDidCommentNotification, {{"userIdentifier", 8}});
    // The first of the five comments put 8 in the interest list and the fifth put it in the fan
    // list, each time behind 7.
    EXPECT_EQ(status().becameFanCelebrities(), (std::vector<std::int64_t>{7, 8}));
    EXPECT_EQ(status().becameInterestLayerCelebrities(), (std::vector<std::int64_t>{7, 8}));
    // The first fan stays first.
    EXPECT_EQ(status().logAttributes()["fan_user"], 7);

    // 9 has to be a seller before its visits are posted. Three visits stop one short of level 1,
    // which leaves the rise for after the restart.
    setSellers({7, 8, 9});
    for (int i = 0; i < 3; ++i)
        post(LRVLogUserStatusViewDidVisitNotification, {{"userIdentifier", 9}});

    // Everything was saved: it is all there after a restart, and the loaded records tell
    // the status when their level rises.
    restart();
    EXPECT_EQ(status().celebrities().size(), 3u);
    EXPECT_EQ(status().logCelebrityWithUserIdentifier(7)->visitCount(), 8);
    EXPECT_EQ(status().becameFanCelebrities(), (std::vector<std::int64_t>{7, 8}));
    post(LRVLogUserStatusViewDidVisitNotification, {{"userIdentifier", 9}});
    EXPECT_EQ(status().becameInterestLayerCelebrities(), (std::vector<std::int64_t>{7, 8, 9}));
}

TEST_F(LRVLogUserStatusTest, OnlySellersAreCountedAndARemovedSellerStopsCounting) {
    // 99 is not a seller. The next post names a seller, but as a string, which is not converted,
    // so neither creates a record.
    post(LRVLogUserStatusViewDidVisitNotification, {{"userIdentifier", 99}});
    post(LRVLogUserStatusViewDidVisitNotification, {{"userIdentifier", "7"}});
    EXPECT_TRUE(status().celebrities().empty());
    for (int i = 0; i < 3; ++i) {
        post(LRVLogUserStatusViewDidLikeNotification,
             {{"userIdentifier", 7}, {"postIdentifier", i}});
    }
    EXPECT_EQ(status().statusFanType(), 1u);
    setSellers({8});
    EXPECT_EQ(status().statusFanType(), 0u);
    EXPECT_FALSE(status().firstInterestLayerCelebrity());
    post(LRVLogUserStatusViewDidVisitNotification, {{"userIdentifier", 7}});
    setSellers({7, 8});
    // The visit posted while 7 was off the list was dropped, not held back for its return.
    EXPECT_EQ(status().logCelebrityWithUserIdentifier(7)->visitCount(), 0);
}

TEST_F(LRVLogUserStatusTest, SellerTimerRunsWhileTheScreenIsVisible) {
    // Both posts carry the same pair because the interval's identifier is built from it, so the
    // disappearance closes what the appearance opened.
    Json info = {{"userIdentifier", 8}, {"class", "LRVProfileViewController"}};
    post(LRVLogUserStatusViewWillAppearNotification, info);
    advance(45);
    post(LRVLogUserStatusViewDidDisappearNotification, info);
    auto timer = status().logCelebrityWithUserIdentifier(8)->logTimer();
    ASSERT_EQ(timer->accessDates().size(), 1u);
    EXPECT_EQ(timer->accessDates()[0]->identifier(), "8_LRVProfileViewController");
    EXPECT_FALSE(timer->isTracking());
    // 45 seconds lie between 30 and 60, which is type 2 and text "1".
    EXPECT_EQ(status().logAttributes(timer.get())["stayed_time"], "1");
}

TEST_F(LRVLogUserStatusTest, ApplicationTimerFollowsTheForeground) {
    EXPECT_TRUE(status().appLogTimer()->isTracking());
    advance(100);
    post(foundation::kApplicationDidEnterBackgroundNotification, {});
    EXPECT_FALSE(status().appLogTimer()->isTracking());
    // Time in the background adds nothing: the total stays at 100 seconds, type 3, where 1100
    // would be type 6.
    advance(1000);
    EXPECT_EQ(status().appLogTimer()->stayedTimeType(), 3);
    post(foundation::kApplicationWillEnterForegroundNotification, {});
    EXPECT_TRUE(status().appLogTimer()->isTracking());
    advance(90);
    // 100 + 90 = 190 seconds passes the limit of 180, with the second interval still open.
    EXPECT_EQ(status().appLogTimer()->stayedTimeType(), 4);
    post(foundation::kApplicationWillTerminateNotification, {});
    restart();
    // Two intervals come back from the file and the new process has opened the third.
    EXPECT_EQ(status().appLogTimer()->accessDates().size(), 3u);
    EXPECT_TRUE(status().appLogTimer()->isTracking());
}

TEST_F(LRVLogUserStatusTest, StayTimeBoundaries) {
    struct Case {
        double seconds;
        int type;
        const char* text;
    };
    // Each limit belongs to the higher type: 29.9 seconds is type 1, 30 is type 2. The text is the
    // type less one.
    const Case cases[] = {{0, 1, "0"},     {29.9, 1, "0"}, {30, 2, "1"},
                          {59.9, 2, "1"},  {60, 3, "2"},   {180, 4, "3"},
                          {299.9, 4, "3"}, {300, 5, "4"},  {600, 6, "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        LRVLogTimer timer(LRVLogTimer::Application, std::nullopt);
        timer.startTrackWithIdentifier("APP");
        clock().set(clock().now() + c.seconds);
        // Checked first while the interval is open and runs up to the current time, then after the
        // stop, which must not change the total.
        EXPECT_EQ(timer.stayedTimeType(), c.type);
        EXPECT_EQ(timer.stayedTimeTypeString(), c.text);
        timer.stopTrackWithIdentifier("APP");
        EXPECT_EQ(timer.stayedTimeType(), c.type);
    }
}

TEST_F(LRVLogUserStatusTest, StartingAnOpenIdentifierDiscardsTheOpenInterval) {
    LRVLogTimer timer(LRVLogTimer::Celebrity, 7);
    EXPECT_EQ(timer.celebrityIdentifierOrNil(), 7);
    timer.startTrackWithIdentifier("a");
    advance(500);
    timer.startTrackWithIdentifier("a");
    advance(10);
    EXPECT_EQ(timer.accessDates().size(), 1u);
    // With the first 500 seconds kept, the total would be 510 and the type 5. Only the 10 seconds
    // after the second start count.
    EXPECT_EQ(timer.stayedTimeType(), 1);
    // Stopping what is not open changes nothing.
    timer.stopTrackWithIdentifier("b");
    EXPECT_TRUE(timer.isTracking());
    EXPECT_FALSE(LRVLogTimer(LRVLogTimer::Application, 7).celebrityIdentifierOrNil());
}

TEST_F(LRVLogUserStatusTest, StopOnALaterDayKeepsOnlyTodayFromMidnight) {
    LRVLogTimer timer(LRVLogTimer::Application, std::nullopt);
    timer.startTrackWithIdentifier("APP");
    advance(60);
    timer.stopTrackWithIdentifier("APP");
    timer.startTrackWithIdentifier("APP");
    advance(2 * 86400.0);
    timer.stopTrackWithIdentifier("APP");
    // The 60-second interval of the earlier day is dropped and the open one is cut to begin at
    // today's midnight, so one is left.
    ASSERT_EQ(timer.accessDates().size(), 1u);
    const auto& set = *timer.accessDates()[0];
    EXPECT_EQ(set.startDate(), foundation::Calendar::gregorian().startOfDay(clock().now()));
    EXPECT_EQ(set.endDateOrNil(), clock().now());
    EXPECT_FALSE(timer.isTracking());
    EXPECT_EQ(timer.lastAccessDate(), clock().now());
}

TEST_F(LRVLogUserStatusTest, DamagedArchiveIsDeletedAndTheRecordStartsEmpty) {
    auto path = *LRVLogUserStatus::filePath();
    ASSERT_TRUE(
        foundation::FileManager::writeToFile(std::string_view("not an archive"), path, true));
    restart();
    EXPECT_TRUE(status().celebrities().empty());
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(path));
    EXPECT_TRUE(status().appLogTimer()->isTracking());
}

TEST_F(LRVLogUserStatusTest, AttributesOfAFreshInstall) {
    status().setGridSourceCelebrityIdentifier(8);
    Json attributes = status().logAttributes(status().appLogTimer().get());
    EXPECT_EQ(attributes, (Json{{"user_source", 0},
                                {"user_source_url", ""},
                                {"grid_source", 8},
                                {"fan_type", 0},
                                {"fan_user", 0},
                                {"stayed_time", "0"}}));
    // The key comes from the timer argument. Without a timer it is left out, not given as "0".
    EXPECT_FALSE(status().logAttributes().contains("stayed_time"));
}

}  // namespace
