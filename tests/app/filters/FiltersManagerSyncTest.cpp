#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "support/FilterStorage.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using filterstest::identifiers;
using filterstest::makeFilter;
using testsupport::CannedResponse;
using testsupport::StandInService;

// Tallies the two handlers of one sync. Exactly one of the counts should end at 1, and error is
// filled only by the failure handler.
struct Outcome {
    int completes = 0;
    int fails = 0;
    std::optional<foundation::Error> error;
    bool done() const { return completes + fails > 0; }
};

class FiltersManagerSyncTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
    }

    // Runs one sync to its end. The handlers hold the outcome by shared pointer, so a callback
    // that comes after a timed-out wait still writes to live memory. The wait ends at the first
    // callback, and the later drain of the main loop lets a duplicate raise the counts before the
    // caller compares them with 1.
    std::shared_ptr<Outcome> sync() {
        auto outcome = std::make_shared<Outcome>();
        FiltersManager::sharedManager().startSyncFilterDataWithCompleteHandler(
            [outcome] { ++outcome->completes; },
            [outcome](const foundation::Error& error) {
                ++outcome->fails;
                outcome->error = error;
            });
        EXPECT_TRUE(runUntil([&] { return outcome->done(); }));
        // Nothing more arrives afterwards.
        foundation::RunLoop::main().runPending();
        return outcome;
    }

    StandInService service;
    // Built from service, so it must be declared after it: members are initialised in declaration
    // order.
    testsupport::FilterStorage storage{service};
};

TEST_F(FiltersManagerSyncTest, TheRemoteListIsFetchedBelowTheStoragePathAndMerged) {
    // The identifiers are deliberately not ascending, so the later comparison with 101, 1, 55
    // shows that the served order is kept rather than sorted.
    Json list = {{"filters", Json::array({Json{{"identifier", 101}, {"version", 1}},
                                          Json{{"identifier", 1}, {"recipes", Json::array()}},
                                          Json{{"identifier", 55}, {"version", 1}}})},
                 {"resolutions",
                  Json::array({Json{{"name", "aspect11"}, {"width", 1280}, {"height", 1280}}})}};
    storage.serveList(list);
    auto outcome = sync();
    EXPECT_EQ(outcome->completes, 1);
    EXPECT_EQ(outcome->fails, 0);
    const auto request = service.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/storage/lirvane-filters/newFilters_v7.json");
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(identifiers(FiltersManager::sharedManager().filters()),
              (std::vector<std::int64_t>{101, 1, 55}));
    auto resolutions = UserDefaultManager::sharedManager().getArrayForKey("download_resolution");
    ASSERT_TRUE(resolutions);
    EXPECT_EQ(resolutions->size(), 1u);
    EXPECT_FALSE(net::NetworkActivityIndicator::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(FiltersManagerSyncTest, FailuresLeaveTheListAlone) {
    struct Case {
        const char* label;
        CannedResponse response;
        // Empty where the case checks only that the sync fails, not which code it reports.
        std::optional<long> code;
    };
    const std::vector<Case> cases = {
        {"not found", CannedResponse::text("missing", "text/plain", 404), std::nullopt},
        {"server error", CannedResponse::text("oops", "text/plain", 500), std::nullopt},
        {"not JSON", CannedResponse::text("<html>", "text/html"), 3840},
        {"no filters", CannedResponse::json({{"resolutions", Json::array({Json{{"name", "x"}}})}}),
         3840},
        {"empty filters", CannedResponse::json({{"filters", Json::array()}}), 3840},
        {"filters of no objects", CannedResponse::json({{"filters", Json::array({1, "x"})}}), 3840},
        {"a bare array", CannedResponse::json(Json::array({Json{{"identifier", 1}}})), 3840},
    };
    auto& manager = FiltersManager::sharedManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set again for each case, so a list damaged by one case can't carry over and make the
        // next one fail or pass wrongly.
        manager.setFilters({makeFilter({.identifier = 1}), makeFilter({.identifier = 2})});
        service.route(StandInService::Endpoint::Storage, "GET",
                      testsupport::FilterStorage::kListPath, c.response);
        auto outcome = sync();
        EXPECT_EQ(outcome->completes, 0);
        EXPECT_EQ(outcome->fails, 1);
        if (c.code) {
            EXPECT_EQ(outcome->error->code, *c.code);
        }
        EXPECT_EQ(identifiers(manager.filters()), (std::vector<std::int64_t>{1, 2}));
        // The "no filters" case does carry resolutions, so this also shows that they aren't stored
        // when the filters in the same answer are unusable.
        EXPECT_FALSE(UserDefaultManager::sharedManager().getArrayForKey("download_resolution"));
    }
}

TEST_F(FiltersManagerSyncTest, ARefusedConnectionFails) {
    foundation::Config::shared().set("storage.baseURL", service.silentURL() + "/storage");
    auto outcome = sync();
    EXPECT_EQ(outcome->fails, 1);
    EXPECT_EQ(outcome->error->domain, foundation::kURLErrorDomain);
    EXPECT_FALSE(net::NetworkActivityIndicator::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(FiltersManagerSyncTest, ALegacyOrderIsMigratedBeforeTheMerge) {
    auto& defaults = UserDefaultManager::sharedManager();
    using foundation::ArchiveValue;
    // The old order lists mono before original and doesn't know bright. Matched by keyStr against
    // the served list, that gives identifiers 4 and 1, and the unlisted 2 follows them, hence 4,
    // 1, 2.
    defaults.setArrayValue(
        {ArchiveValue(ArchiveValue::Dictionary{{"keyStr", ArchiveValue("mono")}}),
         ArchiveValue(ArchiveValue::Dictionary{{"keyStr", ArchiveValue("original")}})},
        "filterOrder");
    storage.serveList(
        {{"filters",
          Json::array({Json{{"identifier", 1}, {"keyStr", "original"}, {"recipes", Json::array()}},
                       Json{{"identifier", 2}, {"keyStr", "bright"}},
                       Json{{"identifier", 4}, {"keyStr", "mono"}}})}});
    auto outcome = sync();
    EXPECT_EQ(outcome->completes, 1);
    auto& manager = FiltersManager::sharedManager();
    EXPECT_TRUE(manager.isChanged());
    EXPECT_EQ(identifiers(manager.filters()), (std::vector<std::int64_t>{4, 1, 2}));
    // The old key is gone after the migration, so a later sync finds no legacy order to apply
    // again.
    EXPECT_FALSE(defaults.getArrayForKey("filterOrder"));
}

}  // namespace
