// Large picture buffers are rounded up to huge pages and kept for the next picture of their
// size; under AddressSanitizer the rounding and a kept buffer must still count as unusable, or
// an overflow past a picture or a use after it was freed would go unreported.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/graphics/PixelBuffer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Not a multiple of the 2 MB rounding, so that bytes past the end lie inside the allocation.
constexpr std::size_t kBytes = graphics::detail::kLargePixelBytes + 12'344;

#if defined(__SANITIZE_ADDRESS__)
TEST(PixelBufferTest, TheRoundingAndAKeptBufferStayUnusableUnderTheSanitizer) {
    const std::uint8_t* freed = nullptr;
    {
        graphics::PixelBuffer picture(kBytes);
        const std::uint8_t* data = picture.data();
        EXPECT_EQ(__asan_region_is_poisoned(const_cast<std::uint8_t*>(data), kBytes), nullptr);
        EXPECT_TRUE(__asan_address_is_poisoned(data + kBytes + 8));
        freed = data;
    }
    EXPECT_TRUE(__asan_address_is_poisoned(freed));
    EXPECT_TRUE(__asan_address_is_poisoned(freed + kBytes / 2));

    // Most likely the kept buffer again (unless the keep was full); usable either way, and
    // only as far as asked.
    graphics::PixelBuffer again(kBytes - 4096);
    EXPECT_EQ(__asan_region_is_poisoned(again.data(), again.size()), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(again.data() + again.size() + 8));
}
#endif

}  // namespace
