/*
 * Holds the convolution kernels to two standards: the result must be close to a bilinear sum
 * worked out in double precision, and other ways of running a kernel must give the same bytes as a
 * plainer reference run. The combined, repeated and alpha-only kernels are therefore compared with
 * simpler calls over the same input. Several tests go through kernel widths and thread counts,
 * which are shared settings, so a test that sets them directly also resets them. Most inputs carry
 * an alpha unrelated to their colours, so that a mistake in one channel shows.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/GPUImageBoxBlurFilter.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"

using namespace gputest;

namespace {

// Copies the shared test pattern and gives it an alpha that changes from pixel to pixel. As 13 is
// odd, i * 13 cut to a byte runs through all 256 values before repeating.
gpu::Texture patternTexture(int w, int h) {
    const auto image = pattern(w, h);
    gpu::Texture t(w, h);
    std::memcpy(t.data(), image.data(), t.byteCount());
    for (int i = 0; i < w * h; ++i)
        t.data()[4 * i + 3] = std::uint8_t(i * 13);
    return t;
}

// The exact sum of bilinear reads with clamp to edge, in double precision.
double exactSum(const gpu::Texture& t, int x, int y, int c,
                const std::vector<gpu::kernel::Tap2>& taps) {
    auto texel = [&](int tx, int ty) {
        return double(
            t.pixel(std::clamp(tx, 0, t.width() - 1), std::clamp(ty, 0, t.height() - 1))[c]);
    };
    double sum = 0;
    for (const auto& tap : taps) {
        const double sx = x + double(tap.dx), sy = y + double(tap.dy);
        // This needs floor and not a cast, which rounds towards zero: at sx = -0.5 floor gives
        // texel -1 and a fraction of 0.5, where a cast would give 0 and -0.5.
        const double fx0 = std::floor(sx), fy0 = std::floor(sy);
        const double fx = sx - fx0, fy = sy - fy0;
        const int ix = int(fx0), iy = int(fy0);
        const double top = texel(ix, iy) * (1 - fx) + texel(ix + 1, iy) * fx;
        const double bottom = texel(ix, iy + 1) * (1 - fx) + texel(ix + 1, iy + 1) * fx;
        sum += tap.weight * (top * (1 - fy) + bottom * fy);
    }
    return sum;
}

}  // namespace

TEST(Convolution, FixedPointStaysWithinOneLevelOfTheExactSum) {
    const auto in = patternTexture(67, 45);
    struct Case {
        const char* name;
        std::vector<gpu::kernel::Tap2> taps;
    } cases[] = {
        {"3 × 3 binomial",
         {{-1, -1, 1 / 16.f},
          {0, -1, 2 / 16.f},
          {1, -1, 1 / 16.f},
          {-1, 0, 2 / 16.f},
          {0, 0, 4 / 16.f},
          {1, 0, 2 / 16.f},
          {-1, 1, 1 / 16.f},
          {0, 1, 2 / 16.f},
          {1, 1, 1 / 16.f}}},
        {"motion at 20°", {}},
        {"sharpen (negative weights)",
         {{0, -1, -0.5f}, {-1, 0, -0.5f}, {0, 0, 3.0f}, {1, 0, -0.5f}, {0, 1, -0.5f}}},
    };
    const float weights[9] = {0.05f, 0.09f, 0.12f, 0.15f, 0.18f, 0.15f, 0.12f, 0.09f, 0.05f};
    // Fills the empty motion row, which must stay at index 1. Taps lie 1.3 texels apart along (cos
    // 20°, sin 20°): i = 4 is the pixel itself and i = 0 is at about (-4.89, -1.78).
    for (int i = 0; i < 9; ++i)
        cases[1].taps.push_back(
            {float(i - 4) * 0.9397f * 1.3f, float(i - 4) * 0.342f * 1.3f, weights[i]});
    for (const auto& c : cases) {
        gpu::Texture out(in.width(), in.height());
        gpu::kernel::convolve2D(in, out, c.taps.data(), int(c.taps.size()));
        for (int y = 0; y < in.height(); ++y) {
            for (int x = 0; x < in.width(); ++x) {
                for (int k = 0; k < 4; ++k) {
                    // Negative weights can leave the byte range: with the sharpen taps a 255 among
                    // zeros sums to 765 and a 0 among 255s to -510, so the exact value is clamped
                    // to what a byte can hold.
                    const double exact = std::clamp(exactSum(in, x, y, k, c.taps), 0.0, 255.0);
                    // Correct rounding alone is off by up to 0.5; the extra 0.01 is all that is
                    // left for error in the fixed-point weights.
                    ASSERT_NEAR(out.pixel(x, y)[k], exact, 0.5 + 1e-2)
                        << c.name << " at " << x << ", " << y << " channel " << k;
                }
            }
        }
    }
}

// In the background a kernel runs in steps on its own thread, each step's rows after the last
// one's; a blur reaching far makes the rows it reaches across each seam again, and must come
// out as in one run.
TEST(Convolution, AFarReachingBlurRunInStepsGivesTheBytesOfOneRun) {
    const auto in = patternTexture(1000, 300);
    const float weights[9] = {0.05f, 0.09f, 0.12f, 0.15f, 0.18f, 0.15f, 0.12f, 0.09f, 0.05f};
    std::vector<gpu::kernel::Tap2> taps;
    // The outer taps lie 4 × 14.142 = 56.6 texels away on each axis, so a bilinear read there
    // reaches 57 rows up or down.
    for (int i = 0; i < 9; ++i)
        taps.push_back({float(i - 4) * 14.142f, float(i - 4) * 14.142f, weights[i]});
    auto& pool = gpu::KernelPool::shared();
    const int saved = pool.threadCount();
    // One thread makes the reference. The old count is set again before the second run, so that
    // only the guard below changes how that one is run.
    pool.setThreadCount(1);
    gpu::Texture once(in.width(), in.height());
    gpu::kernel::convolve2D(in, once, taps.data(), int(taps.size()));
    pool.setThreadCount(saved);
    gpu::Texture stepped(in.width(), in.height());
    {
        // The guard has a name so that it lives to the end of the block; an unnamed temporary
        // would be gone before convolve2D starts.
        const gpu::KernelPool::CallingThreadOnly background;
        gpu::kernel::convolve2D(in, stepped, taps.data(), int(taps.size()));
    }
    EXPECT_EQ(0, std::memcmp(once.data(), stepped.data(), once.byteCount()));
}

TEST(Convolution, BlursGiveTheSameBytesOnEveryPathAndThreadCount) {
    using Make = std::function<std::shared_ptr<GPUImageFilter>()>;
    // Each entry builds a new filter, so no render sees filter state left by another. The sizes
    // are fractional, which puts taps between texels.
    const Make kinds[] = {
        [] {
            auto f = std::make_shared<GPUImageMotionBlurFilter>();
            f->setBlurAngle(20.0f);
            f->setBlurSize(1.3f);
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageBoxBlurFilter>();
            f->setBlurSize(1.7f);
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageFastBlurFilter>();
            f->setBlurSize(1.3f);
            f->setBlurPasses(2);
            return f;
        },
        [] {
            auto f = std::make_shared<GPUImageGaussianBlurFilter>();
            f->setBlurSize(0.6f);
            return f;
        },
    };
    const auto image = pattern(203, 97);
    auto render = [&](const Make& make) {
        auto in = std::make_shared<RawSource>(203, 97, image.pixels());
        auto f = make();
        in->addTarget(f);
        in->push();
        return f->imageFromCurrentFramebuffer();
    };
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_TRUE(allSame(onEveryPath([&] { return render(kinds[i]); }))) << "kind " << i;
    }
}

TEST(Convolution, SeparablePassesGiveTheBytesOfTwoPassesThroughATexture) {
    using gpu::kernel::Tap;
    struct Case {
        const char* name;
        std::vector<Tap> first, second;
    };
    std::vector<Tap> gaussian, wideGaussian;
    const float weights[9] = {0.05f, 0.09f, 0.12f, 0.15f, 0.18f, 0.15f, 0.12f, 0.09f, 0.05f};
    for (int i = 0; i < 9; ++i) {
        gaussian.push_back({float(i - 4), weights[i]});
        wideGaussian.push_back({float(i - 4) * 1.5f, weights[i]});
    }
    // The one-sided taps show up a mirrored offset, which symmetric ones would hide. At ±70 each
    // read in the 67 × 45 image lands outside, so a pixel becomes the mean of the two edge texels
    // on that axis.
    const std::vector<Case> cases = {
        {"gaussian", gaussian, gaussian},
        {"gaussian at 1.5 texels, then at 1", wideGaussian, gaussian},
        {"box at half texels",
         {{-2.5f, 0.2f}, {-0.85f, 0.2f}, {0, 0.2f}, {0.85f, 0.2f}, {2.5f, 0.2f}},
         {{-1.5f, 0.25f}, {-0.5f, 0.25f}, {0.5f, 0.25f}, {1.5f, 0.25f}}},
        {"sharpen (negative weights)", {{-1, -0.5f}, {0, 2.0f}, {1, -0.5f}}, gaussian},
        {"one-sided", {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}, {{-3, 0.6f}, {0, 0.4f}}},
        {"reach beyond the image", {{-70, 0.5f}, {70, 0.5f}}, {{0, 1.0f}}},
    };
    using gpu::kernel::KernelWidth;
    auto& pool = gpu::KernelPool::shared();
    const int saved = pool.threadCount();
    // A single row and a single column join the ordinary size: along the axis of length 1 each tap
    // clamps to the same texel.
    for (auto [w, h] : {std::pair{67, 45}, std::pair{1, 9}, std::pair{9, 1}}) {
        const auto in = patternTexture(w, h);
        for (const auto& c : cases) {
            // The order of the axes can change the bytes because of the rounding between the
            // passes, so both orders are tried.
            for (bool firstVertical : {true, false}) {
                // mid holds bytes, so the reference rounds and clamps after its first pass.
                // convolveSeparable has to match that between its own passes, or the bytes could
                // differ.
                gpu::Texture mid(w, h), expected(w, h);
                gpu::kernel::convolve(in, mid, c.first.data(), int(c.first.size()), firstVertical);
                gpu::kernel::convolve(mid, expected, c.second.data(), int(c.second.size()),
                                      !firstVertical);
                for (auto width : {KernelWidth::Avx512, KernelWidth::Avx2, KernelWidth::Baseline}) {
                    for (int threads : {1, 3}) {
                        // Both settings outlast this loop: the reference passes of the next round
                        // run with the last ones set here, Baseline and 3 threads.
                        gpu::kernel::setKernelWidthLimit(width);
                        pool.setThreadCount(threads);
                        gpu::Texture got(w, h);
                        gpu::kernel::convolveSeparable(in, got, c.first.data(), int(c.first.size()),
                                                       c.second.data(), int(c.second.size()),
                                                       firstVertical);
                        EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), got.byteCount()))
                            << c.name << ", " << w << " × " << h << ", first pass "
                            << (firstVertical ? "vertical" : "horizontal") << ", width "
                            << int(width) << ", " << threads << " threads";
                    }
                }
            }
        }
    }
    // Reached even after a mismatch, as EXPECT_EQ does not leave the test. The width limit was not
    // saved, so the widest of the three is set.
    gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512);
    pool.setThreadCount(saved);
}

TEST(Convolution, RepeatedPassesGiveTheBytesOfThePassesOneByOne) {
    using gpu::kernel::Tap;
    // Five bilinear reads whose offsets grow with s, while the weights stay the same and add up to
    // 1. At s = 2 the outer reads sit 6.46 texels away.
    auto fast = [](float s) {
        const float o1 = 1.3846153846f * s, o2 = 3.2307692308f * s;
        return std::vector<Tap>{{-o2, 0.0702702703f},
                                {-o1, 0.3162162162f},
                                {0, 0.2270270270f},
                                {o1, 0.3162162162f},
                                {o2, 0.0702702703f}};
    };
    struct Case {
        const char* name;
        std::vector<Tap> taps;
    };
    const std::vector<Case> cases = {
        {"fast blur at 2 texels", fast(2.0f)},
        {"fast blur at 1.5 texels", fast(1.5f)},
        {"sharpen (negative weights)", {{-1, -0.5f}, {0, 2.0f}, {1, -0.5f}}},
        {"one-sided", {{0, 0.5f}, {1, 0.3f}, {2.5f, 0.2f}}},
        {"reach beyond the image", {{-70, 0.5f}, {70, 0.5f}}},
    };
    using gpu::kernel::KernelWidth;
    auto& pool = gpu::KernelPool::shared();
    const int saved = pool.threadCount();
    const long savedCost = pool.minParallelCost();
    // Zero takes away the pool's lower bound on cost, so small images such as 5 × 200 are not kept
    // off the threads by it.
    pool.setMinParallelCost(0);
    struct Size {
        int w, h;
        std::vector<int> passes;
    };
    // 17 passes: a chain longer than one sweep takes.
    for (const Size& size : {Size{67, 45, {1, 2, 6}}, Size{1, 9, {3}}, Size{9, 1, {3}},
                             Size{203, 120, {4}}, Size{5, 200, {17}}}) {
        const auto in = patternTexture(size.w, size.h);
        for (const auto& c : cases) {
            for (int passes : size.passes) {
                // Taken on the way: half way, or where the first sweep of a long chain ends.
                const int earlyAt = passes > 16 ? 16 : passes / 2;
                gpu::Texture expected(size.w, size.h), expectedEarly(size.w, size.h);
                std::memcpy(expected.data(), in.data(), in.byteCount());
                for (int p = 0; p < passes; ++p) {
                    gpu::Texture next(size.w, size.h);
                    gpu::kernel::convolveSeparable(expected, next, c.taps.data(),
                                                   int(c.taps.size()), c.taps.data(),
                                                   int(c.taps.size()), false);
                    std::memcpy(expected.data(), next.data(), next.byteCount());
                    // p counts from 0, so p + 1 passes are done here. With earlyAt at 0 this never
                    // matches and expectedEarly is not compared.
                    if (p + 1 == earlyAt)
                        std::memcpy(expectedEarly.data(), next.data(), next.byteCount());
                }
                for (auto width : {KernelWidth::Avx512, KernelWidth::Avx2, KernelWidth::Baseline}) {
                    for (int threads : {1, 2, 3}) {
                        gpu::kernel::setKernelWidthLimit(width);
                        pool.setThreadCount(threads);
                        gpu::Texture got(size.w, size.h), early(size.w, size.h);
                        // One call does all the passes and, when asked, also hands out the image
                        // as it stood after earlyAt of them. A null pointer goes with an earlyAt
                        // of 0.
                        gpu::kernel::convolveSeparableRepeated(in, got, c.taps.data(),
                                                               int(c.taps.size()), passes,
                                                               earlyAt ? &early : nullptr, earlyAt);
                        EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), got.byteCount()))
                            << c.name << ", " << size.w << " × " << size.h << ", " << passes
                            << " passes, width " << int(width) << ", " << threads << " threads";
                        if (earlyAt) {
                            EXPECT_EQ(0, std::memcmp(early.data(), expectedEarly.data(),
                                                     early.byteCount()))
                                << c.name << ", " << size.w << " × " << size.h << ", after "
                                << earlyAt << " of " << passes << " passes, width " << int(width)
                                << ", " << threads << " threads";
                        }
                    }
                }
            }
        }
    }
    gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512);
    pool.setThreadCount(saved);
    pool.setMinParallelCost(savedCost);
}

// Blurred alone, the alpha is packed four bands to a picture: each size is at or just past the
// edge of the sizes that pack (a middle band needs its share plus the passes' reach on both
// sides), or well inside.
TEST(Convolution, AnAlphaBlurredAloneHasTheBytesOfTheWholeBlursAlphaAndLeavesTheColour) {
    using gpu::kernel::Tap;
    // The outer read at 2 × 3.2308 = 6.46 touches the rows 6 and 7 away, which gives a reach of 7
    // per pass and 28 over four passes.
    const float o1 = 1.3846153846f * 2, o2 = 3.2307692308f * 2;  // reaches 7 rows
    const std::vector<Tap> fast = {{-o2, 0.0702702703f},
                                   {-o1, 0.3162162162f},
                                   {0, 0.2270270270f},
                                   {o1, 0.3162162162f},
                                   {o2, 0.0702702703f}};
    const std::vector<Tap> sharpen = {{-1, -0.5f}, {0, 2.0f}, {1, -0.5f}};
    const struct {
        const char* what;
        int w, h, passes;
        const std::vector<Tap>& taps;
        bool deferred = false;
    } cases[] = {
        {"packs, share 28 = reach", 40, 112, 4, fast},
        {"one row short of packing", 40, 111, 4, fast},
        {"packs, height not a multiple of four", 33, 150, 4, fast},
        {"packs, a photo's height", 24, 640, 6, fast},
        {"packs, one pass", 20, 31, 1, fast},
        {"too small, one pass", 20, 30, 1, fast},
        {"negative weights", 9, 40, 3, sharpen},
        {"packs, rows made from a table on the way", 40, 112, 4, fast, true},
    };
    for (const auto& c : cases) {
        // Each use has its own: a texture read through its steps may be made whole meanwhile.
        auto input = [&] {
            gpu::Texture t = patternTexture(c.w, c.h);
            if (c.deferred) {
                auto source = std::make_shared<gpu::Texture>(patternTexture(c.w, c.h));
                // Alpha is inverted and the colours are halved, so a blur that read the source
                // without its tables would give a different alpha.
                gpu::kernel::ChannelTables tables{};
                for (std::size_t ch = 0; ch < 4; ++ch) {
                    for (std::size_t v = 0; v < 256; ++v)
                        tables[ch][v] = std::uint8_t(ch == 3 ? 255 - v : v / 2);
                }
                t.defer(source, tables);
            }
            return t;
        };
        const gpu::Texture in = input();
        gpu::Texture whole(c.w, c.h);
        gpu::kernel::convolveSeparableRepeated(in, whole, c.taps.data(), int(c.taps.size()),
                                               c.passes);
        // The target starts with an unblurred alpha, so a call that did nothing would fail. Its
        // red is inverted, so colour copied over from the input would show up as well.
        gpu::Texture got = patternTexture(c.w, c.h);
        for (std::size_t i = 0; i < got.byteCount(); i += 4)
            got.data()[i] = std::uint8_t(255 - got.data()[i]);
        // Taken before the call, as the only record of the colours the call has to leave alone.
        const gpu::Texture colour = [&] {
            gpu::Texture t(c.w, c.h);
            std::memcpy(t.data(), got.data(), got.byteCount());
            return t;
        }();
        const gpu::Texture alphaIn = input();
        gpu::kernel::convolveSeparableRepeatedAlpha(alphaIn, got, c.taps.data(), int(c.taps.size()),
                                                    c.passes);
        // Counting mismatches keeps a failure to one message per check and tells a wrong alpha
        // from a touched colour.
        int wrongAlpha = 0, wrongColour = 0;
        for (std::size_t i = 0; i < got.byteCount(); ++i) {
            if (i % 4 == 3)
                wrongAlpha += got.data()[i] != whole.data()[i];
            else
                wrongColour += got.data()[i] != colour.data()[i];
        }
        EXPECT_EQ(wrongAlpha, 0) << c.what;
        EXPECT_EQ(wrongColour, 0) << c.what;
    }
}
