#include <algorithm>
#include <array>
#include <set>

#include <gtest/gtest.h>

#include "platform/security/SecureRandom.h"

using security::SecureRandom;

TEST(SecureRandomTest, FillsEveryByteOfSmallAndLargeRequests) {
    // The kernel hands out large requests in parts: every part must be asked for.
    for (std::size_t size :
         {std::size_t(1), std::size_t(32), std::size_t(4096), std::size_t(1) << 20}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size, 0);
        ASSERT_TRUE(SecureRandom::fill(bytes));
        if (size >= 32) {
            // A run of 32 zero bytes at the end would mean the tail was never written.
            EXPECT_FALSE(
                std::all_of(bytes.end() - 32, bytes.end(), [](std::uint8_t b) { return b == 0; }));
        }
    }
}

TEST(SecureRandomTest, NothingToFillSucceeds) {
    EXPECT_TRUE(SecureRandom::fill({}));
}

TEST(SecureRandomTest, DrawsDiffer) {
    std::set<std::array<std::uint8_t, 16>> seen;
    for (int i = 0; i < 64; ++i) {
        std::array<std::uint8_t, 16> draw{};
        ASSERT_TRUE(SecureRandom::fill(draw));
        seen.insert(draw);
    }
    EXPECT_EQ(seen.size(), 64u);
}
