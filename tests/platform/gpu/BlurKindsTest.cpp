/*
 * Runs small synthetic images through the blur filters and compares the bytes that come out with
 * values worked out from the kernel weights. A source gets the filter as its target, push sends
 * the image through, and imageFromCurrentFramebuffer reads the result, so the filter must be
 * attached and set up before the push. Impulses show the weights themselves, stripes tell sharp
 * from blurred, and flat colours must come out unchanged. The last test renders a long chain under
 * several thread counts and kernel widths, shared settings it has to put back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gpu/GPUImageBoxBlurFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageTiltShiftFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"

using namespace gputest;

namespace {

// One row, 9 pixels wide, a white impulse in the middle; returns the red bytes.
template <class Filter>
std::vector<int> impulseResponse(const std::shared_ptr<Filter>& filter) {
    std::vector<std::uint8_t> bytes(9 * 4, 0);
    for (int x = 0; x < 9; ++x)
        bytes[std::size_t(4 * x + 3)] = 255;
    // Byte 16 is the red of pixel 4. Green and blue stay 0 there, which is enough because only red
    // is read back.
    bytes[4 * 4] = 255;
    auto source = std::make_shared<RawSource>(9, 1, bytes);
    source->addTarget(filter);
    source->push();
    auto out = filter->imageFromCurrentFramebuffer();
    std::vector<int> red;
    for (int x = 0; x < 9; ++x)
        red.push_back(out.pixel(x, 0)[0]);
    return red;
}

}  // namespace

TEST(BlurKinds, GaussianTakesNineTapsOneBlurSizeApart) {
    auto f = std::make_shared<GPUImageGaussianBlurFilter>();
    // Each value is 255 times a weight, rounded: 0.18 gives 45.9 and so 46, 0.15 gives 38, 0.12
    // gives 31, 0.09 gives 23 and 0.05 gives 13.
    EXPECT_EQ(impulseResponse(f), (std::vector<int>{13, 23, 31, 38, 46, 38, 31, 23, 13}));
}

TEST(BlurKinds, BoxReadsPairsOfTexelsAtHalfTexelOffsets) {
    auto f = std::make_shared<GPUImageBoxBlurFilter>();
    EXPECT_FLOAT_EQ(f->blurSize(), 1.0f);
    // A read half way between two texels shares its weight of 0.2 between them, so each gets 0.1 ×
    // 255 = 25.5, stored as 26. The centre read falls on one texel and keeps 0.2 × 255 = 51.
    EXPECT_EQ(impulseResponse(f), (std::vector<int>{26, 26, 26, 26, 51, 26, 26, 26, 26}));
}

TEST(BlurKinds, FastBlurOffsetsUnfoldToTheNineTapKernel) {
    // The bilinear reads at 1.3846 and 3.2308 texels give back the weights
    // 0.0162, 0.0541, 0.1216, 0.1946, 0.2270 of the nine-tap kernel.
    auto f = std::make_shared<GPUImageFastBlurFilter>();
    // For example, the read at 1.3846 has a weight of 0.3162: 0.6154 of that goes to the texel one
    // away, giving 0.1946 or 50, and 0.3846 of it to the texel two away, giving 0.1216 or 31.
    EXPECT_EQ(impulseResponse(f), (std::vector<int>{4, 14, 31, 50, 58, 50, 31, 14, 4}));
}

TEST(BlurKinds, MotionBlurRunsAlongItsAngleWithYDown) {
    std::vector<std::uint8_t> bytes(9 * 9 * 4, 0);
    for (int i = 0; i < 81; ++i)
        bytes[std::size_t(4 * i + 3)] = 255;
    bytes[std::size_t(4 * (4 * 9 + 4))] = 255;
    auto source = std::make_shared<RawSource>(9, 9, bytes);
    auto f = std::make_shared<GPUImageMotionBlurFilter>();
    f->setBlurAngle(45.0f);
    // At 45° a length of √2 moves one texel in x and one in y, so the taps land on pixel centres
    // and the weights can be read off the diagonal.
    f->setBlurSize(std::sqrt(2.0f));
    source->addTarget(f);
    source->push();
    auto out = f->imageFromCurrentFramebuffer();
    EXPECT_EQ(out.pixel(4, 4)[0], 46);
    EXPECT_NEAR(out.pixel(5, 5)[0], 38, 1);  // one step down-right
    EXPECT_NEAR(out.pixel(3, 3)[0], 38, 1);
    EXPECT_NEAR(out.pixel(8, 8)[0], 13, 1);
    EXPECT_LE(out.pixel(3, 5)[0], 1);  // nothing on the other diagonal
    EXPECT_LE(out.pixel(5, 3)[0], 1);
}

TEST(BlurKinds, UniformImagesStayUniform) {
    std::vector<std::shared_ptr<GPUImageFilter>> filters = {
        std::make_shared<GPUImageGaussianBlurFilter>(), std::make_shared<GPUImageBoxBlurFilter>(),
        std::make_shared<GPUImageFastBlurFilter>(), std::make_shared<GPUImageMotionBlurFilter>()};
    for (const auto& f : filters) {
        auto source = RawSource::solid(7, 5, {0.4, 0.6, 0.8, 1});
        source->addTarget(f);
        source->push();
        // This is the far corner, where taps to the right and below fall outside the 7 × 5 image.
        // The colour holds only if those reads take the edge colour and the weights add up to 1.
        expectNear(pixelOf(f->imageFromCurrentFramebuffer(), 6, 4), {0.4, 0.6, 0.8, 1}, kTolerance);
    }
}

namespace {
// Vertical stripes one texel wide: blurred they turn grey.
std::shared_ptr<RawSource> stripes(int w, int h) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Odd columns are white, so the tests look at odd x: 255 there means untouched, a
            // middle grey means blurred.
            std::uint8_t v = x % 2 ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    }
    return std::make_shared<RawSource>(w, h, bytes);
}
}  // namespace

TEST(BlurKinds, TiltShiftKeepsTheBandSharpAndBlursAboveAndBelow) {
    auto f = std::make_shared<GPUImageTiltShiftFilter>();
    EXPECT_FLOAT_EQ(f->blurSize(), 2.0f);
    EXPECT_FLOAT_EQ(f->focusFallOffRate(), 0.2f);
    auto source = stripes(20, 40);
    source->addTarget(f);
    source->push();
    auto out = f->imageFromCurrentFramebuffer();
    EXPECT_EQ(out.pixel(1, 20)[0], 255);       // y = 0.51: sharp
    EXPECT_NEAR(out.pixel(1, 0)[0], 128, 30);  // y = 0.01: blurred
    EXPECT_NEAR(out.pixel(1, 39)[0], 128, 30);
}

TEST(BlurKinds, SelectiveBlurKeepsTheCircleSharp) {
    auto f = std::make_shared<GPUImageGaussianSelectiveBlurFilter>();
    f->setExcludeCircleRadius(0.25f);
    f->setExcludeCirclePoint({0.5, 0.5});
    f->setAspectRatio(1.0f);
    f->setBlurSize(1.0f);
    auto source = stripes(32, 32);
    source->addTarget(f);
    source->push();
    auto out = f->imageFromCurrentFramebuffer();
    EXPECT_EQ(out.pixel(17, 16)[0], 255);
    // Column 15 is white, so the taps at the even offsets 0, ±2 and ±4 hit white: 0.52 × 255 =
    // 132.6.
    EXPECT_NEAR(out.pixel(15, 1)[0], 133, 2);  // 0.18 + 2·0.12 + 2·0.05 of white
}

// Every byte is the mix of the sharp and blurred pixel by the circle's smoothstep, also in the
// rows and columns where only part of the row lies inside the circle's edge.
TEST(BlurKinds, SelectiveBlurMixesByItsFormulaAtEveryPixel) {
    const int w = 61, h = 47;
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = std::uint8_t((k * 7919 + k / 13) % 251);
    const float radius = 0.3f, edge = 0.12f, aspect = 0.8f;
    const gpu::Point centre{0.42, 0.57};
    auto f = std::make_shared<GPUImageGaussianSelectiveBlurFilter>();
    f->setExcludeCircleRadius(radius);
    f->setExcludeBlurSize(edge);
    f->setExcludeCirclePoint(centre);
    f->setAspectRatio(aspect);
    // A plain Gaussian of the same source supplies the blurred side of the mix. No blur size is
    // set on either filter, so their defaults have to agree.
    auto blur = std::make_shared<GPUImageGaussianBlurFilter>();
    auto source = std::make_shared<RawSource>(w, h, bytes);
    source->addTarget(f);
    source->addTarget(blur);
    source->push();
    const auto out = f->imageFromCurrentFramebuffer();
    const auto blurred = blur->imageFromCurrentFramebuffer();
    const auto cx = float(centre.x), cy = float(centre.y);
    int partly = 0;
    for (int y = 0; y < h; ++y) {
        const float v = (float(y) + 0.5f) / float(h);
        // Squeezes v about the middle of the image: with an aspect of 0.8, v = 1 becomes 0.9 and v
        // = 0 becomes 0.1. The centre's y is used as given.
        const float ty = v * aspect + 0.5f - 0.5f * aspect;
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / float(w);
            // t is 0 up to a distance of 0.18, where the sharp pixel stays, and 1 from 0.3
            // outwards, where the blurred one takes over.
            const float t = gpu::kernel::smoothstep(
                radius - edge, radius, std::sqrt((u - cx) * (u - cx) + (ty - cy) * (ty - cy)));
            partly += t > 0.0f && t < 1.0f;
            for (int c = 0; c < 4; ++c) {
                const std::size_t k = (std::size_t(y) * w + x) * 4 + c;
                const auto expected = gpu::kernel::pack(
                    gpu::kernel::mix(float(bytes[k]), float(blurred.pixel(x, y)[c]), t) *
                    gpu::kernel::kInv255);
                ASSERT_EQ(out.pixel(x, y)[c], expected) << x << ", " << y << " channel " << c;
            }
        }
    }
    // Without enough pixels of 0 < t < 1 the loop would have compared little more than plain
    // copies of the two images.
    EXPECT_GT(partly, 100) << "the edge is crossed";
}

TEST(Determinism, LongChainAt640IsTheSameAcrossRunsAndThreadCounts) {
    const auto image = pattern(640, 640);
    auto render = [&] {
        auto picture = std::make_shared<GPUImagePicture>(image);
        std::shared_ptr<GPUImageOutput> last = picture;
        // Appends a filter to the chain: it becomes the target of the current end and then the new
        // end, whose image render returns.
        auto link = [&](std::shared_ptr<GPUImageFilter> f) {
            last->addTarget(f);
            last = f;
        };
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_shared<GPUImageBrightnessFilter>();
            b->setBrightness(0.02f);
            link(b);
            auto c = std::make_shared<GPUImageContrastFilter>();
            c->setContrast(1.1f);
            link(c);
            auto s = std::make_shared<GPUImageSaturationFilter>();
            s->setSaturation(1.2f);
            link(s);
        }
        auto curve = std::make_shared<GPUImageToneCurveFilter>();
        curve->setRgbCompositeControlPoints({{0, 0}, {0.3, 0.4}, {1, 1}});
        link(curve);
        auto blur = std::make_shared<GPUImageGaussianBlurFilter>();
        blur->setBlurSize(1.5f);
        link(blur);
        auto screen = std::make_shared<GPUImageScreenBlendFilter>();
        auto overlay = std::make_shared<GPUImagePicture>(pattern(100, 80), true);
        overlay->processImage();
        overlay->addTarget(screen, 1);
        link(screen);
        picture->processImage();
        return last->imageFromCurrentFramebuffer();
    };
    auto& pool = gpu::KernelPool::shared();
    const int saved = pool.threadCount();
    pool.setThreadCount(1);
    const auto one = render();
    pool.setThreadCount(2);
    const auto two = render();
    pool.setThreadCount(4);
    const auto four = render();
    // Same thread count as the run before, so a difference here comes from the run and not from
    // how the work is split.
    const auto again = render();
    // The baseline kernels give the same bytes as the AVX2 ones.
    gpu::kernel::setWideKernelsAllowed(false);
    const auto narrow = render();
    gpu::kernel::setWideKernelsAllowed(true);
    // Both settings are restored before the checks, since a failing ASSERT_EQ leaves the test at
    // once.
    pool.setThreadCount(saved);
    EXPECT_TRUE(one.pixels() == narrow.pixels());
    ASSERT_EQ(one.width(), 640);
    EXPECT_TRUE(one.pixels() == two.pixels());
    EXPECT_TRUE(one.pixels() == four.pixels());
    EXPECT_TRUE(four.pixels() == again.pixels());
}
