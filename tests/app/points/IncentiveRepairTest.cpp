// The member's incentives and incentive wallpapers as the registration screens reload
// them after a login.

#include <gtest/gtest.h>

#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "platform/foundation/Config.h"
#include "support/StandInAccounts.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class IncentiveRepairTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
    }
    IncentiveDataManager& registry() { return IncentiveDataManager::sharedManager(); }

    testsupport::StandInService service;
    // Takes a reference to the service and must therefore be declared after it, since members are
    // constructed in the order of their declaration.
    testsupport::StandInAccounts accounts{service};
};

TEST_F(IncentiveRepairTest, TheServicesCompleteIncentivesAreUnlockedAndTheRestReportedAgain) {
    // The first member added gets the number 1001, hence "token-1001" in the paths below.
    accounttest::becomeMember(accounts.addMember({.displayName = "Ann"}));
    // Unlocked here while the service was out of reach.
    accounts.refuse("/incentive/add/v1", "err.001");
    bool reported = false;
    registry().permitIncentive(4, [&reported](int, int) { reported = true; });
    // The refused report leaves 4 open but unconfirmed, the state that a repair is meant to
    // settle.
    ASSERT_TRUE(runUntil([&] { return reported; }));
    accounts.lift("/incentive/add/v1");
    // The refused report of 4 must leave the log, or the wait below would end on it and not on the
    // repair's own report.
    service.clearRequests();

    // Identifiers and completeType are accepted as numbers or as text. Incentive 5 is not
    // complete, the next entry has no identifier and the last is no object, so these three must be
    // passed over without spoiling the rest.
    accounts.setIncentives(Json::array({
        Json{{"incentiveIdentifier", 3}, {"completeType", 1}},
        Json{{"incentiveIdentifier", "10003"}, {"completeType", "1"}},
        Json{{"incentiveIdentifier", 5}, {"completeType", 0}},
        Json{{"completeType", 1}},
        "not an entry",
    }));
    registry().repairIncentive();
    ASSERT_TRUE(runUntil([&] { return !accounts.requestsTo("/incentive/add/v1").empty(); }));
    auto repairs = accounts.requestsTo("/incentive/getAll/v2/*");
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].path, accounts.prefix() + "/incentive/getAll/v2/token-1001");
    // Incentives 3 and 10003 come from the service, and 4 is kept from the device although the
    // service's list lacks it.
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{3, 4, 10003}));
    // The one the service did not know of goes to it again.
    EXPECT_EQ(accounts.requestsTo("/incentive/add/v1")[0].formValue("incentiveIdentifier"),
              std::optional<std::string>("4"));
    // The confirmation follows the report's answer, so it is awaited separately from the request.
    ASSERT_TRUE(runUntil([&] { return registry().openedIncentivesConfirmation().count(4) > 0; }));
    EXPECT_EQ(registry().openedIncentivesConfirmation(), (std::set<long>{3, 4, 10003}));
}

TEST_F(IncentiveRepairTest, AFailedRepairChangesNothing) {
    accounttest::becomeMember(accounts.addMember({.displayName = "Ann"}));
    accounts.refuse("/incentive/getAll/v2/", "err.001");
    registry().repairIncentive();
    ASSERT_TRUE(runUntil([&] { return !accounts.requestsTo("/incentive/getAll/v2/*").empty(); }));
    // Seeing the request is not enough: the refusal has to be handled as well before "nothing
    // changed" means anything.
    runUntilQuiet();
    EXPECT_TRUE(registry().openedIncentives().empty());
    EXPECT_TRUE(accounts.requestsTo("/incentive/add/v1").empty());
}

TEST_F(IncentiveRepairTest, WallpapersByMemberOrByLanguage) {
    struct Case {
        bool member;
        const char* language;
        std::string path;
    };
    // A member is identified by the token, so the language plays no part in that path. Without a
    // member the language is used, cut to its first part: "zh-Hans" and "zh-Hant" both ask for
    // "zh".
    const Case cases[] = {
        {true, "ja", "/incentiveWallpapers/getAll/v1/token-1001"},
        {false, "ja", "/incentiveWallpapers/getAll/v1r/ja"},
        {false, "zh-Hans", "/incentiveWallpapers/getAll/v1r/zh"},
        {false, "zh-Hant", "/incentiveWallpapers/getAll/v1r/zh"},
    };
    accounts.addMember({.displayName = "Ann"});
    for (const Case& c : cases) {
        foundation::Config::shared().set("languages", c.language);
        // The cases share one test, so each sets the account level itself and does not depend on
        // the case before it.
        if (c.member)
            accounttest::becomeMember(1001);
        else
            LRVAccountManager::setLevelToROMForced();
        // Each case must cause exactly one request, which can only be counted from an empty log.
        service.clearRequests();
        bool done = false;
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [&done](const std::optional<Json>&) { done = true; }, nullptr);
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_EQ(service.requests().size(), 1u);
        EXPECT_EQ(service.requests()[0].path, accounts.prefix() + c.path) << c.language;
    }
}

TEST_F(IncentiveRepairTest, AListIsKeptUntilTheServiceAnswersWithoutOne) {
    accounttest::becomeMember(accounts.addMember({.displayName = "Ann"}));
    // One group with one wallpaper that has begun (a group of none is left out).
    Json groups = Json::array(
        {Json{{"wgIdentifier", 1}, {"wallpaperDataDto", Json::array({Json{{"wIdentifier", 1}}})}}});
    accounts.answer("/incentiveWallpapers/getAll/",
                    CannedResponse::json(Json{{"status", 1}, {"wallpaperGroupDtoList", groups}}));
    // Ends when either handler has run. Each handler also checks that it was the expected one, so
    // a wrong outcome fails the test instead of hanging it.
    auto reload = [&](bool expectFailure) {
        bool done = false;
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [&done, expectFailure](const std::optional<Json>&) {
                EXPECT_FALSE(expectFailure);
                done = true;
            },
            [&done, expectFailure](const foundation::Error&) {
                EXPECT_TRUE(expectFailure);
                done = true;
            });
        EXPECT_TRUE(runUntil([&] { return done; }));
    };
    reload(false);
    EXPECT_EQ(IncentiveWallpaperManager::sharedManager().wallpaperList(), groups);
    // A refusal says nothing about the groups, so the list from the first reload has to stay.
    accounts.refuse("/incentiveWallpapers/getAll/", "err.001");
    reload(true);
    EXPECT_EQ(IncentiveWallpaperManager::sharedManager().wallpaperList(), groups) << "kept";
    accounts.lift("/incentiveWallpapers/getAll/");
    reload(false);
    // After the lift the service answers successfully but without groups, and that, unlike a
    // refusal, empties the list.
    EXPECT_FALSE(IncentiveWallpaperManager::sharedManager().wallpaperList()) << "none any more";
}

}  // namespace
