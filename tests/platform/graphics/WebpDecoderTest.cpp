// WebP pictures as the photo library reads them: at a fraction of their size, a part of them,
// within the limit of what is decoded and held, and the orientation tag of their EXIF chunk.

#include "platform/graphics/WebpDecoder.h"

#include <webp/encode.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/ImageOrientation.h"
#include "support/Fixtures.h"

namespace {

using graphics::DecodeFailure;
using graphics::Image;
using graphics::PixelRect;

// Red growing across, green down, and (when asked) alpha below opaque in the right half.
Image ramps(int width, int height, bool transparent = false) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = 90;
            p[3] = transparent && x >= width / 2 ? 128 : 255;
        }
    return image;
}

enum class Kind { Lossy, Lossless };

std::vector<std::uint8_t> webpOf(const Image& image, Kind kind) {
    std::uint8_t* out = nullptr;
    const std::size_t size =
        kind == Kind::Lossy ? WebPEncodeRGBA(image.data(), image.width(), image.height(),
                                             int(image.stride()), 95, &out)
                            : WebPEncodeLosslessRGBA(image.data(), image.width(), image.height(),
                                                     int(image.stride()), &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

std::vector<std::uint8_t> webpFixture(const char* name) {
    std::ifstream in(testsupport::fixturePath(std::filesystem::path("photos") / name),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WebpDecoderTest, SizesComeFromTheHeaderAndTheDecoderReducesThem) {
    const auto lossy = webpOf(ramps(203, 120), Kind::Lossy);
    const auto lossless = webpOf(ramps(203, 120), Kind::Lossless);
    EXPECT_EQ(graphics::detectFormat(lossy), graphics::ImageFormat::WebP);
    for (const auto* bytes : {&lossy, &lossless}) {
        const auto size = graphics::webpPixelSize(*bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 203);
        EXPECT_EQ(size->height, 120);
        // Rounded up, as a JPEG's decoder rounds; an unknown reduction decodes whole.
        const struct {
            int reduction, width, height;
        } cases[] = {{1, 203, 120}, {2, 102, 60}, {4, 51, 30}, {8, 26, 15}, {3, 203, 120}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reduction);
            const auto image = graphics::decodeWebp(*bytes, c.reduction, nullptr, nullptr,
                                                    graphics::kMaximumImagePixels, nullptr);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width(), c.width);
            EXPECT_EQ(image->height(), c.height);
            // The same picture: the middle's red and green.
            const auto* p = image->pixel(c.width / 2, c.height / 2);
            EXPECT_NEAR(p[0], 128, 12);
            EXPECT_NEAR(p[1], 128, 12);
            EXPECT_EQ(p[3], 255);
        }
    }
    EXPECT_FALSE(
        graphics::webpPixelSize(std::vector<std::uint8_t>(lossy.begin(), lossy.begin() + 14)));
}

// A part comes from its columns and rows, starting where the decoder can (an even column and row,
// a multiple of the reduction), and covers what was asked.
TEST(WebpDecoderTest, ARegionCoversWhatWasAskedAndSaysWhereItLies) {
    const auto bytes = webpOf(ramps(256, 128), Kind::Lossy);
    const struct {
        int reduction;
        PixelRect region, origin;
    } cases[] = {
        {1, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {1, {11, 21, 30, 40}, {10, 20, 31, 41}},
        {2, {5, 7, 10, 10}, {5, 7, 10, 10}},
        {4, {5, 7, 10, 10}, {5, 7, 10, 10}},
        {8, {3, 3, 4, 4}, {3, 3, 4, 4}},
        {8, {30, 14, 10, 10}, {30, 14, 2, 2}},  // clipped to the reduced picture (32 × 16)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reduction) + " " + std::to_string(c.region.x));
        PixelRect origin;
        DecodeFailure failure{};
        const auto part = graphics::decodeWebp(bytes, c.reduction, &c.region, &origin,
                                               graphics::kMaximumImagePixels, &failure);
        ASSERT_TRUE(part);
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
        EXPECT_EQ(part->width(), c.origin.width);
        EXPECT_EQ(part->height(), c.origin.height);
        // Its middle is where the whole picture has it.
        const double x = (origin.x + part->width() / 2 + 0.5) * c.reduction;
        const double y = (origin.y + part->height() / 2 + 0.5) * c.reduction;
        const auto* p = part->pixel(part->width() / 2, part->height() / 2);
        EXPECT_NEAR(p[0], x * 255 / 255, 10);
        EXPECT_NEAR(p[1], y * 255 / 127, 10);
    }
    // Nothing of the picture: no picture, and no fault of the file's.
    const PixelRect outside{300, 0, 10, 10};
    DecodeFailure failure = DecodeFailure::Damaged;
    EXPECT_FALSE(
        graphics::decodeWebp(bytes, 1, &outside, nullptr, graphics::kMaximumImagePixels, &failure));
    EXPECT_EQ(failure, DecodeFailure::None);
}

// A lossy picture is decoded a band of rows at a time, at the size asked: what is decoded counts.
// A lossless one, or one with transparency, is decoded into a plane of its whole declared size
// first: that counts, however small the size asked. At the limit itself and one pixel under it.
TEST(WebpDecoderTest, TheLimitIsOnWhatIsDecodedOrHeld) {
    const auto lossy = webpOf(ramps(64, 32), Kind::Lossy);
    const auto lossless = webpOf(ramps(64, 32), Kind::Lossless);
    const auto transparent = webpOf(ramps(64, 32, true), Kind::Lossy);
    const struct {
        const char* what;
        const std::vector<std::uint8_t>& bytes;
        int reduction;
        std::uint64_t maximumPixels;
        bool decodes;
    } cases[] = {
        {"lossy whole", lossy, 1, 64 * 32, true},
        {"lossy whole", lossy, 1, 64 * 32 - 1, false},
        {"lossy at 1/8", lossy, 8, 8 * 4, true},
        {"lossy at 1/8", lossy, 8, 8 * 4 - 1, false},
        {"lossless at 1/8", lossless, 8, 64 * 32, true},
        {"lossless at 1/8", lossless, 8, 64 * 32 - 1, false},
        {"transparent at 1/8", transparent, 8, 64 * 32, true},
        {"transparent at 1/8", transparent, 8, 64 * 32 - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " within " + std::to_string(c.maximumPixels));
        DecodeFailure failure{};
        const auto image =
            graphics::decodeWebp(c.bytes, c.reduction, nullptr, nullptr, c.maximumPixels, &failure);
        EXPECT_EQ(image.has_value(), c.decodes);
        EXPECT_EQ(failure, c.decodes ? DecodeFailure::None : DecodeFailure::TooLarge);
    }
}

TEST(WebpDecoderTest, WhatCannotBeReadSaysWhy) {
    const auto whole = webpOf(ramps(64, 32), Kind::Lossy);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        DecodeFailure failure;
    } cases[] = {
        {"cut short", std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2),
         DecodeFailure::Damaged},
        {"its header alone", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 12),
         DecodeFailure::Damaged},
        {"animated", webpFixture("animated.webp"), DecodeFailure::Unsupported},
        {"a JPEG", webpFixture("orientation-1.jpg"), DecodeFailure::NotAPicture},
        {"nothing", {}, DecodeFailure::NotAPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodeFailure failure{};
        EXPECT_FALSE(graphics::decodeWebp(c.bytes, 1, nullptr, nullptr,
                                          graphics::kMaximumImagePixels, &failure));
        EXPECT_EQ(failure, c.failure);
    }
    EXPECT_EQ(graphics::decodeFailureDescription(DecodeFailure::Unsupported),
              "the picture is stored in a form that cannot be read");
}

// The orientation tag of the EXIF chunk: each of the eight, written by the fixtures' maker; the
// chunk's data with a JPEG's "Exif" heading in front; none without the chunk or with one that
// runs past the file.
TEST(WebpDecoderTest, TheOrientationComesFromTheExifChunk) {
    for (int n = 1; n <= 8; ++n) {
        const auto bytes = webpFixture(("orientation-" + std::to_string(n) + ".webp").c_str());
        EXPECT_EQ(int(graphics::webpOrientation(bytes)), n);
    }
    auto headed = webpFixture("orientation-6.webp");
    // The last chunk is the EXIF chunk: its data moved back by the six bytes of the heading.
    const std::size_t chunk = headed.size() - 8 - 26;
    ASSERT_EQ(std::string(headed.begin() + std::ptrdiff_t(chunk),
                          headed.begin() + std::ptrdiff_t(chunk) + 4),
              "EXIF");
    const std::uint8_t heading[] = {'E', 'x', 'i', 'f', 0, 0};
    headed.insert(headed.begin() + std::ptrdiff_t(chunk) + 8, std::begin(heading),
                  std::end(heading));
    headed[chunk + 4] = 26 + 6;
    EXPECT_EQ(graphics::webpOrientation(headed), graphics::ImageOrientation::Turned90);

    auto runsPast = webpFixture("orientation-6.webp");
    runsPast[runsPast.size() - 8 - 26 + 4] = 0xF0;
    EXPECT_EQ(graphics::webpOrientation(runsPast), graphics::ImageOrientation::Upright);
    EXPECT_EQ(graphics::webpOrientation(webpOf(ramps(8, 8), Kind::Lossy)),
              graphics::ImageOrientation::Upright);
    EXPECT_EQ(graphics::webpOrientation(webpFixture("orientation-6.jpg")),
              graphics::ImageOrientation::Upright);
}

}  // namespace
