/*
 * Checks the stock colour and blend filters against their formulas, for the most part on single
 * colours. Two tables of cases pair a filter factory with its input and expected colours;
 * renderOne or renderTwo runs the filter and expectNear allows kTolerance, since pictures hold
 * rounded bytes. Alpha blend and tone curve have tests of their own, which also look at a getter
 * or at the curve's table bytes. The last test runs highlight-shadow over a whole pattern, first
 * comparing the execution paths with each other and then one result with the formula in doubles.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageColorBlendFilter.h"
#include "platform/gpu/GPUImageColorBurnBlendFilter.h"
#include "platform/gpu/GPUImageColorDodgeBlendFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageGammaFilter.h"
#include "platform/gpu/GPUImageGrayscaleFilter.h"
#include "platform/gpu/GPUImageHardLightBlendFilter.h"
#include "platform/gpu/GPUImageHighlightShadowFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageLightenBlendFilter.h"
#include "platform/gpu/GPUImageMaskFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"
#include "platform/gpu/GPUImageNormalBlendFilter.h"
#include "platform/gpu/GPUImageOverlayBlendFilter.h"
#include "platform/gpu/GPUImageRGBFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/GpuTestSupport.h"

using namespace gputest;

namespace {

// make is a factory rather than a filter, so each case builds a fresh object and no setting passes
// from one row to the next. Colours are fractions from 0 to 1, with alpha last.
struct OneInputCase {
    const char* name;
    std::function<std::shared_ptr<GPUImageFilter>()> make;
    RGBA in;
    RGBA expected;
};

}  // namespace

TEST(StockColourKinds, MatchTheirFormulas) {
    const OneInputCase cases[] = {
        {"brightness +0.2",
         [] {
             auto f = std::make_shared<GPUImageBrightnessFilter>();
             // An offset added to each colour channel and clamped: 0.9 + 0.2 ends at 1.0. Alpha
             // stays at 0.6.
             f->setBrightness(0.2f);
             return f;
         },
         {0.3, 0.5, 0.9, 0.6},
         {0.5, 0.7, 1.0, 0.6}},
        {"brightness default",
         [] { return std::make_shared<GPUImageBrightnessFilter>(); },
         {0.3, 0.5, 0.9, 0.6},
         {0.3, 0.5, 0.9, 0.6}},
        {"contrast 0.75",
         [] {
             auto f = std::make_shared<GPUImageContrastFilter>();
             // Contrast scales the distance from 0.5: 0.1 is 0.4 below, which shrinks to 0.3 and
             // gives 0.2. The middle value does not move.
             f->setContrast(0.75f);
             return f;
         },
         {0.1, 0.5, 0.9, 1},
         {0.2, 0.5, 0.8, 1}},
        {"contrast 4",
         [] {
             auto f = std::make_shared<GPUImageContrastFilter>();
             // A gain of 4 also multiplies the rounding of the input to bytes. The level nearest
             // to 0.5 is 128 / 255, about 0.502, so the case feeds exactly that level and expects
             // about 0.508.
             f->setContrast(4.0f);
             return f;
         },
         {0.4, 128 / 255.0, 0.6, 0.2},
         {0.1, (128 / 255.0 - 0.5) * 4 + 0.5, 0.9, 0.2}},
        {"saturation 0",
         [] {
             auto f = std::make_shared<GPUImageSaturationFilter>();
             f->setSaturation(0.0f);
             return f;
         },
         {1, 0, 0, 1},
         {0.2125, 0.2125, 0.2125, 1}},
        {"saturation 1.3",
         [] {
             auto f = std::make_shared<GPUImageSaturationFilter>();
             // Above 1 the colours move away from the grey level, here 0.4284: red rises from 0.6
             // to about 0.651 and blue falls from 0.2 to about 0.131.
             f->setSaturation(1.3f);
             return f;
         },
         {0.6, 0.4, 0.2, 1},
         {0.6 + 0.3 * (0.6 - 0.4284), 0.4 + 0.3 * (0.4 - 0.4284), 0.2 + 0.3 * (0.2 - 0.4284), 1}},
        {"gamma default",
         [] { return std::make_shared<GPUImageGammaFilter>(); },
         {0.3, 0.5, 0.7, 1},
         {0.3, 0.5, 0.7, 1}},
        {"gamma 2",
         [] {
             auto f = std::make_shared<GPUImageGammaFilter>();
             // The setting is the exponent itself: 0.3 squared is 0.09. The levels filter takes
             // its gamma the other way up, as 1 / gamma.
             f->setGamma(2.0f);
             return f;
         },
         {0.3, 0.5, 0.7, 1},
         {0.09, 0.25, 0.49, 1}},
        {"levels auto-level fallback",
         [] {
             auto f = std::make_shared<GPUImageLevelsFilter>();
             // The input is first stretched from 22/255..209/255 to 0..1 and then raised to 1 /
             // 2.37. 0.05 lies under the range and gives 0, 0.9 lies above it and gives 1, and 0.5
             // becomes about 0.564 and then about 0.785.
             f->setMin(22 / 255.f, 2.37f, 209 / 255.f);
             return f;
         },
         {0.05, 0.5, 0.9, 1},
         {0, std::pow((0.5 - 22 / 255.0) / (187 / 255.0), 1 / 2.37), 1, 1}},
        {"levels output range",
         [] {
             auto f = std::make_shared<GPUImageLevelsFilter>();
             // The input range is only 0.1 wide, so input errors grow tenfold; 217 / 255 is an
             // exact byte level and gives about 0.51.
             f->setMin(0.8f, 1.0f, 0.9f, 0.0f, 1.0f);
             return f;
         },
         {217 / 255.0, 0.5, 0.95, 1},
         {(217 / 255.0 - 0.8) / 0.1, 0, 1, 1}},
        {"levels out min/max",
         [] {
             auto f = std::make_shared<GPUImageLevelsFilter>();
             // The last two arguments set the output range: 0.5 gives 0.2 + 0.5 × 0.4 = 0.4.
             f->setMin(0, 1, 1, 0.2f, 0.6f);
             return f;
         },
         {0, 0.5, 1, 1},
         {0.2, 0.4, 0.6, 1}},
        {"rgb gains",
         [] {
             auto f = std::make_shared<GPUImageRGBFilter>();
             f->setRed(0.5f);
             f->setGreen(1.0f);
             f->setBlue(2.0f);
             return f;
         },
         {0.8, 0.8, 0.3, 0.4},
         {0.4, 0.8, 0.6, 0.4}},
        {"grayscale",
         [] { return std::make_shared<GPUImageGrayscaleFilter>(); },
         {0.2, 0.6, 1.0, 0.5},
         {0.54384, 0.54384, 0.54384, 0.5}},
        {"highlight-shadow defaults keep the image",
         [] { return std::make_shared<GPUImageHighlightShadowFilter>(); },
         {0.2, 0.5, 0.8, 1},
         {0.2, 0.5, 0.8, 1}},
        {"highlight-shadow shadows 1",
         [] {
             auto f = std::make_shared<GPUImageHighlightShadowFilter>();
             // Luminance here is 0.3 × (0.2 + 0.2 + 0.2) = 0.18, and a shadows value of 1 makes
             // the exponents 0.5 and 1. The lift is √0.18 − 0.76 × 0.18 − 0.18, about 0.107, so
             // each channel is scaled by about 1.597 to 0.319. The three expected expressions are
             // one value written in two ways.
             f->setShadows(1.0f);
             return f;
         },
         {0.2, 0.2, 0.2, 1},
         {0.2 * (0.18 + std::sqrt(0.18) - 0.76 * 0.18 - 0.18) / 0.18,
          0.2 * (std::sqrt(0.18) - 0.76 * 0.18) / 0.18,
          0.2 * (std::sqrt(0.18) - 0.76 * 0.18) / 0.18, 1}},
        {"highlight-shadow black stays black",
         [] {
             auto f = std::make_shared<GPUImageHighlightShadowFilter>();
             // Black has luminance 0, by which the formula divides, so it needs a result of its
             // own.
             f->setShadows(1.0f);
             return f;
         },
         {0, 0, 0, 1},
         {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        expectNear(renderOne(c.make(), c.in), c.expected, kTolerance, c.name);
    }
}

namespace {

// The order of the two colours matters: some blends, such as overlay and hard light, give another
// result when base and overlay are exchanged.
struct TwoInputCase {
    const char* name;
    std::function<std::shared_ptr<GPUImageFilter>()> make;
    RGBA base;
    RGBA overlay;
    RGBA expected;
};

// A factory for kinds that are tested with their default settings.
template <class T>
std::function<std::shared_ptr<GPUImageFilter>()> make() {
    return [] { return std::make_shared<T>(); };
}

}  // namespace

// Overlay picks its branch by the base and hard light by the overlay. For base 0.25 and overlay
// 0.75, overlay gives 2 × 0.25 × 0.75 = 0.375 while hard light gives 1 − 2 × 0.75 × 0.25 = 0.625;
// exchanging the inputs exchanges the results.
TEST(StockBlendKinds, MatchTheirFormulas) {
    // Some rows by hand. Dodge divides by 1 − overlay: 0.4 / 0.5 = 0.8, and 0.8 / 0.4 = 2 clamps
    // to 1. Burn is 1 − (1 − base) / overlay: 1 − 0.2 / 0.5 = 0.6. Mask scales base alpha by the
    // overlay's mean colour and its alpha: 0.6 × 0.5 = 0.3. Colour puts red at luminance 0.5,
    // which gives (1.2, 0.2, 0.2), then pulls the channels towards 0.5 by 0.5 / 0.7, until red is
    // 1 and the others about 0.286.
    const TwoInputCase cases[] = {
        {"screen 0.5 over 0.5",
         make<GPUImageScreenBlendFilter>(),
         {0.5, 0.5, 0.5, 1},
         {0.5, 0.5, 0.5, 1},
         {0.75, 0.75, 0.75, 1}},
        {"screen alpha",
         make<GPUImageScreenBlendFilter>(),
         {0.2, 0.4, 0.6, 0.5},
         {0.5, 0, 1, 0.5},
         {0.6, 0.4, 1, 0.75}},
        {"multiply 0.5 by 0.5",
         make<GPUImageMultiplyBlendFilter>(),
         {0.5, 0.5, 0.5, 1},
         {0.5, 0.5, 0.5, 1},
         {0.25, 0.25, 0.25, 1}},
        {"multiply transparent overlay",
         make<GPUImageMultiplyBlendFilter>(),
         {0.4, 0.6, 0.8, 1},
         {0, 0, 0, 0},
         {0.4, 0.6, 0.8, 1}},
        {"overlay dark base",
         make<GPUImageOverlayBlendFilter>(),
         {0.25, 0.25, 0.25, 1},
         {0.75, 0.75, 0.75, 1},
         {0.375, 0.375, 0.375, 1}},
        {"overlay light base",
         make<GPUImageOverlayBlendFilter>(),
         {0.75, 0.75, 0.75, 1},
         {0.25, 0.25, 0.25, 1},
         {0.625, 0.625, 0.625, 1}},
        {"hard light",
         make<GPUImageHardLightBlendFilter>(),
         {0.25, 0.25, 0.25, 1},
         {0.75, 0.75, 0.75, 1},
         {0.625, 0.625, 0.625, 1}},
        {"hard light dark overlay",
         make<GPUImageHardLightBlendFilter>(),
         {0.75, 0.75, 0.75, 1},
         {0.25, 0.25, 0.25, 1},
         {0.375, 0.375, 0.375, 1}},
        {"soft light opaque",
         make<GPUImageSoftLightBlendFilter>(),
         {0.5, 0.25, 1, 1},
         {0.5, 0.5, 0.5, 1},
         {0.5, 0.25, 1, 1}},
        {"soft light dark overlay",
         make<GPUImageSoftLightBlendFilter>(),
         {0.5, 0.5, 0.5, 1},
         {0.2, 0.2, 0.2, 1},
         {0.35, 0.35, 0.35, 1}},
        // A transparent base takes B / B.a as 0: 2·O·B + O + B·(1 − O.a).
        {"soft light transparent base",
         make<GPUImageSoftLightBlendFilter>(),
         {0, 0, 0, 0},
         {0.2, 0.4, 0.1, 1},
         {0.2, 0.4, 0.1, 1}},
        {"lighten",
         make<GPUImageLightenBlendFilter>(),
         {0.2, 0.8, 0.5, 0.4},
         {0.6, 0.1, 0.5, 0.9},
         {0.6, 0.8, 0.5, 0.9}},
        {"colour burn",
         make<GPUImageColorBurnBlendFilter>(),
         {0.8, 0.5, 0.9, 1},
         {0.5, 0.8, 0.9, 1},
         {0.6, 0.375, 1 - 0.1 / 0.9, 1}},
        // A zero overlay channel: white stays white, everything else burns to black.
        {"colour burn zero overlay",
         make<GPUImageColorBurnBlendFilter>(),
         {1, 0.5, 0, 1},
         {0, 0, 0, 1},
         {1, 0, 0, 1}},
        {"colour dodge opaque",
         make<GPUImageColorDodgeBlendFilter>(),
         {0.4, 0.2, 0.8, 1},
         {0.5, 0, 0.6, 1},
         {0.8, 0.2, 1, 1}},
        {"colour",
         make<GPUImageColorBlendFilter>(),
         {0.5, 0.5, 0.5, 0.7},
         {1, 0, 0, 1},
         {1, 0.5 - 0.3 * 0.5 / 0.7, 0.5 - 0.3 * 0.5 / 0.7, 0.7}},
        {"colour with transparent overlay",
         make<GPUImageColorBlendFilter>(),
         {0.1, 0.5, 0.9, 1},
         {1, 0, 0, 0},
         {0.1, 0.5, 0.9, 1}},
        {"mask",
         make<GPUImageMaskFilter>(),
         {0.1, 0.5, 0.9, 1},
         {0.3, 0.6, 0.9, 0.5},
         {0.1, 0.5, 0.9, 0.3}},
        {"normal opaque overlay",
         make<GPUImageNormalBlendFilter>(),
         {0.1, 0.5, 0.9, 1},
         {0.3, 0.6, 0.9, 1},
         {0.3, 0.6, 0.9, 1}},
        {"normal half overlay",
         make<GPUImageNormalBlendFilter>(),
         {0, 0, 0, 1},
         {1, 1, 1, 0.5},
         {0.5, 0.5, 0.5, 1}},
        {"normal both transparent",
         make<GPUImageNormalBlendFilter>(),
         {0.2, 0.2, 0.2, 0},
         {0.4, 0.4, 0.4, 0},
         {0, 0, 0, 0}},
    };
    // Rows with zero alpha cover the divisions by alpha: a normal blend of two transparent colours
    // has to give plain zeros.
    for (const auto& c : cases) {
        expectNear(renderTwo(c.make(), c.base, c.overlay), c.expected, kTolerance, c.name);
    }
}

// The overlay's weight is mix × its alpha: in the second case 1.0 × 0.5, so red goes from 0.2 to
// 0.6 and green from 0.4 to 0.2. At mix 0 the base comes back as it was.
TEST(StockBlendKinds, AlphaBlendMixesByOverlayAlphaAndKeepsBaseAlpha) {
    struct Case {
        float mix;
        RGBA base, overlay, expected;
    } cases[] = {
        {0.5f, {0.2, 0.4, 0.6, 0.8}, {1, 1, 1, 1}, {0.6, 0.7, 0.8, 0.8}},
        {1.0f, {0.2, 0.4, 0.6, 1}, {1, 0, 0, 0.5}, {0.6, 0.2, 0.3, 1}},
        {0.0f, {0.2, 0.4, 0.6, 1}, {1, 0, 0, 1}, {0.2, 0.4, 0.6, 1}},
    };
    for (const auto& c : cases) {
        auto f = std::make_shared<GPUImageAlphaBlendFilter>();
        f->setMix(c.mix);
        EXPECT_FLOAT_EQ(f->mix(), c.mix);
        expectNear(renderTwo(f, c.base, c.overlay), c.expected, kTolerance, "alpha blend");
    }
}

TEST(StockToneCurve, IdentityByDefaultAndRedTableFromItsPoints) {
    auto identity = std::make_shared<GPUImageToneCurveFilter>();
    for (double v : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        expectNear(renderOne(identity, {v, v, v, 1}), {v, v, v, 1}, kTolerance, "identity");
    }
    auto f = std::make_shared<GPUImageToneCurveFilter>();
    f->setRedControlPoints({{0, 0.2}, {1, 1}});
    // The table holds four bytes a level in the order blue, green, red, alpha, so red of level 255
    // is at 4 × 255 + 2. The red curve starts at 0.2, which is 0.2 × 255 = 51 at level 0.
    auto bytes = f->toneCurveBytes();
    EXPECT_EQ(bytes[2], 51);  // red of level 0
    EXPECT_EQ(bytes[4 * 255 + 2], 255);
    EXPECT_EQ(bytes[0], 0);  // blue unchanged
    EXPECT_EQ(bytes[4 * 128], 128);
    EXPECT_EQ(bytes[3], 255);
    // A straight line: 0.2 + 0.8 x.
    auto out = renderOne(f, {0.5, 0.5, 0.5, 1});
    // Red gets a tolerance of two levels: the input is rounded to a byte and the table entry is
    // rounded once more.
    EXPECT_NEAR(out.r, 0.6, 2.0 / 255);
    EXPECT_NEAR(out.g, 0.5, kTolerance);
}

TEST(StockToneCurve, CompositeAppliesAfterTheChannelCurve) {
    auto f = std::make_shared<GPUImageToneCurveFilter>();
    // The setters are called in the reverse of the order in which the curves apply. Inverting
    // first would turn 200 into 55 and then halve it to about 28, far from the expected 155.
    f->setRgbCompositeControlPoints({{0, 1}, {1, 0}});  // inverts
    f->setRGBControlPoints({{0, 0}, {1, 0.5}});         // halves
    auto bytes = f->toneCurveBytes();
    // level 200 → red 100 → composite 155.
    EXPECT_EQ(bytes[4 * 200 + 2], 155);
    EXPECT_EQ(bytes[4 * 200 + 1], 155);
    EXPECT_EQ(bytes[4 * 200], 155);
}

TEST(StockColourKinds, HighlightShadowGivesTheSameBytesOnEveryPathAndFollowsThePowers) {
    // Every level of each channel, at a width that leaves a short last block.
    const int w = 203, h = 61;
    const auto image = pattern(w, h);
    const float shadows = 0.7f, highlights = 0.6f;
    // Builds its own source and filter, so each path starts with nothing left over from the path
    // before.
    auto render = [&] {
        auto source = std::make_shared<RawSource>(w, h, image.pixels());
        auto f = std::make_shared<GPUImageHighlightShadowFilter>();
        f->setShadows(shadows);
        f->setHighlights(highlights);
        source->addTarget(f);
        source->push();
        return f->imageFromCurrentFramebuffer();
    };
    const auto results = onEveryPath(render);
    ASSERT_TRUE(allSame(results));
    // Against the formula with the library's pow, in doubles: within one level.
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* in = image.pixel(x, y);
            const std::uint8_t* out = results[0].pixel(x, y);
            const double r = in[0] / 255.0, g = in[1] / 255.0, b = in[2] / 255.0;
            // The weights add up to 0.9, so luminance stops at 0.9 even for white, and m below
            // does not get under 0.1.
            const double l = 0.3 * (r + g + b);
            double k = 1.0;
            if (l > 0) {
                const double se1 = 1.0 / (shadows + 1.0), se2 = 2.0 / (shadows + 1.0);
                const double he1 = 1.0 / (2.0 - highlights), he2 = 2.0 / (2.0 - highlights);
                // Clamped to 0 and above, so the shadow term can only lighten; the highlight term
                // is clamped to 0 and below and can only darken.
                const double shadow =
                    std::clamp(std::pow(l, se1) - 0.76 * std::pow(l, se2) - l, 0.0, 1.0);
                const double m = 1.0 - l;
                const double highlight =
                    std::clamp(1.0 - (std::pow(m, he1) - 0.8 * std::pow(m, he2)) - l, -1.0, 0.0);
                // One factor for all three channels changes the lightness and keeps their
                // proportions, until a channel is clamped.
                k = (l + shadow + highlight) / l;
            }
            const double expected[3] = {r * k, g * k, b * k};
            for (int c = 0; c < 3; ++c) {
                const int level = int(std::clamp(expected[c], 0.0, 1.0) * 255.0 + 0.5);
                // Only the worst difference is kept, so a failure reports the largest error over
                // the picture instead of stopping at the first pixel.
                worst = std::max(worst, std::abs(level - int(out[c])));
            }
            ASSERT_EQ(out[3], in[3]);
        }
    }
    EXPECT_LE(worst, 1);
}
