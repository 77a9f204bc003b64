/*
 * Checks how pictures are made smaller: the tests build synthetic images, resize them and compare
 * the pixels with values worked out by hand, with cairo's drawing or with the scaler's direct
 * output. Some go through Image::resized; others call ImageScaling directly, to test its guards or
 * to be sure whose pixels are compared. The two helpers write all four channels, so what they
 * return doesn't depend on an image's initial contents.
 */
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageScaling.h"

using namespace graphics;

namespace {

Image filled(int w, int h, std::array<std::uint8_t, 4> c) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            std::copy(c.begin(), c.end(), image.pixel(x, y));
    }
    return image;
}

// A smooth picture: gradients and a slow wave, opaque.
Image smooth(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // Needs w and h of at least 2: the ramps divide by w - 1 and h - 1 so as to reach 255
            // exactly at the last column and row.
            p[0] = std::uint8_t(255 * x / (w - 1));
            p[1] = std::uint8_t(255 * y / (h - 1));
            p[2] = std::uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.04));
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace

TEST(ImageScaling, FlatColoursStayFlatAtAnyRatio) {
    // The cases mix uneven ratios (403 to 64 is about 6.3 source columns for one), a barely
    // reduced side (100 to 99), an unchanged one (48) and an exact half.
    struct Case {
        int w, h, tw, th;
        std::array<std::uint8_t, 4> colour;
    } cases[] = {{64, 48, 20, 15, {30, 60, 90, 255}},
                 {403, 302, 64, 64, {7, 200, 33, 255}},
                 {100, 10, 99, 3, {255, 0, 128, 255}},
                 {64, 48, 17, 48, {90, 90, 90, 77}},
                 {50, 50, 25, 25, {200, 100, 50, 128}}};
    for (const auto& c : cases) {
        Image out = filled(c.w, c.h, c.colour).resized(c.tw, c.th, InterpolationQuality::High);
        ASSERT_EQ(out.width(), c.tw);
        ASSERT_EQ(out.height(), c.th);
        for (int y = 0; y < c.th; ++y) {
            for (int x = 0; x < c.tw; ++x) {
                // Rounding to bytes both ways can lose one: 200 at alpha 128 premultiplies to 100,
                // and 100 * 255 / 128 comes back as 199.
                for (int k = 0; k < 4; ++k) {
                    // Translucent colours pass through premultiplication and back.
                    ASSERT_NEAR(out.pixel(x, y)[k], c.colour[std::size_t(k)],
                                c.colour[3] == 255 ? 0 : 1)
                        << c.w << "×" << c.h << " → " << c.tw << "×" << c.th;
                }
            }
        }
    }
}

TEST(ImageScaling, HalvingAveragesEachTwoByTwoBlock) {
    // Columns alternate black and white; rows alternate grey levels 0 and 100 in blue.
    Image image(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = x % 2 ? 255 : 0;
            // Peaks at 210, so it fits a byte; output column 3 averages source columns 6 and 7,
            // 180 and 210, to 195.
            p[1] = std::uint8_t(x * 30);
            p[2] = y % 2 ? 100 : 0;
            p[3] = 255;
        }
    }
    Image out = image.resized(4, 2, InterpolationQuality::High);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out.pixel(x, 0)[0], 128);          // (0 + 255) / 2, rounded
        EXPECT_EQ(out.pixel(x, 1)[1], 60 * x + 15);  // (60x + 60x + 30) / 2
        EXPECT_EQ(out.pixel(x, 0)[2], 50);
    }
}

TEST(ImageScaling, TransparentPixelsLendNoColour) {
    // Opaque blue beside fully transparent red: the average is half-transparent blue.
    Image image(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const bool blue = x % 2 == 0;
            p[0] = blue ? 0 : 255;
            p[2] = blue ? 255 : 0;
            p[3] = blue ? 255 : 0;
        }
    }
    // Colours must be weighted by alpha: each block has two blue and two clear pixels, so alpha
    // averages 127.5, rounded to 128, while blue stays 255. A plain average would let the hidden
    // red in as 128.
    Image out = image.resized(2, 2, InterpolationQuality::High);
    const std::uint8_t* p = out.pixel(1, 1);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 128);
}

TEST(ImageScaling, AgreesWithCairosBestFilterOnASmoothPicture) {
    const Image image = smooth(403, 302);
    const int tw = 64, th = 48;
    Image ours = ImageScaling::areaAveraged(image, tw, th);
    Context context(Size{double(tw), double(th)}, false, 1.0);
    context.setInterpolationQuality(InterpolationQuality::High);
    context.drawImageInRect(image, Rect(0, 0, tw, th), BlendMode::Copy);
    Image cairo = context.makeImage();
    long total = 0;
    int worst = 0;
    // The outermost pixels are left out: there the two treat the edge differently.
    for (int y = 1; y < th - 1; ++y) {
        for (int x = 1; x < tw - 1; ++x) {
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(ours.pixel(x, y)[k] - cairo.pixel(x, y)[k]);
                total += d;
                worst = std::max(worst, d);
            }
        }
    }
    // 62 × 46 inner pixels of three colours give 8,556 differences; the bound on the worst catches
    // a local error that the mean would hide.
    EXPECT_LE(double(total) / ((tw - 2) * (th - 2) * 3), 1.0);
    EXPECT_LE(worst, 4);
}

TEST(ImageScaling, OnlyReductionsTakeThisPath) {
    const Image image = filled(10, 10, {1, 2, 3, 255});
    // A reduction shrinks at least one side and enlarges neither, so 5 × 11 fails on its height
    // alone. areaAveraged keeps to this too and answers a wider target with an empty image.
    EXPECT_TRUE(ImageScaling::isReduction(image, 5, 10));
    EXPECT_FALSE(ImageScaling::isReduction(image, 10, 10));
    EXPECT_FALSE(ImageScaling::isReduction(image, 5, 11));
    EXPECT_FALSE(ImageScaling::isReduction(Image(), 1, 1));
    EXPECT_TRUE(ImageScaling::areaAveraged(image, 11, 5).empty());
}

// A resize that names no quality gets the default, a good one: a reduction is averaged by the
// scaler (not cairo's slow filter), and an enlargement is still drawn.
TEST(ImageScaling, TheDefaultQualityReducesThroughTheScaler) {
    Image image = filled(37, 23, {200, 40, 90, 255});
    // Red varies from pixel to pixel, because a flat colour would come out the same from any
    // averaging filter and the byte comparison below would prove little.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.pixel(x, y)[0] = std::uint8_t((x * 13 + y * 7) & 0xFF);
    EXPECT_EQ(image.resized(11, 9).pixels(), ImageScaling::areaAveraged(image, 11, 9).pixels());
    const Image larger = image.resized(50, 30);
    EXPECT_EQ(larger.width(), 50);
    EXPECT_EQ(larger.height(), 30);
}
