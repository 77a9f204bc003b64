#include "platform/foundation/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace foundation {
namespace {

constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
// glibc's own pad of a heap extension.
constexpr int kDefaultTopPad = 128 * 1024;
// Below the mapping threshold set in tuneAllocator(), so that it comes from the heap.
constexpr std::size_t kHeapProbe = 240 * 1024;

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t unit) {
    return (value + unit - 1) / unit * unit;
}

std::uintptr_t roundDown(std::uintptr_t value, std::uintptr_t unit) {
    return value / unit * unit;
}

}  // namespace

void tuneAllocator() {
    // glibc's default is eight arenas per core, each keeping what its threads freed.
    mallopt(M_ARENA_MAX, 2);
    // A fixed threshold also stops glibc from raising it after the first large buffer is
    // freed, which would put every later picture in a heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

void reserveStartHeap(std::size_t bytes) {
    // Every extension of the heap now adds `bytes`, and a trim keeps as much.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // Blocks taken until the free space at the heap's top runs out: the allocator then extends
    // the heap by the pad. Given back at once, they stay with the heap as free space.
    void* probes[64];
    std::size_t taken = 0;
    auto after = before;
    while (taken < std::size(probes) && after == before) {
        probes[taken] = std::malloc(kHeapProbe);
        if (!probes[taken])
            break;
        ++taken;
        after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    }
    while (taken > 0)
        std::free(probes[--taken]);
    // A heap that cannot grow in place (the allocator then maps memory instead) stays as it is.
    if (before == static_cast<std::uintptr_t>(-1) || after == static_cast<std::uintptr_t>(-1) ||
        after <= before)
        return;
    const std::uintptr_t begin = roundUp(before, kHugePage);
    const std::uintptr_t end = roundDown(after, kHugePage);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void endStartHeap() {
    mallopt(M_TOP_PAD, kDefaultTopPad);
}

void* mapLargeBuffer(std::size_t bytes) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t length = roundUp(bytes, page);
    // Room to start on a boundary; what lies before and after it is given back at once.
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto rawBegin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t begin = roundUp(rawBegin, kHugePage);
    if (begin > rawBegin)
        ::munmap(raw, begin - rawBegin);
    const std::uintptr_t end = begin + length;
    const std::uintptr_t rawEnd = rawBegin + length + kHugePage;
    if (rawEnd > end)
        ::munmap(reinterpret_cast<void*>(end), rawEnd - end);
    ::madvise(reinterpret_cast<void*>(begin), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(begin);
}

void unmapLargeBuffer(void* buffer, std::size_t bytes) {
    if (!buffer)
        return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    ::munmap(buffer, roundUp(bytes, page));
}

}  // namespace foundation
