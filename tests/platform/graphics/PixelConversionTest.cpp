/*
 * Checks PixelConversion against plain integer formulas over the pairs of colour and alpha, in
 * both channel orders, and its opacity test on long runs. everyPair supplies the input,
 * premultiplied and straight the expected bytes. Both exhaustive tests start from the source
 * pixels, so neither direction relies on the other being right.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/PixelConversion.h"

using namespace graphics;

namespace {

// Every (colour, alpha) pair once, as pixels (c, 255 − c, c / 2, a); one short of a whole
// number of vector widths, so that the scalar tail runs too.
std::vector<std::uint8_t> everyPair() {
    std::vector<std::uint8_t> px;
    // Alpha is the outer loop, so a failing index i printed by the tests means alpha i / 256 and
    // first colour i % 256.
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c)
            px.insert(px.end(), {std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c / 2),
                                 std::uint8_t(a)});
    }
    // Drops (255, 0, 127, 255), leaving 65,535 pixels; colour 255 at alpha 255 is still covered by
    // the second channel, where c is 0.
    px.resize(px.size() - 4);
    return px;
}

// Adding 127 rounds to the nearest: 1 at alpha 128 gives 255 / 255 = 1, where plain division would
// give 0.
int premultiplied(int c, int a) {
    return (c * a + 127) / 255;
}
// Alpha 0 must not divide and gives 0. A colour above its alpha saturates: 200 at alpha 100 works
// out at 510 and becomes 255.
int straight(int c, int a) {
    return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a);
}

}  // namespace

TEST(PixelConversion, PremultiplyRoundsLikeABitmapContextForEveryPair) {
    const auto px = everyPair();
    const std::size_t n = px.size() / 4;
    for (bool swap : {false, true}) {
        std::vector<std::uint8_t> out(px.size());
        PixelConversion::premultiply(px.data(), out.data(), n, swap);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* s = &px[4 * i];
            const std::uint8_t* d = &out[4 * i];
            // Swapping moves red and blue in the output only; the source is still read in its own
            // order.
            const int r = swap ? 2 : 0, b = swap ? 0 : 2;
            ASSERT_EQ(d[r], premultiplied(s[0], s[3])) << i;
            ASSERT_EQ(d[1], premultiplied(s[1], s[3])) << i;
            ASSERT_EQ(d[b], premultiplied(s[2], s[3])) << i;
            ASSERT_EQ(d[3], s[3]) << i;
        }
    }
}

TEST(PixelConversion, UnpremultiplyDividesExactlyForEveryPair) {
    // Includes colours above their alpha, which saturate.
    const auto px = everyPair();
    const std::size_t n = px.size() / 4;
    for (bool swap : {false, true}) {
        std::vector<std::uint8_t> out(px.size());
        PixelConversion::unpremultiply(px.data(), out.data(), n, swap);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* s = &px[4 * i];
            const std::uint8_t* d = &out[4 * i];
            const int r = swap ? 2 : 0, b = swap ? 0 : 2;
            ASSERT_EQ(d[r], straight(s[0], s[3])) << i;
            ASSERT_EQ(d[1], straight(s[1], s[3])) << i;
            ASSERT_EQ(d[b], straight(s[2], s[3])) << i;
            ASSERT_EQ(d[3], s[3]) << i;
        }
    }
}

TEST(PixelConversion, WorksInPlaceAndTellsOpaquePictures) {
    std::vector<std::uint8_t> px = {200, 100, 50, 128, 10, 20, 30, 255};
    PixelConversion::premultiply(px.data(), px.data(), 2);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{100, 50, 25, 128, 10, 20, 30, 255}));
    std::vector<std::uint8_t> opaque(4 * 1000, 255);
    EXPECT_TRUE(PixelConversion::isOpaque(opaque.data(), 1000));
    opaque[4 * 999 + 3] = 254;
    EXPECT_FALSE(PixelConversion::isOpaque(opaque.data(), 1000));
    opaque[4 * 999 + 3] = 255;
    // The last alpha is restored first, so that pixel 3 alone decides this answer.
    opaque[4 * 3 + 3] = 0;
    EXPECT_FALSE(PixelConversion::isOpaque(opaque.data(), 1000));
    // Colours of every value do not count; an alpha inside a long run does.
    std::vector<std::uint8_t> colours(4 * 1000);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 37);
    EXPECT_TRUE(PixelConversion::isOpaque(colours.data(), 1000));
    colours[4 * 300 + 3] = 0x7F;
    EXPECT_FALSE(PixelConversion::isOpaque(colours.data(), 1000));
}
