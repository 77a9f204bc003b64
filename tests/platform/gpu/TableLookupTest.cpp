/*
 * Runs TableLookup over pixel runs of several lengths and expects each output byte to be the entry
 * of its own channel's table for the input byte. The cases differ in which channels share a table
 * or keep the identity, shapes that a lookup may treat differently. Each shape is tried under
 * three width limits, and the limit is global, so the test raises it again at its end.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/TableLookup.h"

namespace {

using gpu::kernel::ChannelTables;
using gpu::kernel::KernelWidth;

ChannelTables identity() {
    ChannelTables t;
    for (auto& channel : t) {
        for (std::size_t i = 0; i < 256; ++i)
            channel[i] = std::uint8_t(i);
    }
    return t;
}

// A table that moves every level somewhere else (levels above 127 as well as below).
std::array<std::uint8_t, 256> scrambled(int seed) {
    // The sum wraps modulo 256: with seed 1, level 0 gives 59 and level 128 gives 203. Another
    // seed shifts the whole table, so the tables used here differ at every level and a mix-up of
    // channels shows.
    std::array<std::uint8_t, 256> t;
    for (std::size_t i = 0; i < 256; ++i)
        t[i] = std::uint8_t(i * 167 + std::size_t(seed) * 59 + (i >> 3));
    return t;
}

}  // namespace

TEST(TableLookup, EveryShapeGivesTheTableOfEachByteOnEveryBuildAndLength) {
    struct Case {
        const char* name;
        ChannelTables tables;
    };
    std::vector<Case> cases;
    cases.push_back({"identity", identity()});
    auto one = identity();
    one[0] = one[1] = one[2] = scrambled(1);
    cases.push_back({"one colour table", one});
    auto colours = identity();
    for (int c = 0; c < 3; ++c)
        colours[std::size_t(c)] = scrambled(c + 2);
    cases.push_back({"colour tables", colours});
    auto all = colours;
    all[3] = scrambled(9);
    cases.push_back({"every channel", all});
    auto alphaOnly = identity();
    alphaOnly[3] = scrambled(4);
    cases.push_back({"alpha only", alphaOnly});

    // Lengths around the sixteen and thirty-two pixels of the wide steps; every byte value in every
    // channel.
    std::vector<std::uint8_t> input(4 * 300);
    // Along one channel the value grows by 28, which reaches only 64 values in 256 bytes; i / 256
    // shifts them by one in each later block, so four blocks give every channel all 256.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::uint8_t(i * 7 + i / 256);
    for (const auto& c : cases) {
        for (auto width : {KernelWidth::Avx512, KernelWidth::Avx2, KernelWidth::Baseline}) {
            gpu::kernel::setKernelWidthLimit(width);
            // Built after the limit is set, and anew for each width, so a choice of routine made
            // at construction follows the limit.
            const gpu::kernel::TableLookup lookup(c.tables);
            for (int pixels : {1, 15, 16, 17, 31, 32, 33, 64, 65, 300}) {
                // A guard byte after the run shows nothing past it is written.
                std::vector<std::uint8_t> out(std::size_t(pixels) * 4 + 1, 0xA5);
                lookup.apply(input.data(), out.data(), pixels);
                for (int k = 0; k < 4 * pixels; ++k) {
                    ASSERT_EQ(out[std::size_t(k)],
                              c.tables[std::size_t(k % 4)][input[std::size_t(k)]])
                        << c.name << ", " << pixels << " pixels, byte " << k << ", width "
                        << int(width);
                }
                EXPECT_EQ(out.back(), 0xA5) << c.name;
                // In place as well.
                std::vector<std::uint8_t> inPlace(input.begin(), input.begin() + 4 * pixels);
                lookup.apply(inPlace.data(), inPlace.data(), pixels);
                // out is one guard byte longer, which this comparison does not reach.
                EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), out.begin())) << c.name;
            }
        }
    }
    gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512);
}
