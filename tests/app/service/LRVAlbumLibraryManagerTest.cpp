/*
 * Checks the album library manager and its static helper against a folder-backed photo library,
 * with system version and access rights set through configuration keys. A recording delegate notes
 * its callbacks as short words, so the tests can tell which answers came, how often and to which
 * delegate. Saves and searches work in the background and answer on the main queue, so a test has
 * to let both run, through settle or runUntil, before it reads the log. The manager is shared, so
 * its delegate, cached thumbnail and library carry over from one step of a test to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "app/camera/CameraTestSupport.h"
#include "app/service/AssetsLibraryHelper.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVAlbumLibraryManagerDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"

namespace {

namespace fs = std::filesystem;
using cameratest::addPhoto;

// The log keeps callbacks in order of arrival; images and urls grow together with the "latest" and
// "saved" entries, so images[0] belongs to the first "latest".
class AlbumDelegate : public LRVAlbumLibraryManagerDelegate {
  public:
    std::vector<std::string> log;
    std::vector<graphics::Image> images;
    std::vector<std::string> urls;

    void failedToSaveImageToAlbumLibraryWithError(const foundation::Error&) override {
        log.push_back("save failed");
    }
    void succeedToSaveImageToAlbumLibraryWithURL(const std::string& url) override {
        log.push_back("saved");
        urls.push_back(url);
    }
    void accessAlbumLibraryDenied() override { log.push_back("denied"); }
    void succeedToGetLatestPhotoInAlbumLibrary(const graphics::Image& image) override {
        log.push_back("latest");
        images.push_back(image);
    }
    void didReloadAssetsLibrary() override { log.push_back("reloaded"); }
    long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
};

// Fills an opaque image, four bytes per pixel in red, green, blue, alpha order, so a test can
// recognise a photo later by its strongest channel.
graphics::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    graphics::Image image(w, h);
    for (int i = 0; i < w * h; ++i) {
        auto* p = image.data() + i * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
    return image;
}

class LRVAlbumLibraryManagerTest : public cameratest::CameraFixture {
  protected:
    LRVAlbumLibraryManager& manager() { return LRVAlbumLibraryManager::sharedManager(); }
    // Sets both values together because the version decides whether the authorization counts:
    // "denied" blocks 8.1 but not 5.1.1.
    void setAccess(const char* version, const char* authorization) {
        foundation::Config::shared().set("device.systemVersion", version);
        foundation::Config::shared().set("photos.authorization", authorization);
    }
    // Lets the background work and its main-queue answers run.
    void settle() {
        // Two rounds, so that background work started by a main-queue answer in the first round
        // also gets its own answer delivered.
        foundation::dispatch::waitForGlobalIdle();
        advance(0.01);
        foundation::dispatch::waitForGlobalIdle();
        advance(0.01);
    }
};

TEST_F(LRVAlbumLibraryManagerTest, VersionAndAuthorisationDecideAccess) {
    // The privacy state is 0 when access is open, -1 for both denied and restricted, and -2 while
    // the user has not decided. Below version 6 the authorization is ignored, so 5.1.1 gives 0
    // even for "denied".
    const struct {
        const char* version;
        const char* authorization;
        bool accessible;
        int privacy;
        bool notAuthorized;
    } cases[] = {
        {"8.1", "authorized", true, 0, false},    {"8.1", "denied", false, -1, true},
        {"7.0.3", "restricted", false, -1, true}, {"6.0", "notDetermined", false, -2, true},
        {"5.1.1", "denied", true, 0, false},      {"5.1.1", "notDetermined", true, 0, false},
    };
    for (const auto& c : cases) {
        setAccess(c.version, c.authorization);
        EXPECT_EQ(manager().isAccessable(), c.accessible) << c.version << " " << c.authorization;
        EXPECT_EQ(AssetsLibraryHelper::getAlbumPrivacyState(), c.privacy) << c.version;
        EXPECT_EQ(AssetsLibraryHelper::isNotAuthorized(), c.notAuthorized) << c.version;
    }
    // "10.2" sorts before "6.0" as text, so this row fails if versions are compared as strings. An
    // empty version counts as old.
    for (const auto& [version, newer] :
         {std::pair{"6.0", true}, {"5.1.1", false}, {"10.2", true}, {"", false}}) {
        foundation::Config::shared().set("device.systemVersion", version);
        EXPECT_EQ(AssetsLibraryHelper::isMoreThanOS6(), newer) << version;
    }
    // The access test builds the library once.
    auto library = manager().library();
    ASSERT_TRUE(library);
    manager().isAccessable();
    EXPECT_EQ(manager().library(), library);
}

TEST_F(LRVAlbumLibraryManagerTest, RefusedSavesReportEveryTimeAndFetchesOncePerRun) {
    setAccess("8.1", "denied");
    auto delegate = std::make_shared<AlbumDelegate>();
    manager().setDelegate(delegate);
    manager().saveImage(solid(8, 8, 1, 2, 3));
    manager().saveImage(solid(8, 8, 1, 2, 3));
    EXPECT_TRUE(delegate->log.empty());  // reported on the main queue
    settle();
    EXPECT_EQ(delegate->count("denied"), 2);
    // With nothing cached, latestImage starts a search of its own. Together with the explicit
    // fetch below it adds a single denial, taking the count from 2 to 3, whereas the two refused
    // saves reported one each.
    EXPECT_FALSE(manager().latestImage());
    settle();
    manager().getLatestPhotoInAlbumLibrary();
    settle();
    EXPECT_EQ(delegate->count("denied"), 3);
    EXPECT_TRUE(manager().firedAlertAfterAutoFetchingLatestImage());
    // Access is opened again before the roll is read, so an empty result cannot be put down to the
    // denied setting.
    setAccess("8.1", "authorized");
    EXPECT_TRUE(media::PhotoLibrary::shared().assets("Camera Roll").empty());
}

TEST_F(LRVAlbumLibraryManagerTest, TheNewestOfTheLastPhotosOfEveryGroupBecomesTheCover) {
    // The last argument is the photo's age, larger meaning older. Camera Roll offers b.jpg (100)
    // and Holiday c.jpg (50), so the blue c.jpg wins. d.jpg is added last but is the oldest, which
    // catches a choice made by insertion order.
    addPhoto("Camera Roll", "a.jpg", solid(40, 30, 200, 0, 0), 300);
    addPhoto("Camera Roll", "b.jpg", solid(40, 30, 0, 200, 0), 100);
    addPhoto("Holiday", "c.jpg", solid(40, 30, 0, 0, 200), 50);
    addPhoto("Holiday", "d.jpg", solid(40, 30, 200, 200, 0), 400);
    auto delegate = std::make_shared<AlbumDelegate>();
    manager().setDelegate(delegate);
    // The first answer is empty: the search runs in the background.
    EXPECT_FALSE(manager().latestImage());
    ASSERT_TRUE(runUntil([&] { return !delegate->images.empty(); }));
    // Holiday's last photo (oldest first) is c.jpg, the newest of all.
    const auto* p = delegate->images[0].pixel(75, 75);
    // The bounds are loose because scaling and JPEG coding shift colours a little: blue was drawn
    // as 0, 0, 200.
    EXPECT_LT(p[0], 40);
    EXPECT_GT(p[2], 160);
    EXPECT_EQ(delegate->images[0].width(), 150);
    ASSERT_TRUE(manager().latestImage());
    EXPECT_EQ(delegate->count("latest"), 1);
    // A new delegate drops the cached thumbnail.
    manager().setDelegate(delegate);
    // The same object was set again, so the cache is dropped by the call itself, not by a change
    // of delegate.
    EXPECT_FALSE(manager().latestImage());
}

TEST_F(LRVAlbumLibraryManagerTest, ATieKeepsTheEarlierGroupAndAnEmptyLibrarySendsNothing) {
    auto delegate = std::make_shared<AlbumDelegate>();
    manager().setDelegate(delegate);
    manager().getLatestPhotoInAlbumLibrary();
    settle();
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_FALSE(manager().latestImage());
    // latestImage has just started another search; it is drained here so that it cannot pick up
    // the photos added next.
    settle();

    addPhoto("Camera Roll", "a.jpg", solid(40, 30, 200, 0, 0), 100);
    addPhoto("Holiday", "b.jpg", solid(40, 30, 0, 0, 200), 100);
    const fs::path root = media::PhotoLibrary::shared().folder();
    // Equal ages alone may still leave slightly different file times, so b.jpg takes over the
    // exact time of a.jpg to make a true tie.
    fs::last_write_time(root / "Holiday" / "b.jpg",
                        fs::last_write_time(root / "Camera Roll" / "a.jpg"));
    manager().getLatestPhotoInAlbumLibrary();
    ASSERT_TRUE(runUntil([&] { return !delegate->images.empty(); }));
    // Strong red means a.jpg from Camera Roll, the earlier group; b.jpg would leave this channel
    // near 0.
    EXPECT_GT(delegate->images[0].pixel(75, 75)[0], 160);
}

TEST_F(LRVAlbumLibraryManagerTest, ReplacingALiveDelegateSilencesItsPendingResults) {
    auto first = std::make_shared<AlbumDelegate>();
    auto second = std::make_shared<AlbumDelegate>();
    manager().setDelegate(first);
    manager().saveImage(solid(16, 16, 9, 9, 9));
    // The first delegate is still alive, so the swap clears the pending save report: neither
    // delegate hears "saved", though the photo is written and its change notification still
    // arrives.
    manager().setDelegate(second);
    foundation::dispatch::waitForGlobalIdle();
    // The library's change notification rebuilds the library for the new delegate.
    ASSERT_TRUE(runUntil([&] { return second->count("reloaded") == 1; }));
    settle();
    EXPECT_EQ(first->count("saved"), 0);
    EXPECT_EQ(second->count("saved"), 0);
    EXPECT_FALSE(manager().callDelegateMethodAfterSaving());

    // With no live delegate the flags stay: a newcomer hears what was pending.
    auto third = std::make_shared<AlbumDelegate>();
    manager().saveImage(solid(16, 16, 9, 9, 9));
    // This was the last owner, so the manager has no live delegate when the third one is set, and
    // the pending report survives the swap.
    second.reset();
    manager().setDelegate(third);
    ASSERT_TRUE(runUntil([&] { return third->count("saved") == 1; }));
    // rfind from position 0 is a prefix test; the id that follows differs from asset to asset.
    EXPECT_EQ(third->urls[0].rfind("assets-library://asset/asset.JPG?id=", 0), 0u);
}

TEST_F(LRVAlbumLibraryManagerTest, ChangesRebuildOnlyABuiltLibraryAndCleanDropsIt) {
    auto delegate = std::make_shared<AlbumDelegate>();
    manager().setDelegate(delegate);
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Posted before any library exists, so there is nothing to rebuild and no reload to report.
    center.post(media::kPhotoLibraryChangedNotification);
    EXPECT_FALSE(manager().library());
    EXPECT_TRUE(delegate->log.empty());

    manager().buildLibrary();
    auto built = manager().library();
    center.post(media::kPhotoLibraryChangedNotification);
    EXPECT_NE(manager().library(), built);
    EXPECT_EQ(delegate->count("reloaded"), 1);
    auto rebuilt = manager().library();
    // A second change shows that the manager still listens after a rebuild, with one reload per
    // post.
    center.post(media::kPhotoLibraryChangedNotification);
    EXPECT_NE(manager().library(), rebuilt);
    EXPECT_EQ(delegate->count("reloaded"), 2);

    manager().clean();
    EXPECT_FALSE(manager().library());
    EXPECT_FALSE(manager().delegate());
    // After clean the manager is back in the unbuilt state, so a change must not bring the library
    // back.
    center.post(media::kPhotoLibraryChangedNotification);
    EXPECT_FALSE(manager().library());
    settle();
}

TEST_F(LRVAlbumLibraryManagerTest, OlderSystemsLookForTheNewestPhotoOnlyWithLocationServices) {
    addPhoto("Camera Roll", "a.jpg", solid(40, 30, 200, 0, 0), 100);
    foundation::Config::shared().set("device.systemVersion", "5.1");
    // On 5.1 the search depends on location services instead of the photo authorization. When they
    // are off it ends silently, without even a denial, and leaves no delegate call pending.
    foundation::Config::shared().set("location.servicesEnabled", false);
    auto delegate = std::make_shared<AlbumDelegate>();
    manager().setDelegate(delegate);
    manager().getLatestPhotoInAlbumLibrary();
    settle();
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_FALSE(manager().callDelegateMethodForFetchingLatestPhoto());
    foundation::Config::shared().set("location.servicesEnabled", true);
    manager().getLatestPhotoInAlbumLibrary();
    ASSERT_TRUE(runUntil([&] { return delegate->count("latest") == 1; }));
    // Building the library on an older system writes nothing.
    settle();
    EXPECT_EQ(media::PhotoLibrary::shared().assets("Camera Roll").size(), 1u);
}

TEST_F(LRVAlbumLibraryManagerTest, TheHelperWritesThroughALibraryOfItsOwn) {
    std::optional<std::string> url;
    // Kept apart from url so that a failed write, which brings no url, ends the wait and shows up
    // in the check on url.
    bool done = false;
    AssetsLibraryHelper::writeImageToSavedPhotosAlbum(solid(20, 20, 5, 6, 7),
                                                      [&](const auto& written, const auto&) {
                                                          url = written;
                                                          done = true;
                                                      });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(url);
    EXPECT_FALSE(manager().library());
    // A newly made library finds the asset, so the url does not depend on the instance that wrote
    // it.
    EXPECT_TRUE(media::AssetsLibrary().assetForURL(*url));
}

}  // namespace
