#include <gtest/gtest.h>

#include "app/points/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Shared.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class IncentiveDataManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        // Member 5 reports with the token "token-5", which the request check below relies on.
        accounttest::becomeMember(5);
    }

    IncentiveDataManager& registry() { return IncentiveDataManager::sharedManager(); }

    // Turns the callback into a return value by running the loop until it arrives. If it never
    // does, the expectation fails and the pair {-1, -1} comes back, which no test expects.
    std::pair<int, int> permit(long code) {
        std::optional<std::pair<int, int>> outcome;
        registry().permitIncentive(code,
                                   [&](int result, int type) { outcome.emplace(result, type); });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(std::pair{-1, -1});
    }
};

TEST_F(IncentiveDataManagerTest, CommentUnlocksLikeTooAndIsConfirmedOnSuccess) {
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    // Permitting 9 also opens 1, and the success confirms both, though the request names only 9.
    EXPECT_EQ(permit(9), std::pair(2, 0));
    EXPECT_TRUE(registry().checkCompleteAction(1));
    EXPECT_TRUE(registry().checkCompleteAction(9));
    EXPECT_EQ(registry().openedIncentivesConfirmation(), (std::set<long>{1, 9}));
    auto request = *service.lastRequest();
    EXPECT_EQ(request.formValue("incentiveIdentifier"), "9");
    EXPECT_EQ(request.formValue("token"), "token-5");
    // The unlock was saved before the request: it survives a restart.
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_TRUE(registry().checkCompleteAction(9));
}

TEST_F(IncentiveDataManagerTest, RefusedReportStaysUnlockedAndUnconfirmed) {
    service.route("POST", "/service/incentive/add/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    // The refusal err.018 reaches the callback as type 4. Incentive 8 stays open but is not
    // confirmed.
    EXPECT_EQ(permit(8), std::pair(0, 4));
    EXPECT_TRUE(registry().checkCompleteAction(8));
    EXPECT_TRUE(registry().openedIncentivesConfirmation().empty());
}

TEST_F(IncentiveDataManagerTest, ErrorCodes) {
    struct Case {
        Json userInfo;
        int type;
    };
    // Success gives type 0 and four codes have types of their own. Any other code, such as
    // err.002, and an error without a code fall to type 5.
    const Case cases[] = {
        {{{"status", 1}}, 0},
        {{{"error", {{"code", "err.001"}}}}, 1},
        {{{"error", {{"code", "err.006"}}}}, 2},
        {{{"error", {{"code", "err.015"}}}}, 3},
        {{{"error", {{"code", "err.018"}}}}, 4},
        {{{"error", {{"code", "err.002"}}}}, 5},
        {Json::object(), 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            IncentiveDataManager::checkErrorCode(foundation::Error("Lirvane", 400, c.userInfo)),
            c.type)
            << c.userInfo;
    }
    // The number is read from the digits after "err.", so "018" gives 18, and a missing code gives
    // 0.
    EXPECT_EQ(IncentiveDataManager::getErrorCode("err.018"), 18);
    EXPECT_EQ(IncentiveDataManager::getErrorCode(std::nullopt), 0);
}

TEST_F(IncentiveDataManagerTest, UnreadableFileStartsBothSetsEmpty) {
    // The junk has to be in place before the reset, because the next registry reads the file when
    // it is created.
    ASSERT_TRUE(foundation::FileManager::writeToFile(
        std::string_view("junk"), *registry().filePathForOpenedIncentive(), true));
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_TRUE(registry().openedIncentives().empty());
    EXPECT_FALSE(registry().checkCompleteAction(1));
}

}  // namespace
