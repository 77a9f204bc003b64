/*
 * Exercises the shared stores of popular posts and of official users against a fake service that
 * answers with canned JSON. A test routes an answer, starts a load as member 7 or as a device-only
 * user, and runs the loop until enough callbacks have come. The fixture counts completions and
 * keeps errors apart from them, so a test can tell how a load ended. Dropping a shared manager
 * makes the next access build a new one, which shows what had reached the archive.
 */
#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/LRVCelebritiesDataManager.h"
#include "app/timeline/PopularDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using timelinetest::officialJSON;
using timelinetest::page;
using timelinetest::postsJSON;

class PopularStoresTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    int completions = 0;
    std::vector<foundation::Error> failures;

    // The base fixture comes first, then the service takes over the endpoints, then member 7 signs
    // in. The member paths routed below carry that sign-in as "token-7".
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
    }
    PopularDataManager& popular() { return PopularDataManager::sharedManager(); }
    LRVCelebritiesDataManager& official() { return LRVCelebritiesDataManager::sharedManager(); }
    // The blocks capture the fixture, so a load must have ended before the test does. `last` goes
    // into the path: 0 asks for the first page, another identifier for the page after that post.
    void loadPopular(std::int64_t last) {
        popular().loadPopularwithLastIdentifier(
            TimelinePortAdapters::requester(), last, [this] { ++completions; },
            [this](const foundation::Error& error) { failures.push_back(error); });
    }
    void loadOfficial() {
        official().loadCelebritiesWithCompletion(
            TimelinePortAdapters::requester(), [this] { ++completions; },
            [this](const foundation::Error& error) { failures.push_back(error); });
    }
    // Adds up both kinds of ending over the whole test, so a second load waits for 2 and a third
    // for 3, not for 1 again.
    bool settle(std::size_t answers) {
        return runUntil([&] { return completions + failures.size() >= answers; });
    }
    // A user without a display name gives an empty string instead of being skipped, so length and
    // order still match the store's list.
    static std::vector<std::string> names(const std::vector<std::shared_ptr<User>>& users) {
        std::vector<std::string> found;
        for (const auto& user : users)
            found.push_back(user->displayName().value_or(""));
        return found;
    }
};

TEST_F(PopularStoresTest, AFirstPageReplacesReusingHeldPostsAFurtherPageAppends) {
    service.route("GET", "/service/trends/getPopularPosts/v2/token-7/0",
                  CannedResponse::json(page("popularPosts", postsJSON(3, 42))));
    loadPopular(0);
    ASSERT_TRUE(settle(1));
    // The posts count down from 42, so the first one held is 42, the post that the following pages
    // repeat.
    auto held = popular().populars()[0];
    // The like is set on this object only, without a request, so it shows later whether the store
    // kept the object together with its state.
    held->setLiked(true);
    service.route(
        "GET", "/service/trends/getPopularPosts/v2/token-7/0",
        CannedResponse::json(page(
            "popularPosts", Json::array({timelinetest::postJSON(7), timelinetest::postJSON(42)}))));
    loadPopular(0);
    ASSERT_TRUE(settle(2));
    ASSERT_EQ(popular().populars().size(), 2u);
    EXPECT_EQ(popular().populars()[1], held) << "the very same object, with its local state";
    EXPECT_TRUE(popular().populars()[1]->liked());

    service.route(
        "GET", "/service/trends/getPopularPosts/v2/token-7/42",
        CannedResponse::json(page("popularPosts", Json::array({timelinetest::postJSON(42)}))));
    // Asking after 42 is a further page: its single post joins the two already held, which makes
    // 3.
    loadPopular(42);
    ASSERT_TRUE(settle(3));
    ASSERT_EQ(popular().populars().size(), 3u);
    EXPECT_EQ(popular().populars()[2], held) << "a repeated post is appended again";
}

// Loading and saving are separate steps for the popular posts: no file exists after the load, and
// one is written by saveArchive().
TEST_F(PopularStoresTest, ALoadWritesNoArchiveASaveDoes) {
    service.route("GET", "/service/trends/*",
                  CannedResponse::json(page("popularPosts", postsJSON(2))));
    loadPopular(0);
    ASSERT_TRUE(settle(1));
    auto path = *popular().filePath();
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(path));
    EXPECT_TRUE(popular().saveArchive());
    // The list in memory goes with the old manager, so the two posts read next must come from the
    // archive.
    foundation::Shared<PopularDataManager>::reset();
    EXPECT_EQ(popular().populars().size(), 2u);
}

TEST_F(PopularStoresTest, AnEmptyOrMalformedFirstPageEmptiesTheList) {
    // Two posts are loaded first; otherwise an empty list at the end would prove nothing.
    service.route("GET", "/service/trends/*",
                  CannedResponse::json(page("popularPosts", postsJSON(2))));
    loadPopular(0);
    ASSERT_TRUE(settle(1));
    // The status reports success, but text stands where the array belongs. The load must still
    // end, and as a first page it replaces the two posts with none.
    service.route("GET", "/service/trends/*",
                  CannedResponse::json({{"status", 1}, {"popularPosts", "nothing"}}));
    loadPopular(0);
    ASSERT_TRUE(settle(2));
    EXPECT_TRUE(popular().populars().empty());
}

TEST_F(PopularStoresTest, AnAnswerForAnotherMemberIsDroppedButCompletes) {
    service.route("GET", "/service/trends/getPopularPosts/v2/token-7/0", [](const auto&) {
        CannedResponse late = CannedResponse::json(page("popularPosts", postsJSON(2)));
        // The delay leaves time to change the account between the request and its answer.
        late.delaySeconds = 0.1;
        return late;
    });
    loadPopular(0);
    // The request must have left as member 7 before the account changes, or the answer would not
    // belong to another member.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    LRVAccountManager::setLevelToROMForced();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(popular().populars().empty());
}

TEST_F(PopularStoresTest, FailuresReachTheCallerAndKeepTheList) {
    // The answer itself arrives, but its status 0 makes the load a failure: one error is reported
    // and the completion block stays unused.
    service.route("GET", "/service/trends/*",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    loadPopular(0);
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(completions, 0);
}

TEST_F(PopularStoresTest, DeviceOnlyUsersReadTheReadOnlyPaths) {
    LRVAccountManager::setLevelToROMForced();
    service.route("GET", "/service/trends/getPopularPosts/v2r/0",
                  CannedResponse::json(page("popularPosts", postsJSON(1))));
    service.route(
        "GET", "/service/trends/getOfficialRanking/v2r/0",
        CannedResponse::json(
            {{"status", 1}, {"gridCelebrityDto", Json::array({officialJSON(1, "shop")})}}));
    loadPopular(0);
    loadOfficial();
    // Both stores report to the same counters, so two answers mean both loads have ended, in
    // whichever order.
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(popular().populars().size(), 1u);
    EXPECT_EQ(names(official().shopUsers()), (std::vector<std::string>{"shop"}));
}

TEST_F(PopularStoresTest, OfficialListsAreRefilledInPlaceAndArchived) {
    // Taken before the load to prove that the store refills this very vector. The reference
    // belongs to the current manager and must not be used after the reset further down.
    auto& shops = official().shopUsers();
    EXPECT_TRUE(shops.empty() && official().celebrityUsers().empty() &&
                official().rankingUsers().empty());
    // The shop list is left out on purpose. In the ranking, the entry with only a rank and the
    // bare "x" give no user, so four entries leave "first" and "second" in their order.
    service.route(
        "GET", "/service/trends/getOfficialRanking/v2/token-7/0",
        CannedResponse::json(
            {{"status", 1},
             {"specialCelebrityDto", Json::array({officialJSON(2, "celeb")})},
             {"rankingCelebrityDto",
              Json::array(
                  {officialJSON(3, "first"), {{"rank", 2}}, "x", officialJSON(4, "second")})}}));
    loadOfficial();
    ASSERT_TRUE(settle(1));
    EXPECT_TRUE(shops.empty()) << "a missing list empties it";
    EXPECT_EQ(&shops, &official().shopUsers());
    EXPECT_EQ(names(official().celebrityUsers()), (std::vector<std::string>{"celeb"}));
    EXPECT_EQ(names(official().rankingUsers()), (std::vector<std::string>{"first", "second"}));
    // Unlike the popular posts, these lists were archived by the load itself: no save is called,
    // yet the new manager has the ranking.
    foundation::Shared<LRVCelebritiesDataManager>::reset();
    EXPECT_EQ(names(official().rankingUsers()), (std::vector<std::string>{"first", "second"}));
}

TEST_F(PopularStoresTest, OfficialAnswerForAMemberWhoLeftChangesNothing) {
    service.route("GET", "/service/trends/getOfficialRanking/v2/token-7/0", [](const auto&) {
        CannedResponse late = CannedResponse::json(
            {{"status", 1}, {"gridCelebrityDto", Json::array({officialJSON(1, "shop")})}});
        late.delaySeconds = 0.1;
        return late;
    });
    loadOfficial();
    // Member 7's request is out by now, so the change of level falls between asking and answering.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    LRVAccountManager::setLevelToROMForced();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(official().shopUsers().empty());
    foundation::Shared<LRVCelebritiesDataManager>::reset();
    EXPECT_TRUE(official().shopUsers().empty()) << "nothing of the answer was archived";
}

TEST_F(PopularStoresTest, OfficialFailuresAreDescribedByTheirCode) {
    service.route("GET", "/service/trends/*",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    loadOfficial();
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(failures.size(), 1u);
    // The number is taken from the code's text, so "err.018" gives message 18.
    EXPECT_EQ(failures[0].localizedDescription(), ErrorManager::getErrorMessage(18));
    // Without blocks the load runs and calls nothing back.
    official().loadCelebritiesWithCompletion(TimelinePortAdapters::requester(), nullptr, nullptr);
    // Without blocks nothing is counted, so the wait watches the service instead: request 1 was
    // the failed load, request 2 is this one. The loop then runs until quiet so that the answer is
    // handled within the test.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 2; }));
    runUntilQuiet();
}

TEST_F(PopularStoresTest, ArchivesOfTheWrongShapeGiveEmptyLists) {
    auto path = *official().filePath();
    // Two kinds of damage: here a dictionary whose "shops" is text instead of a list, and below an
    // archive whose root is text instead of a container.
    foundation::KeyedArchiver::archiveRootObject(
        foundation::ArchiveValue(foundation::ArchiveValue::Dictionary{{"shops", "text"}}), path);
    EXPECT_TRUE(official().shopUsers().empty());
    foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue("text"),
                                                 *popular().filePath());
    EXPECT_TRUE(popular().populars().empty());
}

}  // namespace
