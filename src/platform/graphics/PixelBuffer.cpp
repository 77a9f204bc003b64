#include "platform/graphics/PixelBuffer.h"

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <array>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/MemoryAtRest.h"

namespace graphics::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Under AddressSanitizer the bytes past a picture's end (up to the rounded size) and a kept
// buffer as a whole are marked unusable, so that an overflow into the rounding or a use after
// the picture was freed is still reported, as it would be for memory given back.
void markUsable(void* memory, std::size_t bytes, std::size_t rounded) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory) + bytes, rounded - bytes);
#else
    (void)memory, (void)bytes, (void)rounded;
#endif
}

void markKept(void* memory, std::size_t rounded) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(memory, rounded);
#else
    (void)memory, (void)rounded;
#endif
}

// Large buffers given back, kept for the next picture of the same size: memory that is
// already faulted in costs a picture nothing, where fresh memory costs a fault per page (on a
// virtual machine, more than writing the picture). A render that reads back one picture after
// another then reuses one buffer. Bounded in count and bytes, and given back at a rest: a person
// resting does not pay for tens of megabytes kept for a render that is not coming (a photo
// framed from the album leaves a buffer of its full size).
class SpareBuffers {
  public:
    void* take(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = count_; i-- > 0;) {
            if (spares_[i].bytes == bytes) {
                void* memory = spares_[i].memory;
                total_ -= bytes;
                for (std::size_t j = i; j + 1 < count_; ++j)
                    spares_[j] = spares_[j + 1];
                --count_;
                return memory;
            }
        }
        return nullptr;
    }
    // Whether the buffer was kept (else the caller frees it).
    bool keep(void* memory, std::size_t bytes) {
        std::lock_guard lock(mutex_);
        if (count_ == spares_.size() || total_ + bytes > kMaxBytes)
            return false;
        spares_[count_++] = {memory, bytes};
        total_ += bytes;
        return true;
    }

    void releaseAll() {
        std::array<Spare, kCount> released;
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex_);
            released = spares_;
            count = count_;
            count_ = 0;
            total_ = 0;
        }
        for (std::size_t i = 0; i < count; ++i) {
            markUsable(released[i].memory, released[i].bytes, released[i].bytes);
            std::free(released[i].memory);
        }
    }
    std::size_t keptBytes() {
        std::lock_guard lock(mutex_);
        return total_;
    }

  private:
    static constexpr std::size_t kMaxBytes = std::size_t(64) << 20;
    // Room for the few pictures of a render (its read-back, the photo, the preview) beside a
    // photo's full-size buffer.
    static constexpr std::size_t kCount = 8;
    struct Spare {
        void* memory;
        std::size_t bytes;
    };
    std::mutex mutex_;
    std::array<Spare, kCount> spares_{};
    std::size_t count_ = 0;
    std::size_t total_ = 0;
};

SpareBuffers& spareBuffers() {
    // Never destroyed: pictures may be freed by other statics during exit. Given back at every
    // rest for the program's whole run, after the caches, whose pictures land here.
    static auto* spares = [] {
        auto* made = new SpareBuffers();
        foundation::MemoryAtRest::addSpares([made] { made->releaseAll(); });
        return made;
    }();
    return *spares;
}

std::size_t roundedToHugePages(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* allocateLargePixels(std::size_t bytes) {
    const std::size_t rounded = roundedToHugePages(bytes);
    if (void* spare = spareBuffers().take(rounded)) {
        markUsable(spare, bytes, rounded);
        return spare;
    }
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the memory works the same.
    ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    markUsable(memory, bytes, rounded);
    return memory;
}

void freeLargePixels(void* pixels, std::size_t bytes) noexcept {
    const std::size_t rounded = roundedToHugePages(bytes);
    // Marked before it is shared: once kept, another thread may take it at once.
    markKept(pixels, rounded);
    if (!spareBuffers().keep(pixels, rounded)) {
        // Given back whole, as it was allocated.
        markUsable(pixels, rounded, rounded);
        std::free(pixels);
    }
}

std::size_t keptLargePixelBytes() {
    return spareBuffers().keptBytes();
}

}  // namespace graphics::detail

namespace graphics {

std::size_t occupiedPixelBytes(std::size_t bytes) {
    return bytes >= detail::kLargePixelBytes ? detail::roundedToHugePages(bytes) : bytes;
}

}  // namespace graphics
