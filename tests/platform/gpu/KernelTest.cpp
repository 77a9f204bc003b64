#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelWidth.h"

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
    t.insert(t.end(), {1.0f, 0.0f, 1.5f, -0.25f, 0.3f, 1.0f, 1.0f});
    const int pixels = int(t.size());
    std::vector<std::uint8_t> a(std::size_t(pixels) * 4), b(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        a[k] = std::uint8_t(k * 37 + 11);
        b[k] = std::uint8_t(255 - k * 13);
    }
    for (auto width : {KernelWidth::Avx2, KernelWidth::Baseline}) {
        gpu::kernel::setKernelWidthLimit(width);
        for (int n : {pixels, 7, 1}) {
            std::vector<std::uint8_t> d(std::size_t(n) * 4 + 1, 0x5A);
            gpu::kernel::mixRow(a.data(), b.data(), t.data(), d.data(), n);
            for (int k = 0; k < 4 * n; ++k) {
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
