/*
 * Checks how unread notices are counted and how counts and pages travel from the service to a
 * delegate. The count is built from two user defaults kept per language: the total last reported
 * by the service and the list of notices already shown. Tests set both first, then either ask the
 * static methods directly or start a request and wait until the delegate has recorded a callback.
 */
#include "app/service/NoticeDataManager.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/NoticeDataManagerDelegate.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// Records the callbacks instead of checking them, so a test can wait for one to arrive and also
// see that another did not.
class Receiver : public NoticeDataManagerDelegate {
  public:
    std::vector<long> counts;
    std::vector<Json> pages;
    int failures = 0;
    void getServerDataFailed() override { ++failures; }
    void getServerDataSucceed(const Json& notices) override { pages.push_back(notices); }
    void getCountNewSucceed(long count) override { counts.push_back(count); }
};

class NoticeDataManagerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        language = foundation::Locale::preferredLanguages().front();
    }
    // Sets both defaults for the current language. A missing total or a shown number of 0 removes
    // the key, so nothing is left over from the case before. The shown list repeats the value 1,
    // which works because its length is what counts.
    void store(std::optional<long> total, long shown) {
        auto& defaults = foundation::UserDefaults::standard();
        if (total)
            defaults.setInteger(*total, NoticeDataManager::countKey(language));
        else
            defaults.removeObjectForKey(NoticeDataManager::countKey(language));
        if (shown > 0)
            defaults.setObject(Json(std::vector<int>(shown, 1)),
                               NoticeDataManager::shownListKey(language));
        else
            defaults.removeObjectForKey(NoticeDataManager::shownListKey(language));
    }
    testsupport::StandInService service;
    std::string language;
};

TEST_F(NoticeDataManagerTest, UnreadNumbers) {
    struct Case {
        std::optional<long> total;
        long shown;
        long plus;
        long expected;
    };
    // The first case is 12 - 5 + 3 = 10. The second would be 102 and stops at 99. In the third, 3
    // - 5 is raised to 0 before 4 is added, giving 4 and not 2. Without a stored total the added
    // number comes back as it is, so 120 is not cut to 99.
    const Case cases[] = {
        {12, 5, 3, 10}, {12, 5, 95, 99}, {3, 5, 4, 4}, {std::nullopt, 0, 120, 120}, {0, 0, 7, 7},
    };
    for (const auto& c : cases) {
        store(c.total, c.shown);
        EXPECT_EQ(NoticeDataManager::getNewNoticeNumPlusNum(c.plus), c.expected) << c.expected;
    }
    store(std::nullopt, 0);
    EXPECT_EQ(NoticeDataManager::getNewNotices(Json(7)), 7);
    EXPECT_EQ(NoticeDataManager::getNewNotices(std::nullopt), 0);
    // Nine shown against seven reported would be -2.
    store(std::nullopt, 9);
    EXPECT_EQ(NoticeDataManager::getNewNotices(Json(7)), 0) << "not below 0";
}

TEST_F(NoticeDataManagerTest, CountsAndPagesComeFromTheService) {
    store(std::nullopt, 2);
    // One route serves both calls below, as the count and the first page come from the same path.
    // The status is the text "1" here.
    service.route(
        "GET", "/service/notices/get/v1/" + language + "/0",
        CannedResponse::json({{"status", "1"}, {"count", 8}, {"notices", {{{"sortKey", 1}}}}}));
    auto manager = NoticeDataManager::make();
    auto receiver = std::make_shared<Receiver>();
    manager->getCountNew();
    manager->setDelegate(receiver);  // after the call, as the tab bar does
    ASSERT_TRUE(runUntil([&] { return !receiver->counts.empty(); }));
    // The delegate gets the unread number, 8 - 2 = 6, while the defaults keep the full total of 8.
    EXPECT_EQ(receiver->counts, (std::vector<long>{6}));
    EXPECT_EQ(
        foundation::UserDefaults::standard().integerForKey(NoticeDataManager::countKey(language)),
        8);
    // The answer did contain a notice, but a count request must not pass it on as a page.
    EXPECT_TRUE(receiver->pages.empty());

    manager->getDataFromServer(0);
    ASSERT_TRUE(runUntil([&] { return !receiver->pages.empty(); }));
    EXPECT_EQ(receiver->pages[0], (Json{{{"sortKey", 1}}}));
    // The page goes to the delegate; the manager's own array stays unset.
    EXPECT_FALSE(manager->noticeArray());

    // An HTTP error with a body that is not JSON has to end in the failure callback, and exactly
    // once.
    service.route("GET", "/service/notices/get/v1/" + language + "/1",
                  CannedResponse::text("down", "text/plain", 500));
    manager->getDataFromServer(1);
    ASSERT_TRUE(runUntil([&] { return receiver->failures == 1; }));
}

}  // namespace

namespace {

TEST_F(NoticeDataManagerTest, OnlyAStatusOfOneSucceedsAnyOtherFails) {
    struct Case {
        const char* name;
        Json status;
        bool succeeds;
    };
    // The number 1, the text "1" and true all count as success. Null marks the case where the key
    // is left out of the answer altogether.
    const Case cases[] = {{"1", Json(1), true},
                          {"\"1\"", Json("1"), true},
                          {"true", Json(true), true},
                          {"0", Json(0), false},
                          {"missing", Json(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json answer{{"count", 3}, {"notices", Json::array({{{"sortKey", 4}}, 7, "x"})}};
        if (!c.status.is_null())
            answer["status"] = c.status;
        service.route("GET", "/service/notices/get/v1/" + language + "/0",
                      CannedResponse::json(answer));
        // A new manager and receiver for each case keep callbacks of one case out of the numbers
        // of the next.
        auto manager = NoticeDataManager::make();
        auto receiver = std::make_shared<Receiver>();
        manager->setDelegate(receiver);
        manager->getDataFromServer(0);
        // The sum rises on success and on failure alike, so the wait ends either way and a wrong
        // outcome fails the check below, not the wait.
        ASSERT_TRUE(runUntil([&] { return receiver->failures + receiver->pages.size() > 0; }));
        EXPECT_EQ(receiver->failures, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            // Entries that are not notices are skipped.
            EXPECT_EQ(receiver->pages.at(0), (Json{{{"sortKey", 4}}}));
        }
        EXPECT_FALSE(manager->noticeArray());
    }
}

TEST_F(NoticeDataManagerTest, ACountThatIsNoNumberIsNoTotal) {
    store(std::nullopt, 0);
    // Neither the text in count nor the one in notices may make the request fail: the delegate
    // still hears a count, which is 0. Afterwards adding 5 gives 5.
    service.route("GET", "/service/notices/get/v1/" + language + "/0",
                  CannedResponse::json({{"status", 1}, {"count", "many"}, {"notices", "none"}}));
    auto manager = NoticeDataManager::make();
    auto receiver = std::make_shared<Receiver>();
    manager->setDelegate(receiver);
    manager->getCountNew();
    ASSERT_TRUE(runUntil([&] { return !receiver->counts.empty(); }));
    EXPECT_EQ(receiver->counts[0], 0);
    EXPECT_EQ(NoticeDataManager::getNewNoticeNumPlusNum(5), 5);
}

}  // namespace
