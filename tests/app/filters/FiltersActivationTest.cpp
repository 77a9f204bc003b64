// A new user's first activation against the sample storage of lirvane-standin: the folder
// move, the list merge, the thumbnail walk and the package downloads, each step started by
// the previous one's complete handler.

#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/filters/FileNameManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "support/FilterStorage.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

class FiltersActivationTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        testsupport::FilterStorage(service).serveSamples();
    }
    testsupport::StandInService service;
};

TEST_F(FiltersActivationTest, TheFirstActivationBringsTheCatalogueOnTheDevice) {
    auto& manager = FiltersManager::sharedManager();
    std::vector<std::string> steps;
    std::vector<std::pair<long, long>> progress;
    // The handlers nest in the order of the steps, so a failed step starts nothing after it and
    // progress never gets its two entries. The lambdas hold the locals by reference, which is why
    // the test stays in this body until the last download has reported.
    manager.checkAndChangeDirectoryForNewFitersWithCompleteHandler(
        [&] {
            steps.push_back("folder");
            // This step merges the remote list into the built-in one, which holds 1 to 17 and 101.
            // The user has reordered nothing, so the remote list decides: 5 to 17 go and 102 is
            // added.
            manager.startSyncFilterDataWithCompleteHandler(
                [&] {
                    steps.push_back("list");
                    manager.startSyncFiltersThumbnailsWithCompleteHandler([&] {
                        steps.push_back("thumbnails");
                        manager.startDownloadAllFiltersWithProgress(
                            [&](long done, long total) { progress.emplace_back(done, total); });
                    });
                },
                [&](const foundation::Error&) { steps.push_back("list failed"); });
        },
        [&](const foundation::Error&) { steps.push_back("folder failed"); });
    ASSERT_TRUE(runUntil([&] { return progress.size() == 2; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"folder", "list", "thumbnails"}));
    // The total is 2 because the built-in looks need no download, which leaves 101 and 102.
    EXPECT_EQ(progress, (std::vector<std::pair<long, long>>{{1, 2}, {2, 2}}));

    // The built-in list took the remote order; both downloadable filters are ready.
    EXPECT_EQ(filterstest::identifiers(manager.filters()),
              (std::vector<std::int64_t>{1, 2, 3, 4, 101, 102}));
    for (const auto& filter : manager.filters()) {
        EXPECT_TRUE(manager.isDownloadFilter(*filter)) << *filter->identifier();
        EXPECT_TRUE(manager.isDownloadFiltersThumbnails(*filter)) << *filter->identifier();
    }
    EXPECT_TRUE(
        fs::exists(FileNameManager::lowResolutionDirectory() / "ink/11/normal/p0_thumb.png"));
    EXPECT_TRUE(fs::exists(foundation::Sandbox::caches() / "thumbnail/ink_thumb.png"));
    // The path is compared as text and ends in a slash, so a name such as normal/p0_thumb.png can
    // be appended directly.
    EXPECT_EQ(FileNameManager::sharedManager().getFilterFullPath("ink"),
              (FileNameManager::lowResolutionDirectory() / "ink").string() + "/11/");
}

}  // namespace
