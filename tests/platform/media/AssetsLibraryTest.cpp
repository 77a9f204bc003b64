/*
 * Saves a picture through the asset library and finds it again by group and by URL, then checks
 * that an empty image and a restricted permission are turned away. Saving answers through a
 * callback, so runUntil follows each write before its result is read.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/media/AssetsLibrary.h"
#include "support/TestFixture.h"

namespace {

class AssetsLibraryTest : public testsupport::Fixture {};

TEST_F(AssetsLibraryTest, SavesAndReadsThroughTheLibraryAndStopsWhenRefused) {
    media::AssetsLibrary library;
    graphics::Image red(40, 30);
    for (int i = 0; i < 40 * 30; ++i) {
        auto* p = red.data() + i * 4;
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
    }
    std::optional<std::string> url;
    bool done = false;
    library.writeImageToSavedPhotosAlbum(red, [&](const auto& written, const auto&) {
        url = written;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(url);

    const auto groups = library.groups(media::kPhotoGroupSavedPhotos);
    ASSERT_EQ(groups.size(), 1u);
    const auto photos = library.assets(groups[0]);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].url, *url);
    EXPECT_EQ(library.assetForURL(*url)->identifier, photos[0].identifier);
    // The source is 40 by 30, so the thumbnail is scaled up to its fixed width, while the
    // full-screen picture below keeps its 40 pixels instead of growing to 1136.
    EXPECT_EQ(library.thumbnail(photos[0])->width(), 150);
    EXPECT_EQ(library.fullScreenImage(photos[0], 1136)->width(), 40);

    // Nothing is written from an empty image.
    std::optional<foundation::Error> failure;
    // Without this reset runUntil would return at once on the first write's answer, before the
    // failure has arrived.
    done = false;
    library.writeImageToSavedPhotosAlbum(graphics::Image(), [&](const auto&, const auto& error) {
        failure = error;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(failure);
    EXPECT_EQ(library.assets(groups[0]).size(), 1u);

    foundation::Config::shared().set("photos.authorization", "restricted");
    EXPECT_EQ(media::AssetsLibrary::authorizationStatus(),
              media::PhotoAuthorizationStatus::Restricted);
    foundation::Error error;
    EXPECT_TRUE(library.groups(media::kPhotoGroupAll, &error).empty());
    EXPECT_EQ(error.code, media::kPhotoLibraryAccessDenied);
}

}  // namespace
