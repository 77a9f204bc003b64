#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/graphics/ImageIO.h"

using namespace graphics;

namespace {
Image gradient(int w, int h, bool withAlpha) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = 128;
            p[3] = withAlpha ? static_cast<std::uint8_t>((x + y) * 255 / (w + h - 2)) : 255;
        }
    }
    return image;
}
}  // namespace

TEST(ImageIOTest, PngRoundTripIsExact) {
    Image source = gradient(17, 9, true);
    auto bytes = encodePNG(source);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(detectFormat(bytes), ImageFormat::PNG);
    auto decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 17);
    EXPECT_EQ(decoded->height(), 9);
    EXPECT_EQ(decoded->pixels(), source.pixels());
}

TEST(ImageIOTest, JpegRoundTripIsClose) {
    Image source = gradient(64, 64, false);
    auto bytes = encodeJPEG(source, 0.95);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(detectFormat(bytes), ImageFormat::JPEG);
    auto decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), 64);
    int worst = 0;
    for (std::size_t i = 0; i < source.pixels().size(); ++i) {
        worst = std::max(worst, std::abs(int(source.pixels()[i]) - int(decoded->pixels()[i])));
    }
    EXPECT_LE(worst, 12);
    EXPECT_LT(encodeJPEG(source, 0.1).size(), bytes.size());
}

TEST(ImageIOTest, DamagedOrForeignBytesGiveNothing) {
    auto png = encodePNG(gradient(8, 8, true));
    auto jpeg = encodeJPEG(gradient(8, 8, false), 0.8);
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0xFF, 0xD8, 0xFF},
        std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2),
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20),
        {'<', 'h', 't', 'm', 'l', '>'},
    };
    for (const auto& bytes : bad)
        EXPECT_FALSE(decodeImage(bytes)) << bytes.size();
    EXPECT_FALSE(decodeImageFile("/nonexistent/file.png"));
    EXPECT_TRUE(encodePNG(Image()).empty());
}

TEST(ImageIOTest, SizesComeFromTheHeaderAndJpegsDecodeReduced) {
    Image source = gradient(203, 120, false);
    auto jpeg = encodeJPEG(source, 0.95);
    auto png = encodePNG(source);
    for (const auto* bytes : {&jpeg, &png}) {
        auto size = imagePixelSize(*bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 203);
        EXPECT_EQ(size->height, 120);
    }
    EXPECT_FALSE(imagePixelSize(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}));
    EXPECT_FALSE(imagePixelSize(std::vector<std::uint8_t>(png.begin(), png.begin() + 20)));

    // The decoder rounds reduced sizes up; a PNG and unknown reductions come whole.
    const struct {
        const std::vector<std::uint8_t>* bytes;
        int reduction, width, height;
    } cases[] = {{&jpeg, 1, 203, 120}, {&jpeg, 2, 102, 60},  {&jpeg, 4, 51, 30},
                 {&jpeg, 8, 26, 15},   {&jpeg, 3, 203, 120}, {&png, 4, 203, 120}};
    for (const auto& c : cases) {
        auto decoded = decodeImage(*c.bytes, c.reduction);
        ASSERT_TRUE(decoded) << c.reduction;
        EXPECT_EQ(decoded->width(), c.width) << c.reduction;
        EXPECT_EQ(decoded->height(), c.height) << c.reduction;
    }
    // A quarter-size decode still shows the same picture.
    auto quarter = decodeImage(jpeg, 4);
    const auto* p = quarter->pixel(40, 20);
    EXPECT_NEAR(p[0], 40 * 4 * 255 / 202, 10);
    EXPECT_NEAR(p[1], 20 * 4 * 255 / 119, 10);
}

TEST(ImageIOTest, ARegionDecodesOnlyAroundItAndMatchesTheWholePicture) {
    Image source = gradient(400, 300, false);
    auto jpeg = encodeJPEG(source, 0.95);
    for (int reduction : {1, 2}) {
        auto whole = decodeImage(jpeg, reduction);
        ASSERT_TRUE(whole);
        const PixelRect region{61 / reduction, 77 / reduction, 100 / reduction, 90 / reduction};
        PixelRect origin;
        auto part = decodeImageRegion(jpeg, reduction, region, &origin);
        ASSERT_TRUE(part) << reduction;
        // Whole blocks around the region, starting on or before it.
        EXPECT_LE(origin.x, region.x);
        EXPECT_EQ(origin.y, region.y);
        EXPECT_GE(origin.x + origin.width, region.x + region.width);
        EXPECT_EQ(origin.height, region.height);
        EXPECT_EQ(part->width(), origin.width);
        EXPECT_EQ(part->height(), origin.height);
        int worst = 0;
        for (int y = 0; y < region.height; ++y) {
            for (int x = 0; x < region.width; ++x) {
                const auto* a = part->pixel(region.x - origin.x + x, y);
                const auto* b = whole->pixel(region.x + x, region.y + y);
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            }
        }
        EXPECT_LE(worst, 2) << reduction;
    }
    // Clipped to the picture; nothing when it lies outside; a PNG comes whole.
    PixelRect origin;
    auto clipped = decodeImageRegion(jpeg, 1, {350, 250, 100, 100}, &origin);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(origin.y + origin.height, 300);
    EXPECT_EQ(origin.x + origin.width, 400);
    EXPECT_FALSE(decodeImageRegion(jpeg, 1, {500, 0, 10, 10}, &origin));
    auto png = decodeImageRegion(encodePNG(source), 4, {10, 10, 5, 5}, &origin);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 400);
    EXPECT_EQ(origin.x, 0);
}
