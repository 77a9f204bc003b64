#include "platform/graphics/ImageOrientation.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/ImageIO.h"
#include "support/Fixtures.h"

namespace {

using graphics::Image;
using graphics::ImageOrientation;

std::vector<std::uint8_t> photoFixture(const std::string& name) {
    return testsupport::fileBytes(testsupport::fixturePath("photos/" + name));
}

TEST(ImageOrientationTest, TheTagIsReadFromTheExifSegment) {
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(int(graphics::jpegOrientation(
                      photoFixture("orientation-" + std::to_string(n) + ".jpg"))),
                  n);
    // No EXIF data, a damaged one, and what is no JPEG: as stored.
    for (const char* file : {"progressive.jpg", "cmyk-adobe.jpg", "transparent.png", "text.jpg"})
        EXPECT_EQ(graphics::jpegOrientation(photoFixture(file)), ImageOrientation::Upright) << file;
    // A directory past the segment's end is not read; one that claims more entries than the
    // segment holds is read as far as it goes (the tag is among the entries there).
    const auto damaged = [](const char* file) {
        return graphics::jpegOrientation(
            testsupport::fileBytes(testsupport::fixturePath(std::string("fuzz/image/") + file)));
    };
    EXPECT_EQ(damaged("exif_directory_past_its_end.jpg"), ImageOrientation::Upright);
    EXPECT_EQ(damaged("exif_claims_65535_entries.jpg"), ImageOrientation::Transposed);
    EXPECT_EQ(graphics::jpegOrientation({}), ImageOrientation::Upright);
}

// A picture whose every pixel tells where it lies: red its column, green its row.
Image positions(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 0, p[3] = 255;
        }
    return image;
}

TEST(ImageOrientationTest, EachOrientationMovesTheStoredCornersWhereItSays) {
    // A stored 3 × 2 picture; where its top left (0, 0) and top right (2, 0) pixels end up.
    const struct {
        ImageOrientation orientation;
        int width, height;
        int topLeftX, topLeftY, topRightX, topRightY;
    } cases[] = {
        {ImageOrientation::Upright, 3, 2, 0, 0, 2, 0},
        {ImageOrientation::MirroredAcross, 3, 2, 2, 0, 0, 0},
        {ImageOrientation::Turned180, 3, 2, 2, 1, 0, 1},
        {ImageOrientation::MirroredDown, 3, 2, 0, 1, 2, 1},
        {ImageOrientation::Transposed, 2, 3, 0, 0, 0, 2},
        {ImageOrientation::Turned90, 2, 3, 1, 0, 1, 2},
        {ImageOrientation::Transversed, 2, 3, 1, 2, 1, 0},
        {ImageOrientation::Turned270, 2, 3, 0, 2, 0, 0},
    };
    const Image stored = positions(3, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const Image upright = graphics::orientedImage(stored, c.orientation);
        ASSERT_EQ(upright.width(), c.width);
        ASSERT_EQ(upright.height(), c.height);
        const auto* topLeft = upright.pixel(c.topLeftX, c.topLeftY);
        EXPECT_EQ(topLeft[0], 0);
        EXPECT_EQ(topLeft[1], 0);
        const auto* topRight = upright.pixel(c.topRightX, c.topRightY);
        EXPECT_EQ(topRight[0], 2);
        EXPECT_EQ(topRight[1], 0);
    }
}

TEST(ImageOrientationTest, ATurnedDecodeGivesThePixelsOfADecodeTurnedAfter) {
    // Bands of rows through the decoder, a picture of a height no band divides, each form.
    const auto png = graphics::encodePNG(positions(70, 53));
    const auto jpeg = graphics::encodeJPEG(positions(70, 53), 0.9);
    for (const auto& bytes : {png, jpeg}) {
        const auto stored = graphics::decodeImage(bytes);
        ASSERT_TRUE(stored);
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(n);
            const auto turned = graphics::decodeImageUpright(bytes, ImageOrientation(n));
            ASSERT_TRUE(turned);
            EXPECT_EQ(*turned, graphics::orientedImage(*stored, ImageOrientation(n)));
        }
    }
}

}  // namespace
