/*
 * Checks that wiping clears containers of different element types and that comparison gives the
 * right answer wherever two buffers differ.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/security/SecureMemory.h"

using security::SecureMemory;

TEST(SecureMemoryTest, WipeZeroesEveryByteOfABuffer) {
    // An odd length leaves one byte over after any word-sized steps.
    std::vector<std::uint8_t> bytes(33, 0xa5);
    SecureMemory::wipe(bytes);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(33, 0));
    std::string text = "secret";
    SecureMemory::wipe(text);
    EXPECT_EQ(text, std::string(6, '\0'));
    // Two elements are eight bytes, so a wipe that took the element count for a byte count would
    // leave most of them.
    std::array<std::uint32_t, 2> words{0xffffffffu, 0x12345678u};
    SecureMemory::wipe(words);
    EXPECT_EQ(words, (std::array<std::uint32_t, 2>{0, 0}));
    std::vector<std::uint8_t> none;
    SecureMemory::wipe(none);
    EXPECT_TRUE(none.empty());
}

TEST(SecureMemoryTest, EqualComparesEveryByte) {
    const std::array<std::uint8_t, 4> a{1, 2, 3, 4};
    struct Case {
        std::array<std::uint8_t, 4> b;
        bool equal;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, true},
        {{0, 2, 3, 4}, false},
        {{1, 2, 3, 5}, false},
        {{4, 3, 2, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecureMemory::equal(a.data(), c.b.data(), a.size()), c.equal);
    // These buffers differ in content, but a length of zero compares nothing and so counts as
    // equal.
    EXPECT_TRUE(SecureMemory::equal(a.data(), cases[3].b.data(), 0));
}
