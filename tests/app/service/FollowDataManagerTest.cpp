/*
 * Checks how FollowDataManager asks for a list of followers or follows, and which entries of the
 * answer become users. A fake API client takes the place of the service. One table drives the
 * test: each row sets an answer, starts a load under the current session, runs the loop until a
 * callback has fired, then compares the recorded request and the outcome. The account is carried
 * from row to row, so the order of the rows matters.
 */
#include "app/service/FollowDataManager.h"
#include "app/service/LRVAccountManager.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/User.h"
#include "support/FakeAPIClient.h"
#include "support/TestFixture.h"

namespace {

class FollowDataManagerTest : public testsupport::Fixture {
  protected:
    std::shared_ptr<testsupport::FakeAPIClient> service;

    void SetUp() override {
        Fixture::SetUp();
        service = testsupport::FakeAPIClient::install();
    }
};

// Which list, for whom, and what of the answer becomes users.
TEST_F(FollowDataManagerTest, ListsForMembersAndDeviceOnlyUsers) {
    // The null, the 3 and the "x" are no objects and are skipped: five entries give the users 5
    // and 6, in that order.
    const Json someUsers = {{"status", 1},
                            {"users", {{{"identifier", 5}}, nullptr, 3, "x", {{"identifier", 6}}}}};
    struct Case {
        const char* name;
        bool member;
        bool follower;
        Json answer;  // null: the request fails
        const char* path;
        // An empty vector is a success without users, which is not the same as no vector.
        std::optional<std::vector<std::int64_t>> identifiers;  // nothing: the failure
    };
    // Device-only users first: a member stays one until the end.
    const Case cases[] = {
        {"device-only followers", false, true, someUsers, "/follows/getUsers/v1r/7/1/9",
         std::vector<std::int64_t>{5, 6}},
        {"device-only follows", false, false, someUsers, "/follows/getUsers/v1r/7/0/9",
         std::vector<std::int64_t>{5, 6}},
        {"member's followers", true, true, someUsers, "/follows/getUsers/v1/token-42/7/1/9",
         std::vector<std::int64_t>{5, 6}},
        {"member's follows", true, false, someUsers, "/follows/getUsers/v1/token-42/7/0/9",
         std::vector<std::int64_t>{5, 6}},
        {"no list",
         true,
         true,
         {{"status", 1}},
         "/follows/getUsers/v1/token-42/7/1/9",
         std::vector<std::int64_t>{}},
        {"not a list",
         true,
         true,
         {{"status", 1}, {"users", {{"identifier", 5}}}},
         "/follows/getUsers/v1/token-42/7/1/9",
         std::vector<std::int64_t>{}},
        {"failure", true, false, nullptr, "/follows/getUsers/v1/token-42/7/0/9", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake serves all rows, so its log is emptied for the size check below to count this
        // row's request alone.
        service->clearRequests();
        // Signing up happens once, at the first member row; the later ones find the account
        // already holding token-42.
        if (c.member && !LRVAccountManager::currentAccount().isSNSUser())
            accounttest::becomeMember(42);
        const foundation::Error refused("Lirvane", 400, {{"status", 0}});
        if (c.answer.is_null())
            service->fail(APIMethod::GET, "/follows/*", refused);
        else
            service->answer(APIMethod::GET, "/follows/*", c.answer);

        bool done = false;
        std::optional<std::vector<std::int64_t>> identifiers;
        std::optional<foundation::Error> failure;
        FollowDataManager::loadUsersWithFollower(
            LRVAccountManager::currentSession(), c.follower, 7, 9,
            [&](const std::vector<std::shared_ptr<User>>& users) {
                done = true;
                identifiers.emplace();
                // A user without an identifier would show as -1 and fail the comparison instead of
                // going unnoticed.
                for (const auto& user : users)
                    identifiers->push_back(user->identifier().value_or(-1));
            },
            [&](const foundation::Error& error) {
                done = true;
                failure = error;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
        // An assertion, because the next line reads element 0.
        ASSERT_EQ(service->requests().size(), 1u);
        const APIRequest& sent = service->requests()[0];
        EXPECT_EQ(sent.method, APIMethod::GET);
        EXPECT_EQ(sent.urlPath, c.path);
        EXPECT_TRUE(sent.params.is_null());
        EXPECT_EQ(identifiers, c.identifiers);
        if (!c.identifiers) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->userInfo(), refused.userInfo());
        }
    }
}

}  // namespace
