#include <atomic>
#include <future>
#include <set>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "app/service/ImageCacheForFriendListManager.h"
#include "app/service/ImageCacheManager.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/security/Digest.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using foundation::FileManager;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// Encodes a square of one grey shade, so that the tests have real JPEG bytes that decode to a
// known size.
std::string jpegBytes(int size = 8, std::uint8_t shade = 120) {
    graphics::Image image(size, size);
    // A pixel takes four bytes with alpha last: bytes 0, 1 and 2 get the shade, and byte 3 gets
    // 255, which is opaque.
    for (std::size_t i = 0; i < image.pixels().size(); ++i)
        image.data()[i] = (i % 4 == 3) ? 255 : shade;
    auto bytes = graphics::encodeJPEG(image, 0.9);
    return std::string(bytes.begin(), bytes.end());
}

// What one fetch has reported so far. The callbacks share ownership of it, so a download that ends
// late still has a valid place to write to.
struct Fetch {
    int calls = 0;
    RemoteImageCache::ImagePtr image;
    std::optional<foundation::Error> error;
    std::vector<double> progress;
};

class ImageCacheManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    ImageCacheManager& cache() { return ImageCacheManager::sharedInstance(); }

    // Starts a fetch without running the loop, so the caller has to wait for calls to become 1. On
    // a hit the picture comes back through returned instead, and calls stays 0.
    std::shared_ptr<Fetch> fetch(const std::string& url,
                                 RemoteImageCache::ImagePtr* returned = nullptr) {
        auto f = std::make_shared<Fetch>();
        auto image = cache().imageWithURL(
            url, nullptr, [f](double fraction) { f->progress.push_back(fraction); },
            [f](RemoteImageCache::ImagePtr image, const std::optional<foundation::Error>& error) {
                ++f->calls;
                f->image = std::move(image);
                f->error = error;
            });
        // Written on a miss too, which replaces an earlier picture by null.
        if (returned)
            *returned = image;
        return f;
    }

    // Waits for the background writes of the cache.
    void settle() {
        // The background work is drained first, because it may post blocks to the main loop, which
        // then run in the second step.
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
    }

    // Makes a file last modified age seconds ago, so a file with age 600 is older than one with
    // 500. Pruning picks its files by this time.
    static void writeFile(const std::filesystem::path& path, std::size_t bytes, double age) {
        FileManager::writeToFile(std::string(bytes, 'x'), path, false);
        auto when = std::filesystem::file_time_type::clock::now() -
                    std::chrono::seconds(static_cast<long>(age));
        // Has to follow the write, which would itself set the time to now.
        std::filesystem::last_write_time(path, when);
    }
};

// While a person rests the memory keeps only the pictures something shows (the files keep the
// others, and a later look decodes them again).
TEST_F(ImageCacheManagerTest, APictureNothingShowsIsLetGoAtARest) {
    service.route("GET", "/shown.jpg", CannedResponse::text(jpegBytes(8, 40), "image/jpeg"));
    service.route("GET", "/seen.jpg", CannedResponse::text(jpegBytes(8, 200), "image/jpeg"));
    auto shown = fetch(service.url("/shown.jpg"));
    auto seen = fetch(service.url("/seen.jpg"));
    ASSERT_TRUE(runUntil([&] { return shown->calls == 1 && seen->calls == 1; }));
    ASSERT_TRUE(shown->image && seen->image);
    // Both files have to be on disk before the memory lets go, or the last look at /seen.jpg would
    // have nothing to decode.
    settle();
    // A view shows a copy of the first, sharing its pixels; nothing holds the second.
    graphics::Image onScreen = *shown->image;
    // With the test's own references gone, the pixels shared with onScreen are what still marks
    // the first picture as in use.
    shown->image.reset();
    seen->image.reset();
    EXPECT_EQ(cache().memoryCount(), 2u);
    foundation::MemoryAtRest::giveBack();
    EXPECT_EQ(cache().memoryCount(), 1u);
    RemoteImageCache::ImagePtr again;
    fetch(service.url("/shown.jpg"), &again);
    ASSERT_TRUE(again) << "the picture shown stays in memory";
    // The returned pointer and the copy on screen both have to go before giveBack() can drop the
    // last entry.
    again.reset();
    onScreen = graphics::Image();
    foundation::MemoryAtRest::giveBack();
    EXPECT_EQ(cache().memoryCount(), 0u);
    // Read from its file at the next look, without a download.
    EXPECT_TRUE(cache().cachedImageWithURL(service.url("/seen.jpg")));
    EXPECT_EQ(service.requestCount(), 2u);
}

TEST_F(ImageCacheManagerTest, KeysAndFiles) {
    auto key = *ImageCacheManager::keyForURL("http://example.com/a.png");
    EXPECT_EQ(key, security::Digest::md5Hex("http://example.com/a.png", security::HexCase::Upper));
    // The first two hex digits of the key name the subfolder, which spreads the files over 256
    // folders. The friend-list cache below has no such level.
    EXPECT_EQ(cache().pathForKey(key),
              foundation::Sandbox::caches() / ".contents" / key.substr(0, 2) / key);
    // A missing or empty URL has no key, so the result has to be checked before it is
    // dereferenced.
    EXPECT_FALSE(ImageCacheManager::keyForURL(""));
    EXPECT_FALSE(ImageCacheManager::keyForURL(std::nullopt));
    EXPECT_EQ(ImageCacheForFriendListManager::sharedInstance().pathForKey(key),
              foundation::Sandbox::caches() / ".friendList" / key);
}

TEST_F(ImageCacheManagerTest, MissDownloadsAndAHitAnswersAtOnce) {
    const std::string body = jpegBytes();
    service.route("GET", "/icon.jpg", CannedResponse::text(body, "image/jpeg"));
    const std::string url = service.url("/icon.jpg");
    RemoteImageCache::ImagePtr returned;
    // Both fetches start before the loop runs, so the second cannot find the first one's picture
    // and misses as well.
    auto first = fetch(url, &returned);
    auto second = fetch(url);
    EXPECT_FALSE(returned);
    ASSERT_TRUE(runUntil([&] { return first->calls == 1 && second->calls == 1; }));
    EXPECT_EQ(service.requestCount(), 2u) << "each miss queues its own download";
    ASSERT_TRUE(first->image);
    EXPECT_EQ(first->image->width(), 8);
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(first->progress.empty());
    EXPECT_DOUBLE_EQ(first->progress.back(), 1.0);

    // A hit is handed over as the return value alone: even when the loop has gone quiet, the
    // completion has not run and no third request was sent.
    auto third = fetch(url, &returned);
    EXPECT_TRUE(returned);
    runUntilQuiet();
    EXPECT_EQ(third->calls, 0);
    EXPECT_EQ(service.requestCount(), 2u);

    // From disk after the memory is emptied, and kept as the bytes downloaded.
    settle();
    auto path = cache().pathForKey(*ImageCacheManager::keyForURL(url));
    auto stored = FileManager::contentsAtPath(path);
    ASSERT_TRUE(stored);
    // Compared byte for byte: encoding the decoded picture again could give other bytes, since
    // JPEG is lossy.
    EXPECT_EQ(std::string(stored->begin(), stored->end()), body);
    cache().clearMemoryCache();
    EXPECT_EQ(cache().memoryCount(), 0u);
    EXPECT_TRUE(cache().cachedImageWithURL(url));
    // The look that read the file has put the picture back into memory.
    EXPECT_EQ(cache().memoryCount(), 1u);

    // Has to clear the memory entry as well as the file, or the look below would still find the
    // picture.
    cache().deleteImageWithURL(url);
    EXPECT_FALSE(FileManager::fileExistsAtPath(path));
    EXPECT_FALSE(cache().cachedImageWithURL(url));
}

TEST_F(ImageCacheManagerTest, FailuresStoreNothing) {
    service.route("GET", "/page", CannedResponse::text("<html>hello</html>", "text/html"));
    service.route("GET", "/missing", CannedResponse::text("no", "text/plain", 404));
    auto page = fetch(service.url("/page"));
    auto missing = fetch(service.url("/missing"));
    ASSERT_TRUE(runUntil([&] { return page->calls == 1 && missing->calls == 1; }));
    // A successful answer that is no picture gives the cache's own error, with code 0 and no user
    // info. The 404 below arrives with an error of another domain.
    ASSERT_TRUE(page->error);
    EXPECT_EQ(page->error->domain, "ImageCacheErrorDomain");
    EXPECT_EQ(page->error->code, 0);
    EXPECT_TRUE(page->error->userInfo().empty());
    EXPECT_FALSE(page->image);
    ASSERT_TRUE(missing->error);
    EXPECT_NE(missing->error->domain, "ImageCacheErrorDomain");
    // Leaves time for a write, had one been queued, so that the two misses below show that nothing
    // was stored.
    settle();
    EXPECT_FALSE(cache().cachedImageWithURL(service.url("/page")));
    EXPECT_FALSE(cache().cachedImageWithURL(service.url("/missing")));
}

TEST_F(ImageCacheManagerTest, NoURLGivesTheDefaultImageAndNothingElse) {
    auto fallback = std::make_shared<const graphics::Image>(2, 2);
    bool called = false;
    // Shared pointers compare by address, so this asks for the very object passed in, not for an
    // equal picture.
    EXPECT_EQ(cache().imageWithURL("", fallback, [&](auto, const auto&) { called = true; }),
              fallback);
    EXPECT_EQ(
        cache().imageWithURL(std::nullopt, fallback, [&](auto, const auto&) { called = true; }),
        fallback);
    EXPECT_FALSE(called);
    // The count goes up with each download queued; 0 shows that none was.
    EXPECT_EQ(cache().cacheCount(), 0);
}

TEST_F(ImageCacheManagerTest, CacheFileThatDoesNotDecodeIsAMissAndIsDeleted) {
    const std::string url = "http://127.0.0.1:1/x.jpg";
    auto path = cache().pathForKey(*ImageCacheManager::keyForURL(url));
    // The first 40 bytes of a JPEG begin correctly but hold no whole picture.
    ASSERT_TRUE(FileManager::writeToFile(jpegBytes().substr(0, 40), path, true));
    EXPECT_FALSE(cache().cachedImageWithURL(url));
    EXPECT_FALSE(FileManager::fileExistsAtPath(path));
}

TEST_F(ImageCacheManagerTest, TheHundredthDownloadAcrossARestartPrunes) {
    // Answers of 404 store nothing, so the size of the folder comes from the old files alone.
    service.route("GET", "/i/*", CannedResponse::text("not an image", "text/plain", 404));
    // Old files over the limit, to see the pruning happen.
    auto folder = cache().cacheFolder();
    // Twelve files of 1 MiB each are 2 MiB over the limit.
    for (int i = 0; i < 12; ++i)
        writeFile(folder / "0A" / ("OLD" + std::to_string(i)), 1024 * 1024, 1000 + i);
    for (int i = 0; i < 60; ++i)
        fetch(service.url("/i/" + std::to_string(i)));
    // The loop has not run yet, so the count must rise when a download is queued, not when it
    // ends.
    EXPECT_EQ(cache().cacheCount(), 60);
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("cacheImageCount"), 60);

    // A new launch keeps the count.
    foundation::Shared<ImageCacheManager>::reset();
    // The new instance starts from the stored 60, and 39 more fetches bring it to 99, one short of
    // pruning.
    for (int i = 60; i < 99; ++i)
        fetch(service.url("/i/" + std::to_string(i)));
    EXPECT_EQ(cache().cacheCount(), 99);
    settle();
    EXPECT_GT(RemoteImageCache::folderSize(folder), RemoteImageCache::kDiskSizeLimit);
    // The hundredth fetch sets the stored count to 0 at once. The files are deleted in the
    // background, hence the settle() before the size is checked.
    fetch(service.url("/i/99"));
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("cacheImageCount"), 0);
    settle();
    EXPECT_LE(RemoteImageCache::folderSize(folder), RemoteImageCache::kDiskSizeLimit);
    cache().downloadQueue().cancelAllOperations();
}

TEST_F(ImageCacheManagerTest, PruningKeepsTheNewestWithinTenMebibytes) {
    auto folder = cache().cacheFolder();
    const std::size_t MiB = 1024 * 1024;
    // 9 MiB: nothing goes.
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    for (int i = 0; i < 9; ++i)
        writeFile(folder / "1B" / ("F" + std::to_string(i)), MiB, 100 - i);
    LIRVANE_GCC12_STRING_BOUNDS_END
    cache().deleteOldCacheFiles();
    EXPECT_EQ(FileManager::filesWithAttributesAtPath(folder).size(), 9u);
    // 12 MiB: the three oldest go (F9 is the newest, then F0 … F8 older and older,
    // then G0 and G1 oldest).
    writeFile(folder / "1B" / "F9", MiB, 1);
    // The ages are 1 for F9, 92 to 100 for F8 to F0, then 500 and 600 for G0 and G1, so the two G
    // files are the first to go.
    writeFile(folder / "2C" / "G0", MiB, 500);
    writeFile(folder / "2C" / "G1", MiB, 600);
    cache().deleteOldCacheFiles();
    // Twelve files less G1 and G0 leave exactly 10 MiB: pruning stops as soon as the limit is met,
    // not below it.
    EXPECT_EQ(RemoteImageCache::folderSize(folder), 10 * MiB);
    EXPECT_FALSE(FileManager::fileExistsAtPath(folder / "2C" / "G1"));
    EXPECT_FALSE(FileManager::fileExistsAtPath(folder / "2C" / "G0"));
    EXPECT_TRUE(FileManager::fileExistsAtPath(folder / "1B" / "F8"));
    EXPECT_TRUE(FileManager::fileExistsAtPath(folder / "1B" / "F9"));
}

TEST_F(ImageCacheManagerTest, WipeLeavesTheEmptyFolders) {
    service.route("GET", "/icon.jpg", CannedResponse::text(jpegBytes(), "image/jpeg"));
    auto f = fetch(service.url("/icon.jpg"));
    ASSERT_TRUE(runUntil([&] { return f->calls == 1; }));
    // The file has to be written by now, or the wipe would have nothing on disk to remove.
    settle();
    cache().deleteAllCacheFiles();
    EXPECT_EQ(cache().memoryCount(), 0u);
    auto entries = FileManager::contentsOfDirectoryAtPath(cache().cacheFolder());
    ASSERT_TRUE(entries);
    // Two hex digits give 16 × 16 = 256 names, from 00 to FF.
    EXPECT_EQ(entries->size(), 256u);
    for (const auto& entry : *entries)
        EXPECT_TRUE(entry.isDirectory);
    EXPECT_TRUE(FileManager::filesWithAttributesAtPath(cache().cacheFolder()).empty());
    EXPECT_TRUE(FileManager::fileExistsAtPath(cache().cacheFolder() / "00"));
    EXPECT_TRUE(FileManager::fileExistsAtPath(cache().cacheFolder() / "FF"));
}

TEST_F(ImageCacheManagerTest, WipeDropsAWriteQueuedBeforeIt) {
    const std::string url = "http://h/held.jpg";
    const auto path = cache().pathForKey(*ImageCacheManager::keyForURL(url));
    // Holds the write queue until the wipe has cancelled the write queued behind the hold,
    // or has returned without doing so.
    std::promise<std::shared_ptr<foundation::Operation>> queued;
    std::atomic<bool> wiped{false};
    // The future is shared because the lambda holds it as a const member, and get() of a plain
    // std::future is not const.
    cache().writeQueue().addOperationWithBlock([write = queued.get_future().share(), &wiped] {
        // Blocks until the test hands over the queued write, which keeps the queue occupied while
        // storeImage() adds to it.
        const auto& op = write.get();
        while (!(op && op->isCancelled()) && !wiped.load())
            std::this_thread::yield();
    });
    cache().storeImage(std::make_shared<const graphics::Image>(8, 8), jpegBytes(), url);
    auto operations = cache().writeQueue().operations();
    // The hold and the write waiting behind it.
    EXPECT_EQ(operations.size(), 2u);
    // The expectation above does not end the test, so another count passes null, and the hold then
    // waits for wiped alone.
    queued.set_value(operations.size() == 2 ? operations.back() : nullptr);
    cache().deleteAllCacheFiles();
    wiped = true;
    // Lets a write that was not cancelled finish first, so that the check for the file cannot come
    // too early.
    cache().writeQueue().waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(FileManager::fileExistsAtPath(path));
    EXPECT_FALSE(cache().cachedImageWithURL(url));
}

TEST_F(ImageCacheManagerTest, MakingTheFoldersAgainMakesTheMissingOnesAndKeepsTheRest) {
    auto folder = cache().cacheFolder();
    FileManager::removeItemAtPath(folder / "7E");
    FileManager::removeItemAtPath(folder / "A0");
    writeFile(folder / "A1" / "kept", 3, 0);
    // A plain file now stands where the folder FF belongs, beside two missing folders and one that
    // has a file in it.
    FileManager::removeItemAtPath(folder / "FF");
    FileManager::writeToFile(std::string("a file"), folder / "FF", false);
    cache().createDirectories();
    auto entries = FileManager::contentsOfDirectoryAtPath(folder);
    ASSERT_TRUE(entries);
    std::set<std::string> names;
    for (const auto& entry : *entries) {
        names.insert(entry.name);
        // FF is still the plain file: making the folders again does not replace what already has
        // the name.
        EXPECT_EQ(entry.isDirectory, entry.name != "FF") << entry.name;
    }
    std::set<std::string> expected;
    const char digits[] = "0123456789ABCDEF";
    // The view is cut to 16 characters, because looping over the array itself would also visit its
    // terminating zero.
    for (char high : std::string_view(digits, 16)) {
        for (char low : std::string_view(digits, 16))
            expected.insert({high, low});
    }
    EXPECT_EQ(names, expected);
    // A missing file counts as size 0 here and fails the comparison, instead of dereferencing an
    // empty optional.
    EXPECT_EQ(FileManager::contentsAtPath(folder / "A1" / "kept")
                  .value_or(std::vector<std::uint8_t>{})
                  .size(),
              3u);
    EXPECT_EQ(
        FileManager::contentsAtPath(folder / "FF").value_or(std::vector<std::uint8_t>{}).size(),
        6u);
}

TEST_F(ImageCacheManagerTest, MemoryHoldsTheTwentyUsedLast) {
    // Twenty-five different URLs against room for twenty, so five pictures have to go.
    for (int i = 0; i < 25; ++i) {
        cache().storeImage(std::make_shared<const graphics::Image>(1, 1), "",
                           "http://h/" + std::to_string(i));
    }
    EXPECT_EQ(cache().memoryCount(), 20u);
}

TEST_F(ImageCacheManagerTest, FriendListFetchAlwaysDownloadsAgain) {
    auto& friends = ImageCacheForFriendListManager::sharedInstance();
    service.route("GET", "/f.jpg", CannedResponse::text(jpegBytes(), "image/jpeg"));
    const std::string url = service.url("/f.jpg");
    int calls = 0;
    auto now = friends.imageForFriendListWithURL(url, [&](auto image, const auto&) {
        EXPECT_TRUE(image);
        ++calls;
    });
    EXPECT_FALSE(now);
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    // The picture is in memory by now and is returned at once, yet a download follows and runs the
    // completion too. That is the difference from the main cache, where a hit ends the matter.
    now = friends.imageForFriendListWithURL(url, [&](auto, const auto&) { ++calls; });
    EXPECT_TRUE(now);
    ASSERT_TRUE(runUntil([&] { return calls == 2; }));
    EXPECT_EQ(service.requestCount(), 2u);
    // This call takes no completion, so the third request is the sign to wait for. It counts as a
    // download like the other two.
    friends.imageForFriendListNoneSyncWithURL(url);
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 3; }));
    EXPECT_EQ(friends.cacheCount(), 3);
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("friendListCacheImageCount"), 3);
    settle();
    EXPECT_TRUE(
        FileManager::fileExistsAtPath(friends.pathForKey(*RemoteImageCache::keyForURL(url))));
}

}  // namespace
