#pragma once

#include <cstddef>

namespace graphics {

// Memory handed to a decoder under a bound on what it holds at once: a block is refused when it
// would take the blocks still held past the bound, however small it is alone. Each block
// carries its size ahead of it, so that what is given back is counted off.
class CountedMemory {
  public:
    explicit CountedMemory(std::size_t limit) : limit_(limit) {}

    // A block of `size` bytes, or nullptr when the bound (or the system) has no room for it.
    void* allocate(std::size_t size);
    void release(void* block);

    std::size_t limit() const { return limit_; }
    std::size_t live() const { return live_; }
    std::size_t peak() const { return peak_; }

  private:
    std::size_t limit_;
    std::size_t live_ = 0;
    std::size_t peak_ = 0;
};

}  // namespace graphics
