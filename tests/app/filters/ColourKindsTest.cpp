/*
 * Checks filters that take a single image, mostly by rendering one colour and comparing it with a
 * value worked out from the filter's formula. Inputs are stored as bytes, so 0.5 arrives as
 * 128/255; expected values either allow for that or leave it to the tolerance. The remap test at
 * the centre of the file uses whole pictures instead, since it checks whether one filter's result
 * is reused by another.
 */
#include <gtest/gtest.h>

#include "app/filters/GPUImageAlphaFilter.h"
#include "app/filters/GPUImageAutoColorBalanceFilter.h"
#include "app/filters/GPUImageFaceFilter.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/GPUImagePopArtFilter.h"
#include "app/filters/GPUImageZedevazFilter.h"
#include "platform/gpu/GpuTestSupport.h"

using namespace gputest;

namespace {
// Arguments go from dark to light, min and max on the 0 to 255 scale and mid as a factor around 1.
std::shared_ptr<GPUImageLevelFilter> level(float min, float mid, float max) {
    auto f = std::make_shared<GPUImageLevelFilter>();
    f->setMax(max);
    f->setMid(mid);
    f->setMin(min);
    return f;
}
// The input channels are equal, so reading red alone is enough.
double grey(const std::shared_ptr<GPUImageLevelFilter>& f, double v) {
    return renderOne(f, {v, v, v, 1}).r;
}
}  // namespace

// The initial zeros are not the neutral setting, which is 0, 1, 255; they count as having no
// range, and the mapping test shows that such a filter passes the image through.
TEST(LevelFilter, StartsAtZeroAndStoresItsSettings) {
    GPUImageLevelFilter f;
    EXPECT_EQ(f.max(), 0.0f);
    EXPECT_EQ(f.mid(), 0.0f);
    EXPECT_EQ(f.min(), 0.0f);
    f.setMax(240);
    f.setMid(1.313f);
    f.setMin(17);
    EXPECT_FLOAT_EQ(f.max(), 240);
    EXPECT_FLOAT_EQ(f.mid(), 1.313f);
    EXPECT_FLOAT_EQ(f.min(), 17);
}

// Two straight stretches meet at the mid point, where the output is 0.5, and input outside min to
// max clamps to 0 or 1. For 17, 1.313, 240 an input of 0.5 lies (0.5 − 0.3997) / (0.9412 − 0.3997)
// = 0.185 of the way up the upper stretch, giving 0.5 + 0.5 × 0.185 ≈ 0.593. The last row has min
// equal to max, where dividing by the range would be a division by zero.
TEST(LevelFilter, MapsBlackMidAndWhitePoints) {
    struct Case {
        float min, mid, max;
        double in, expected;
    } cases[] = {
        {0, 1, 255, 0.2, 0.2},
        {0, 1, 255, 0.8, 0.8},
        // The sweets levels: the mid point is (17 + 0.5 × 223 / 1.313) / 255 ≈ 0.3997.
        {17, 1.313f, 240, 17 / 255.0, 0},
        {17, 1.313f, 240, 10 / 255.0, 0},
        {17, 1.313f, 240, 102 / 255.0, 0.5 + (0.4 - 0.39968) / (0.39968 - 17 / 255.0) * 0.5},
        {17, 1.313f, 240, 0.5, 0.5927},
        {17, 1.313f, 240, 240 / 255.0, 1},
        {17, 1.313f, 240, 250 / 255.0, 1},
        // Mid 0.5 moves the mid point to 0.75.
        {0, 0.5f, 255, 0.75, 0.5},
        // Without a range (all three 0, as after init) the image passes unchanged.
        {0, 0, 0, 0.3, 0.3},
        {100, 1, 100, 0.7, 0.7},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(grey(level(c.min, c.mid, c.max), c.in), c.expected, kTolerance)
            << c.min << "/" << c.mid << "/" << c.max << " at " << c.in;
    }
}

// Colour isn't multiplied by alpha either: 0.2 stays 0.2 at alpha 0.3.
TEST(LevelFilter, KeepsAlpha) {
    expectNear(renderOne(level(0, 1, 255), {0.2, 0.4, 0.6, 0.3}), {0.2, 0.4, 0.6, 0.3}, kTolerance);
}

TEST(ZedevazFilter, RemapsTheDarkestTonesAndIgnoresAlpha) {
    auto f = std::make_shared<GPUImageZedevazFilter>();
    EXPECT_EQ(f->alpha(), 1.0f);
    // Black stays black; grey 0.5 has v = 0.5/255 and comes out at 255 × 0.003651.
    expectNear(renderOne(f, {0, 0, 0, 1}), {0, 0, 0, 1}, kTolerance, "black");
    // Worked from the byte 128, not from 0.5: v = 128 / 255 / 255 ≈ 0.001969, 625 × v² ≈ 0.002422,
    // and the whole comes to about 0.936. At v = 0 the same formula gives 0.005 − 200 × 0.005² =
    // 0, which is why black stays black.
    const double g =
        255 * (0.005 - 200 * std::pow(625 * std::pow(128 / 255.0 / 255, 2) - 0.005, 2));
    expectNear(renderOne(std::make_shared<GPUImageZedevazFilter>(),
                         {128 / 255.0, 128 / 255.0, 128 / 255.0, 0.6}),
               {g, g, g, 0.6}, kTolerance, "grey");
    expectNear(renderOne(std::make_shared<GPUImageZedevazFilter>(), {1, 1, 1, 1}), {1, 1, 1, 1},
               kTolerance, "white");

    // The alpha setting is stored and read back, but the extremes 0 and 1 have to give identical
    // pixels.
    const auto image = pattern(16, 16);
    auto render = [&](float alpha) {
        std::vector<std::uint8_t> bytes(image.pixels().begin(), image.pixels().end());
        auto source = std::make_shared<RawSource>(16, 16, bytes);
        auto z = std::make_shared<GPUImageZedevazFilter>();
        z->setAlpha(alpha);
        EXPECT_FLOAT_EQ(z->alpha(), alpha);
        source->addTarget(z);
        source->push();
        return z->imageFromCurrentFramebuffer();
    };
    EXPECT_TRUE(render(0.0f).pixels() == render(1.0f).pixels());
}

TEST(ZedevazFilter, AFilterGivenTheSameInputReusesTheLastRemapAndNoOtherInputDoes) {
    // Dark tones, where the remap moves colours; two different pictures.
    auto picture = [](int seed) {
        // The seed changes the multiplier from 3 to 4, so the pictures differ from early bytes on:
        // byte 4 is 12 / 7 = 1 in one and 16 / 7 = 2 in the other. The modulus keeps colours below
        // 29, and alpha is opaque.
        std::vector<std::uint8_t> bytes(40 * 24 * 4);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (i % 4 == 3) ? 255 : std::uint8_t((i * (3 + seed) / 7) % 29);
        return std::make_shared<RawSource>(40, 24, bytes);
    };
    // Each call attaches another new filter to the source and pushes again. The filter is returned
    // with its image so that the caller can hold on to it, as first does while later filters remap
    // the same picture.
    auto remap = [](const std::shared_ptr<RawSource>& source) {
        auto z = std::make_shared<GPUImageZedevazFilter>();
        source->addTarget(z);
        source->push();
        return std::make_pair(z, z->imageFromCurrentFramebuffer());
    };
    const auto a = picture(0);
    const auto b = picture(1);
    // Each remapped first on its own, while nothing else was remapped from it.
    const auto alone = remap(b).second;
    const auto [first, fromA] = remap(a);
    // Guards the checks below: if both pictures came out alike, a result reused for the wrong
    // input would go unnoticed.
    EXPECT_FALSE(fromA == alone);
    // A second filter on the same texture copies the first's bytes; one on another texture
    // makes its own, whatever was remapped last.
    EXPECT_TRUE(remap(a).second == fromA);
    // Going a, b, a makes the last remap belong to the other picture each time.
    EXPECT_TRUE(remap(b).second == alone);
    EXPECT_TRUE(remap(a).second == fromA);
}

// Value is multiplied by 1.3 and channels clamp after that, one by one: the bright hue 12 case
// gives 0.2 × 1.3 = 0.26 for green while red stops at 1. In the pale case saturation 0.5 × 0.25 =
// 0.125, so blue is 0.65 × 0.875 and green, a fifth of the way up at hue 12, is 0.65 × 0.9. Alpha
// is kept.
TEST(PopArtFilter, BoostsWarmSaturatedHuesAndLiftsValue) {
    struct Case {
        const char* name;
        RGBA in, expected;
    } cases[] = {
        {"grey", {0.5, 0.5, 0.5, 1}, {0.65, 0.65, 0.65, 1}},
        {"grey clamps", {0.9, 0.9, 0.9, 1}, {1, 1, 1, 1}},
        {"hue 12", {0.5, 0.1, 0, 1}, {0.65, 0.13, 0, 1}},
        {"hue 12 bright", {1, 0.2, 0, 1}, {1, 0.26, 0, 1}},
        {"pure red is outside the range", {0.5, 0, 0, 0.4}, {0.65, 0, 0, 0.4}},
        // Blue, saturation 255: × 1.2 only (clamped), value × 1.3.
        {"blue", {0, 0, 0.5, 1}, {0, 0, 0.65, 1}},
        // Saturation 0.5 × 255 band: × 0.25 → the colour moves toward grey.
        {"pale warm", {0.5, 0.3, 0.25, 1}, {0.65, 0.65 * (1 - 0.125 * 0.8), 0.65 * (1 - 0.125), 1}},
    };
    for (const auto& c : cases) {
        expectNear(renderOne(std::make_shared<GPUImagePopArtFilter>(), c.in), c.expected,
                   kTolerance, c.name);
    }
}

TEST(AutoColorBalanceFilter, NeutralAtZeroAndWeightsTonesWith314) {
    expectNear(renderOne(std::make_shared<GPUImageAutoColorBalanceFilter>(), {0.2, 0.5, 0.9, 0.7}),
               {0.2, 0.5, 0.9, 0.7}, kTolerance, "all zero");
    // Each channel gets one nonzero setting in a different position, so a swapped channel or tone
    // range would show up.
    auto f = std::make_shared<GPUImageAutoColorBalanceFilter>();
    f->setRedWithDark(100, 0, 0);
    f->setGreenWithDark(0, 100, 0);
    f->setBlueWithDark(0, 0, -100);
    f->setRatio(0);  // k = 0.5
    // Weights depend on the channel's own value. Red: wd ≈ 0.655, so 0.2 + 0.2 × 0.655 / 3 ≈
    // 0.244. Green sits at the centre, where the mid weight is 1: 0.5 + 0.5 / 6 ≈ 0.583. Blue
    // falls to about 0.626. Using a more exact pi here would no longer match the formula under
    // test.
    const double c = 0.2;
    const double theta = c * 3.14 * 2.0;
    const double wd = (std::cos(theta) + 1) / 2;
    const double wmMid = (std::cos(0.5 * 3.14 * 2.0 - 3.14) + 1) / 2;
    const double wdBright = (std::cos(0.8 * 3.14 * 2.0) + 1) / 2;
    auto out = renderOne(f, {c, 0.5, 0.8, 1});
    EXPECT_NEAR(out.r, c + c * (wd * 0.5 / 1.5), kTolerance);
    EXPECT_NEAR(out.g, 0.5 + 0.5 * (wmMid * 0.5 * 0.5 / 1.5), kTolerance);
    EXPECT_NEAR(out.b, 0.8 - 0.8 * (wdBright * 0.5 / 1.5), kTolerance);
}

TEST(FaceFilter, AlphaPeaksForOrangeAndColourStaysBelowOneLevel) {
    struct Case {
        RGBA in;
        double alpha;
        // Two byte levels are 0.0078, just short of the 0.008 between 0.705 and 0.713, hence the
        // wider allowance for that row.
        double tolerance;
    } cases[] = {
        {{1, 0.5, 0, 1}, 0.902, 2.0 / 255},
        // As bytes (230, 179, 153) the hue is 20.3° rather than 20°: 0.713 instead of 0.705.
        {{0.9, 0.7, 0.6, 1}, 0.705, 0.01},
        {{1, 0, 0, 1}, 0.049, 2.0 / 255},
        {{0.5, 0.5, 0.5, 1}, 0.151, 2.0 / 255},
    };
    for (const auto& c : cases) {
        // The result is carried by alpha alone; colour may be off black by one level at most.
        auto out = renderOne(std::make_shared<GPUImageFaceFilter>(), c.in);
        EXPECT_NEAR(out.a, c.alpha, c.tolerance) << c.in.r << "," << c.in.g << "," << c.in.b;
        EXPECT_LE(out.r, 1.0 / 255);
        EXPECT_LE(out.g, 1.0 / 255);
        EXPECT_LE(out.b, 1.0 / 255);
    }
}

// Alpha is overwritten, not multiplied: 0.1 becomes 1 under the default and 1 becomes 0.25. Colour
// isn't rescaled to match the new alpha.
TEST(AlphaFilter, ReplacesAlphaWithoutTouchingColour) {
    auto f = std::make_shared<GPUImageAlphaFilter>();
    EXPECT_EQ(f->alpha(), 1.0f);
    expectNear(renderOne(f, {0.2, 0.4, 0.6, 0.1}), {0.2, 0.4, 0.6, 1}, kTolerance);
    auto g = std::make_shared<GPUImageAlphaFilter>();
    g->setAlpha(0.25f);
    expectNear(renderOne(g, {0.2, 0.4, 0.6, 1}), {0.2, 0.4, 0.6, 0.25}, kTolerance);
}
