#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/TimelinePortAdapters.h"

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/Post.h"
#include "app/timeline/TimelineDataManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

class TimelineDataManagerTest : public testsupport::Fixture {};

TEST_F(TimelineDataManagerTest, ListIsNeverMissingAndSurvivesAReload) {
    auto& manager = TimelineDataManager::sharedManager();
    EXPECT_TRUE(manager.timeLineItems().empty());
    manager.timeLineItems().push_back(Post::initWithDictionary({{"identifier", 5}}));
    EXPECT_TRUE(manager.saveArchive());
    // With the list in memory gone, the post found next can only come from what saveArchive wrote.
    manager.setManagedData(nullptr);
    ASSERT_EQ(manager.timeLineItems().size(), 1u);
    EXPECT_EQ(manager.timeLineItems()[0]->identifier(), 5);

    // An archive of something else than a list gives an empty list.
    foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue("text"),
                                                 *manager.filePath());
    // The text archive is read only once the list in memory is dropped; otherwise post 5 would
    // still be returned.
    manager.setManagedData(nullptr);
    EXPECT_TRUE(manager.timeLineItems().empty());
}

TEST_F(TimelineDataManagerTest, DeviceOnlyUserCompletesAtOnceWithoutARequest) {
    testsupport::StandInService service;
    service.useForAllEndpoints();
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    bool done = false;
    TimelineDataManager::sharedManager().loadTimelineWithIdentifier(
        TimelinePortAdapters::requester(), 0, [&] { done = true; }, nullptr);
    // Checked before any time passes, so the completion has to run inside the call itself.
    EXPECT_TRUE(done);
    // A request started late gets its chance to show up before the record is checked.
    advance(1);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(TimelineDataManagerTest, ClearAllDataEmptiesTheListAndTellsObservers) {
    struct Observer : CommonDataManagerObserver {
        int calls = 0;
        void commonDataManagerDidClearAllData(CommonDataManager&) override { ++calls; }
    };
    auto observer = std::make_shared<Observer>();
    auto& manager = TimelineDataManager::sharedManager();
    manager.addObserver(observer);
    manager.timeLineItems().push_back(Post::initWithDictionary({{"identifier", 5}}));
    // Saving first matters: the clear drops the list in memory, and the one post expected
    // afterwards is read back from this archive.
    manager.saveArchive();
    manager.clearAllData();
    EXPECT_EQ(observer->calls, 1);
    // The member did not change: the stored list comes back.
    EXPECT_EQ(manager.timeLineItems().size(), 1u);
    EXPECT_EQ(manager.fileName(), "timeline.dat");
}

}  // namespace

namespace {

using testsupport::CannedResponse;

// Identifiers run downwards as in a timeline with the newest first: a count of 3 from 90 gives 90,
// 89 and 88.
Json dataManagerPostsJSON(int count, int first) {
    Json posts = Json::array();
    for (int i = 0; i < count; ++i)
        posts.push_back({{"identifier", first - i}, {"text", "post"}});
    return posts;
}

class TimelineLoadTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    TimelineDataManager* manager = nullptr;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(42);
        manager = &TimelineDataManager::sharedManager();
    }
    // The path holds both the token and the last identifier, so answer(91, ...) serves only a load
    // that asks for what follows post 91.
    void answer(std::int64_t last, const Json& body) {
        service.route("GET", "/service/timelines/feeds/v2/token-42/" + std::to_string(last),
                      CannedResponse::json(body));
    }
    // Loads and waits; whether the completion (true) or the failure (false) ran.
    bool load(std::int64_t last) {
        // -1 means that neither callback has run yet; the wait ends as soon as one of them sets 1
        // or 0.
        int outcome = -1;
        manager->loadTimelineWithIdentifier(
            TimelinePortAdapters::requester(), last, [&] { outcome = 1; },
            [&](const foundation::Error&) { outcome = 0; });
        EXPECT_TRUE(runUntil([&] { return outcome >= 0; }));
        return outcome == 1;
    }
    std::vector<std::int64_t> identifiers() {
        std::vector<std::int64_t> found;
        for (const auto& post : manager->timeLineItems())
            found.push_back(post->identifier().value_or(-1));
        return found;
    }
    // This also changes the state: the list in memory is replaced by the archived one, and a later
    // load builds on that copy.
    std::size_t archivedCount() {
        manager->setManagedData(nullptr);
        return manager->timeLineItems().size();
    }
};

TEST_F(TimelineLoadTest, FirstPageReplacesAndNextPageAppends) {
    // The old post makes replacing distinguishable from appending: ten posts are right, eleven
    // would mean it had stayed.
    manager->timeLineItems().push_back(Post::initWithDictionary({{"identifier", 1}}));
    answer(0, {{"status", 1}, {"posts", dataManagerPostsJSON(10, 100)}});
    ASSERT_TRUE(load(0));
    ASSERT_EQ(identifiers().size(), 10u);
    EXPECT_EQ(identifiers().front(), 100);
    EXPECT_EQ(archivedCount(), 10u);

    // The first page ended at 91, so the next starts at 90 and ends at 88, giving 10 + 3 = 13.
    answer(91, {{"status", 1}, {"posts", dataManagerPostsJSON(3, 90)}});
    ASSERT_TRUE(load(91));
    EXPECT_EQ(identifiers().size(), 13u);
    EXPECT_EQ(identifiers().back(), 88);
    EXPECT_EQ(archivedCount(), 13u);
}

TEST_F(TimelineLoadTest, AnswersWithoutPostsAndDamagedEntries) {
    struct Case {
        Json posts;
        std::int64_t last;
        std::size_t expected;
    };
    // Each round starts from three posts. With last 0 the answer replaces them, so only its usable
    // entries remain; with last 5 an empty page leaves all three.
    const Case cases[] = {
        {nullptr, 0, 0},                                     // null first page empties
        {Json::array(), 0, 0},                               // empty first page empties
        {"posts", 0, 0},                                     // not an array
        {Json::array({1, "x", {{"identifier", 7}}}), 0, 1},  // non-objects skipped
        {Json::array(), 5, 3},                               // empty next page changes nothing
    };
    for (const auto& c : cases) {
        // The reference is taken anew in each round, because archivedCount dropped the managed
        // data at the end of the one before.
        auto& list = manager->timeLineItems();
        list.clear();
        for (int i = 0; i < 3; ++i)
            list.push_back(Post::initWithDictionary({{"identifier", i + 1}}));
        // With three posts in the archive, an expected count of 0 or 1 there shows that the load
        // saved its result as well.
        manager->saveArchive();
        answer(c.last, {{"status", 1}, {"posts", c.posts}});
        ASSERT_TRUE(load(c.last));
        EXPECT_EQ(manager->timeLineItems().size(), c.expected) << c.posts.dump();
        EXPECT_EQ(archivedCount(), c.expected) << c.posts.dump();
    }
    // Missing altogether on a first page.
    answer(0, {{"status", 1}});
    // The last round left three posts, so the empty list comes from this answer.
    ASSERT_TRUE(load(0));
    EXPECT_TRUE(manager->timeLineItems().empty());
}

TEST_F(TimelineLoadTest, AnswerForAnEarlierMemberIsDroppedButCompletes) {
    manager->timeLineItems().push_back(Post::initWithDictionary({{"identifier", 1}}));
    answer(0, {{"status", 1}, {"posts", dataManagerPostsJSON(10, 100)}});
    bool done = false;
    manager->loadTimelineWithIdentifier(
        TimelinePortAdapters::requester(), 0, [&] { done = true; }, nullptr);
    // The member changes while the answer is still on its way. It must not fill the new member's
    // list, yet the completion runs, so a waiting caller is released.
    accounttest::becomeMember(43);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(manager->timeLineItems().empty()) << "cleared by the change, not refilled";
}

TEST_F(TimelineLoadTest, AnswerNoLongerWantedIsDroppedButCompletes) {
    manager->timeLineItems().push_back(Post::initWithDictionary({{"identifier", 1}}));
    manager->saveArchive();
    answer(5, {{"status", 1}, {"posts", dataManagerPostsJSON(3, 90)}});
    bool done = false;
    // The last argument is asked whether the answer is still wanted. It says no, so posts 90 to 88
    // are not appended to post 1, in memory or in the archive.
    manager->loadTimelineWithIdentifier(
        TimelinePortAdapters::requester(), 5, [&] { done = true; }, nullptr, [] { return false; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(identifiers(), std::vector<std::int64_t>{1});
    EXPECT_EQ(archivedCount(), 1u);
}

TEST_F(TimelineLoadTest, FailureLeavesTheList) {
    manager->timeLineItems().push_back(Post::initWithDictionary({{"identifier", 1}}));
    answer(0, {{"status", 0}, {"error", {{"code", "err.010"}}}});
    EXPECT_FALSE(load(0));
    EXPECT_EQ(identifiers(), std::vector<std::int64_t>{1});

    // A failure without a handler of its own is swallowed.
    bool done = false;
    manager->loadTimelineWithIdentifier(
        TimelinePortAdapters::requester(), 0, [&] { done = true; }, nullptr);
    // With no failure handler there is nothing to wait for, so time is simply advanced; the
    // completion must not run in place of the missing handler.
    advance(1);
    EXPECT_FALSE(done);
}

}  // namespace
