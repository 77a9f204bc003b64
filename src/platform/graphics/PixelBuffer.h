#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace graphics {

namespace detail {
// Pictures from this size on (512 × 512) are laid on huge pages and their buffers kept: a render
// of the editor reads back a 640 × 640 picture, and a fresh buffer of that size costs more in
// faults than the copy into it.
inline constexpr std::size_t kLargePixelBytes = std::size_t(1) << 20;
void* allocateLargePixels(std::size_t bytes);
void freeLargePixels(void* pixels, std::size_t bytes) noexcept;
// The bytes of large buffers kept for the next picture of their size. They are kept while the
// program draws, and given back while a person rests (foundation::MemoryAtRest).
std::size_t keptLargePixelBytes();
}  // namespace detail

// The memory `bytes` of pixels occupy: a large picture's lie on whole huge pages (a 640 × 640
// one, 1.6 MB of pixels, takes 2 MB).
std::size_t occupiedPixelBytes(std::size_t bytes);

// An allocator whose containers leave new elements of trivial types unset when given no
// value: `resize(n)` and `vector(n)` then allocate without writing, and a buffer that a
// decoder or a kernel is about to fill whole is not filled with zeros first (a pass over the
// memory, on pictures of up to tens of megabytes). Give a value to have one written.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    // Large pictures come on huge pages, and their buffers are reused: fresh memory is faulted
    // in a page at a time, and with 4 KB pages that costs more than the kernel that first
    // writes it (a 2048² picture takes 4,096 faults, 8 with 2 MB pages).
    T* allocate(std::size_t n) {
        if (n * sizeof(T) >= detail::kLargePixelBytes)
            return static_cast<T*>(detail::allocateLargePixels(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) >= detail::kLargePixelBytes)
            detail::freeLargePixels(p, n * sizeof(T));
        else
            std::allocator<T>::deallocate(p, n);
    }

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The bytes of a picture. `PixelBuffer(n)` leaves them unset; `PixelBuffer(n, 0)` clears them.
using PixelBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

}  // namespace graphics
