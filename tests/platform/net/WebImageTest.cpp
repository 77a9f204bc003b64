/*
 * Runs the shared image manager, its cache and the prefetcher against the fixture's canned HTTP
 * service and counts the requests that reach it. A load is answered from memory, from disk or by a
 * download, and the completion built by record notes the outcome in a shared Load. Answers that do
 * not come from memory arrive later, so the tests spin the run loop with runUntil before they read
 * a Load. The eviction tests need no service: they build their own WebImageCache in a sandbox
 * directory and check what it drops by count, by bytes and at rest. Shared objects and settings
 * are changed along the way, so the order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/WebImageCache.h"
#include "platform/net/WebImageManager.h"
#include "platform/net/WebImagePrefetcher.h"

using testsupport::CannedResponse;

namespace nettest {
namespace {

// Paints every pixel the same colour and returns the encoded PNG as a string, ready to be a
// response body. The red value marks a picture: PNG is lossless, so a test can read it back from
// pixel (0, 0) to tell which response it got.
std::string pngBytes(int width, int height, std::uint8_t red) {
    graphics::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = red;
            p[1] = 20;
            p[2] = 30;
            p[3] = 255;
        }
    }
    auto bytes = graphics::encodePNG(image);
    return std::string(bytes.begin(), bytes.end());
}

// The outcome of one load as its completion saw it. A calls count of 0 means no answer yet, which
// is how the tests detect a cancelled load.
struct Load {
    int calls = 0;
    net::ImagePtr image;
    std::optional<foundation::Error> error;
    net::WebImageCacheType type = net::WebImageCacheType::None;
};

class WebImageTest : public NetFixture {
  protected:
    // Builds a completion that holds the Load by shared pointer, so an answer that comes late
    // still writes to live memory. A further call overwrites the image, error and type, and only
    // calls adds up, which shows an unexpected second answer.
    net::WebImageManager::Completed record(std::shared_ptr<Load> load) {
        return [load](const net::ImagePtr& image, const std::optional<foundation::Error>& error,
                      net::WebImageCacheType type, const std::string&) {
            ++load->calls;
            load->image = image;
            load->error = error;
            load->type = type;
        };
    }

    // Starts a load and spins the run loop until its first answer. The wait is checked with EXPECT
    // because ASSERT needs a function returning void, so after a timeout the caller gets a Load
    // with calls still 0 and has to check its fields before using them.
    std::shared_ptr<Load> loadAndWait(const std::string& url, unsigned options = 0,
                                      net::WebImageTarget target = {}) {
        auto load = std::make_shared<Load>();
        auto& m = net::WebImageManager::sharedManager();
        // A target without an object means the caller wants no tie to a view. Such a load takes
        // the plain download call, where no later load can replace it.
        if (target.object) {
            m.loadImage(target, url, options, nullptr, record(load));
        } else {
            m.downloadImageWithURL(url, options, nullptr, record(load));
        }
        EXPECT_TRUE(runUntil([&] { return load->calls > 0; }));
        return load;
    }

    // The standard small response, 3 by 2 pixels. Tests rely on that size, both for the dimensions
    // and for the six pixels of the size limit.
    CannedResponse png(std::uint8_t red = 200) {
        return CannedResponse::text(pngBytes(3, 2, red), "image/png");
    }
};

TEST_F(WebImageTest, ADownloadedPictureIsAnsweredFromMemoryThenFromDisk) {
    service.route("GET", "/icon.png", png());
    std::string url = service.url("/icon.png");
    auto& m = net::WebImageManager::sharedManager();

    auto first = loadAndWait(url);
    ASSERT_TRUE(first->image);
    EXPECT_EQ(first->type, net::WebImageCacheType::None);
    EXPECT_EQ(first->image->width(), 3);
    EXPECT_EQ(first->image->height(), 2);
    EXPECT_EQ(first->image->pixel(0, 0)[0], 200);

    // A memory hit answers before the call returns.
    auto second = std::make_shared<Load>();
    m.downloadImageWithURL(url, 0, nullptr, record(second));
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(second->type, net::WebImageCacheType::Memory);
    // Pointer equality: a memory hit hands out the very object the first load produced, not a copy
    // or a second decoding.
    EXPECT_EQ(second->image, first->image);

    m.imageCache().clearMemory();
    // The disk copy may be written after the completion has run. Without this wait the third load
    // could find neither copy and download again.
    ASSERT_TRUE(runUntil([&] { return m.imageCache().diskImageExistsWithKey(url); }));
    auto third = loadAndWait(url);
    EXPECT_EQ(third->type, net::WebImageCacheType::Disk);
    ASSERT_TRUE(third->image);
    // The picture from disk was decoded anew, so its pixels are compared and not its pointer.
    EXPECT_EQ(third->image->pixels(), first->image->pixels());
    EXPECT_EQ(service.requestCount(), 1u);
    // A disk hit also puts the picture back into memory, under the URL itself as the key.
    EXPECT_EQ(m.imageCache().imageFromMemoryCacheForKey(url), third->image);
}

TEST_F(WebImageTest, ClearingMemoryAndDiskMakesTheNextLoadDownloadAgain) {
    service.route("GET", "/a.png", png());
    std::string url = service.url("/a.png");
    auto& m = net::WebImageManager::sharedManager();
    loadAndWait(url);
    auto& cache = m.imageCache();
    // Waits for the disk copy, so that clearDisk really has something to remove and the checks
    // after it prove something.
    ASSERT_TRUE(runUntil([&] { return cache.diskImageExistsWithKey(url); }));
    EXPECT_TRUE(m.cachedImageExistsForURL(url));
    cache.clearMemory();
    cache.clearDisk();
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey(url));
    EXPECT_FALSE(cache.imageFromDiskCacheForKey(url));
    EXPECT_FALSE(m.cachedImageExistsForURL(url));
    // Clearing empties the cache directory but leaves it standing.
    EXPECT_TRUE(std::filesystem::is_directory(cache.diskCachePath()));
    auto again = loadAndWait(url);
    EXPECT_EQ(again->type, net::WebImageCacheType::None);
    // Two requests: the first load and the one after clearing. A copy left in either place would
    // have kept the count at 1.
    EXPECT_EQ(service.requestCount(), 2u);
}

TEST_F(WebImageTest, ANewLoadOnTheSameTargetCancelsTheEarlierOne) {
    CannedResponse slow = png(10);
    // Far longer than the test runs, so the slow picture stays in flight and only cancelling can
    // end its load.
    slow.delaySeconds = 60;
    service.route("GET", "/slow.png", slow);
    service.route("GET", "/fast.png", png(99));
    auto& m = net::WebImageManager::sharedManager();
    // Only the address of this variable matters: a target is an object pointer with a slot number,
    // and the pair identifies it.
    int view = 0;
    net::WebImageTarget target{&view, 0};
    auto earlier = std::make_shared<Load>();
    m.loadImage(target, service.url("/slow.png"), 0, nullptr, record(earlier));
    // Lets the slow request reach the service first, so the next load has to cancel one that is
    // already running.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    auto later = loadAndWait(service.url("/fast.png"), 0, target);
    ASSERT_TRUE(later->image);
    EXPECT_EQ(later->image->pixel(0, 0)[0], 99);
    // Gives a completion that was already queued its chance to run. Without it, a wrongly
    // delivered answer could go unnoticed by the check below.
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(earlier->calls, 0);

    // Another slot of the same view is another target.
    auto other = std::make_shared<Load>();
    m.loadImage({&view, 1}, service.url("/slow.png"), 0, nullptr, record(other));
    // Replaces the load of slot 0 only. The Load of the fast picture is used again, so its count
    // goes from 1 to 2.
    m.loadImage({&view, 0}, service.url("/fast.png"), 0, nullptr, record(later));
    EXPECT_EQ(later->calls, 2);  // from memory, at once
    // Slot 1 was untouched by the load in slot 0 and is cancelled by name here. Its completion
    // must stay silent too.
    m.cancelCurrentImageLoad({&view, 1});
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(other->calls, 0);
}

TEST_F(WebImageTest, ProgressIsReported) {
    CannedResponse big = CannedResponse::text(pngBytes(200, 200, 1), "image/png");
    // Sends the body in pieces of 512 bytes, so that progress can be reported along the way.
    big.chunkSize = 512;
    service.route("GET", "/big.png", big);
    std::int64_t lastReceived = 0;
    std::int64_t lastExpected = 0;
    auto load = std::make_shared<Load>();
    net::WebImageManager::sharedManager().downloadImageWithURL(
        service.url("/big.png"), 0,
        [&](std::int64_t received, std::int64_t expected) {
            lastReceived = received;
            lastExpected = expected;
        },
        record(load));
    ASSERT_TRUE(runUntil([&] { return load->calls > 0; }));
    ASSERT_TRUE(load->image);
    // The last report has to cover the whole body, and the expected size has to equal it as well.
    // Both are counted in encoded bytes, not in pixels.
    EXPECT_EQ(lastReceived, static_cast<std::int64_t>(big.body.size()));
    EXPECT_EQ(lastExpected, static_cast<std::int64_t>(big.body.size()));
}

TEST_F(WebImageTest, FailedURLsAreOnlyRetriedWhenAsked) {
    service.route("GET", "/page.html", CannedResponse::text("<html></html>", "text/html"));
    service.route("GET", "/missing.png", CannedResponse::text("no", "text/plain", 404));
    std::string page = service.url("/page.html");
    auto notAPicture = loadAndWait(page);
    ASSERT_TRUE(notAPicture->error);
    // The page arrives with a good status but is no picture, so it fails in decoding. The 404
    // below fails on its status, which gives a different code.
    EXPECT_EQ(notAPicture->error->code, foundation::kURLErrorCannotDecodeContentData);
    EXPECT_FALSE(notAPicture->image);
    auto missing = loadAndWait(service.url("/missing.png"));
    ASSERT_TRUE(missing->error);
    EXPECT_EQ(missing->error->code, foundation::kURLErrorBadServerResponse);
    EXPECT_EQ(service.requestCount(), 2u);

    // The failed URL is remembered: the load ends in an error at once and the request count stays
    // at 2.
    auto skipped = loadAndWait(page);
    ASSERT_TRUE(skipped->error);
    EXPECT_EQ(service.requestCount(), 2u);
    // The retry option sets the remembered failure aside, so a third request goes out. The answer
    // is still no picture, and the load fails again.
    auto retried = loadAndWait(page, net::WebImageRetryFailed);
    ASSERT_TRUE(retried->error);
    EXPECT_EQ(service.requestCount(), 3u);
    // An empty URL is answered through the completion as well, with an error, so callers need no
    // check of their own before loading.
    auto empty = loadAndWait("");
    ASSERT_TRUE(empty->error);
}

TEST_F(WebImageTest, DownloadsAreLimitedInNumber) {
    CannedResponse slow = png();
    slow.delaySeconds = 60;
    service.route("GET", "/slow/*", slow);
    auto& m = net::WebImageManager::sharedManager();
    m.setMaxConcurrentDownloads(2);
    std::vector<std::shared_ptr<net::WebImageOperation>> ops;
    for (int i = 0; i < 5; ++i) {
        // No completion is passed: this test looks only at how many requests reach the service.
        ops.push_back(
            m.downloadImageWithURL(service.url("/slow/" + std::to_string(i)), 0, nullptr, nullptr));
    }
    // Of the five loads two may run at a time. The other three wait in the queue, and the 60
    // second delay keeps the first two from finishing.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 2; }));
    ops[0]->cancel();
    // Cancelling a running load frees its place and the next in the queue starts: two requests
    // before, three now.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 3; }));
    EXPECT_EQ(service.requestCount(), 3u);
    // Ends the four loads that are left, so that none of them outlasts the test.
    m.cancelAll();
}

TEST_F(WebImageTest, PrefetchingFillsTheCache) {
    service.route("GET", "/p/*", png());
    // The exact path wins over the wildcard above it, so of the four URLs only this one fails.
    service.route("GET", "/p/bad", CannedResponse::text("no", "text/plain", 500));
    std::vector<std::string> urls = {service.url("/p/1"), service.url("/p/2"),
                                     service.url("/p/bad"), service.url("/p/3")};
    auto& prefetcher = net::WebImagePrefetcher::sharedImagePrefetcher();
    prefetcher.setMaxConcurrentDownloads(2);
    // Each report is packed into one number, finished times ten plus total: 14 means one of four
    // is done.
    std::vector<std::size_t> progress;
    std::optional<std::pair<std::size_t, std::size_t>> done;
    prefetcher.prefetchURLs(
        urls,
        [&](std::size_t finished, std::size_t total) { progress.push_back(finished * 10 + total); },
        [&](std::size_t finished, std::size_t skipped) {
            done = {finished, skipped};
        });
    ASSERT_TRUE(runUntil([&] { return done.has_value(); }));
    // The first number counts the failed URL as finished, and the second says how many of those
    // failed. Four URLs with one failure therefore give {4, 1}.
    EXPECT_EQ(*done, (std::pair<std::size_t, std::size_t>{4, 1}));
    // One report for each URL, the failed one included, with the finished count rising by one each
    // time.
    EXPECT_EQ(progress, (std::vector<std::size_t>{14, 24, 34, 44}));
    auto& cache = net::WebImageManager::sharedManager().imageCache();
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey(urls[0]));
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey(urls[3]));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey(urls[2]));

    // The failed one is skipped without a request, unless retrying is asked for.
    std::size_t before = service.requestCount();
    // Has to be emptied before each new run, or the wait below would end at once on the result of
    // the previous one.
    done.reset();
    prefetcher.prefetchURLs({urls[2]}, nullptr, [&](std::size_t f, std::size_t s) {
        done = {f, s};
    });
    ASSERT_TRUE(runUntil([&] { return done.has_value(); }));
    EXPECT_EQ(service.requestCount(), before);
    done.reset();
    // The options stay with the prefetcher for the runs that follow. With the retry flag the
    // remembered failure no longer counts, so exactly one more request goes out.
    prefetcher.setOptions(net::WebImageLowPriority | net::WebImageRetryFailed);
    prefetcher.prefetchURLs({urls[2]}, nullptr, [&](std::size_t f, std::size_t s) {
        done = {f, s};
    });
    ASSERT_TRUE(runUntil([&] { return done.has_value(); }));
    EXPECT_EQ(service.requestCount(), before + 1);
}

TEST_F(WebImageTest, LoadsInFlightEndSilentlyWhenTheLoaderGoesAway) {
    CannedResponse slow = png();
    slow.delaySeconds = 60;
    service.route("GET", "/slow.png", slow);
    service.route("GET", "/fast.png", png());
    auto slowLoad = std::make_shared<Load>();
    auto fastLoad = std::make_shared<Load>();
    auto emptyLoad = std::make_shared<Load>();
    auto& m = net::WebImageManager::sharedManager();
    m.downloadImageWithURL(service.url("/slow.png"), 0, nullptr, record(slowLoad));
    m.downloadImageWithURL(service.url("/fast.png"), 0, nullptr, record(fastLoad));
    // Both requests are at the service before the teardown starts, so the loader goes away with
    // real work in flight.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 2; }));
    m.downloadImageWithURL("", 0, nullptr, record(emptyLoad));  // its answer is still queued
    // The shared manager goes away here, so m must not be used past this line.
    foundation::resetSharedInstances();
    // The order matters: background work is allowed to finish first, since it may still queue
    // something for the main loop, and then the main loop runs whatever is queued.
    foundation::dispatch::waitForGlobalIdle();
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(slowLoad->calls + emptyLoad->calls, 0);
    // The fast picture may have been delivered before the reset or lost with it. Both are fine,
    // but a second answer is not.
    EXPECT_LE(fastLoad->calls, 1);
}

TEST_F(WebImageTest, TheMemoryCacheDropsTheLeastRecentlyUsed) {
    net::WebImageCache cache(sandbox() / "cache-test");
    cache.setMaxMemoryCountLimit(2);
    auto image = std::make_shared<const graphics::Image>(1, 1);
    cache.storeImage(image, "", "a", false);
    cache.storeImage(image, "", "b", false);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("a"));  // "a" is now the most recent
    // With a limit of two the third picture pushes one out. The lookup above made "a" newer than
    // "b", so "b" goes although it was stored later.
    cache.storeImage(image, "", "c", false);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("a"));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("b"));
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("c"));
    EXPECT_EQ(cache.memoryCount(), 2u);
    cache.removeImageForKey("a");
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("a"));
}

TEST_F(WebImageTest, TheMemoryCacheIsBoundedByTheBytesOfItsPictures) {
    net::WebImageCache cache(sandbox() / "cost-test");
    auto small = std::make_shared<const graphics::Image>(10, 10);
    const std::size_t cost = net::WebImageCache::costOf(*small);
    // Room for two and a half pictures: two fit and a third does not, whatever the exact cost of
    // one is.
    cache.setMaxMemoryCost(cost * 2 + cost / 2);
    cache.storeImage(small, "", "a", false);
    cache.storeImage(small, "", "b", false);
    EXPECT_EQ(cache.memoryCost(), 2 * cost);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("a"));  // "a" is now the most recent
    // Three pictures would cost three times the unit against a limit of two and a half, so the
    // least recently used one, "b", goes and the cost returns to two units.
    cache.storeImage(small, "", "c", false);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("a"));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("b"));
    EXPECT_EQ(cache.memoryCost(), 2 * cost);
    // A picture dearer than the whole cache is not kept, and pushes nothing out.
    cache.storeImage(std::make_shared<const graphics::Image>(100, 100), "", "big", false);
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("big"));
    EXPECT_EQ(cache.memoryCount(), 2u);
    cache.removeImageForKey("a");
    // Removing a picture has to take its cost off the total, or the cache would slowly fill with
    // bytes it no longer holds.
    EXPECT_EQ(cache.memoryCost(), cost);
    cache.clearMemory();
    EXPECT_EQ(cache.memoryCost(), 0u);
}

// At rest the memory cache keeps, of the pictures nothing else holds, only the most recently
// used few, counted in bytes (the bound itself, and one byte short of it); a picture a view
// shows (a copy of it) or someone still holds stays whatever it costs.
TEST_F(WebImageTest, AtRestOnlyTheLatestPicturesShownNowhereStayInMemory) {
    net::WebImageCache cache(sandbox() / "rest-test");
    auto picture = [] { return std::make_shared<const graphics::Image>(10, 10); };
    const std::size_t cost = net::WebImageCache::costOf(*picture());
    // Stays alive through this pointer, which shares ownership of the very object in the cache.
    auto held = picture();
    // Stands for the copy a view shows. The cached object is a separate copy with no other owner,
    // so a count of its owners alone would not reveal that the picture is in use.
    const graphics::Image shown = *picture();
    cache.storeImage(held, "", "held", false);
    cache.storeImage(std::make_shared<const graphics::Image>(shown), "", "shown", false);
    for (const char* key : {"a", "b", "c"})
        cache.storeImage(picture(), "", key, false);
    // The most recent first: c, b, a, shown, held.
    EXPECT_EQ(cache.releaseUnheldImages(2 * cost), cost);
    EXPECT_EQ(cache.memoryCount(), 4u);
    // Asking again with the same budget releases nothing, as the pictures left already fit.
    EXPECT_EQ(cache.releaseUnheldImages(2 * cost), 0u);
    // One byte short of two units: "c" still fits, "b" no longer does.
    EXPECT_EQ(cache.releaseUnheldImages(2 * cost - 1), cost);
    EXPECT_EQ(cache.memoryCount(), 3u);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("c"));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("b"));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("a"));
    // A budget of zero releases "c" as well and leaves the two pictures in use.
    EXPECT_EQ(cache.releaseUnheldImages(0), cost);
    EXPECT_EQ(cache.memoryCount(), 2u);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("held"));
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("shown"));
}

// The rest keeps 4 MiB of pictures shown nowhere: one 2 MiB picture, not two.
TEST_F(WebImageTest, TheRestKeepsFourMebibytesOfPicturesShownNowhere) {
    net::WebImageCache cache(sandbox() / "resting-test");
    // Each has 1024 × 512 × 4 = 2,097,152 bytes of pixels, and its cost adds the image object
    // itself. Two therefore come to slightly more than 4 MiB, which is why only the newest stays.
    for (const char* key : {"1", "2", "3"})
        cache.storeImage(std::make_shared<const graphics::Image>(1024, 512), "", key, false);
    EXPECT_EQ(cache.memoryCount(), 3u);
    // The cache is not called directly: this process-wide call has to reach it by itself.
    foundation::MemoryAtRest::giveBack();
    EXPECT_EQ(cache.memoryCount(), 1u);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("3"));
}

// A photo of 640 × 640 has 1,638,400 bytes of pixels on a 2 MiB buffer of huge pages: the cache
// counts the buffer, so the rest keeps one such photo and not two.
TEST_F(WebImageTest, APhotoCountsTheHugePagesItsPixelsTake) {
    // The cases sit on both sides of the steps. 511 × 512 × 4 is 1,046,528, just below 1 MiB, and
    // is counted as it is. From 1 MiB on the cost is rounded up to whole 2 MiB pages, so 1025 ×
    // 512 × 4 = 2,099,200 counts as 4 MiB.
    const struct {
        int width, height;
        std::size_t cost;
    } cases[] = {
        {10, 10, 400},         // small pictures count their pixels
        {511, 512, 1046528},   // a column short of the large ones
        {512, 512, 2097152},   // the first on huge pages: its 1 MiB takes 2 MiB
        {640, 640, 2097152},   // a photo
        {1024, 512, 2097152},  // exactly 2 MiB
        {1025, 512, 4194304},
    };
    for (const auto& c : cases) {
        const graphics::Image picture(c.width, c.height);
        // The table lists only the bytes of the pixel buffer. The image object is added on top.
        EXPECT_EQ(net::WebImageCache::costOf(picture), sizeof(graphics::Image) + c.cost)
            << c.width << " x " << c.height;
    }

    net::WebImageCache cache(sandbox() / "photo-test");
    for (const char* key : {"1", "2"})
        cache.storeImage(std::make_shared<const graphics::Image>(640, 640), "", key, false);
    foundation::MemoryAtRest::giveBack();
    EXPECT_EQ(cache.memoryCount(), 1u);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("2"));
}

TEST_F(WebImageTest, TheMemoryCacheHoldsSixtyFourMebibytesUnlessSet) {
    // Five 16 MiB pictures (one picture under five keys, to spare the test the memory).
    auto picture = std::make_shared<const graphics::Image>(2048, 2048);
    {
        net::WebImageCache cache(sandbox() / "default-test");
        for (const char* key : {"1", "2", "3", "4", "5"})
            cache.storeImage(picture, "", key, false);
        // The pixels of one take 2048 × 2048 × 4 bytes, exactly 16 MiB, and the image object comes
        // on top. Four would thus pass 64 MiB by a little, so three stay. The cost is charged for
        // each key, even though all five share one picture.
        EXPECT_EQ(cache.memoryCount(), 3u);
        EXPECT_LE(cache.memoryCost(), 64u * 1024 * 1024);
        EXPECT_FALSE(cache.imageFromMemoryCacheForKey("1"));
        EXPECT_TRUE(cache.imageFromMemoryCacheForKey("5"));
    }
    // Set before the second cache is built. Two pictures take about 32 MiB and fit into 40, a
    // third would make 48.
    foundation::Config::shared().set("net.webImageMemoryCacheBytes", 40 * 1024 * 1024);
    net::WebImageCache cache(sandbox() / "setting-test");
    for (const char* key : {"1", "2", "3"})
        cache.storeImage(picture, "", key, false);
    EXPECT_EQ(cache.memoryCount(), 2u);
}

TEST_F(WebImageTest, PicturesFromTheNetworkHaveALowerSizeLimit) {
    // 3 × 2 pictures: six pixels.
    service.route("GET", "/six.png", png());
    // One less than the six pixels of the picture, so it is refused, with the same error as a body
    // that cannot be decoded.
    foundation::Config::shared().set("net.maximumImagePixels", 5);
    auto refused = loadAndWait(service.url("/six.png"));
    EXPECT_FALSE(refused->image);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, foundation::kURLErrorCannotDecodeContentData);
    // The limit itself is still allowed: six pixels pass a limit of six.
    foundation::Config::shared().set("net.maximumImagePixels", 6);
    // The refusal was remembered as a failure of this URL, so without the retry option the new
    // limit would never be tried.
    EXPECT_TRUE(loadAndWait(service.url("/six.png"), net::WebImageRetryFailed)->image);
    // The default: 16 megapixels, checked from the header before any decoding.
    foundation::Config::shared().set("net.maximumImagePixels", nullptr);
    EXPECT_EQ(net::ImageRequestOperation::maximumImagePixels(), 16u * 1024 * 1024);
}

}  // namespace
}  // namespace nettest
