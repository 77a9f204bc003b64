// The point offer list: pages in order, the status pass, collectable refreshes and
// collecting points.

#include <gtest/gtest.h>

#include "app/points/LRVPoint.h"
#include "app/points/LRVPointItem.h"
#include "app/points/LRVPointItemListManager.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/PointsPorts.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/ui/Application.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Number = std::optional<double>;

// Keeps the published balances in order, so a test can check the sequence as well as the last
// value. The second argument, the limit, is ignored.
struct BalanceObserver : LRVRewardTransactionManagerObserver {
    std::vector<Number> points;
    void rewardTransactionDidChangePoint(Number point, Number) override { points.push_back(point); }
};

class LRVPointItemListManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    // Built with the fixture, before SetUp signs the member in. The requests nevertheless carry
    // that member's token, so the manager has to ask the member port when it sends and not when it
    // is created.
    std::shared_ptr<LRVPointItemListManager> manager = LRVPointItemListManager::create(
        PointsPortAdapters::make().member, PointsPortAdapters::make().system);
    std::shared_ptr<BalanceObserver> balance = std::make_shared<BalanceObserver>();
    std::set<std::string> installed;
    // The page at index 0 answers the request for page 1. Filled by the test after SetUp and read
    // at each request.
    std::vector<Json> pages;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
        LRVRewardTransactionManager::addObserver(balance);
        ui::Application::sharedApplication().setCanOpenURLHandler(
            [this](const std::string& url) { return installed.count(url) > 0; });
        // The answer is worked out per request, because the pages are not known yet when the route
        // is set. Capturing this lets the handler see what the test puts there later.
        service.route("GET", "/service/rewards/getPointGrantItemList/v1/*",
                      [this](const testsupport::RecordedRequest& request) {
                          // The page number is what follows the last slash: a path ending in /2
                          // gives 2 and is answered with pages[1].
                          std::size_t page =
                              std::stoul(request.path.substr(request.path.rfind('/') + 1));
                          // Zero has to be caught here, since page - 1 would wrap around in an
                          // unsigned number. A page past the end is answered as a service failure.
                          if (page == 0 || page > pages.size())
                              return CannedResponse::json({{"status", 0}, {"errorCode", 1}});
                          return CannedResponse::json(pages[page - 1]);
                      });
        // Loading a page may by itself report installed applications, so this route must exist
        // even for tests that never look at it.
        service.route("POST", "/service/rewards/setInstalledApps/v1",
                      CannedResponse::json({{"status", 1}}));
    }
    void TearDown() override {
        ui::Application::sharedApplication().setCanOpenURLHandler(nullptr);
        testsupport::Fixture::TearDown();
    }

    static Json page(Json items, int hasNext, int point) {
        return {{"status", 1},
                {"point", point},
                {"pointItems", std::move(items)},
                {"hasNext", hasNext}};
    }
    // Turns the two callbacks into one return value: true for completion, false for failure. The
    // callbacks refer to locals of this method, so it waits for one of them before it returns. A
    // timeout marks the test as failed and also gives false.
    bool load(bool reload = false) {
        std::optional<bool> done;
        auto completion = [&] { done = true; };
        auto failure = [&](const foundation::Error&) { done = false; };
        if (reload)
            manager->reloadPointItems(completion, failure);
        else
            manager->getPointItemsNextPage(completion, failure);
        EXPECT_TRUE(runUntil([&] { return done.has_value(); }));
        return done.value_or(false);
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> list;
        for (const auto& item : manager->pointItems())
            list.push_back(item->pointItemId().value_or("?"));
        return list;
    }
    // Counts by path because the page requests land in the same log. Each comparison adds 1 or 0.
    std::size_t reports() const {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == "/service/rewards/setInstalledApps/v1";
        return n;
    }
};

TEST_F(LRVPointItemListManagerTest, PagesAppendInOrderAndTheLastEndsTheList) {
    pages = {page({{{"pointGrantId", "a"}, {"pointGrantType", 103}},
                   {{"pointGrantId", "b"}, {"pointGrantType", 104}}},
                  1, 10),
             page({{{"pointGrantId", "c"}, {"pointGrantType", 105}}}, 0, 12)};
    // The completion sees the page appended but neither the end nor the new balance yet.
    std::optional<std::pair<bool, std::size_t>> seen;
    // Called directly instead of through load(), because the state has to be captured inside the
    // completion itself.
    manager->getPointItemsNextPage(
        [&] {
            seen = {manager->isLastPage(), balance->points.size()};
        },
        nullptr);
    ASSERT_TRUE(runUntil([&] { return seen.has_value(); }));
    // No balance had been published when the completion ran. The 10 checked further down arrived
    // only after it.
    EXPECT_EQ(seen->second, 0u);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manager->pageIndex(), 1);
    EXPECT_FALSE(manager->isLastPage());
    EXPECT_EQ(balance->points, (std::vector<Number>{10}));
    ASSERT_TRUE(load());
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(manager->isLastPage());
    EXPECT_EQ(manager->pageIndex(), 2);
    // Reloading starts over at page 1 and replaces the list: three items shrink to the two of the
    // first page, and the index goes from 2 back to 1.
    ASSERT_TRUE(load(true));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manager->pageIndex(), 1);
}

// One offer falls out by its status 2, the other because its application is there at first sight.
// The index must still move to 1, or the next load would fetch the same empty page again.
TEST_F(LRVPointItemListManagerTest, APageAllDroppedStillAdvancesAndReportsItsInstalledApps) {
    installed.insert("have://");
    pages = {page({{{"pointGrantId", "gone"}, {"pointGetStatus", 2}},
                   {{"pointGrantId", "app"},
                    {"pointGrantType", 0},
                    {"appStoreId", "77"},
                    {"urlScheme", "have://"}}},
                  1, 4)};
    ASSERT_TRUE(load());
    EXPECT_TRUE(manager->pointItems().empty());
    EXPECT_EQ(manager->pageIndex(), 1);
    EXPECT_EQ(balance->points, (std::vector<Number>{4}));
    // The report is a separate request that the load does not wait for, so it needs its own wait.
    ASSERT_TRUE(runUntil([&] { return reports() == 1; }));
    // Both dropped offers are named in page order, which shows that the report is taken from the
    // page before the dropped ones are lost.
    EXPECT_EQ(service.lastRequest()->formValue("pointGrantIds"), "gone,app");
}

// With no pages at all, the request for page 1 is already past the end and fails. Index, end mark
// and balance must stay as they were, so that the same page can be tried again.
TEST_F(LRVPointItemListManagerTest, AFailedPageChangesNothing) {
    pages = {};
    EXPECT_FALSE(load());
    EXPECT_EQ(manager->pageIndex(), 0);
    EXPECT_FALSE(manager->isLastPage());
    EXPECT_TRUE(balance->points.empty());
}

TEST_F(LRVPointItemListManagerTest, TheStatusPassMarksCollectableOffersOnly) {
    // The three offers keep their positions 0, 1 and 2, and the checks below use them. The first
    // load also writes the record for application 88 as absent, without which installing it later
    // would not count.
    pages = {page({{{"pointGrantId", "app"},
                    {"pointGrantType", 0},
                    {"appStoreId", "88"},
                    {"urlScheme", "later://"}},
                   {{"pointGrantId", "done"}, {"pointGrantType", 103}},
                   {{"pointGrantId", "got"}, {"pointGrantType", 103}, {"pointGetStatus", 1}}},
                  0, 0)};
    ASSERT_TRUE(load());
    for (const auto& item : manager->pointItems())
        EXPECT_NE(item->pointGetStatus(), 4u) << *item->pointItemId();
    // Installing the application makes its offer collectable with no request at all.
    installed.insert("later://");
    // Taken after the load, so the comparison below covers only what the status pass itself sends.
    const auto before = service.requestCount();
    manager->changeStatusToCanGetPoint();
    EXPECT_EQ(manager->pointItems()[0]->pointGetStatus(), 4u);
    EXPECT_EQ(service.requestCount(), before);
    // Listed by the service: collectable even when not an app offer; got stays got.
    service.route("GET", "/service/rewards/getAchievedPointGrantIdList/v1/token-5",
                  CannedResponse::json({{"status", 1}, {"pointGrantIds", {"done", "got"}}}));
    std::optional<bool> done;
    // The service names "done" and "got". The first moves from 0 to 4, while the second was
    // already collected and keeps 1.
    manager->checkCanGetPointItmes([&] { done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done.has_value(); }));
    EXPECT_EQ(manager->pointItems()[1]->pointGetStatus(), 4u);
    EXPECT_EQ(manager->pointItems()[2]->pointGetStatus(), 1u);
    // A failed refresh leaves the collectable list empty; nothing goes back from 4.
    service.route("GET", "/service/rewards/getAchievedPointGrantIdList/v1/token-5",
                  CannedResponse::json({{"status", 0}}));
    std::optional<bool> failed;
    manager->checkCanGetPointItmes(nullptr, [&](const foundation::Error&) { failed = true; });
    // Checked before the run loop turns: the old list is cleared when the refresh starts, not when
    // its failure arrives.
    EXPECT_TRUE(manager->canPointGetItems().empty());
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    EXPECT_TRUE(manager->canPointGetItems().empty());
    manager->changeStatusToCanGetPoint();
    EXPECT_EQ(manager->pointItems()[1]->pointGetStatus(), 4u);
}

// Collecting first asks for the offer's state and then posts the grant, and each answer publishes
// its balance. The observer sees 1 from the page, 5 from the state and 15 from the grant, and the
// offer goes from 4 to 1.
TEST_F(LRVPointItemListManagerTest, CollectingTakesTheStateThenTheGrant) {
    pages = {page({{{"pointGrantId", "x"}, {"pointGrantType", 103}, {"pointGetStatus", 4}}}, 0, 1)};
    ASSERT_TRUE(load());
    service.route("GET", "/service/rewards/getPointGrantItemState/v1/*",
                  CannedResponse::json({{"status", 1}, {"point", 5}}));
    service.route("POST", "/service/rewards/grantPoint/v1",
                  CannedResponse::json({{"status", 1}, {"point", 15}}));
    std::optional<bool> done;
    manager->getPoint(
        manager->pointItems()[0], [&] { done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done.has_value(); }));
    EXPECT_EQ(balance->points, (std::vector<Number>{1, 5, 15}));
    EXPECT_EQ(manager->pointItems()[0]->pointGetStatus(), 1u);
}

// The state request gates the grant. When it fails, no grant may be posted, the balance stays at
// the 1 from the page and the offer stays collectable for another try.
TEST_F(LRVPointItemListManagerTest, AFailingStateRequestLeavesBalanceAndStatus) {
    pages = {page({{{"pointGrantId", "x"}, {"pointGrantType", 103}, {"pointGetStatus", 4}}}, 0, 1)};
    ASSERT_TRUE(load());
    service.route("GET", "/service/rewards/getPointGrantItemState/v1/*",
                  CannedResponse::json({{"status", 0}}));
    std::optional<bool> failed;
    manager->getPoint(manager->pointItems()[0], nullptr,
                      [&](const foundation::Error&) { failed = true; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(balance->points, (std::vector<Number>{1}));
    EXPECT_EQ(manager->pointItems()[0]->pointGetStatus(), 4u);
    // The whole log is searched, since a grant sent by mistake need not be the last request.
    for (const auto& request : service.requests())
        EXPECT_NE(request.path, "/service/rewards/grantPoint/v1");
}

}  // namespace
