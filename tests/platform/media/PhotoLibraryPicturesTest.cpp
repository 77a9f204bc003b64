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

INSTANTIATE_TEST_SUITE_P(Photos, PhotoLibraryPicturesTest,
                         ::testing::ValuesIn(testsupport::photos::photoCases()),
                         testsupport::photos::photoCaseName);

}  // namespace
