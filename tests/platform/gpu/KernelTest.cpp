/*
 * Checks that the CPU pixel kernels give the same bytes whichever vector width runs them. One test
 * compares a row mix with the scalar formula computed byte by byte, one calls the block loads and
 * stores of each build directly, and one runs a float kernel under each width limit and compares
 * the outputs. The width limit is shared state that outlives the call setting it, so the tests
 * that lower it raise it again at their end.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/CpuFeatures.h"

TEST(Kernel, MixRowFollowsTheFormulaOnEveryBuild) {
    using gpu::kernel::KernelWidth;
    // Runs of 0 and 1 longer and shorter than a vector step, weights between, and beyond.
    std::vector<float> t;
    for (int i = 0; i < 11; ++i)
        t.push_back(0.0f);
    for (int i = 0; i < 9; ++i)
        t.push_back(1.0f);
    for (int i = 0; i < 13; ++i)
        t.push_back(float(i) / 12.0f);
    // This brings the row to 11 + 9 + 13 + 7 = 40 pixels. The weights 1.5 and -0.25 lead past
    // either input, so the result can leave the byte range and has to be clamped.
    t.insert(t.end(), {1.0f, 0.0f, 1.5f, -0.25f, 0.3f, 1.0f, 1.0f});
    const int pixels = int(t.size());
    std::vector<std::uint8_t> a(std::size_t(pixels) * 4), b(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        // The casts wrap modulo 256: at k = 7, a is 270 - 256 = 14 and b is 164.
        a[k] = std::uint8_t(k * 37 + 11);
        b[k] = std::uint8_t(255 - k * 13);
    }
    for (auto width : {KernelWidth::Avx2, KernelWidth::Baseline}) {
        gpu::kernel::setKernelWidthLimit(width);
        for (int n : {pixels, 7, 1}) {
            // One guard byte follows the n pixels; a vector step that stores past the end would
            // overwrite it.
            std::vector<std::uint8_t> d(std::size_t(n) * 4 + 1, 0x5A);
            gpu::kernel::mixRow(a.data(), b.data(), t.data(), d.data(), n);
            for (int k = 0; k < 4 * n; ++k) {
                // The four bytes of a pixel, alpha included, share one weight: bytes 84 to 87 use
                // t[21], which is 1/12. The mix is done on the 0 to 255 scale, so it is scaled
                // down before pack.
                const std::uint8_t expected = gpu::kernel::pack(
                    gpu::kernel::mix(float(a[std::size_t(k)]), float(b[std::size_t(k)]),
                                     t[std::size_t(k / 4)]) *
                    gpu::kernel::kInv255);
                ASSERT_EQ(d[std::size_t(k)], expected) << "byte " << k << ", width " << int(width);
            }
            EXPECT_EQ(d.back(), 0x5A);
        }
    }
    gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512);
}

// Blocks of every length up to a whole one (the wide builds take sixteen and eight pixels a
// step, then one at a time), and values pack must clamp or round: the same floats and bytes on
// every build the processor has.
TEST(Kernel, BlocksLoadAndStoreTheSameOnEveryBuild) {
    using gpu::kernel::Block;
    using gpu::kernel::kBlock;
    std::vector<std::uint8_t> bytes(4 * kBlock);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = std::uint8_t(k * 53 + k / 7);
    // Three entries scale to exactly halfway between two bytes, where differing rounding rules
    // would show. NaN compares false with everything, so a clamp's result for it depends on the
    // order of its operands.
    const float odd[] = {-0.5f,       0.0f,   0.5f / 255,
                         1.5f / 255,  0.499f, 0.5f,
                         1.0f,        1.2f,   std::numeric_limits<float>::quiet_NaN(),
                         127.5f / 255};
    Block values;
    for (int i = 0; i < kBlock; ++i) {
        values.r[i] = odd[i % 10];
        values.g[i] = odd[(i + 3) % 10];
        values.b[i] = float(i) / 63;
        values.a[i] = odd[(i * 7) % 10];
    }
    // These builds are called directly, past the width limit, so the processor has to be asked
    // first: an instruction it lacks would end the program.
    const bool avx2 = graphics::CpuFeatures::hasAvx2();
    const bool avx512 = graphics::CpuFeatures::hasAvx512();
    for (int n = 1; n <= kBlock; ++n) {
        Block base;
        gpu::kernel::loadBlockBase(base, bytes.data(), n);
        std::vector<std::uint8_t> stored(std::size_t(n) * 4 + 1, 0x5A);
        gpu::kernel::storeBlockBase(values, stored.data(), n);
        auto check = [&](void (*load)(Block&, const std::uint8_t*, int),
                         void (*store)(const Block&, std::uint8_t*, int), const char* build) {
            Block loaded;
            load(loaded, bytes.data(), n);
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(loaded.r[i] == base.r[i] && loaded.g[i] == base.g[i] &&
                            loaded.b[i] == base.b[i] && loaded.a[i] == base.a[i])
                    << build << ", " << n << " pixels, pixel " << i;
            }
            std::vector<std::uint8_t> out(stored.size(), 0x5A);
            store(values, out.data(), n);
            EXPECT_EQ(out, stored) << build << ", " << n << " pixels";
        };
        if (avx2)
            check(gpu::kernel::loadBlockAvx2, gpu::kernel::storeBlockAvx2, "AVX2");
        if (avx512)
            check(gpu::kernel::loadBlockAvx512, gpu::kernel::storeBlockAvx512, "AVX-512");
    }
}

// A float kernel over rows of many widths: every build gives the bytes of the baseline one.
TEST(Kernel, FloatKernelGivesTheSameBytesAtEveryWidth) {
    using gpu::kernel::KernelWidth;
    for (int w : {1, 7, 8, 9, 15, 16, 17, 24, 37, 64, 91, 150}) {
        const int h = 3;
        // The loop below writes every byte, so the texture needs no clearing.
        gpu::Texture in(w, h, gpu::Texture::Uninitialised{});
        for (std::size_t k = 0; k < in.byteCount(); ++k)
            in.data()[k] = std::uint8_t(k * 29 + k / 5);
        std::vector<std::vector<std::uint8_t>> results;
        for (auto width : {KernelWidth::Avx512, KernelWidth::Avx2, KernelWidth::Baseline}) {
            gpu::kernel::setKernelWidthLimit(width);
            gpu::Texture out(w, h);
            gpu::kernel::map1(in, out, [](gpu::kernel::Pixel& p) {
                // x·y − z is 0 when the product is rounded before the subtraction, as written;
                // a fused multiply-add leaves the product's rounding error, here magnified.
                const float x = p.r + 0.1f, y = p.g + 0.3f;
                // Doubling and halving are exact in binary, so z is the rounded product x·y. A
                // rounding error of up to 2^-24, times 2^30, could move red by as much as 64.
                const float z = (x * 2.0f) * (y * 0.5f);
                p.r = 0.5f + (x * y - z) * 1073741824.0f;
                // Taken before blue is overwritten. Inputs come from bytes, so t is never negative
                // and the divisor below stays at 0.37 or more.
                const float t = p.b * 0.7311f + p.a * 0.1234f;
                p.g = gpu::kernel::expFast(-3.1f * t * t) * p.a + 0.01f;
                p.b = p.b / (t + 0.37f);
            });
            results.emplace_back(out.data(), out.data() + out.byteCount());
        }
        // The indices follow the order of the width loop: 0 is AVX-512, 1 is AVX2, 2 is the
        // baseline.
        EXPECT_EQ(results[0], results[2]) << "AVX-512 against the baseline, width " << w;
        EXPECT_EQ(results[1], results[2]) << "AVX2 against the baseline, width " << w;
    }
    gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512);
}
