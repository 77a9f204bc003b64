/*
 * Covers three filters whose output depends on tables or neighbouring texels: a tone curve
 * weighted by a mask, a blur that spares a band, and an edge-keeping blur. Curve tests mostly read
 * the 256-level table directly, which holds four bytes per level in BGRA order; the blur tests
 * draw stripes, edges or a single bright texel and look at chosen pixels. Two tests render the
 * same graph under different kernel settings and require equal bytes. Those settings live outside
 * the filters, so they have to be changed before the render they are meant for.
 */
#include <gtest/gtest.h>

#include "app/filters/GPUImageBilateral2Filter.h"
#include "app/filters/GPUImageMaskedToneCurveFilter.h"
#include "app/filters/GPUImageTiltShiftRotationFilter.h"
#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelWidth.h"

using namespace gputest;

namespace {
// Red is the third byte of a level's four. The level must be 0 to 255, as the index isn't checked.
int redAt(const std::array<std::uint8_t, 1024>& bytes, int level) {
    return bytes[std::size_t(4 * level + 2)];
}
}  // namespace

TEST(MaskedToneCurve, StartsWithIdentityCurvesAndTable) {
    auto f = std::make_shared<GPUImageMaskedToneCurveFilter>();
    const std::vector<gpu::Point> identity = {{0, 0}, {0.5, 0.5}, {1, 1}};
    EXPECT_EQ(f->rgbCompositeControlPoints(), identity);
    EXPECT_EQ(f->redControlPoints(), identity);
    EXPECT_EQ(f->greenControlPoints(), identity);
    EXPECT_EQ(f->blueControlPoints(), identity);
    auto bytes = f->toneCurveByteArray();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(bytes[std::size_t(4 * i)], i);
        ASSERT_EQ(bytes[std::size_t(4 * i + 1)], i);
        ASSERT_EQ(bytes[std::size_t(4 * i + 2)], i);
        ASSERT_EQ(bytes[std::size_t(4 * i + 3)], 255);
    }
}

// Points are fractions of 255, so a first point at height 0.2 starts the curve at 51. Only red is
// set, and green at level 100 still reads 100.
TEST(MaskedToneCurve, TableBytesFromThePoints) {
    auto f = std::make_shared<GPUImageMaskedToneCurveFilter>();
    f->setRedControlPoints({{0, 0.2}, {1, 1}});
    auto bytes = f->toneCurveByteArray();
    EXPECT_EQ(redAt(bytes, 0), 51);
    EXPECT_EQ(redAt(bytes, 255), 255);
    EXPECT_EQ(redAt(bytes, 100), 131);  // 51 + 100 × 204 / 255, truncated
    EXPECT_EQ(bytes[std::size_t(4 * 100 + 1)], 100);

    f->setRedControlPoints({{0.4, 0.5}, {1, 1}});
    bytes = f->toneCurveByteArray();
    // Levels before the first point get 0; the height of that point is not extended to the left.
    // The point at x = 0.4 falls on level 102.
    for (int i = 0; i < 102; ++i)
        ASSERT_EQ(redAt(bytes, i), 0) << i;
    EXPECT_EQ(redAt(bytes, 102), 127);  // the spline starts at (102, 127.5)
    EXPECT_EQ(redAt(bytes, 255), 255);
}

// The order shows in the blue value. Channel first: 200 is halved to 100, then inverted to 155.
// Composite first would invert 200 to 55 and halve it to 27.
TEST(MaskedToneCurve, CompositeAppliesAfterTheChannelCurveInBGRAOrder) {
    auto f = std::make_shared<GPUImageMaskedToneCurveFilter>();
    f->setRgbCompositeControlPoints({{0, 1}, {1, 0}});
    f->setBlueControlPoints({{0, 0}, {1, 0.5}});
    auto bytes = f->toneCurveByteArray();
    EXPECT_EQ(bytes[4 * 200], 155);     // blue: 200 → 100 → 155
    EXPECT_EQ(bytes[4 * 200 + 1], 55);  // green: 200 → 55
    EXPECT_EQ(bytes[4 * 200 + 3], 255);
}

TEST(MaskedToneCurve, ASinglePointCurveStopsUpdatesUntilItHasTwoAgain) {
    auto f = std::make_shared<GPUImageMaskedToneCurveFilter>();
    const auto before = f->toneCurveByteArray();
    // One point can't make a curve, so the table stays as it was. The green points set next are
    // stored but don't reach the table either, because red still blocks the update.
    f->setRedControlPoints({{0.5, 0.9}});
    f->setGreenControlPoints({{0, 1}, {1, 0}});
    EXPECT_EQ(f->toneCurveByteArray(), before);
    // Red has two points again, and the table catches up with the inverted green set earlier:
    // level 10 becomes 255 − 10 = 245.
    f->setRedControlPoints({{0, 0}, {1, 1}});
    EXPECT_EQ(f->toneCurveByteArray()[std::size_t(4 * 10 + 1)], 245);
    // Sets all three channels at once. Byte 0 is blue at level 0, so 0.2 × 255 = 51 shows that the
    // points went beyond red.
    f->setRGBControlPoints({{0, 0.2}, {1, 1}});
    EXPECT_EQ(f->redControlPoints(), f->blueControlPoints());
    EXPECT_EQ(f->toneCurveByteArray()[0], 51);
}

// The curve turns everything white, so the output shows the mask's weight directly: at mask alpha
// 0.5, 0.2 becomes 0.2 × 0.5 + 0.5 = 0.6. Only the mask's alpha counts, not its colour. Where the
// mask is clear the base is still multiplied by its own alpha, 0.2 × 0.5 = 0.1, and the output is
// opaque.
TEST(MaskedToneCurve, MaskAlphaWeighsTheCurveAndAlphaChangesNothing) {
    auto f = std::make_shared<GPUImageMaskedToneCurveFilter>();
    f->setRGBControlPoints({{0, 1}, {1, 1}});  // everything to white
    expectNear(renderTwo(f, {0.2, 0.4, 0.6, 1}, {0.3, 0.3, 0.3, 1}), {1, 1, 1, 1}, kTolerance,
               "opaque mask");
    auto g = std::make_shared<GPUImageMaskedToneCurveFilter>();
    g->setRGBControlPoints({{0, 1}, {1, 1}});
    expectNear(renderTwo(g, {0.2, 0.4, 0.6, 0.5}, {0, 0, 0, 0}), {0.1, 0.2, 0.3, 1}, kTolerance,
               "transparent mask");
    auto h = std::make_shared<GPUImageMaskedToneCurveFilter>();
    h->setRGBControlPoints({{0, 1}, {1, 1}});
    // If this setting weighed the curve, the half mask below would give less than 0.6 for red.
    h->setAlpha(0.1f);
    EXPECT_FLOAT_EQ(h->alpha(), 0.1f);
    expectNear(renderTwo(h, {0.2, 0.4, 0.6, 1}, {0, 0, 0, 0.5}), {0.6, 0.7, 0.8, 1}, kTolerance,
               "half mask");
    auto identity = std::make_shared<GPUImageMaskedToneCurveFilter>();
    expectNear(renderTwo(identity, {0.2, 0.4, 0.6, 1}, {0, 0, 0, 1}), {0.2, 0.4, 0.6, 1},
               kTolerance, "identity");
}

TEST(MaskedToneCurve, EveryKernelWidthGivesTheSameBytes) {
    // 37 pixels a row: two runs of sixteen and a tail; every level in every channel, the mask's
    // alpha from clear to opaque.
    const auto base = pattern(37, 7);
    // Reversing all the bytes also reverses each pixel's four, so the mask's alpha comes from a
    // first colour byte of the pattern and varies from pixel to pixel.
    std::vector<std::uint8_t> mask(base.pixels().rbegin(), base.pixels().rend());
    auto render = [&] {
        auto b = std::make_shared<RawSource>(37, 7, base.pixels());
        auto m = std::make_shared<RawSource>(37, 7, mask);
        auto f = std::make_shared<GPUImageMaskedToneCurveFilter>();
        f->setRgbCompositeControlPoints({{0, 0.1}, {0.4, 0.7}, {1, 0.9}});
        f->setBlueControlPoints({{0, 0.3}, {1, 1}});
        b->addTarget(f);
        m->addTarget(f, 1);
        b->push();
        m->push();
        return f->imageFromCurrentFramebuffer();
    };
    // The limit is set before render builds and draws its graph, so each picture is made wholly
    // under one limit. The second call leaves it at the widest value for whatever runs afterwards.
    gpu::kernel::setKernelWidthLimit(gpu::kernel::KernelWidth::Baseline);
    const auto narrow = render();
    gpu::kernel::setKernelWidthLimit(gpu::kernel::KernelWidth::Avx512);
    const auto wide = render();
    // Stops here if the size is wrong, since two empty images would compare equal.
    ASSERT_EQ(wide.width(), 37);
    EXPECT_TRUE(wide.pixels() == narrow.pixels());
}

// Unlike the default constructor, which starts with identity curves, this one leaves the control
// points empty.
TEST(MaskedToneCurve, AlphaInitialiserSetsNoCurves) {
    GPUImageMaskedToneCurveFilter f(0.4f);
    EXPECT_FLOAT_EQ(f.alpha(), 0.4f);
    EXPECT_TRUE(f.redControlPoints().empty());
}

// Entries say how far the curve lies from the level itself, so the identity gives 256 zeros and
// not 0 to 255. Fewer than two points give an empty curve, which is what holds back the table in
// the single-point test.
TEST(MaskedToneCurve, PreparedCurveIsTheOffsetPerLevel) {
    auto curve = GPUImageMaskedToneCurveFilter::getPreparedSplineCurve({{0, 0}, {1, 1}});
    ASSERT_EQ(curve.size(), 256u);
    for (float v : curve)
        EXPECT_NEAR(v, 0.0f, 1e-4);
    EXPECT_TRUE(GPUImageMaskedToneCurveFilter::getPreparedSplineCurve({}).empty());
    EXPECT_TRUE(GPUImageMaskedToneCurveFilter::getPreparedSplineCurve({{0.3, 0.3}}).empty());
    // Equal x values: the later point is dropped, the curve stays finite.
    auto dup = GPUImageMaskedToneCurveFilter::getPreparedSplineCurve(
        {{0, 0}, {0.5, 0.2}, {0.5, 0.9}, {1, 1}});
    // A spline divides by the distance between neighbouring x values; two points at 0.5 would make
    // that zero and spread infinities or NaN through the curve.
    ASSERT_EQ(dup.size(), 256u);
    for (float v : dup)
        EXPECT_TRUE(std::isfinite(v));
}

namespace {
// Stripes two texels wide (the blur steps two texels) along x (vertical stripes) or along y.
std::shared_ptr<RawSource> stripes(int w, int h, bool vertical) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Texels 20 and 21 give 20 / 2 = 10, even, so black; 22 and 23 give 11, so white.
            std::uint8_t v = ((vertical ? x : y) / 2) % 2 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    }
    return std::make_shared<RawSource>(w, h, bytes);
}
// Works on the stripes only: their texels are pure black or white, and a blur that reaches a
// neighbouring stripe leaves something in between. One channel is enough because the stripes are
// grey.
bool sharpAt(const graphics::Image& image, int x, int y) {
    int v = image.pixel(x, y)[0];
    return v == 0 || v == 255;
}
}  // namespace

TEST(TiltShiftRotation, DefaultsAndSetters) {
    GPUImageTiltShiftRotationFilter f;
    EXPECT_FLOAT_EQ(f.blurSize(), 2.0f);
    EXPECT_EQ(f.excludeCenterPoint(), (gpu::Point{0.5, 0.5}));
    EXPECT_FLOAT_EQ(f.excludeBlurSize(), 0.09375f);
    EXPECT_FLOAT_EQ(f.blurAngle(), 0.0f);
    EXPECT_FALSE(f.hasOverriddenAspectRatio());
    f.setBlurAngle(-30.0f);
    EXPECT_FLOAT_EQ(f.blurAngle(), -30.0f);
}

// In a picture 64 high, 0.09375 is 6 pixels, so rows are sharp up to 6 pixels from the centre line
// and fully blurred from 12. Vertical stripes keep the pattern the same in every row, so only the
// distance from the line changes what is read at a given x.
TEST(TiltShiftRotation, HorizontalBandByDefault) {
    auto f = std::make_shared<GPUImageTiltShiftRotationFilter>();
    auto source = stripes(64, 64, true);
    source->addTarget(f);
    source->push();
    auto out = f->imageFromCurrentFramebuffer();
    // y = 0.5 ± 0.09375 sharp; beyond 0.1875 blurred.
    EXPECT_TRUE(sharpAt(out, 20, 32));
    EXPECT_TRUE(sharpAt(out, 20, 37));   // 0.586
    EXPECT_FALSE(sharpAt(out, 20, 45));  // 0.711
    EXPECT_FALSE(sharpAt(out, 20, 2));
    // Linear in between: y = 41.5/64 is 0.1484 from the line, k = (0.1484 − 0.09375) / 0.09375.
    // A white texel: 255 sharp, 133 blurred (0.18 + 2·0.12 + 2·0.05 of white).
    const double k = (41.5 / 64 - 0.5 - 0.09375) / 0.09375;
    // Here k ≈ 0.583, which gives 255 × 0.417 + 133 × 0.583 ≈ 184. Column 22 lies in a white
    // stripe.
    EXPECT_NEAR(out.pixel(22, 41)[0], 255 * (1 - k) + 133 * k, 2);
}

TEST(TiltShiftRotation, VerticalBandAtNinetyAndMinusNinety) {
    // A line turned by 90, −90 or 270 degrees is the same vertical line, so the three must agree.
    // The stripes now run horizontally, and x decides whether a pixel is in the band.
    for (float angle : {90.0f, -90.0f, 270.0f}) {
        auto f = std::make_shared<GPUImageTiltShiftRotationFilter>();
        f->setBlurAngle(angle);
        auto source = stripes(64, 64, false);
        source->addTarget(f);
        source->push();
        auto out = f->imageFromCurrentFramebuffer();
        EXPECT_TRUE(sharpAt(out, 32, 20)) << angle;
        EXPECT_FALSE(sharpAt(out, 2, 20)) << angle;
        EXPECT_FALSE(sharpAt(out, 60, 20)) << angle;
    }
    auto f = std::make_shared<GPUImageTiltShiftRotationFilter>();
    // Half a turn maps the line onto itself, so the horizontal band of the default is expected
    // again.
    f->setBlurAngle(180.0f);
    auto source = stripes(64, 64, true);
    source->addTarget(f);
    source->push();
    auto out = f->imageFromCurrentFramebuffer();
    EXPECT_TRUE(sharpAt(out, 20, 32));
    EXPECT_FALSE(sharpAt(out, 20, 2));
}

// The first input sets the ratio to 40 / 20 = 2. Once set by hand it is marked as overridden, and
// the later 10 by 20 input doesn't bring it to 0.5.
TEST(TiltShiftRotation, AspectRatioFollowsTheInputUntilSet) {
    auto f = std::make_shared<GPUImageTiltShiftRotationFilter>();
    auto source = RawSource::solid(40, 20, {0.5, 0.5, 0.5, 1});
    source->addTarget(f);
    source->push();
    EXPECT_FLOAT_EQ(f->aspectRatio(), 2.0f);
    EXPECT_FALSE(f->hasOverriddenAspectRatio());
    f->setAspectRatio(1.0f);
    EXPECT_TRUE(f->hasOverriddenAspectRatio());
    auto other = RawSource::solid(10, 20, {0.5, 0.5, 0.5, 1});
    other->addTarget(f);
    other->push();
    EXPECT_FLOAT_EQ(f->aspectRatio(), 1.0f);
}

namespace {
// Draws a single full-red texel on opaque black and returns the red channel row by row, which is
// the filter's weight pattern. Texel 40 is row 4, column 4, the centre of the 9 by 9 picture, so
// the blur has equal room on all sides.
template <class Filter>
std::vector<int> impulse(const std::shared_ptr<Filter>& f) {
    std::vector<std::uint8_t> bytes(9 * 9 * 4, 0);
    for (int i = 0; i < 81; ++i)
        bytes[std::size_t(4 * i + 3)] = 255;
    bytes[std::size_t(4 * 40)] = 255;
    auto source = std::make_shared<RawSource>(9, 9, bytes);
    source->addTarget(f);
    source->push();
    auto out = f->imageFromCurrentFramebuffer();
    std::vector<int> red;
    for (int i = 0; i < 81; ++i)
        red.push_back(out.data()[4 * i]);
    return red;
}
}  // namespace

TEST(Bilateral2, DefaultsAndFactorInBothPasses) {
    GPUImageBilateral2Filter f;
    EXPECT_FLOAT_EQ(f.distanceNormalizationFactor(), 1.5f);
    EXPECT_FLOAT_EQ(f.blurSize(), 1.0f);
    f.setDistanceNormalizationFactor(8.0f);
    EXPECT_FLOAT_EQ(f.distanceNormalizationFactor(), 8.0f);
}

// The factor scales the colour difference that takes weight away from a neighbour. At 0 no
// difference counts, and the weights left are the Gaussian's own. One level of slack allows for
// different rounding.
TEST(Bilateral2, FactorZeroIsThePlainGaussian) {
    auto b = std::make_shared<GPUImageBilateral2Filter>();
    b->setDistanceNormalizationFactor(0.0f);
    b->setBlurSize(1.5f);
    auto g = std::make_shared<GPUImageGaussianBlurFilter>();
    g->setBlurSize(1.5f);
    auto fromBilateral = impulse(b);
    auto fromGaussian = impulse(g);
    ASSERT_EQ(fromBilateral.size(), fromGaussian.size());
    for (std::size_t i = 0; i < fromBilateral.size(); ++i) {
        EXPECT_NEAR(fromBilateral[i], fromGaussian[i], 1) << i;
    }
}

TEST(Bilateral2, LargeFactorKeepsEdges) {
    // Left half black, right half white.
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint8_t v = x < 4 ? 0 : 255;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    }
    auto source = std::make_shared<RawSource>(8, 8, bytes);
    auto b = std::make_shared<GPUImageBilateral2Filter>();
    // At factor 8 a difference of 1/8 already removes a neighbour's whole weight, so black and
    // white don't mix and the texels on both sides of the edge stay exact.
    b->setDistanceNormalizationFactor(8.0f);
    source->addTarget(b);
    source->push();
    auto out = b->imageFromCurrentFramebuffer();
    EXPECT_EQ(out.pixel(3, 4)[0], 0);
    EXPECT_EQ(out.pixel(4, 4)[0], 255);
    // A difference below 1 / factor only loses part of its weight.
    auto soft = std::make_shared<GPUImageBilateral2Filter>();
    // At 0.5 the limit is 2, beyond the step from black to white, so white neighbours keep some
    // weight and lift the black texel beside the edge.
    soft->setDistanceNormalizationFactor(0.5f);
    auto s2 = std::make_shared<RawSource>(8, 8, bytes);
    s2->addTarget(soft);
    s2->push();
    auto blurred = soft->imageFromCurrentFramebuffer();
    EXPECT_GT(blurred.pixel(3, 4)[0], 0);
}

TEST(Bilateral2, BaselineAndWideKernelsAgreeByteForByte) {
    const auto image = pattern(40, 24);
    auto render = [&] {
        auto source = std::make_shared<RawSource>(40, 24, image.pixels());
        auto b = std::make_shared<GPUImageBilateral2Filter>();
        b->setBlurSize(1.3f);
        b->setDistanceNormalizationFactor(4.0f);
        source->addTarget(b);
        source->push();
        return b->imageFromCurrentFramebuffer();
    };
    const auto wide = render();
    // This switch is shared by all filters. It is off only for the second render and goes back on
    // before the comparison, so later tests run with wide kernels again.
    gpu::kernel::setWideKernelsAllowed(false);
    const auto narrow = render();
    gpu::kernel::setWideKernelsAllowed(true);
    EXPECT_TRUE(wide.pixels() == narrow.pixels());
}
