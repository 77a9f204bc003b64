#include <gtest/gtest.h>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/usage/FakeUserLog.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

struct FollowOutcome;

// The relations published, each with whether the caller had been answered already.
struct RelationRecorder : MemberRelationsObserver {
    std::vector<std::pair<MemberRelation, bool>> relations;
    // Asked at the moment a notice arrives. It has to be set before the recorder is added as an
    // observer, because calling an empty std::function throws.
    std::function<bool()> answered;
    void memberRelationDidChange(const MemberRelation& relation) override {
        relations.emplace_back(relation, answered());
    }
};

// The result of one send, shared by its two handlers. Both set done, so a wait on done ends on
// success and failure alike, and error stays empty after a success.
struct FollowOutcome {
    bool done = false;
    bool result = false;
    // Starting at -1 lets an answered count of 0 be told from no answer at all.
    std::int64_t count = -1;
    std::optional<foundation::Error> error;
};

class UserFollowManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<User> target;
    std::shared_ptr<RelationRecorder> notices = std::make_shared<RelationRecorder>();
    std::shared_ptr<FollowOutcome> last;
    std::shared_ptr<usagetest::FakeUserLog> log;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        // The identifier 77 is what the request and the stamps must name. The type 2 is what gives
        // target_segment 1 in the follow's stamp.
        target = User::initWithDictionary({{"identifier", 77}, {"userType", 2}});
        log = usagetest::FakeUserLog::install();
        // Looks at last when a notice comes in, not now, so it follows the latest send; before the
        // first send it gives false.
        notices->answered = [this] { return last && last->done; };
        MemberRelationsHub::sharedHub().addObserver(notices);
    }

    // Sends from the session that is current at the call. The handlers hold the outcome by
    // shared_ptr, so an answer arriving after the caller has dropped its copy still writes to live
    // memory. last is set before the request goes out, so a notice raised during the answer is
    // judged against this outcome.
    std::shared_ptr<FollowOutcome> send(bool follow) {
        auto outcome = std::make_shared<FollowOutcome>();
        last = outcome;
        UserFollowManager::sendFollow(
            LRVAccountManager::currentSession(), follow, *target,
            [outcome](bool result, std::int64_t count) {
                outcome->done = true;
                outcome->result = result;
                outcome->count = count;
            },
            [outcome](const foundation::Error& error) {
                outcome->done = true;
                outcome->error = error;
            });
        return outcome;
    }

    std::vector<usagetest::FakeUserLog::Stamp> stamps() { return log->stamps(); }

    // Counts by exact path, adding 0 or 1 per request, which keeps follow and incentive calls
    // apart.
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
};

TEST_F(UserFollowManagerTest, FollowStampsAndReportsTheIncentiveWhileItIsNotUnlocked) {
    accounttest::becomeMember(42);
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 12}}}}));
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    // Drops what was stamped up to here, so the counts below start from zero.
    log->clear();
    auto outcome = send(true);
    // The answer and the two stamps are waited for together, so the checks below don't depend on
    // which comes last.
    ASSERT_TRUE(runUntil([&] { return outcome->done && stamps().size() == 2; }));
    EXPECT_TRUE(outcome->result);
    EXPECT_EQ(outcome->count, 12);
    auto request = service.requests()[0];
    EXPECT_EQ(request.formValue("token"), "token-42");
    EXPECT_EQ(request.formValue("userIdentifier"), "77");
    EXPECT_EQ(request.formValue("follow"), "1");

    auto events = stamps();
    EXPECT_EQ(events[0].code, "9010");
    // The whole object is compared, so an extra key fails the test as much as a missing or changed
    // one.
    EXPECT_EQ(events[0].data, (Json{{"user_type", 1},
                                    {"user_id", 42},
                                    {"target_id", 77},
                                    {"target_segment", 1},
                                    {"user_source", 0},
                                    {"user_source_url", ""},
                                    {"grid_source", 0},
                                    {"fan_type", 0},
                                    {"fan_user", 0}}));
    EXPECT_EQ(events[1].code, "4580");
    EXPECT_EQ(events[1].data, (Json{{"user_id", 77}}));
    auto incentive = service.requests()[1];
    EXPECT_EQ(incentive.formValue("incentiveIdentifier"), "8");
    // Action 8 now counts as complete, which is why the second follow below sends no incentive
    // request.
    EXPECT_TRUE(IncentiveDataManager::sharedManager().checkCompleteAction(8));

    // Unlocked now: the next follow asks for nothing more.
    auto again = send(true);
    ASSERT_TRUE(runUntil([&] { return again->done; }));
    EXPECT_EQ(requestsTo("/service/incentive/add/v1"), 1u);
    // Two stamps from the first follow plus one from the second, which is stamped without the
    // incentive's 4580.
    EXPECT_EQ(stamps().size(), 3u);
}

TEST_F(UserFollowManagerTest, UnfollowPostsZeroAndStampsNothing) {
    accounttest::becomeMember(42);
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 3}}}}));
    log->clear();
    auto outcome = send(false);
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    EXPECT_EQ(service.lastRequest()->formValue("follow"), "0");
    EXPECT_TRUE(stamps().empty());
    EXPECT_EQ(service.requestCount(), 1u);
    // Other screens hear of it, before the caller.
    ASSERT_EQ(notices->relations.size(), 1u);
    const MemberRelation& told = notices->relations[0].first;
    EXPECT_EQ(told.identifier, 77);
    // The published state comes from the answer's result, 1 here, and not from the "0" that was
    // sent.
    EXPECT_TRUE(told.follow);
    EXPECT_EQ(told.followersCount, 3);
    EXPECT_FALSE(told.block) << "a follow says nothing of blocks";
    EXPECT_FALSE(notices->relations[0].second);
}

// A status of 1 is a success even without a follows object: the success handler runs with false
// and 0, so count leaves its starting value of -1.
TEST_F(UserFollowManagerTest, AnswerWithoutFollowsGivesNoAndZero) {
    accounttest::becomeMember(42);
    service.route("POST", "/service/follows/follow/v2", CannedResponse::json({{"status", 1}}));
    // Routed because a follow can lead to the incentive call; the checks here don't depend on its
    // answer.
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 0}}));
    auto outcome = send(true);
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->result);
    EXPECT_EQ(outcome->count, 0);
}

// The reply is held back for 0.2 s so that the member can change between the request's arrival and
// its answer. The caller still gets the result, while stamp, incentive and notice belong to the
// member who asked and are dropped.
TEST_F(UserFollowManagerTest, MemberChangeWhileSendingStampsNothing) {
    accounttest::becomeMember(42);
    auto response =
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 3}}}});
    response.delaySeconds = 0.2;
    service.route("POST", "/service/follows/follow/v2", response);
    auto outcome = send(true);
    // The request must have left with member 42's session before the switch, or there would be no
    // change of member while sending.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    accounttest::becomeMember(43);
    // Cleared after the login, so a stamp made up to then can't be mistaken for one of the follow.
    log->clear();
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->result);
    EXPECT_TRUE(stamps().empty());
    EXPECT_FALSE(IncentiveDataManager::sharedManager().checkCompleteAction(8));
    EXPECT_TRUE(notices->relations.empty()) << "the member now logged in follows nobody new";
}

TEST_F(UserFollowManagerTest, FailureReachesTheFailureHandler) {
    accounttest::becomeMember(42);
    // The HTTP status is 200 and the body's status is 0, so the failure has to be read from the
    // body.
    service.route("POST", "/service/follows/follow/v2", CannedResponse::json({{"status", 0}}, 200));
    auto outcome = send(true);
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(notices->relations.empty());
}

}  // namespace
