#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "platform/foundation/Memory.h"

namespace {

constexpr std::size_t kMB = 1024 * 1024;

// The length of this process's mapping that holds `address`, from /proc/self/maps.
std::optional<std::size_t> mappingLength(const void* address) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return std::nullopt;
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::optional<std::size_t> length;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx", &begin, &end) == 2 && begin <= wanted && wanted < end) {
            length = end - begin;
            break;
        }
    }
    std::fclose(maps);
    return length;
}

// A huge page only comes for a whole 2 MB of a mapping: a large tail past the last whole one
// gets a huge page of its own (one fault rather than hundreds), a small one stays on ordinary
// pages so that no buffer wastes much.
TEST(MemoryTest, LargeBufferTailsGetAWholeHugePageOnlyWhenLarge) {
    struct Case {
        std::size_t bytes;
        std::size_t mapped;
    };
    const Case cases[] = {
        {640 * 640 * 4, 2 * kMB},                      // under one huge page, most of it used
        {640 * 1136 * 4, 4 * kMB},                     // a window's frame: 0.8 MB past the first
        {2 * kMB + 100 * 1024, 2 * kMB + 100 * 1024},  // a small tail stays as it is
        {4 * kMB, 4 * kMB},
        {4 * kMB + 1, 4 * kMB + 4096},
    };
    for (const Case& c : cases) {
        void* buffer = foundation::mapLargeBuffer(c.bytes);
        ASSERT_NE(buffer, nullptr) << c.bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % (2 * kMB), 0u) << c.bytes;
        // Writable to its last byte, and zeroed.
        auto* bytes = static_cast<unsigned char*>(buffer);
        EXPECT_EQ(bytes[c.bytes - 1], 0);
        bytes[c.bytes - 1] = 1;
        EXPECT_EQ(mappingLength(buffer), c.mapped) << c.bytes;
        foundation::unmapLargeBuffer(buffer, c.bytes);
        EXPECT_EQ(mappingLength(buffer), std::nullopt) << c.bytes;
    }
}

}  // namespace
