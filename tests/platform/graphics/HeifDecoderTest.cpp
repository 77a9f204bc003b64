// HEIC pictures as the photo library reads them: the file's own rotation and mirror applied as
// they are decoded, an EXIF orientation tag told only where the file has none of its own, the
// limit on what the file declares (it is decoded whole), and files that cannot be read.

#include "platform/graphics/HeifDecoder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/ImageOrientation.h"
#include "support/Fixtures.h"
#include "support/PhotoFixtures.h"

namespace {

using graphics::DecodeFailure;
using graphics::ImageOrientation;

std::vector<std::uint8_t> heicFixture(const std::string& name) {
    std::ifstream in(testsupport::fixturePath(std::filesystem::path("photos") / name),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each of the eight forms, stored the other way: turned by the file's own rotation and mirror
// (its EXIF tag, which describes the stored picture as a phone's does, not applied again), or, in
// a file without them, told by its EXIF tag for the caller to apply.
TEST(HeifDecoderTest, TheFilesOwnTurningIsAppliedAndAnExifTagToldWithoutIt) {
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const auto own = heicFixture("orientation-" + std::to_string(n) + ".heic");
        EXPECT_EQ(graphics::detectFormat(own), graphics::ImageFormat::HEIC);
        const auto size = graphics::heifPixelSize(own);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 64);
        EXPECT_EQ(size->height, 32);
        EXPECT_EQ(graphics::heifOrientation(own), ImageOrientation::Upright);
        DecodeFailure failure{};
        const auto upright = graphics::decodeHeif(own, graphics::kMaximumImagePixels, &failure);
        ASSERT_TRUE(upright);
        EXPECT_EQ(failure, DecodeFailure::None);
        EXPECT_TRUE(
            testsupport::photos::showsQuadrants(*upright, testsupport::photos::kQuadrantColours));

        const auto tagged = heicFixture("exif-orientation-" + std::to_string(n) + ".heic");
        const auto orientation = graphics::heifOrientation(tagged);
        EXPECT_EQ(int(orientation), n);
        const auto stored = graphics::decodeHeif(tagged, graphics::kMaximumImagePixels, nullptr);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->width(), n >= 5 ? 32 : 64);
        EXPECT_TRUE(testsupport::photos::showsQuadrants(
            graphics::orientedImage(*stored, orientation), testsupport::photos::kQuadrantColours));
    }
}

// Decoded whole, so what it declares counts: the limit itself, and a pixel under it.
TEST(HeifDecoderTest, APictureOfMorePixelsThanAllowedIsRefusedBeforeDecoding) {
    const auto bytes = heicFixture("orientation-6.heic");
    DecodeFailure failure{};
    EXPECT_TRUE(graphics::decodeHeif(bytes, 64 * 32, &failure));
    EXPECT_FALSE(graphics::decodeHeif(bytes, 64 * 32 - 1, &failure));
    EXPECT_EQ(failure, DecodeFailure::TooLarge);
}

// An overlay whose canvas claims 65,526 rows (found by fuzzing: past the library's own limit, it
// reached an assertion that ends the program) is refused as too large, its boxes alone read.
TEST(HeifDecoderTest, AnOverlayPastTheLibrarysLimitIsRefused) {
    std::ifstream in(testsupport::fixturePath(std::filesystem::path("fuzz") / "heic" /
                                              "overlay_claims_65526_rows.heic"),
                     std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    DecodeFailure failure{};
    EXPECT_FALSE(graphics::decodeHeif(bytes, graphics::kMaximumImagePixels, &failure));
    EXPECT_EQ(failure, DecodeFailure::TooLarge);
}

// A grid's canvas is what the library allocates, whatever its "ispe" property says: one that
// claims a row more than the limit allows is refused, and one found by fuzzing (64 x 64 in its
// property, 30,307 x 16,384 in its own data: gigabytes) before anything is allocated.
TEST(HeifDecoderTest, AGridsOwnCanvasCountsAgainstTheLimit) {
    const auto fixture = [](const char* name) {
        std::ifstream in(testsupport::fixturePath(std::filesystem::path("fuzz") / "heic" / name),
                         std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    };
    const auto grid = fixture("grid.heic");
    ASSERT_GT(grid.size(), 0x67u);
    // The grid's own data in "idat": version, flags, rows and columns less one, then 64 x 32.
    const std::vector<std::uint8_t> canvas{0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x20};
    ASSERT_TRUE(std::equal(canvas.begin(), canvas.end(), grid.begin() + 0x5f));
    DecodeFailure failure{};
    const auto whole = graphics::decodeHeif(grid, 64 * 32, &failure);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width(), 64);
    EXPECT_EQ(whole->height(), 32);

    auto taller = grid;
    taller[0x66] = 0x21;  // 64 x 33, while its "ispe" still says 64 x 32
    EXPECT_FALSE(graphics::decodeHeif(taller, 64 * 32, &failure));
    EXPECT_EQ(failure, DecodeFailure::TooLarge);

    EXPECT_FALSE(graphics::decodeHeif(fixture("grid_claims_30307_columns.heic"),
                                      graphics::kMaximumImagePixels, &failure));
    EXPECT_EQ(failure, DecodeFailure::TooLarge);
}

TEST(HeifDecoderTest, WhatCannotBeReadSaysWhy) {
    const auto whole = heicFixture("orientation-1.heic");
    // An AVIF is the same kind of file with another codec's brand: not a HEIC.
    auto avif = whole;
    for (std::size_t i = 8; i + 4 <= 32; i += 4)
        if (std::string(avif.begin() + std::ptrdiff_t(i), avif.begin() + std::ptrdiff_t(i) + 4) ==
            "heic")
            std::copy_n("avif", 4, avif.begin() + std::ptrdiff_t(i));
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        DecodeFailure failure;
    } cases[] = {
        {"cut short", heicFixture("cut-short.heic"), DecodeFailure::Damaged},
        {"its first box alone", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 32),
         DecodeFailure::Damaged},
        {"an AVIF", avif, DecodeFailure::NotAPicture},
        {"a JPEG", heicFixture("orientation-1.jpg"), DecodeFailure::NotAPicture},
        {"nothing", {}, DecodeFailure::NotAPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodeFailure failure{};
        EXPECT_FALSE(graphics::decodeHeif(c.bytes, graphics::kMaximumImagePixels, &failure));
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(graphics::heifPixelSize(c.bytes));
        EXPECT_EQ(graphics::heifOrientation(c.bytes), ImageOrientation::Upright);
    }
}

}  // namespace
