#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/filters/DownloadManager.h"
#include "app/filters/FileNameManager.h"
#include "app/filters/FilterDownloadOperation.h"
#include "app/filters/FiltersManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVStartUpConnections.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageIO.h"
#include "support/FilterStorage.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"
#include "support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using filterstest::makeFilter;
using foundation::ArchiveValue;
using testsupport::CannedResponse;
using testsupport::FilterStorage;
using testsupport::StandInService;
using testsupport::ZipWriter;

// Each test starts with the service answering for all endpoints and an observer that records
// downloaded filters. The helpers make filter entries, run downloads and wait for them to end.
class FilterDownloadTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // The notification's object is kept as a bare address. The tests only compare it with a
        // filter's pointer or count the entries, and never dereference it.
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, kNotificationFilterDownloaded, nullptr,
            [this](const foundation::Notification& n) { notified.push_back(n.object); });
    }

    std::shared_ptr<LirvaneFilter> downloadable(std::int64_t identifier, const std::string& name) {
        return LirvaneFilter::initWithDictionary(storage.downloadableFilter(identifier, name));
    }
    // A downloadable filter whose package `archive` is served here, with its digest.
    std::shared_ptr<LirvaneFilter> packaged(const std::string& name, const std::string& archive) {
        // The digest is computed from the very bytes that are served, so a download that fails
        // with this filter did not fail for a wrong digest.
        auto filter =
            LirvaneFilter::initWithDictionary(Json{{"identifier", 30},
                                                   {"download", 1},
                                                   {"directoryName", name},
                                                   {"fileMd5", testsupport::md5Hex(archive)}});
        filter->setFileURL(storage.servePackage(name, archive));
        return filter;
    }
    // Such a filter has no package to fetch. Tests mix it into the list to show that it is neither
    // queued nor counted in the progress total.
    std::shared_ptr<LirvaneFilter> shipped(std::int64_t identifier) {
        return makeFilter({.identifier = identifier});
    }

    fs::path low() const { return FileNameManager::lowResolutionDirectory(); }
    fs::path high() const { return FileNameManager::highResolutionDirectory(); }

    // Runs the catalogue download and waits for `expected` progress reports.
    std::vector<std::pair<long, long>> catalogue(std::size_t expected) {
        // The vector is shared with the callback because the callback may outlive this call, for
        // instance when a later catalogue call replaces this one.
        auto reports = std::make_shared<std::vector<std::pair<long, long>>>();
        FiltersManager::sharedManager().startDownloadAllFiltersWithProgress(
            [reports](long finished, long total) {
                EXPECT_TRUE(foundation::dispatch::isMainThread());
                reports->emplace_back(finished, total);
            });
        // Waiting for at least the expected number and then settling lets surplus reports arrive
        // too, so the caller's comparison fails on one report too many as well as on a wrong one.
        EXPECT_TRUE(runUntil([&] { return reports->size() >= expected; }));
        settle();
        return *reports;
    }

    // Lets queued work end.
    void settle() {
        // The order matters: the queue has to drain first, then the background work, and last
        // whatever that work posted to the main loop. Running the main loop earlier could miss
        // callbacks that were still to be posted.
        runUntil([] {
            return FiltersManager::sharedManager().filterDownloadQueue().operationCount() == 0;
        });
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
    }

    // Starts one download directly and waits for its result.
    bool download(const std::shared_ptr<LirvaneFilter>& filter) {
        // The callback writes to this local, so the function has to wait for it before returning.
        // A failed download is expected to arrive as success == false with no error object; the
        // check in the callback holds for both outcomes.
        std::optional<bool> result;
        FiltersManager::sharedManager().downloadManager()->startDownload(
            filter, nullptr, [&](bool success, const std::optional<foundation::Error>& error) {
                EXPECT_FALSE(error);
                result = success;
            });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // Lists the entries whose names start with a dot, which the tests treat as unfinished work
    // left behind by a download. Through the error_code overload a missing folder gives an empty
    // list instead of an exception.
    std::vector<std::string> leftovers(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().filename().string().front() == '.')
                names.push_back(entry.path().filename().string());
        return names;
    }

    StandInService service;
    // Has to be declared after service: members are initialised in declaration order, and this one
    // is built from the service.
    FilterStorage storage{service};
    std::vector<const void*> notified;
};

TEST_F(FilterDownloadTest, MissingPackagesAreInstalledWithThumbnailsProgressAndNotifications) {
    auto a = downloadable(11, "alpha");
    auto b = downloadable(12, "beta");
    auto& manager = FiltersManager::sharedManager();
    manager.setFilters({shipped(1), a, shipped(2), b});
    // Despite its name, isDownloadFilter tells whether the package is already installed. It is
    // false here and true once the catalogue run has ended.
    EXPECT_FALSE(manager.isDownloadFilter(*a));

    const auto reports = catalogue(2);
    // The total counts the two missing packages and leaves out the two shipped filters, so the
    // reports are 1 of 2 and 2 of 2.
    EXPECT_EQ(reports, (std::vector<std::pair<long, long>>{{1, 2}, {2, 2}}));
    // The notifications come in list order, alpha before beta.
    EXPECT_EQ(notified, (std::vector<const void*>{a.get(), b.get()}));
    EXPECT_TRUE(manager.isDownloadFilter(*a));
    EXPECT_TRUE(manager.isDownloadFilter(*b));

    const auto package = low() / "alpha";
    for (const char* variant : {"11/normal", "11/face", "34/normal", "34/face"})
        EXPECT_TRUE(fs::exists(package / variant / "p0.png")) << variant;
    // 45 × 45 points under 11 and 45 × 60 under 34, at the screen's scale of 2.
    auto square = graphics::decodeImageFile(package / "11/normal/p0_thumb.png");
    auto tall = graphics::decodeImageFile(package / "34/face/p1_thumb.png");
    ASSERT_TRUE(square && tall);
    EXPECT_EQ(square->width(), 90);
    EXPECT_EQ(square->height(), 90);
    EXPECT_EQ(tall->width(), 90);
    EXPECT_EQ(tall->height(), 120);

    // The run also has to leave the filter list saved on disk.
    EXPECT_TRUE(fs::exists(FiltersManager::filePath()));
    EXPECT_TRUE(leftovers(low()).empty());
    // fs::is_empty throws for a missing path, so this needs the folder to exist and the fetched
    // archives to be gone from it.
    EXPECT_TRUE(fs::is_empty(foundation::Sandbox::tmp() / "filters"));
    const auto& requests = service.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/storage/lirvane-filters/packages/alpha.zip");
}

TEST_F(FilterDownloadTest, NothingIsQueuedWhenEveryPackageIsThere) {
    auto a = downloadable(11, "alpha");
    // An empty folder with the package's name is enough to count as installed; its contents are
    // not examined.
    fs::create_directories(low() / "alpha");
    FiltersManager::sharedManager().setFilters({shipped(1), shipped(2), a});
    bool told = false;
    FiltersManager::sharedManager().startDownloadAllFiltersWithProgress(
        [&](long, long) { told = true; });
    // Checked before settling, because afterwards the queue would be empty even if something had
    // been queued.
    EXPECT_EQ(FiltersManager::sharedManager().filterDownloadQueue().operationCount(), 0u);
    settle();
    EXPECT_FALSE(told);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(FilterDownloadTest, AnIncentiveFilterWaitsForItsAction) {
    auto locked = downloadable(11, "alpha");
    // The filter is tied to incentive 3. Until that incentive is permitted, the catalogue call
    // passes over it although its package is missing.
    locked->setIncentiveIdentifier(3);
    FiltersManager::sharedManager().setFilters({locked});
    FiltersManager::sharedManager().startDownloadAllFiltersWithProgress([](long, long) {});
    EXPECT_EQ(FiltersManager::sharedManager().filterDownloadQueue().operationCount(), 0u);

    // Permitting the incentive does not have to start the download; the next catalogue call finds
    // the filter unlocked and queues it, with a total of 1.
    IncentiveDataManager::sharedManager().permitIncentive(3, nullptr);
    EXPECT_EQ(catalogue(1), (std::vector<std::pair<long, long>>{{1, 1}}));
    EXPECT_TRUE(FiltersManager::sharedManager().isDownloadFilter(*locked));
}

TEST_F(FilterDownloadTest, ASecondCatalogueCallCancelsTheFirstsOperationsWhichStillReport) {
    auto a = downloadable(11, "alpha");
    auto b = downloadable(12, "beta");
    auto& manager = FiltersManager::sharedManager();
    manager.setFilters({a, b});
    auto first = std::make_shared<std::vector<std::pair<long, long>>>();
    manager.startDownloadAllFiltersWithProgress(
        [first](long done, long total) { first->emplace_back(done, total); });
    // Taken before the second call, so the test still holds the first call's operations and can
    // ask them whether they were cancelled after the queue has let them go.
    const auto operations = manager.filterDownloadQueue().operations();
    ASSERT_EQ(operations.size(), 2u);
    auto second = catalogue(2);
    // A cancelled operation still counts towards its own call's progress. The first caller
    // therefore reaches 2 of 2 and is not left waiting.
    EXPECT_EQ(*first, (std::vector<std::pair<long, long>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(second, (std::vector<std::pair<long, long>>{{1, 2}, {2, 2}}));
    for (const auto& operation : operations)
        EXPECT_TRUE(operation->isCancelled());
    // Two filters and two calls make four notifications, so a listener has to cope with hearing of
    // the same filter more than once.
    EXPECT_EQ(notified.size(), 4u);
    EXPECT_TRUE(manager.isDownloadFilter(*a));
    EXPECT_TRUE(manager.isDownloadFilter(*b));
}

TEST_F(FilterDownloadTest, ADownloadTheUserAskedForStaysAndIsNotQueuedTwice) {
    auto a = downloadable(11, "alpha");
    auto b = downloadable(12, "beta");
    auto& manager = FiltersManager::sharedManager();
    manager.setFilters({a, b});
    bool userDone = false;
    auto requested =
        manager.makeAndAddDownloadOperationWithFilter(a, foundation::QueuePriority::High, [&] {
            EXPECT_TRUE(foundation::dispatch::isMainThread());
            userDone = true;
        });
    // Asking again for the same filter returns the operation that is already queued, not a new
    // one.
    EXPECT_EQ(manager.moveSameOperationWithFilter(a), requested);
    // The total is 1 because only beta is left for the catalogue to queue. Alpha stays with the
    // user's operation, which this call must not cancel.
    EXPECT_EQ(catalogue(1), (std::vector<std::pair<long, long>>{{1, 1}}));
    EXPECT_TRUE(runUntil([&] { return userDone; }));
    EXPECT_FALSE(requested->isCancelled());
    EXPECT_TRUE(manager.isDownloadFilter(*a));
    // Each comparison adds 0 or 1, so the sum is the number of times alpha's archive was
    // requested. A second queued operation would show up here as 2.
    std::size_t fetchesOfA = 0;
    for (const auto& request : service.requests())
        fetchesOfA += request.path == "/storage/lirvane-filters/packages/alpha.zip";
    EXPECT_EQ(fetchesOfA, 1u);

    // A filter without a package to fetch is never queued.
    EXPECT_FALSE(manager.makeAndAddDownloadOperationWithFilter(
        nullptr, foundation::QueuePriority::High, nullptr));
}

// Runs a table of bad downloads over an installed package, checking after each that nothing was
// written and nothing was lost, and ends with a good archive that must replace the old package.
TEST_F(FilterDownloadTest, ABadArchiveInstallsNothingAndKeepsThePreviousPackage) {
    std::string good = testsupport::filterPackage("gamma");
    // Each archive starts with a proper gamma folder, so the entry added by fill is what has to
    // cause the refusal.
    auto zipWith = [](std::function<void(ZipWriter&)> fill) {
        ZipWriter zip;
        zip.addFolder("gamma");
        fill(zip);
        return zip.finish();
    };
    struct Case {
        const char* label;
        std::string archive;
        // Has three states: nullopt stands for the digest of the case's archive, an empty string
        // for a filter without a digest, and other text is used as it is.
        std::optional<std::string> md5{};  // nullopt: the archive's own digest
        std::optional<CannedResponse> response{};
    };
    const std::string picture = testsupport::drawnPNG(8, 8, 1, 2, 3);
    // Cases that only give an archive carry a matching digest, so they get past that check and
    // must be refused for their contents. The truncated archive loses its last 40 bytes, which
    // include the 22-byte end record that a ZIP reader looks for.
    std::vector<Case> cases = {
        {"parent folder", zipWith([&](ZipWriter& z) { z.addFile("gamma/../x.png", picture); })},
        {"leading parent", zipWith([&](ZipWriter& z) { z.addFile("../x.png", picture); })},
        {"absolute", zipWith([&](ZipWriter& z) { z.addFile("/x.png", picture); })},
        {"link", zipWith([&](ZipWriter& z) {
             z.addFile("gamma/11/normal/a.png", "/etc/passwd", {.link = true});
         })},
        {"bomb", zipWith([&](ZipWriter& z) {
             z.addFile("gamma/11/normal/a.png", std::string(1 << 20, '\0'));
         })},
        {"outside the package",
         zipWith([&](ZipWriter& z) { z.addFile("delta/11/normal/a.png", picture); })},
        {"empty package", ZipWriter().finish()},
        {"truncated archive", good.substr(0, good.size() - 40)},
        {"wrong digest", good, std::string(32, '0')},
        {"upper-case digest", good, testsupport::md5Hex(good)},
        {"no digest", good, std::string()},
        {"truncated body", good, std::nullopt,
         [&] {
             CannedResponse r = CannedResponse::text(good, "application/zip");
             // Only half of the body is sent, while the filter's digest is that of the whole
             // archive.
             r.truncateAfter = good.size() / 2;
             return r;
         }()},
        {"not found", good, std::nullopt, CannedResponse::text("no", "text/plain", 404)},
    };
    for (auto& c : cases) {
        // The digest is right apart from its case, so this shows that the comparison is exact. The
        // cast to unsigned char is needed because toupper is undefined for negative values.
        if (std::string(c.label) == "upper-case digest")
            for (auto& ch : *c.md5)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    // The limit is 65,536 bytes for one entry, while the bomb unpacks to 1 << 20 = 1,048,576,
    // sixteen times as much. Zeros compress to very little, so the size of the archive gives no
    // hint of it.
    foundation::Config::shared().set("zip.maximumEntryBytes", 64 * 1024);

    // The package installed before.
    fs::create_directories(low() / "gamma/11/normal");
    // This file marks the earlier package. It must survive each failed attempt and disappear with
    // the successful one.
    foundation::FileManager::writeToFile(std::string_view("previous"),
                                         low() / "gamma/11/normal/old.png", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto filter = LirvaneFilter::initWithDictionary(
            Json{{"identifier", 30}, {"download", 1}, {"directoryName", "gamma"}});
        // Turns the three states of the table into the filter's digest: an empty string becomes no
        // digest, and nullopt becomes the digest of the archive as served, even when that archive
        // is cut short.
        filter->setFileMd5(c.md5 ? (c.md5->empty() ? std::nullopt : c.md5)
                                 : std::optional(testsupport::md5Hex(c.archive)));
        // A case with its own response needs a route of its own, since servePackage would answer
        // with the complete archive.
        if (c.response) {
            service.route(StandInService::Endpoint::Storage, "GET",
                          "/lirvane-filters/packages/gamma.zip", *c.response);
            filter->setFileURL(storage.url("/lirvane-filters/packages/gamma.zip"));
        } else {
            filter->setFileURL(storage.servePackage("gamma", c.archive));
        }
        EXPECT_FALSE(download(filter));
        EXPECT_TRUE(fs::exists(low() / "gamma/11/normal/old.png"));
        EXPECT_FALSE(fs::exists(low() / "gamma/11/normal/a.png"));
        EXPECT_FALSE(fs::exists(low() / "delta"));
        // These are the places the climbing names would reach: gamma/../x.png ends in the
        // resolution folder itself, and ../x.png in the folder above it.
        EXPECT_FALSE(fs::exists(low() / "x.png"));
        EXPECT_FALSE(fs::exists(low().parent_path() / "x.png"));
        EXPECT_TRUE(leftovers(low()).empty());
        // A checked archive is deleted; an error page stays until the next attempt.
        if (!c.response) {
            EXPECT_FALSE(fs::exists(foundation::Sandbox::tmp() / "filters/gamma"));
        }
    }

    // The good archive replaces the previous package as a whole.
    EXPECT_TRUE(download(packaged("gamma", good)));
    // The old file has to go, which shows that the new package is swapped in and not merged into
    // the existing folder.
    EXPECT_FALSE(fs::exists(low() / "gamma/11/normal/old.png"));
    EXPECT_TRUE(fs::exists(low() / "gamma/11/normal/p0_thumb.png"));
    EXPECT_TRUE(leftovers(low()).empty());
}

TEST_F(FilterDownloadTest, NamesFromTheListMustBeOnePlainComponentAndURLsWeb) {
    // Joined to the resolution folder, an empty name or a single dot would mean the folder itself,
    // two dots its parent, and a/b a nested path. Each is refused by the validity check and by a
    // direct download.
    for (const char* name : {"", "..", "a/b", "."}) {
        SCOPED_TRACE(name);
        auto filter = LirvaneFilter::initWithDictionary(
            Json{{"download", 1}, {"directoryName", name}, {"fileURL", storage.url("/x.zip")}});
        EXPECT_FALSE(FiltersManager::hasValidPackage(*filter));
        EXPECT_FALSE(FiltersManager::sharedManager().isDownloadFilter(*filter));
        EXPECT_FALSE(download(filter));
    }
    // The name is fine here, so it is the URL's scheme that makes the package invalid. The
    // catalogue must then queue nothing.
    auto fileScheme = LirvaneFilter::initWithDictionary(
        Json{{"download", 1}, {"directoryName", "n"}, {"fileURL", "file:///etc/passwd"}});
    EXPECT_FALSE(FiltersManager::hasValidPackage(*fileScheme));
    FiltersManager::sharedManager().setFilters({fileScheme});
    FiltersManager::sharedManager().startDownloadAllFiltersWithProgress([](long, long) {});
    EXPECT_EQ(FiltersManager::sharedManager().filterDownloadQueue().operationCount(), 0u);
    // Covers the whole test: none of the refused entries, including those passed straight to the
    // download manager, may reach the network.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(FilterDownloadTest, AnUnreadablePictureGetsNoThumbnailAndTheRestGoOn) {
    // A PNG whose header claims 100000 × 100000 pixels.
    std::string hostile = testsupport::drawnPNG(4, 4, 9, 9, 9);
    // Writes a 32-bit value with its highest byte first, the byte order PNG uses.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            hostile[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    // In a PNG the header's type starts at byte 12, after the 8-byte signature and a 4-byte
    // length. The width follows at 16 and the height at 20.
    put32(16, 100000);
    put32(20, 100000);
    // The header's checksum has to be worked out again, or a decoder could reject the file for a
    // bad CRC before it ever looked at the size. It covers bytes 12 to 28, the 4 type bytes and 13
    // data bytes, and is stored at 29 with its bits inverted.
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(hostile[i]);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    put32(29, ~crc);
    ZipWriter zip;
    zip.addFile("delta/11/normal/huge.png", hostile);
    zip.addFile("delta/11/normal/junk.png", "not a picture");
    zip.addFile("delta/11/normal/fine.png", testsupport::drawnPNG(30, 30, 1, 2, 3));
    // A picture that cannot be decoded does not fail the package: the install succeeds and only
    // that picture's thumbnail is absent.
    EXPECT_TRUE(download(packaged("delta", zip.finish())));
    EXPECT_FALSE(fs::exists(low() / "delta/11/normal/huge_thumb.png"));
    EXPECT_FALSE(fs::exists(low() / "delta/11/normal/junk_thumb.png"));
    EXPECT_TRUE(fs::exists(low() / "delta/11/normal/fine_thumb.png"));
}

// The stored list is judged by its last entry alone, and true means the high-resolution folder.
// With 1280 × 1280 first and 720 × 960 last the answer is false; in the opposite order it is true.
TEST_F(FilterDownloadTest, TheLastResolutionDecidesTheFolder) {
    auto entry = [](const char* name, int w, int h) {
        return ArchiveValue(ArchiveValue::Dictionary{{"name", ArchiveValue(name)},
                                                     {"width", ArchiveValue::int64(w)},
                                                     {"height", ArchiveValue::int64(h)}});
    };
    struct Case {
        const char* label;
        std::optional<ArchiveValue::Array> list;
        bool high;
    };
    // Name and size have to agree for an entry to count as standard: 640 × 640 is standard as
    // aspect11, but the same size under another name selects the high folder.
    const std::vector<Case> cases = {
        {"none", std::nullopt, false},
        {"empty", ArchiveValue::Array{}, false},
        {"large square then standard tall",
         ArchiveValue::Array{entry("aspect11", 1280, 1280), entry("aspect34", 720, 960)}, false},
        {"standard tall then large square",
         ArchiveValue::Array{entry("aspect34", 720, 960), entry("aspect11", 1280, 1280)}, true},
        {"standard square", ArchiveValue::Array{entry("aspect11", 640, 640)}, false},
        {"other name at the square size", ArchiveValue::Array{entry("x", 640, 640)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // No stored value and an empty array are separate cases, so the first removes the key
        // instead of storing an empty list. Both give the low folder.
        if (c.list)
            UserDefaultManager::sharedManager().setArrayValue(*c.list, "download_resolution");
        else
            UserDefaultManager::sharedManager().removeObjectForKey("download_resolution");
        EXPECT_EQ(DownloadManager::checkResoultion(), c.high);
    }
}

TEST_F(FilterDownloadTest, DeletingPackagesKeepsToNamedFolders) {
    auto& manager = FiltersManager::sharedManager();
    auto named = LirvaneFilter::initWithDictionary(
        Json{{"directoryName", "alpha"}, {"incentiveFlg", 1}, {"newFlg", 1}});
    auto unnamed = LirvaneFilter::initWithDictionary(Json{{"incentiveFlg", 1}, {"newFlg", 1}});
    auto empty = LirvaneFilter::initWithDictionary(Json{{"directoryName", ""}, {"newFlg", 1}});
    auto other = LirvaneFilter::initWithDictionary(Json{{"directoryName", "beta"}, {"newFlg", 1}});
    manager.setFilters({named, unnamed, empty, other});
    // Packages are set up under both resolutions, because a deletion has to clear both whichever
    // one is in use.
    for (const auto& folder : {low(), high()}) {
        fs::create_directories(folder / "alpha");
        fs::create_directories(folder / "beta");
    }
    // Joining an empty name to the resolution folder gives that folder itself, so deleting without
    // a check would remove every package. The call must leave the folders alone and still clear
    // the new flag and save the list.
    FiltersManager::sharedManager().downloadManager()->deleteFilterImageData(empty);
    EXPECT_TRUE(fs::exists(low() / "beta"));
    EXPECT_TRUE(fs::exists(high() / "alpha"));
    EXPECT_EQ(empty->newsFlag(), 0);
    EXPECT_TRUE(fs::exists(FiltersManager::filePath()));

    // Goes by the incentive flag: alpha's folders are removed, and the filter without a directory
    // name only has its new flag cleared. Beta has no incentive flag and keeps both its folders
    // and its new flag.
    FiltersManager::sharedManager().downloadManager()->deleteFilterImageDataAllIncentiveFilter();
    EXPECT_FALSE(fs::exists(low() / "alpha"));
    EXPECT_FALSE(fs::exists(high() / "alpha"));
    EXPECT_TRUE(fs::exists(low() / "beta"));
    EXPECT_EQ(named->newsFlag(), 0);
    EXPECT_EQ(unnamed->newsFlag(), 0);
    EXPECT_EQ(other->newsFlag(), 1);
}

// The incentives live below the filters: they announce that the account left the
// membership, and what the shell joins at start-up deletes the pictures.
TEST_F(FilterDownloadTest, LeavingTheMembershipDeletesTheIncentivePicturesWhileJoined) {
    auto& manager = FiltersManager::sharedManager();
    auto incentive = LirvaneFilter::initWithDictionary(
        Json{{"directoryName", "alpha"}, {"incentiveFlg", 1}, {"newFlg", 1}});
    auto other = LirvaneFilter::initWithDictionary(Json{{"directoryName", "beta"}, {"newFlg", 1}});
    manager.setFilters({incentive, other});
    // A helper because the folders are needed twice: the first announcement deletes alpha, and the
    // second part needs it back to show that nothing happens.
    const auto makeFolders = [&] {
        for (const auto& folder : {low(), high()}) {
            fs::create_directories(folder / "alpha");
            fs::create_directories(folder / "beta");
        }
    };
    auto& account = LRVAccountManager::currentAccount();
    // The deletion depends on the account not being a member, so the test stops here if that does
    // not hold.
    ASSERT_FALSE(account.isSNSUser());
    auto& incentives = IncentiveDataManager::sharedManager();

    // Held by pointer so that the test can end the connections midway; the subscription lasts as
    // long as this object.
    auto connections = std::make_unique<LRVStartUpConnections>();
    makeFolders();
    // Other keys than the identities change nothing.
    incentives.userAccountDidUpdate(account, {"deviceToken"});
    EXPECT_TRUE(fs::exists(low() / "alpha"));
    // A changed identity key on an account that is no longer a member counts as leaving. The
    // connections react before this call returns, since the folders are checked straight away
    // without waiting.
    incentives.userAccountDidUpdate(account, {"SNSIdentifier"});
    EXPECT_FALSE(fs::exists(low() / "alpha"));
    EXPECT_FALSE(fs::exists(high() / "alpha"));
    EXPECT_TRUE(fs::exists(low() / "beta"));

    // Once the connections are gone nobody acts on the announcement.
    connections.reset();
    makeFolders();
    incentives.userAccountDidUpdate(account, {"twitterID"});
    EXPECT_TRUE(fs::exists(low() / "alpha"));
}

TEST_F(FilterDownloadTest, DigestHelpers) {
    const std::vector<std::uint8_t> data = {'a', 'b', 'c'};
    // The published MD5 test value for the text abc, so the helper is measured against the
    // standard and not against itself.
    EXPECT_EQ(FiltersManager::md5String(&data), "900150983cd24fb0d6963f7d28e17f72");
    // A null pointer gives no digest, which differs from the digest of empty data.
    EXPECT_FALSE(FiltersManager::md5String(nullptr));
    EXPECT_TRUE(FiltersManager::checkMD5Data(data, "900150983cd24fb0d6963f7d28e17f72"));
    // The expected digest has to be in lower case, which is why the upper-case archive case above
    // is refused.
    EXPECT_FALSE(FiltersManager::checkMD5Data(data, "900150983CD24FB0D6963F7D28E17F72"));
    // A missing digest fails the check and does not skip it, so a filter that comes without one
    // cannot be installed.
    EXPECT_FALSE(FiltersManager::checkMD5Data(data, std::nullopt));
}

}  // namespace
