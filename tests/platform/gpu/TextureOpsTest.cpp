/*
 * Compares the bytes made by TextureOps::resampled with those of a slow, plain reference
 * calculation. A fixed-seed generator fills the source texture, byTheFormula works out the
 * expected bytes once for that source and target size, and the same resampling then runs under two
 * thread counts and three kernel width limits. The comparison is exact, so a rounding difference
 * between two of the code paths fails the test. The thread count and the width limit are shared
 * settings that outlast a single call, so the test sets them before resampling and sets them again
 * at its end.
 */
#include "platform/gpu/TextureOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"

namespace {

std::shared_ptr<gpu::Texture> noise(int width, int height, bool mipmaps) {
    auto texture = std::make_shared<gpu::Texture>(width, height);
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < std::size_t(width) * height * 4; ++i) {
        // The unsigned arithmetic wraps modulo 2^32, which gives the same bytes on each run. The
        // byte is taken from bits 16 to 23 because the lowest bits of such a generator repeat
        // after very few steps.
        state = state * 1103515245u + 12345u;
        texture->data()[i] = std::uint8_t(state >> 16);
    }
    // The levels are derived from the base pixels, so they can be built only once the bytes above
    // are in place.
    if (mipmaps)
        gpu::TextureOps::generateMipmaps(*texture);
    return texture;
}

// The formula: every pixel sampled bilinearly at its centre, between two mipmap levels by the
// fraction of the level of detail when made smaller.
std::vector<std::uint8_t> byTheFormula(const gpu::Texture& source, int width, int height) {
    const auto& mips = source.mipmaps();
    // The axis that shrinks more decides the level. For 64x48 to 23x37 the ratios are 2.78 and
    // 1.30, so scale is 2.78, lod about 1.48, and the sample mixes mips[0] and mips[1] with a
    // fraction of about 0.48.
    const double scale = std::max(double(source.width()) / width, double(source.height()) / height);
    const gpu::Texture* first = &source;
    const gpu::Texture* second = nullptr;
    float fraction = 0;
    // Enlarging ignores the mipmaps even when they exist: 100x80 to 640x640 has a scale of about
    // 0.16 and samples the base texture alone.
    if (!mips.empty() && scale > 1.0) {
        // Level 0 is the source itself and level n is mips[n - 1]. Capping lod at mips.size()
        // makes the fraction 0 there, so the last level is used alone and mips[level] is not read
        // past the end.
        const double lod = std::min(std::log2(scale), double(mips.size()));
        const int level = int(std::floor(lod));
        fraction = float(lod - level);
        first = level == 0 ? &source : mips[level - 1].get();
        if (fraction > 0 && level < int(mips.size()))
            second = mips[level].get();
    }
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const float v = (float(y) + 0.5f) / float(height);
        for (int x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width);
            const auto a = gpu::kernel::sampleBilinear(*first, u, v);
            const float w = second ? 1.0f - fraction : 1.0f;
            float sum[4] = {0.0f + a.r * w, 0.0f + a.g * w, 0.0f + a.b * w, 0.0f + a.a * w};
            if (second) {
                const auto b = gpu::kernel::sampleBilinear(*second, u, v);
                sum[0] += b.r * fraction;
                sum[1] += b.g * fraction;
                sum[2] += b.b * fraction;
                sum[3] += b.a * fraction;
            }
            for (float s : sum)
                out.push_back(gpu::kernel::pack(s));
        }
    }
    return out;
}

}  // namespace

// Made larger, smaller (with and without mipmaps), by whole and broken ratios: the bytes are the
// formula's, whatever the number of threads.
TEST(TextureOpsTest, ResamplingGivesTheFormulasBytesOnAnyNumberOfThreads) {
    struct Case {
        int fromWidth, fromHeight, toWidth, toHeight;
        bool mipmaps;
    };
    const Case cases[] = {
        {17, 9, 40, 31, false},
        {64, 64, 20, 20, true},
        {64, 48, 23, 37, true},
        {64, 48, 23, 37, false},
        {5, 7, 1, 1, true},
        {1, 1, 3, 2, false},
        {100, 80, 640, 640, true},
        {320, 320, 640, 640, false},
        {45, 45, 90, 90, false},
        // Weights in whole sixteenths on both axes (an overlay enlarged four times, a row
        // narrower than the wide build's thirty-two values, halved without mipmaps), and on one
        // axis only.
        {160, 160, 640, 640, false},
        {3, 2, 6, 8, false},
        {64, 64, 32, 32, false},
        {40, 30, 160, 45, false},
    };
    auto& pool = gpu::KernelPool::shared();
    const int saved = pool.threadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + " to " +
                     std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
        const auto source = noise(c.fromWidth, c.fromHeight, c.mipmaps);
        const auto expected = byTheFormula(*source, c.toWidth, c.toHeight);
        for (int threads : {1, 3}) {
            pool.setThreadCount(threads);
            for (auto limit : {gpu::kernel::KernelWidth::Avx512, gpu::kernel::KernelWidth::Avx2,
                               gpu::kernel::KernelWidth::Baseline}) {
                gpu::kernel::setKernelWidthLimit(limit);
                const auto out = gpu::TextureOps::resampled(source, c.toWidth, c.toHeight);
                ASSERT_EQ(out->width(), c.toWidth);
                // The expected vector holds width * height * 4 bytes, so equality also requires a
                // stride of exactly four bytes a pixel, with no padding after a row.
                const std::vector<std::uint8_t> bytes(out->data(),
                                                      out->data() + out->stride() * c.toHeight);
                EXPECT_EQ(bytes, expected) << threads << " threads, width " << int(limit);
            }
        }
    }
    gpu::kernel::setKernelWidthLimit(gpu::kernel::KernelWidth::Avx512);
    pool.setThreadCount(saved);
}
