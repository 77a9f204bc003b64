#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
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

// How many of the pages of [buffer, buffer + bytes) are resident.
std::size_t residentPages(void* buffer, std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (::mincore(buffer, bytes, resident.data()) != 0)
        return 0;
    std::size_t count = 0;
    for (unsigned char flags : resident)
        count += flags & 1;
    return count;
}

constexpr std::size_t kFrameBytes = 640 * 1136 * 4;

// The first frame's memory, made resident by a worker, goes to the next buffer of its size
// only: whole, zeroed and on a huge page boundary like any other.
TEST(MemoryTest, APreparedBufferGoesResidentToTheNextBufferOfItsSize) {
    foundation::prepareLargeBufferInBackground(kFrameBytes);
    foundation::dispatch::waitForGlobalIdle();

    void* other = foundation::mapLargeBuffer(kFrameBytes - 1024 * 1024);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(residentPages(other, kFrameBytes - 1024 * 1024), 0u);
    foundation::unmapLargeBuffer(other, kFrameBytes - 1024 * 1024);

    void* frame = foundation::mapLargeBuffer(kFrameBytes);
    ASSERT_NE(frame, nullptr);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(residentPages(frame, kFrameBytes), (kFrameBytes + page - 1) / page);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame) % (2 * kMB), 0u);
    EXPECT_EQ(mappingLength(frame), 4 * kMB);
    auto* bytes = static_cast<unsigned char*>(frame);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[kFrameBytes - 1], 0);
    foundation::unmapLargeBuffer(frame, kFrameBytes);

    // Handed out once: the next one is fresh.
    void* next = foundation::mapLargeBuffer(kFrameBytes);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(residentPages(next, kFrameBytes), 0u);
    foundation::unmapLargeBuffer(next, kFrameBytes);
}

// A start that ends without asking for it gives it back.
TEST(MemoryTest, APreparedBufferNobodyAskedForGoesWithTheStartHeap) {
    foundation::prepareLargeBufferInBackground(kFrameBytes);
    foundation::dispatch::waitForGlobalIdle();
    foundation::endStartHeap();

    void* frame = foundation::mapLargeBuffer(kFrameBytes);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(residentPages(frame, kFrameBytes), 0u);
    foundation::unmapLargeBuffer(frame, kFrameBytes);
}

// The bytes of this process's heap that are asked for on huge pages (the kernel marks such
// mappings "hg" among their flags in /proc/self/smaps).
std::size_t hugePagedHeapBytes() {
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return 0;
    std::size_t total = 0, length = 0;
    bool heap = false;
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line, "%lx-%lx", &begin, &end) == 2) {
            heap = std::strstr(line, "[heap]") != nullptr;
            length = end - begin;
        } else if (heap && std::strncmp(line, "VmFlags:", 8) == 0 && std::strstr(line, " hg")) {
            total += length;
        }
    }
    std::fclose(smaps);
    return total;
}

// The start heap is asked for on huge pages only for the whole ones it is given: a huge page
// the start only began to fill would be resident whole. Once per process, as the program
// starts.
TEST(MemoryTest, TheStartHeapTakesHugePagesOnlyForTheWholeOnesGiven) {
    if (::access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0)
        GTEST_SKIP() << "this system has no transparent huge pages";
    // As the program starts: its blocks below picture size come from the heap.
    foundation::tuneAllocator();
    const std::size_t before = hugePagedHeapBytes();
    void* const heapEnd = ::sbrk(0);
    // Two whole huge pages and a part of a third.
    foundation::reserveStartHeap(12 * kMB, 4 * kMB + 100 * 1024);
    const bool grew = ::sbrk(0) != heapEnd;
    const std::size_t asked = hugePagedHeapBytes() - before;
    foundation::endStartHeap();
    if (!grew)
        GTEST_SKIP() << "the allocator does not grow the heap in place (a sanitizer's own)";
    EXPECT_EQ(asked, 4 * kMB);
}

}  // namespace

// The resident set counts memory as it is touched and stops counting it once it is given back:
// 16 MB of fresh pages move it by their size, whatever else the process does meanwhile.
TEST(MemoryTest, TheResidentSetFollowsPagesTouchedAndGivenBack) {
    constexpr std::size_t kBytes = 16 * kMB;
    const std::size_t before = foundation::residentBytes();
    ASSERT_GT(before, 0u);
    void* block =
        ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 1, kBytes);
    const std::size_t touched = foundation::residentBytes();
    EXPECT_GE(touched, before + kBytes - kMB);
    ::munmap(block, kBytes);
    EXPECT_LE(foundation::residentBytes(), touched - kBytes + kMB);
}
