/*
 * Drives the block and unblock calls against a fake client and checks the request sent, the
 * relation passed on and the handler that ran. Each test scripts a reply, makes the call with
 * handlers that write into the fixture, and waits in `settled` until one of them has run. Because
 * the results stay in the fixture, they must be reset before a second call in the same test, or
 * `settled` returns at once on the old one.
 */
#include "app/profile/BlockManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "ProfileTestSupport.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/MemberRelation.h"
#include "support/FakeAPIClient.h"
#include "support/TestFixture.h"

namespace {

class BlockManagerTest : public testsupport::Fixture {
  protected:
    std::shared_ptr<testsupport::FakeAPIClient> service;
    // Empty means that the handler has not run, which is how `settled` tells a finished call from
    // a pending one.
    std::optional<std::pair<bool, std::int64_t>> answered;
    std::optional<foundation::Error> failed;
    std::vector<MemberRelation> relations;

    void SetUp() override {
        Fixture::SetUp();
        service = testsupport::FakeAPIClient::install();
        accounttest::becomeMember(7);
    }
    BlockManager::Sender sender() {
        // The sender carries the token for the request and the callback that receives the answered
        // relation, kept apart from the complete handler.
        return {"token-7",
                [this](const MemberRelation& relation) { relations.push_back(relation); }};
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
        // Either outcome ends the wait, so a call that fails unexpectedly shows up in the next
        // expectation and not as a hang.
        return runUntil([&] { return answered || failed; });
    }
};

TEST_F(BlockManagerTest, BlockAndUnblockSendTheirRequests) {
    Json user = profiletest::userJSON(42);
    // The reply gives the flag as the number 1, yet the handler and the relation are expected to
    // read it as true.
    user["block"] = 1;
    service->answer(APIMethod::POST, "/blocks/add/v1/", {{"status", 1}, {"user", user}});
    BlockManager::addBlockWithIdentifier(42, sender(), complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_EQ(answered, std::make_pair(true, std::int64_t{42}));
    const APIRequest& sent = service->requests().back();
    EXPECT_EQ(sent.method, APIMethod::POST);
    EXPECT_EQ(sent.kind, APIRequestKind::Plain);
    EXPECT_EQ(sent.params, (Json{{"token", "token-7"}, {"blockedUserIdentifier", 42}}));
    // The answered relation goes where the sender said, before the handler.
    ASSERT_EQ(relations.size(), 1u);
    EXPECT_EQ(relations[0].identifier, 42);
    EXPECT_FALSE(relations[0].follow);
    EXPECT_EQ(relations[0].block, true);
    // The count is not set in this test; it comes from the user that `userJSON` builds.
    EXPECT_EQ(relations[0].followersCount, 5);

    // Unblocking answers the state the service holds, which may still be blocked.
    answered.reset();
    service->answer(APIMethod::DELETE, "/blocks/delete/v1/", {{"status", 1}, {"user", user}});
    BlockManager::removeBlockWithIdentifier(42, sender(), complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_EQ(answered, std::make_pair(true, std::int64_t{42}));
    EXPECT_EQ(service->requests().back().method, APIMethod::DELETE);
    EXPECT_EQ(service->requests().back().params["blockedUserIdentifier"], 42);
}

TEST_F(BlockManagerTest, AnswersOfTheWrongShape) {
    // No user: a failure; a user without identifier: the requested one.
    service->answer(APIMethod::POST, "/blocks/add/v1/", {{"status", 1}});
    BlockManager::addBlockWithIdentifier(42, sender(), complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(answered);
    // A reply without a user leaves nothing to pass on, so the sender's callback stays silent too.
    EXPECT_TRUE(relations.empty());
    failed.reset();
    service->answer(APIMethod::POST, "/blocks/add/v1/",
                    {{"status", 1}, {"user", {{"block", true}}}});
    BlockManager::addBlockWithIdentifier(42, sender(), complete(), failure());
    ASSERT_TRUE(settled());
    // The reply's user has a block flag only, so the 42 can come from nothing but the call's own
    // argument.
    EXPECT_EQ(answered, std::make_pair(true, std::int64_t{42}));
}

TEST_F(BlockManagerTest, FailuresReachTheCallerAndAbsentHandlersAreSkipped) {
    const foundation::Error refused("Lirvane", 400, {{"status", 0}, {"HTTPStatusCode", "500"}});
    // The wildcard covers both the add and the delete path, so one error serves both calls.
    service->fail(APIMethod::POST, "/blocks/*", refused);
    service->fail(APIMethod::DELETE, "/blocks/*", refused);
    BlockManager::removeBlockWithIdentifier(42, sender(), complete(), failure());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(answered);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->userInfo(), refused.userInfo());
    BlockManager::addBlockWithIdentifier(42, {"token-7", nullptr}, nullptr, nullptr);
    // No handler reports this call, and `failed` is still set from the one before, so `settled`
    // would prove nothing; the test waits for quiet instead.
    EXPECT_TRUE(runUntilQuiet());
    // One delete and one add: leaving out the handlers does not keep the request from being sent.
    EXPECT_EQ(service->requests().size(), 2u);
}

}  // namespace
