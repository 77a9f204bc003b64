// A JPEG made to hold its decoder (thousands of scans of a few bytes, each costing a pass over
// every block of the picture) is refused by every decode at the scan past the limit, saying
// why; a picture at the limit is read as it is. The check that decodes nothing keeps to what a
// whole decode decides.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageOrientation.h"
#include "support/PhotoFixtures.h"

namespace {

using graphics::DecodeFailure;
using testsupport::photos::kQuadrantColours;
using testsupport::photos::showsQuadrants;

std::vector<std::uint8_t> scanFixtureBytes(const char* name) {
    std::ifstream in(testsupport::fixturePath(std::filesystem::path("photos") / name),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageScanLimitTest, EveryDecodeRefusesAJpegPastTheScanLimitAndSaysWhy) {
    const struct {
        int scans;
        bool read;
    } cases[] = {
        {10, true},      // as libjpeg's progressive script writes a photo
        {100, true},     // the limit itself
        {101, false},    // one past it
        {10000, false},  // a file made to hold decoders for a minute
    };
    EXPECT_EQ(graphics::decodeFailureDescription(DecodeFailure::TooManyScans),
              "the picture is made of more than 100 scans");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scans) + " scans");
        const auto bytes = testsupport::photos::jpegOfScans(c.scans);
        ASSERT_FALSE(bytes.empty());
        const DecodeFailure expected = c.read ? DecodeFailure::None : DecodeFailure::TooManyScans;
        const struct {
            const char* what;
            std::function<std::optional<graphics::Image>(DecodeFailure*)> decode;
            int width, height;
        } decodes[] = {
            {"whole", [&](DecodeFailure* f) { return graphics::decodeImage(bytes, 1u << 20, f); },
             64, 32},
            {"turned",
             [&](DecodeFailure* f) {
                 return graphics::decodeImageUpright(bytes, graphics::ImageOrientation::Turned90,
                                                     1u << 20, f);
             },
             32, 64},
            {"reduced", [&](DecodeFailure* f) { return graphics::decodeImageReduced(bytes, 2, f); },
             32, 16},
            {"a region",
             [&](DecodeFailure* f) {
                 return graphics::decodeImageRegion(bytes, 1, {0, 0, 64, 32}, nullptr, f);
             },
             64, 32},
        };
        for (const auto& d : decodes) {
            SCOPED_TRACE(d.what);
            DecodeFailure failure = DecodeFailure::Damaged;
            const auto image = d.decode(&failure);
            EXPECT_EQ(failure, expected);
            ASSERT_EQ(image.has_value(), c.read);
            if (c.read) {
                EXPECT_EQ(image->width(), d.width);
                EXPECT_EQ(image->height(), d.height);
            }
        }
        // The scans repeated set bits already set: the picture at the limit is the photo.
        if (c.read) {
            EXPECT_TRUE(showsQuadrants(*graphics::decodeImage(bytes), kQuadrantColours, 6));
        }
        DecodeFailure failure = DecodeFailure::Damaged;
        const auto checked = graphics::checkImage(bytes, graphics::kMaximumImagePixels, &failure);
        EXPECT_EQ(failure, expected) << "the check";
        ASSERT_EQ(checked.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(checked->width, 64);
            EXPECT_EQ(checked->height, 32);
        }
    }
}

// Whatever a whole decode makes of a picture, the check makes of it, for each kind of file a
// person's album holds, and says why it refuses one.
TEST(ImageScanLimitTest, TheCheckDecidesAsAWholeDecodeDoes) {
    for (const auto& c : testsupport::photos::photoCases()) {
        SCOPED_TRACE(c.file);
        const auto bytes = scanFixtureBytes(c.file);
        // Only the photo library reads WebP and HEIC (the general decoders refuse them alike).
        const auto format = graphics::detectFormat(bytes);
        if (format == graphics::ImageFormat::WebP || format == graphics::ImageFormat::HEIC)
            continue;
        DecodeFailure decodeFailure{}, checkFailure{};
        const auto whole =
            graphics::decodeImage(bytes, graphics::kMaximumImagePixels, &decodeFailure);
        const auto checked =
            graphics::checkImage(bytes, graphics::kMaximumImagePixels, &checkFailure);
        EXPECT_EQ(whole.has_value(), c.readable);
        ASSERT_EQ(checked.has_value(), c.readable);
        EXPECT_EQ(checkFailure, decodeFailure);
        if (c.readable) {
            EXPECT_EQ(checked->width, whole->width());
            EXPECT_EQ(checked->height, whole->height());
        }
    }
    const struct {
        const char* file;
        DecodeFailure failure;
    } refusals[] = {
        {"empty.jpg", DecodeFailure::NotAPicture},
        {"text.jpg", DecodeFailure::NotAPicture},
        {"cut-short.jpg", DecodeFailure::Damaged},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.file);
        DecodeFailure failure{};
        EXPECT_FALSE(graphics::checkImage(scanFixtureBytes(r.file), graphics::kMaximumImagePixels,
                                          &failure));
        EXPECT_EQ(failure, r.failure);
    }
    // A picture larger than the caller allows, from its header.
    DecodeFailure failure{};
    EXPECT_FALSE(
        graphics::checkImage(scanFixtureBytes("orientation-1.jpg"), 64 * 32 - 1, &failure));
    EXPECT_EQ(failure, DecodeFailure::TooLarge);
    EXPECT_TRUE(graphics::checkImage(scanFixtureBytes("orientation-1.jpg"), 64 * 32));
}

// What the check holds: for a JPEG of one scan a band of rows, whatever its size; for one of
// several scans also every coefficient of the picture, 128 bytes a block, kept to its last scan.
TEST(ImageScanLimitTest, TheCheckCountsTheCoefficientsOfAPictureOfSeveralScans) {
    const auto baseline = graphics::checkImageMemory(scanFixtureBytes("orientation-1.jpg"));
    const auto progressive = graphics::checkImageMemory(scanFixtureBytes("progressive.jpg"));
    ASSERT_TRUE(baseline && progressive);
    // 64 × 32 pixels, one sample of each of three components a pixel: 8 × 4 blocks each.
    EXPECT_EQ(*progressive - *baseline, 3u * 8 * 4 * 128);
    EXPECT_LT(*baseline, 2u << 20);
    EXPECT_FALSE(graphics::checkImageMemory(scanFixtureBytes("text.jpg")));
    // A one-scan picture of 4,000 × 3,000 pixels holds no more than a small one.
    const auto large =
        graphics::checkImageMemory(graphics::encodeJPEG(graphics::Image(4000, 3000), 0.8));
    ASSERT_TRUE(large);
    EXPECT_LT(*large, *baseline + 64 * 1024);
}

}  // namespace
