/*
 * Puts a header in front of each malloc block to hold its size; release steps back to that header,
 * so it must get exactly the pointer allocate returned.
 */
#include "platform/graphics/CountedMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace graphics {
namespace {

// One full maximum alignment, so the address past the header suits any ordinary type, as malloc's
// own does.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

}  // namespace

void* CountedMemory::allocate(std::size_t size) {
    // live_ stays at or below limit_, so this cannot wrap.
    if (size > limit_ - live_)
        return nullptr;
    auto* block = static_cast<std::uint8_t*>(std::malloc(size + kBlockHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    live_ += size;
    peak_ = std::max(peak_, live_);
    return block + kBlockHeader;
}

void CountedMemory::release(void* pointer) {
    if (!pointer)
        return;
    auto* block = static_cast<std::uint8_t*>(pointer) - kBlockHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    live_ -= size;
    std::free(block);
}

}  // namespace graphics
