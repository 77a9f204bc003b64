#include "platform/foundation/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "platform/foundation/Dispatch.h"

namespace foundation {
namespace {

constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
// glibc's own pad of a heap extension.
constexpr int kDefaultTopPad = 128 * 1024;
// Blocks from this size on get mappings of their own.
constexpr int kMappingThreshold = 256 * 1024;
// Below the mapping threshold, so that it comes from the heap.
constexpr std::size_t kHeapProbe = 240 * 1024;
// The part of a large buffer past its last whole huge page that is worth a huge page of its
// own: a smaller tail stays on ordinary pages, so that a buffer never takes more than 1.5 MB
// beyond its size.
constexpr std::uintptr_t kHugeTail = 512 * 1024;

// What the start heap holds back while it lasts: the heap below its first huge page boundary.
void* gBelowHugePages = nullptr;

// A large buffer a worker makes resident before it is asked for (the first frame's).
struct PreparedBuffer {
    enum class Stage { None, Queued, Filling, Ready };
    std::mutex mutex;
    std::condition_variable filled;
    Stage stage = Stage::None;
    // Given back when filled rather than handed out: the start ended without asking for it.
    bool discard = false;
    std::size_t length = 0;
    void* buffer = nullptr;
};

// Never destroyed: a worker may still fill it while the program exits.
PreparedBuffer& prepared() {
    static auto* buffer = new PreparedBuffer;
    return *buffer;
}

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t unit) {
    return (value + unit - 1) / unit * unit;
}

std::uintptr_t roundDown(std::uintptr_t value, std::uintptr_t unit) {
    return value / unit * unit;
}

// How much of the address space a large buffer of `bytes` takes. A huge page only comes for a
// whole 2 MB of the mapping, so a tail that would take many ordinary pages' faults gets a
// whole huge page instead.
std::size_t mappedLength(std::size_t bytes) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t whole = roundDown(bytes, kHugePage);
    return bytes - whole >= kHugeTail ? roundUp(bytes, kHugePage) : roundUp(bytes, page);
}

// A mapping of `length` bytes starting on a huge page boundary, asking for huge pages.
void* mapAligned(std::size_t length) {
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

void fillPrepared() {
    PreparedBuffer& slot = prepared();
    std::size_t length = 0;
    {
        std::lock_guard lock(slot.mutex);
        // Asked for before this worker came to it: mapped on the spot instead.
        if (slot.stage != PreparedBuffer::Stage::Queued)
            return;
        slot.stage = PreparedBuffer::Stage::Filling;
        length = slot.length;
    }
    void* buffer = mapAligned(length);
    if (buffer) {
        // A write per page makes it resident; the zeroes it holds stay as they are.
        auto* bytes = static_cast<volatile unsigned char*>(buffer);
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        for (std::size_t offset = 0; offset < length; offset += page)
            bytes[offset] = 0;
    }
    std::unique_lock lock(slot.mutex);
    if (slot.discard) {
        if (buffer)
            ::munmap(buffer, length);
        buffer = nullptr;
        slot.discard = false;
    }
    slot.buffer = buffer;
    slot.stage = buffer ? PreparedBuffer::Stage::Ready : PreparedBuffer::Stage::None;
    lock.unlock();
    slot.filled.notify_all();
}

// The prepared buffer when it has `length` bytes (waiting for a worker that is filling it),
// else nullptr.
void* takePrepared(std::size_t length) {
    PreparedBuffer& slot = prepared();
    std::unique_lock lock(slot.mutex);
    if (slot.stage == PreparedBuffer::Stage::None || slot.length != length)
        return nullptr;
    if (slot.stage == PreparedBuffer::Stage::Queued) {
        // Not begun: mapping it here costs no more than waiting for the worker would.
        slot.stage = PreparedBuffer::Stage::None;
        return nullptr;
    }
    slot.filled.wait(lock, [&slot] { return slot.stage != PreparedBuffer::Stage::Filling; });
    void* buffer = slot.buffer;
    slot.buffer = nullptr;
    slot.stage = PreparedBuffer::Stage::None;
    return buffer;
}

void discardPrepared() {
    PreparedBuffer& slot = prepared();
    std::lock_guard lock(slot.mutex);
    switch (slot.stage) {
        case PreparedBuffer::Stage::None:
            break;
        case PreparedBuffer::Stage::Queued:
            slot.stage = PreparedBuffer::Stage::None;
            break;
        case PreparedBuffer::Stage::Filling:
            slot.discard = true;
            break;
        case PreparedBuffer::Stage::Ready:
            ::munmap(slot.buffer, slot.length);
            slot.buffer = nullptr;
            slot.stage = PreparedBuffer::Stage::None;
            break;
    }
}

}  // namespace

void tuneAllocator() {
    // glibc's default is eight arenas per core, each keeping what its threads freed.
    mallopt(M_ARENA_MAX, 2);
    // A fixed threshold also stops glibc from raising it after the first large buffer is
    // freed, which would put every later picture in a heap.
    mallopt(M_MMAP_THRESHOLD, kMappingThreshold);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

void reserveStartHeap(std::size_t bytes, std::size_t hugeBytes) {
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
    const std::uintptr_t end =
        std::min(roundDown(after, kHugePage), begin + roundDown(hugeBytes, kHugePage));
    if (end <= begin)
        return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    // The allocator fills the heap from its free top upwards, and that top lies below the first
    // huge page boundary, on ordinary pages: up to 2 MB, a fault per 4 KB, before the huge
    // pages are reached. One block that reaches up to the boundary keeps that span unused (and
    // so never resident) until endStartHeap().
    void* probe = std::malloc(kHeapProbe);
    const auto top = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    // The block's header lies just before it; the next block's header ends at the boundary.
    constexpr std::uintptr_t kHeader = 2 * sizeof(std::size_t);
    if (!probe || top <= before - std::min<std::uintptr_t>(before, kHugePage) ||
        top + kHeader >= begin)
        return;
    const std::size_t span = begin - top - kHeader;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHugePage + kMappingThreshold));
    void* below = std::malloc(span);
    mallopt(M_MMAP_THRESHOLD, kMappingThreshold);
    if (below != probe) {
        // Not where the free top was: of no use.
        std::free(below);
        return;
    }
    gBelowHugePages = below;
}

void endStartHeap() {
    mallopt(M_TOP_PAD, kDefaultTopPad);
    std::free(gBelowHugePages);
    gBelowHugePages = nullptr;
    discardPrepared();
}

void prepareLargeBufferInBackground(std::size_t bytes) {
    PreparedBuffer& slot = prepared();
    {
        std::lock_guard lock(slot.mutex);
        if (slot.stage != PreparedBuffer::Stage::None)
            return;
        slot.stage = PreparedBuffer::Stage::Queued;
        slot.length = mappedLength(bytes);
    }
    dispatch::global(dispatch::Priority::High, fillPrepared);
}

void* mapLargeBuffer(std::size_t bytes) {
    const std::size_t length = mappedLength(bytes);
    if (void* buffer = takePrepared(length))
        return buffer;
    return mapAligned(length);
}

void unmapLargeBuffer(void* buffer, std::size_t bytes) {
    if (!buffer)
        return;
    ::munmap(buffer, mappedLength(bytes));
}

std::size_t residentBytes() {
    // The second figure of statm counts resident pages, as the status file's VmRSS does.
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    const long page = ::sysconf(_SC_PAGESIZE);
    return read && page > 0 ? std::size_t(resident) * std::size_t(page) : 0;
}

}  // namespace foundation
