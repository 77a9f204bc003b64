// What the photo library hands over of each kind of picture a person's album holds: upright,
// opaque, at the size asked for; a file that is no picture left out, one that cannot be read
// said so.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Error.h"
#include "platform/media/PhotoLibrary.h"
#include "support/PhotoFixtures.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;
using media::PhotoLibrary;
using testsupport::photos::PhotoCase;
using testsupport::photos::showsQuadrants;

class PhotoLibraryPicturesTest : public testsupport::Fixture,
                                 public ::testing::WithParamInterface<PhotoCase> {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        const fs::path to = PhotoLibrary::shared().folder() / PhotoLibrary::kSavedPhotosName;
        fs::create_directories(to);
        fs::copy_file(testsupport::fixturePath(fs::path("photos") / GetParam().file),
                      to / GetParam().file);
    }
};

TEST_P(PhotoLibraryPicturesTest, ComesUprightAndOpaqueAtEachSize) {
    const PhotoCase& c = GetParam();
    auto& library = PhotoLibrary::shared();
    const auto assets = library.assets(PhotoLibrary::kSavedPhotosName);
    ASSERT_EQ(assets.size(), c.listed ? 1u : 0u);
    if (!c.listed)
        return;
    const auto& asset = assets[0];
    foundation::Error error;
    const auto thumb = library.thumbnail(asset, 150, &error);
    const auto screen = library.fullScreenImage(asset, 1136, &error);
    const auto small = library.fullScreenImage(asset, 16, &error);
    const auto full = library.fullImage(asset, &error);
    if (!c.readable) {
        for (const auto* image : {&thumb, &screen, &small, &full})
            EXPECT_FALSE(image->has_value());
        EXPECT_EQ(error.domain, media::kPhotoLibraryErrorDomain);
        EXPECT_EQ(error.code, media::kPhotoLibraryUnreadable);
        return;
    }
    EXPECT_TRUE(error.domain.empty()) << error.description();
    const struct {
        const char* what;
        const std::optional<graphics::Image>& image;
        int width, height;
    } looks[] = {
        {"the grid's thumbnail", thumb, 150, 150},
        {"the screen's picture", screen, 64, 32},
        {"a screen of 16 pixels", small, 16, 8},
        {"the whole picture", full, 64, 32},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.what);
        ASSERT_TRUE(look.image.has_value());
        EXPECT_EQ(look.image->width(), look.width);
        EXPECT_EQ(look.image->height(), look.height);
        EXPECT_TRUE(showsQuadrants(*look.image, c.upright));
    }
    if (c.storesUprightPicture) {
        // Every pixel, not only the quadrants' middles.
        EXPECT_TRUE(testsupport::photos::hasUprightPixels(*full)) << "the whole picture";
        EXPECT_TRUE(testsupport::photos::hasUprightPixels(*screen)) << "the screen's picture";
    }
}

// Each quadrant asked for as a part of the picture seen upright comes from the file alone, in
// that quadrant's colour, every pixel of it or at the coarsest reduction that leaves the pixels
// asked for; the size is the upright picture's, from its header.
TEST_P(PhotoLibraryPicturesTest, PartsOfThePictureSeenUprightComeFromItsFile) {
    const PhotoCase& c = GetParam();
    auto& library = PhotoLibrary::shared();
    const auto assets = library.assets(PhotoLibrary::kSavedPhotosName);
    if (!c.listed || !c.readable) {
        if (!assets.empty()) {
            EXPECT_FALSE(library.imagePart(assets[0], {0, 0, 32, 16}, 0));
        }
        return;
    }
    ASSERT_EQ(assets.size(), 1u);
    const auto size = library.pixelSize(assets[0]);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 64);
    EXPECT_EQ(size->height, 32);
    const graphics::PixelRect quadrants[4] = {
        {0, 0, 32, 16}, {32, 0, 32, 16}, {0, 16, 32, 16}, {32, 16, 32, 16}};
    const struct {
        int atLeast;
        int width, height;  // of each part
    } reads[] = {
        {0, 32, 16},  // every pixel
        {8, 8, 4},    // a quarter of them, the decoder's 1/4 (a PNG and a HEIC come whole)
    };
    for (const auto& read : reads) {
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE("quadrant " + std::to_string(q) + " at least " +
                         std::to_string(read.atLeast));
            foundation::Error error;
            const auto part = library.imagePart(assets[0], quadrants[q], read.atLeast, &error);
            ASSERT_TRUE(part) << error.description();
            const auto extension = fs::path(c.file).extension();
            const bool whole = read.atLeast == 0 || extension == ".png" || extension == ".heic";
            EXPECT_EQ(part->width(), whole ? 32 : read.width);
            EXPECT_EQ(part->height(), whole ? 16 : read.height);
            const auto& want = c.upright[std::size_t(q)];
            const auto* p = part->pixel(part->width() / 2, part->height() / 2);
            EXPECT_NEAR(p[0], want.r, 12);
            EXPECT_NEAR(p[1], want.g, 12);
            EXPECT_NEAR(p[2], want.b, 12);
            EXPECT_EQ(p[3], 255);
        }
    }
    // A part reaching past the picture is clipped to it; one wholly outside is none.
    const auto clipped = library.imagePart(assets[0], {48, 24, 100, 100}, 0);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->width(), 16);
    EXPECT_EQ(clipped->height(), 8);
    foundation::Error error;
    EXPECT_FALSE(library.imagePart(assets[0], {64, 0, 10, 10}, 0, &error));
    EXPECT_EQ(error.code, media::kPhotoLibraryUnreadable);
}

INSTANTIATE_TEST_SUITE_P(Photos, PhotoLibraryPicturesTest,
                         ::testing::ValuesIn(testsupport::photos::photoCases()),
                         testsupport::photos::photoCaseName);

}  // namespace
