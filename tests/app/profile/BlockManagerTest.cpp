#include "app/profile/BlockManager.h"

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/service/LRVAccountTestSupport.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class BlockManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::optional<std::pair<bool, std::int64_t>> answered;
    std::optional<foundation::Error> failed;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
    }
    BlockManager::CompleteHandler complete() {
        return [this](bool blocked, std::int64_t identifier) {
            answered = std::make_pair(blocked, identifier);
        };
    }
    BlockManager::FailedHandler failure() {
        return [this](const foundation::Error& error) { failed = error; };
    }
    bool settled() {
        return runUntil([&] { return answered || failed; });
    }
};

TEST_F(BlockManagerTest, BlockAndUnblockSendTheirRequests) {
    Json user = profiletest::userJSON(42);
    user["block"] = 1;
    service.route("POST", "/service/blocks/add/v1",
                  CannedResponse::json({{"status", 1}, {"user", user}}));
    BlockManager::addBlockWithIdentifier(42, complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_EQ(answered, std::make_pair(true, std::int64_t{42}));
    auto sent = service.lastRequest();
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->formValue("token"), "token-7");
    EXPECT_EQ(sent->formValue("blockedUserIdentifier"), "42");

    // Unblocking answers the state the service holds, which may still be blocked.
    answered.reset();
    service.route("DELETE", "/service/blocks/delete/v1",
                  CannedResponse::json({{"status", 1}, {"user", user}}));
    BlockManager::removeBlockWithIdentifier(42, complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_EQ(answered, std::make_pair(true, std::int64_t{42}));
    EXPECT_EQ(service.lastRequest()->method, "DELETE");
}

TEST_F(BlockManagerTest, AnswersOfTheWrongShape) {
    // No user: a failure; a user without identifier: the requested one.
    service.route("POST", "/service/blocks/add/v1", CannedResponse::json({{"status", 1}}));
    BlockManager::addBlockWithIdentifier(42, complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(answered);
    failed.reset();
    service.route("POST", "/service/blocks/add/v1",
                  CannedResponse::json({{"status", 1}, {"user", {{"block", true}}}}));
    BlockManager::addBlockWithIdentifier(42, complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_EQ(answered, std::make_pair(true, std::int64_t{42}));
}

TEST_F(BlockManagerTest, FailuresReachTheCallerAndAbsentHandlersAreSkipped) {
    service.route("*", "/service/blocks/*", CannedResponse::json({{"status", 0}}, 500));
    BlockManager::removeBlockWithIdentifier(42, complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(answered);
    BlockManager::addBlockWithIdentifier(42, nullptr, nullptr);
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 2; }));
}

}  // namespace
