#include "app/service/LRVAccountManager.h"
#include "app/service/SNSSettingDataManager.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/support/ErrorManager.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class SNSSettingDataManagerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // The member's number shows up again in the posted token: 8 gives "token-8".
        accounttest::becomeMember(8);
    }
    testsupport::StandInService service;
};

TEST_F(SNSSettingDataManagerTest, BulkFollowSendsTheTokenAndTheIdentifiersAsGiven) {
    service.route("POST", "/service/follows/bulkFollow/v1",
                  CannedResponse::json({{"status", 1}, {"followed", 2}}));
    std::optional<Json> answer;
    // The list has a space after one comma but not the other, so trimming or rejoining the
    // identifiers before sending would change the posted field and fail the comparison below.
    SNSSettingDataManager::bulkFollowWithIdentifiers(
        LRVAccountManager::currentSession(), "12,7, 9", [&](const Json& json) { answer = json; },
        [](const foundation::Error& error) { ADD_FAILURE() << error.description(); });
    // The handler writes to a local captured by reference, so the answer has to be in before the
    // test reads it or returns.
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(foundation::json::integer(*answer, "followed"), 2);
    auto request = *service.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.formValue("token"), std::optional<std::string>("token-8"));
    EXPECT_EQ(request.formValue("userIdentifiers"), std::optional<std::string>("12,7, 9"));
}

TEST_F(SNSSettingDataManagerTest, AFailureReachesTheFailureHandlerWithItsCode) {
    service.route("POST", "/service/follows/bulkFollow/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.040"}}}}));
    std::optional<foundation::Error> failed;
    SNSSettingDataManager::bulkFollowWithIdentifiers(
        LRVAccountManager::currentSession(), "12",
        [](const Json&) { ADD_FAILURE() << "no success"; },
        [&](const foundation::Error& error) { failed = error; });
    ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
    // The text "err.040" comes out as the integer 40, without its prefix and leading zero.
    EXPECT_EQ(ErrorManager::getErrorCode(*failed), 40);
    // Without handlers nothing breaks.
    SNSSettingDataManager::bulkFollowWithIdentifiers(LRVAccountManager::currentSession(), "12",
                                                     nullptr, nullptr);
    // With no handler to signal the end, the arrival of a second request is the thing to wait for;
    // the first came from the call above.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 2; }));
}

}  // namespace
