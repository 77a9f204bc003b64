#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Config.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "support/TestFixture.h"

using media::PhotoLibrary;

namespace {

graphics::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    graphics::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    }
    return image;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class PhotoLibraryTest : public testsupport::Fixture {
  protected:
    struct Written {
        std::optional<std::string> url;
        std::optional<foundation::Error> error;
    };

    std::optional<Written> save(const graphics::Image& image) {
        std::optional<Written> result;
        PhotoLibrary::shared().writeImage(image, [&](const auto& url, const auto& error) {
            result = Written{url, error};
        });
        runUntil([&] { return result.has_value(); });
        return result;
    }
};

TEST_F(PhotoLibraryTest, EmptyLibraryHasSavedPhotosGroup) {
    foundation::Error error;
    const auto groups = PhotoLibrary::shared().groups(media::kPhotoGroupAll, &error);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "Camera Roll");
    EXPECT_EQ(groups[0].type, media::kPhotoGroupSavedPhotos);
    EXPECT_EQ(groups[0].assetCount, 0u);
    EXPECT_FALSE(PhotoLibrary::shared().newestPhoto());
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), media::PhotoAuthorizationStatus::Authorized);
}

TEST_F(PhotoLibraryTest, WrittenImageBecomesTheNewestPhoto) {
    std::vector<std::string> changed;
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, media::kPhotoLibraryChangedNotification, nullptr,
        [&](const foundation::Notification& n) {
            changed.push_back(n.userInfo["url"].get<std::string>());
        });

    const auto first = save(solid(64, 48, 200, 10, 10));
    ASSERT_TRUE(first && first->url) << (first && first->error ? first->error->description() : "");
    advance(5);
    const auto second = save(solid(40, 80, 10, 200, 10));
    ASSERT_TRUE(second && second->url);
    EXPECT_EQ(first->url->rfind("assets-library://asset/asset.JPG?id=", 0), 0u);
    EXPECT_NE(*first->url, *second->url);
    EXPECT_EQ(changed, (std::vector<std::string>{*first->url, *second->url}));

    const auto newest = PhotoLibrary::shared().newestPhoto();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->url, *second->url);
    EXPECT_DOUBLE_EQ(newest->creationDate, clock().now());
    const auto full = PhotoLibrary::shared().fullImage(*newest);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 40);
    EXPECT_EQ(full->height(), 80);
    const auto thumb = PhotoLibrary::shared().thumbnail(*newest, 20);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width(), 20);
    EXPECT_NEAR(thumb->pixel(10, 10)[1], 200, 6);

    const auto byURL = PhotoLibrary::shared().assetForURL(*first->url);
    ASSERT_TRUE(byURL);
    EXPECT_EQ(byURL->group, "Camera Roll");
    EXPECT_EQ(PhotoLibrary::shared().assets("Camera Roll").size(), 2u);
}

TEST_F(PhotoLibraryTest, FilesCopiedInJoinAndDamagedOnesFailCleanly) {
    const auto root = PhotoLibrary::shared().folder();
    writeFile(root / "Holiday" / "a.jpg", graphics::encodeJPEG(solid(8, 8, 1, 2, 3), 0.9));
    writeFile(root / "Holiday" / "broken.JPG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 2, 3});
    writeFile(root / "Holiday" / "notes.txt", {'h', 'i'});
    writeFile(root / "Photo Stream" / "s.png", graphics::encodePNG(solid(4, 4, 9, 9, 9)));

    const auto all = PhotoLibrary::shared().groups(media::kPhotoGroupAll);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Camera Roll");
    const auto streams = PhotoLibrary::shared().groups(media::kPhotoGroupPhotoStream);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].assetCount, 1u);

    const auto holiday = PhotoLibrary::shared().assets("Holiday");
    ASSERT_EQ(holiday.size(), 2u);
    for (const auto& asset : holiday) {
        foundation::Error error;
        const auto image = PhotoLibrary::shared().thumbnail(asset, 10, &error);
        if (asset.file.filename() == "broken.JPG") {
            EXPECT_FALSE(image);
            EXPECT_EQ(error.code, media::kPhotoLibraryUnreadable);
        } else {
            EXPECT_TRUE(image);
        }
    }
    // Identifiers stay the same from one reading to the next.
    EXPECT_EQ(PhotoLibrary::shared().assets("Holiday")[0].url, holiday[0].url);

    std::filesystem::remove(root / "Holiday" / "a.jpg");
    EXPECT_EQ(PhotoLibrary::shared().assets("Holiday").size(), 1u);
    EXPECT_FALSE(
        PhotoLibrary::shared().assetForURL("assets-library://asset/asset.JPG?id=nope&ext=JPG"));
}

TEST_F(PhotoLibraryTest, DamagedIndexIsRebuilt) {
    ASSERT_TRUE(save(solid(8, 8, 5, 5, 5))->url);
    std::ofstream(PhotoLibrary::shared().folder() / "index.json") << "{ not json";
    EXPECT_EQ(PhotoLibrary::shared().assets("Camera Roll").size(), 1u);
    std::ofstream(PhotoLibrary::shared().folder() / "index.json")
        << R"({"assets":[{"group":"..","file":"etc"},{"group":"Camera Roll","file":"../../x"},5]})";
    EXPECT_EQ(PhotoLibrary::shared().assets("Camera Roll").size(), 1u);
    // An index nested 10,000 deep (20 KB) is damaged too, not copied until the stack runs out.
    std::ofstream(PhotoLibrary::shared().folder() / "index.json")
        << R"({"assets":[)" + std::string(10000, '[') + std::string(10000, ']') + "]}";
    EXPECT_EQ(PhotoLibrary::shared().assets("Camera Roll").size(), 1u);
}

TEST_F(PhotoLibraryTest, DeniedAccessIsAnError) {
    foundation::Config::shared().set("photos.authorization", "denied");
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), media::PhotoAuthorizationStatus::Denied);
    foundation::Error error;
    EXPECT_TRUE(PhotoLibrary::shared().groups(media::kPhotoGroupAll, &error).empty());
    EXPECT_EQ(error.code, media::kPhotoLibraryAccessDenied);
    const auto written = save(solid(4, 4, 1, 1, 1));
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->url);
    EXPECT_EQ(written->error->code, media::kPhotoLibraryAccessDenied);
}

TEST_F(PhotoLibraryTest, WritingSomethingThatIsNotAnImageFails) {
    std::optional<Written> result;
    PhotoLibrary::shared().writeImageData({1, 2, 3}, [&](const auto& url, const auto& error) {
        result = Written{url, error};
    });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->url);
    EXPECT_EQ(result->error->code, media::kPhotoLibraryWriteFailed);
    EXPECT_FALSE(save(graphics::Image())->url);
}

}  // namespace

TEST_F(PhotoLibraryTest, ScreenImagesFitTheirSquareAndThumbnailsAreKeptUntilTheFileChanges) {
    const auto root = PhotoLibrary::shared().folder();
    writeFile(root / "Big" / "wide.jpg", graphics::encodeJPEG(solid(2000, 1000, 200, 40, 40), 0.9));
    writeFile(root / "Big" / "small.png", graphics::encodePNG(solid(300, 200, 10, 20, 30)));
    const auto photos = PhotoLibrary::shared().assets("Big");
    ASSERT_EQ(photos.size(), 2u);
    for (const auto& photo : photos) {
        const auto screen = PhotoLibrary::shared().fullScreenImage(photo, 1136);
        ASSERT_TRUE(screen);
        if (photo.file.filename() == "wide.jpg") {
            EXPECT_EQ(screen->width(), 1136);
            EXPECT_EQ(screen->height(), 568);
            EXPECT_NEAR(screen->pixel(500, 300)[0], 200, 4);
        } else {
            EXPECT_EQ(screen->width(), 300);
            EXPECT_EQ(screen->height(), 200);
        }
        const auto thumb = PhotoLibrary::shared().thumbnail(photo, 150);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), 150);
        EXPECT_EQ(thumb->height(), 150);
    }

    // The same file gives the kept thumbnail; a new picture under the name is read anew.
    const auto small = photos[0].file.filename() == "small.png" ? photos[0] : photos[1];
    writeFile(small.file, graphics::encodePNG(solid(300, 200, 250, 250, 250)));
    std::filesystem::last_write_time(
        small.file, std::filesystem::last_write_time(small.file) + std::chrono::seconds(5));
    EXPECT_EQ(PhotoLibrary::shared().thumbnail(small, 150)->pixel(70, 70)[0], 250);

    foundation::Error error;
    EXPECT_FALSE(PhotoLibrary::shared().fullScreenImage(small, 0, &error));
    foundation::Config::shared().set("photos.authorization", "denied");
    EXPECT_FALSE(PhotoLibrary::shared().thumbnail(small, 150, &error));
    EXPECT_EQ(error.code, media::kPhotoLibraryAccessDenied);
}

// A person browsing keeps the thumbnails she saw; a person resting keeps none (the files have
// them): a picture replaced under the same name, time and size is seen only after a rest.
TEST_F(PhotoLibraryTest, KeptThumbnailsAreLetGoWhileTheProgramRests) {
    const auto file = PhotoLibrary::shared().folder() / "Rest" / "kept.jpg";
    const auto first = graphics::encodeJPEG(solid(300, 200, 20, 20, 20), 0.9);
    auto second = graphics::encodeJPEG(solid(300, 200, 240, 240, 240), 0.9);
    ASSERT_LE(second.size(), first.size());
    // The same size on disk: a JPEG ends at its end marker, and what follows is not read.
    second.resize(first.size(), 0);
    writeFile(file, first);
    const auto photos = PhotoLibrary::shared().assets("Rest");
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_NEAR(PhotoLibrary::shared().thumbnail(photos[0], 150)->pixel(70, 70)[0], 20, 4);
    const auto written = std::filesystem::last_write_time(file);
    writeFile(file, second);
    std::filesystem::last_write_time(file, written);
    EXPECT_NEAR(PhotoLibrary::shared().thumbnail(photos[0], 150)->pixel(70, 70)[0], 20, 4)
        << "kept while the program works";
    foundation::MemoryAtRest::giveBack();
    EXPECT_NEAR(PhotoLibrary::shared().thumbnail(photos[0], 150)->pixel(70, 70)[0], 240, 4)
        << "read again after a rest";
}
