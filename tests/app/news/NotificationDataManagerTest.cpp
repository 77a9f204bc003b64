#include "app/news/NotificationDataManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/Notification.h"
#include "app/service/LRVAccountTestSupport.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// Tests that load for a member call becomeMember(42) first, because the routed paths carry that
// member's token.
class NotificationDataManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
    }
    // The list number is the last part of the path: 0 is the own news, 1 the following news.
    void answer(int list, const Json& body) {
        service.route("GET", "/service/news/getNotifications/v4/token-42/" + std::to_string(list),
                      CannedResponse::json(body));
    }
    // Rows with an identifier and action 0, enough to tell them apart after a load; items({7, 8})
    // gives two rows in that order.
    static Json items(std::initializer_list<int> identifiers) {
        Json list = Json::array();
        for (int identifier : identifiers)
            list.push_back({{"notificationIdentifier", identifier}, {"action", 0}});
        return list;
    }
    // A row without an identifier reads as -1, so it shows up in the comparison instead of being
    // left out.
    static std::vector<std::int64_t> identifiers(NewsListManager& manager) {
        std::vector<std::int64_t> found;
        for (const auto& item : manager.notifications())
            found.push_back(item->notificationIdentifier().value_or(-1));
        return found;
    }
    // Loads and waits; whether the completion (true) or the failure (false) ran.
    bool load(NewsListManager& manager) {
        // -1 while neither callback has run, then 1 for the completion or 0 for the failure; the
        // wait ends on either. If it runs out, the expectation below reports it, and the result
        // reads as a failure.
        int outcome = -1;
        manager.loadNotificationCompleteHandler([&] { outcome = 1; },
                                                [&](const foundation::Error&) { outcome = 0; });
        EXPECT_TRUE(runUntil([&] { return outcome >= 0; }));
        return outcome == 1;
    }
};

// No member is signed in here, and the completion has to run inside the call, before time moves
// on.
TEST_F(NotificationDataManagerTest, DeviceOnlyCompletesAtOnceWithoutARequest) {
    bool done = false;
    NotificationDataManager::sharedManager().loadNotificationCompleteHandler([&] { done = true; },
                                                                             nullptr);
    EXPECT_TRUE(done);
    // Gives a request that was merely queued the time to reach the service before the list of
    // requests is checked.
    advance(1);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(NotificationDataManagerTest, BothListsLoadReplaceAndSave) {
    accounttest::becomeMember(42);
    struct Case {
        NewsListManager* manager;
        int selector;
        const char* file;
    };
    const Case cases[] = {
        {&NotificationDataManager::sharedManager(), 0, "notifications.dat"},
        {&FollowerNotificationManager::sharedManager(), 1, "follow_notifications.dat"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.manager->filePath()->filename(), c.file);
        // A reference to the manager's own vector; its address is compared after the load, since a
        // screen holding it must see the new rows without asking again.
        auto& held = c.manager->notifications();
        // This row tells replacing from appending: the load must leave 7, 8 and not 1, 7, 8.
        held.push_back(Notification::initWithDictionary({{"notificationIdentifier", 1}}));
        answer(c.selector, {{"status", "1"}, {"notifications", items({7, 8})}});
        ASSERT_TRUE(load(*c.manager));
        EXPECT_EQ(&held, &c.manager->notifications()) << "the list the screen holds";
        EXPECT_EQ(identifiers(*c.manager), (std::vector<std::int64_t>{7, 8}));
        // From here the rows can only come from the file, which proves that the load saved them.
        c.manager->setManagedData(nullptr);
        EXPECT_EQ(identifiers(*c.manager), (std::vector<std::int64_t>{7, 8})) << c.file;
        // The search returns the very object in the list, compared by pointer, and an empty
        // pointer for an identifier that is not there.
        EXPECT_EQ(NewsListManager::searchNotificationFromArray(c.manager->notifications(), 8),
                  c.manager->notifications()[1]);
        EXPECT_FALSE(NewsListManager::searchNotificationFromArray(c.manager->notifications(), 9));
    }
}

TEST_F(NotificationDataManagerTest, UnusableAnswersEmptyTheListAndFailuresKeepIt) {
    accounttest::becomeMember(42);
    auto& manager = NotificationDataManager::sharedManager();
    // An empty list, a text, a null, and a list in which no element is a dictionary. Each counts
    // as a successful answer with no rows, so the completion runs and not the failure.
    const Json answers[] = {Json::array(), "list", nullptr, Json::array({1, "x", nullptr})};
    for (const auto& notifications : answers) {
        // A row is held beforehand, so an empty list afterwards must be the answer's doing.
        manager.notifications() = {Notification::initWithDictionary({{"action", 0}})};
        answer(0, {{"status", "1"}, {"notifications", notifications}});
        ASSERT_TRUE(load(manager));
        EXPECT_TRUE(manager.notifications().empty()) << notifications.dump();
        manager.setManagedData(nullptr);
        EXPECT_TRUE(manager.notifications().empty()) << "saved";
    }
    manager.notifications() = {Notification::initWithDictionary({{"notificationIdentifier", 3}})};
    manager.saveArchive();
    // Status 0 with an error takes the failure path, which leaves row 3 in place, unlike the
    // unusable answers above.
    answer(0, {{"status", 0}, {"error", {{"code", "err.010"}}}});
    EXPECT_FALSE(load(manager));
    EXPECT_EQ(identifiers(manager), std::vector<std::int64_t>{3});
}

TEST_F(NotificationDataManagerTest, StaleAnswerChangesNothingButCompletes) {
    accounttest::becomeMember(42);
    auto& manager = NotificationDataManager::sharedManager();
    answer(0, {{"status", "1"}, {"notifications", items({7})}});
    bool done = false;
    manager.loadNotificationCompleteHandler([&] { done = true; }, nullptr);
    // The member changes while the request of member 42 is still out. Its answer must not put row
    // 7 into the list of member 43, neither in memory nor in the file, yet the caller still gets
    // its completion.
    accounttest::becomeMember(43);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(manager.notifications().empty());
    manager.setManagedData(nullptr);
    EXPECT_TRUE(manager.notifications().empty());
}

TEST_F(NotificationDataManagerTest, UnreadableArchiveReadsEmpty) {
    accounttest::becomeMember(42);
    auto& manager = NotificationDataManager::sharedManager();
    // The path depends on who is signed in, so it is taken after becomeMember.
    auto path = *manager.filePath();
    { std::ofstream(path) << "not an archive"; }
    EXPECT_TRUE(manager.notifications().empty());
    // A readable archive this time, but with a text at its root where a list is expected.
    foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue("text"), path);
    // Needed so that the second file is read; the empty list from the first read would otherwise
    // be what is checked.
    manager.setManagedData(nullptr);
    EXPECT_TRUE(manager.notifications().empty());
}

}  // namespace
