// The launch hooks of the incentive registries and the wallpaper groups.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// Starts each test without a member and with a service that accepts every report. Tests that need
// a member log in themselves, so the device-only launch can be tried with the same fixture.
class IncentiveLaunchTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    }
    static IncentiveDataManager& registry() { return IncentiveDataManager::sharedManager(); }
    // Counts the reports for one incentive only. The identifier travels as form text, so the code
    // is compared in its decimal form.
    std::size_t reportsOf(long code) const {
        std::size_t count = 0;
        for (const auto& request : service.requests()) {
            if (request.path == "/service/incentive/add/v1" &&
                request.formValue("incentiveIdentifier") == std::to_string(code))
                ++count;
        }
        return count;
    }
    testsupport::StandInService service;
};

TEST_F(IncentiveLaunchTest, TheRepairTakesTheServicesListAndReportsWhatItLacks) {
    accounttest::becomeMember(5);
    // Unlocked on the device before: 2 (confirmed), 8 (never confirmed).
    registry().permitIncentive(8, nullptr);
    // Waits for the first report of 8 and then clears the log, so that the next report counted can
    // only come from the launch.
    ASSERT_TRUE(runUntil([&] { return reportsOf(8) == 1; }));
    service.clearRequests();
    service.route(
        "GET", "/service/incentive/getAll/v2/token-5",
        CannedResponse::json({{"status", "1"},
                              {"incentiveFiltersInfo",
                               {{{"incentiveIdentifier", 10001}, {"completeType", 1}},
                                {{"incentiveIdentifier", "3"}, {"completeType", "1"}},
                                {{"incentiveIdentifier", 8}, {"completeType", 0}},
                                {{"incentiveIdentifier", Json::array()}, {"completeType", 1}},
                                {{"completeType", 1}}}}}));
    registry().applicationDidFinishLaunching();
    // Incentive 8 is open on the device, but the service lists it with completeType 0, so the
    // launch has to report it again.
    ASSERT_TRUE(runUntil([&] { return reportsOf(8) == 1; }));
    // The request is logged before its answer is handled, so the confirmation needs a wait of its
    // own.
    ASSERT_TRUE(runUntil([&] { return registry().openedIncentivesConfirmation().count(8) == 1; }));
    // The result joins both sides: 10001 and 3 come from the service, one as a number and one as
    // text, and 8 from the device. The entries with an array for an identifier or with none add
    // nothing.
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{3, 8, 10001}));
    EXPECT_EQ(reportsOf(3), 0u) << "confirmed by the service";
    EXPECT_EQ(reportsOf(10001), 0u);
    // Saved: a new registry reads the same.
    foundation::Shared<IncentiveDataManager>::reset();
    EXPECT_EQ(registry().openedIncentives(), (std::set<long>{3, 8, 10001}));
}

TEST_F(IncentiveLaunchTest, ADeviceOnlyLaunchAsksNothingAndAFailedRepairChangesNothing) {
    // Nobody is logged in yet, so neither registry may contact the service at launch.
    registry().applicationDidFinishLaunching();
    IncentiveWallpaperManager::sharedManager().applicationDidFinishLaunching();
    // Work that was only queued would not show in the request count, so the loop runs once before
    // the count is checked.
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(service.requestCount(), 0u);

    accounttest::becomeMember(5);
    service.route("GET", "/service/incentive/getAll/v2/token-5",
                  CannedResponse::text("down", "text/plain", 503));
    registry().repairIncentive();
    ASSERT_TRUE(runUntil([&] { return service.requestCount() >= 1; }));
    // Gives the failed answer a chance to be handled before the set is checked for changes.
    foundation::RunLoop::main().runPending();
    EXPECT_TRUE(registry().openedIncentives().empty());
}

TEST_F(IncentiveLaunchTest, AMembersWallpaperGroupsAreDownloadedAndKept) {
    accounttest::becomeMember(5);
    // (A group without wallpapers would be left out of the list.)
    Json groups =
        Json::array({{{"wgIdentifier", 1},
                      {"wallpaperDataDto", {{{"widentifier", 1}, {"wcompleteType", 1}}}}}});
    service.route("GET", "/service/incentiveWallpapers/getAll/v1/token-5",
                  CannedResponse::json({{"status", "1"}, {"wallpaperGroupDtoList", groups}}));
    auto& manager = IncentiveWallpaperManager::sharedManager();
    manager.applicationDidFinishLaunching();
    // The launch hook returns before the download is over, so the list is awaited rather than read
    // at once.
    ASSERT_TRUE(runUntil([&] { return manager.wallpaperList().has_value(); }));
    EXPECT_EQ(*manager.wallpaperList(), groups);

    // A failed download falls back to the stored copy.
    foundation::Shared<IncentiveWallpaperManager>::reset();
    service.route("GET", "/service/incentiveWallpapers/getAll/v1/token-5",
                  CannedResponse::text("down", "text/plain", 503));
    bool failed = false;
    // The reset dropped the list held in memory, so after this failure the groups can only come
    // from the stored copy. The success handler may be null.
    IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
        nullptr, [&](const foundation::Error&) { failed = true; });
    ASSERT_TRUE(runUntil([&] { return failed; }));
    EXPECT_EQ(IncentiveWallpaperManager::sharedManager().wallpaperList(),
              std::optional<Json>(groups));

    // An answer without groups clears the stored copy.
    service.route("GET", "/service/incentiveWallpapers/getAll/v1/token-5",
                  CannedResponse::json({{"status", "1"}}));
    // The outer optional tells whether the handler ran and the inner one whether it was given a
    // list. A plain optional could not tell "not yet called" from "called without groups".
    std::optional<std::optional<Json>> received;
    IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
        [&](const std::optional<Json>& list) { received = list; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return received.has_value(); }));
    EXPECT_FALSE(*received);
    EXPECT_FALSE(IncentiveWallpaperManager::sharedManager().wallpaperList());
    // The saved value is checked too, since a copy left there would bring the old groups back
    // after a restart.
    EXPECT_FALSE(
        UserDefaultManager::sharedManager().getArrayForKey(IncentiveWallpaperManager::kDataKey));
}

}  // namespace
