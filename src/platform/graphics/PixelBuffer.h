#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace graphics {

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
