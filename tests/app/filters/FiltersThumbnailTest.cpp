#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/filters/LirvaneFilterThumbnail.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "support/FilterStorage.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"
#include "support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CannedResponse;
using testsupport::FilterStorage;
using testsupport::StandInService;
using testsupport::ZipWriter;

class FiltersThumbnailTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // The observer checks that it runs on the main thread and records only the address of the
        // filter. Tests compare these addresses with filter.get(), so they need to hold their
        // filters for as long as they compare.
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, kNotificationFilterThumbnailDownLoaded, nullptr,
            [this](const foundation::Notification& n) {
                EXPECT_TRUE(foundation::dispatch::isMainThread());
                notified.push_back(n.object);
            });
    }

    std::shared_ptr<LirvaneFilter> withPack(std::int64_t identifier, const std::string& name) {
        return LirvaneFilter::initWithDictionary(storage.downloadableFilter(identifier, name));
    }

    struct Result {
        int completes = 0;
        int fails = 0;
        std::optional<foundation::Error> error;
    };
    // Downloads one filter's pack and waits for the result. The handlers refer to a local, so the
    // function pumps until one has fired, then lets the global queues go idle and drains the main
    // loop before returning. That order matters, as background work may post to the main loop. On
    // a timeout both counts stay 0 and the caller's expectation fails.
    Result single(const std::shared_ptr<LirvaneFilter>& filter) {
        Result result;
        FiltersManager::sharedManager().downloadFilterThumnbnailFilesWithFilter(
            filter, [&] { ++result.completes; },
            [&](const foundation::Error& error) {
                ++result.fails;
                result.error = error;
            });
        runUntil([&] { return result.completes + result.fails > 0; });
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
        return result;
    }

    fs::path thumbnails() const { return foundation::Sandbox::caches() / "thumbnail"; }

    StandInService service;
    FilterStorage storage{service};
    std::vector<const void*> notified;
};

TEST_F(FiltersThumbnailTest, APackIsFetchedAndItsPicturesMovedIntoTheThumbnailFolder) {
    auto filter = withPack(1, "alpha");
    EXPECT_FALSE(FiltersManager::sharedManager().isDownloadFiltersThumbnails(*filter));
    auto result = single(filter);
    EXPECT_EQ(result.completes, 1);
    EXPECT_EQ(result.fails, 0);
    EXPECT_TRUE(fs::exists(thumbnails() / "alpha_thumb.png"));
    // Exactly one notification, for this very filter object and not for an equal copy.
    EXPECT_EQ(notified, std::vector<const void*>{filter.get()});
    EXPECT_TRUE(FiltersManager::sharedManager().isDownloadFiltersThumbnails(*filter));
    // Nothing is left in the download folder.
    EXPECT_TRUE(fs::is_empty(foundation::Sandbox::tmp() / "thumbnail"));
    EXPECT_EQ(service.lastRequest()->path, "/storage/lirvane-filters/thumbnails/alpha_thumbs.zip");
}

TEST_F(FiltersThumbnailTest, FiltersWithoutPackOrWithTheirPicturesNeedNoRequest) {
    auto none = filterstest::makeFilter({.identifier = 1});
    // A filter without a pack counts as having its thumbnails, since nothing is missing, yet
    // asking to download it is an error. The two answers differ on purpose, and a caller can't
    // infer one from the other.
    EXPECT_TRUE(FiltersManager::sharedManager().isDownloadFiltersThumbnails(*none));
    auto result = single(none);
    EXPECT_EQ(result.fails, 1);
    EXPECT_EQ(result.error->domain, "Lirvane");
    EXPECT_EQ(result.error->code, 400);

    // Pictures that ship with the application, or that are already there.
    auto shipped = LirvaneFilter::initWithDictionary(Json{
        {"thumbnails", {{"URL", storage.url("/x.zip")}, {"fileNames", {"Info.json", "b.png"}}}}});
    foundation::FileManager::createDirectoryAtPath(thumbnails(), false);
    foundation::FileManager::writeToFile(std::string_view("png"), thumbnails() / "b.png", true);
    // No run loop is pumped between the call and the check, so the flag can only be true if the
    // handler ran inside the call.
    bool completed = false;
    FiltersManager::sharedManager().downloadFilterThumnbnailFilesWithFilter(
        shipped, [&] { completed = true; }, [](const foundation::Error&) { FAIL(); });
    EXPECT_TRUE(completed);  // at once, on the calling thread
    // Covers both halves of the test: neither the refused filter nor the complete one reached the
    // service.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(FiltersThumbnailTest, APictureAlreadyThereFailsThePackButTheOthersMove) {
    ZipWriter zip;
    zip.addFile("pack/one.png", testsupport::drawnPNG(4, 4, 1, 1, 1));
    zip.addFile("pack/two.png", testsupport::drawnPNG(4, 4, 2, 2, 2));
    auto filter =
        LirvaneFilter::initWithDictionary(Json{{"directoryName", "n"},
                                               {"thumbnails",
                                                {{"URL", storage.servePack("pack", zip.finish())},
                                                 {"fileNames", {"one.png", "two.png"}}}}});
    // The folder and one.png have to exist before the download, so that the move of that picture
    // meets an existing file. The old content "kept" differs from any PNG, which makes an
    // overwrite visible below.
    foundation::FileManager::createDirectoryAtPath(thumbnails(), false);
    foundation::FileManager::writeToFile(std::string_view("kept"), thumbnails() / "one.png", true);
    auto result = single(filter);
    EXPECT_EQ(result.fails, 1);
    EXPECT_EQ(result.error->code, 400);
    // A partly installed pack isn't announced, although two.png did arrive.
    EXPECT_TRUE(notified.empty());
    EXPECT_TRUE(fs::exists(thumbnails() / "two.png"));
    EXPECT_EQ(*foundation::FileManager::contentsAtPath(thumbnails() / "one.png"),
              (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    // The next walk finds everything and asks for nothing.
    service.clearRequests();
    EXPECT_EQ(single(filter).completes, 1);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(FiltersThumbnailTest, HostileOrBrokenPacksInstallNothing) {
    struct Case {
        const char* label;
        // A function, so each archive is built only when its case runs. The lambdas refer to
        // picture, which therefore has to be declared before the table and outlive it.
        std::function<std::string()> archive;
        std::string url{};
    };
    // Shared by the cases that hold a real image, so what stops them is the entry's path and not
    // its content.
    const std::string picture = testsupport::drawnPNG(4, 4, 1, 1, 1);
    const std::vector<Case> cases = {
        {"parent",
         [&] {
             ZipWriter z;
             z.addFile("pack/../escape.png", picture);
             return z.finish();
         }},
        {"other folder",
         [&] {
             ZipWriter z;
             z.addFile("other/escape.png", picture);
             return z.finish();
         }},
        {"link",
         [&] {
             ZipWriter z;
             z.addFile("pack/escape.png", "/etc/passwd", {.link = true});
             return z.finish();
         }},
        {"not a zip", [] { return std::string("garbage"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each filter asks for escape.png, the file name used by the three zip cases, so an entry
        // that did get installed would turn up in the checks below.
        auto filter = LirvaneFilter::initWithDictionary(Json{
            {"directoryName", "n"},
            {"thumbnails",
             {{"URL", storage.servePack("pack", c.archive())}, {"fileNames", {"escape.png"}}}}});
        auto result = single(filter);
        EXPECT_EQ(result.fails, 1);
        EXPECT_FALSE(fs::exists(thumbnails() / "escape.png"));
        EXPECT_FALSE(fs::exists(foundation::Sandbox::tmp() / "escape.png"));
        // The temporary folder has to be emptied after a failure too. This also covers the
        // "parent" entry, because pack/../escape.png resolves to escape.png directly inside the
        // folder it is unpacked in.
        EXPECT_TRUE(fs::is_empty(foundation::Sandbox::tmp() / "thumbnail"));
    }
    // Unusable names or URLs make no request at all.
    for (Json descriptor :
         {Json{{"URL", "file:///etc/passwd.zip"}, {"fileNames", {"a.png"}}},
          Json{{"URL", storage.url("/x.zip")}, {"fileNames", {"../a.png", "b.png"}}}}) {
        service.clearRequests();
        auto filter = LirvaneFilter::initWithDictionary(
            Json{{"directoryName", "n"}, {"thumbnails", descriptor}});
        EXPECT_EQ(single(filter).fails, 1);
        EXPECT_EQ(service.requestCount(), 0u);
    }
}

TEST_F(FiltersThumbnailTest, TheWalkGoesOnPastAFailureAndEndsOnce) {
    auto first = withPack(1, "alpha");
    auto second = withPack(2, "beta");
    auto third = withPack(3, "gamma");
    // Replaces the answer for beta's pack alone, so the middle of three downloads fails while its
    // neighbours can succeed.
    service.route(StandInService::Endpoint::Storage, "GET",
                  "/lirvane-filters/thumbnails/beta_thumbs.zip",
                  CannedResponse::text("down", "text/plain", 503));
    FiltersManager::sharedManager().setFilters({first, second, third});
    int ends = 0;
    FiltersManager::sharedManager().startSyncFiltersThumbnailsWithCompleteHandler([&] { ++ends; });
    EXPECT_TRUE(runUntil([&] { return ends > 0; }));
    // The wait above stops at the first end. Going idle and draining once more gives a second end
    // the chance to appear before the count is compared with 1.
    foundation::dispatch::waitForGlobalIdle();
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(ends, 1);
    // Notifications come in list order and skip beta. The three requests below show that gamma was
    // still asked for after the 503.
    EXPECT_EQ(notified, (std::vector<const void*>{first.get(), third.get()}));
    EXPECT_EQ(service.requestCount(), 3u);
    // Beta's picture is still missing, so the end of a walk doesn't mean that everything was
    // fetched.
    EXPECT_FALSE(FiltersManager::sharedManager().isDownloadAllFiltersThumbnails());
}

TEST_F(FiltersThumbnailTest, AWalkOverManyReadyFiltersEndsAtOnceAndAnEmptyListToo) {
    int ends = 0;
    FiltersManager::sharedManager().setFilters({});
    // With nothing to visit the handler still runs, and runs inside the call, as no loop is pumped
    // before the check.
    FiltersManager::sharedManager().startSyncFiltersThumbnailsWithCompleteHandler([&] { ++ends; });
    EXPECT_EQ(ends, 1);
    FiltersManager::FilterList many;
    // None of these filters has a pack, so each is ready without a request. A walk that nested one
    // call per ready filter would go 5000 calls deep here.
    for (int i = 0; i < 5000; ++i)
        many.push_back(filterstest::makeFilter({.identifier = i}));
    FiltersManager::sharedManager().setFilters(many);
    FiltersManager::sharedManager().startSyncFiltersThumbnailsWithCompleteHandler([&] { ++ends; });
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(FiltersManager::sharedManager().isDownloadAllFiltersThumbnails());
}

}  // namespace
