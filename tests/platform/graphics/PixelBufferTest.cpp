// Large picture buffers are rounded up to huge pages and kept for the next picture of their
// size until the program rests; under AddressSanitizer the rounding and a kept buffer must still
// count as unusable, or an overflow past a picture or a use after it was freed would go unreported.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/foundation/MemoryAtRest.h"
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

// A buffer kept for the next picture is given back when the program rests; a picture just
// below the size that is kept large is never kept.
TEST(PixelBufferTest, AKeptBufferIsGivenBackAtARest) {
    foundation::MemoryAtRest::giveBack();
    ASSERT_EQ(graphics::detail::keptLargePixelBytes(), 0u);
    { graphics::PixelBuffer below(graphics::detail::kLargePixelBytes - 1); }
    EXPECT_EQ(graphics::detail::keptLargePixelBytes(), 0u);
    { graphics::PixelBuffer picture(kBytes); }
    // 1 MB and 12,344 bytes, kept as one page of 2 MB.
    EXPECT_EQ(graphics::detail::keptLargePixelBytes(), std::size_t(2) << 20);
    foundation::MemoryAtRest::giveBack();
    EXPECT_EQ(graphics::detail::keptLargePixelBytes(), 0u);
    // The next picture of the size is made anew, and kept again once freed.
    { graphics::PixelBuffer picture(kBytes); }
    EXPECT_EQ(graphics::detail::keptLargePixelBytes(), std::size_t(2) << 20);
    foundation::MemoryAtRest::giveBack();
}

// A picture that a cache lets go of at a rest is not kept for the next one: the kept buffers go
// after every cache's release, though the keep came to be before the cache registered.
TEST(PixelBufferTest, APictureACacheLetsGoOfAtARestIsNotKept) {
    // The keep exists, and has registered, before the cache below.
    { graphics::PixelBuffer before(kBytes); }
    foundation::MemoryAtRest::giveBack();
    ASSERT_EQ(graphics::detail::keptLargePixelBytes(), 0u);
    std::optional<graphics::PixelBuffer> cached(std::in_place, kBytes);
    const auto token = foundation::MemoryAtRest::add([&] { cached.reset(); });
    foundation::MemoryAtRest::giveBack();
    EXPECT_FALSE(cached.has_value());
    EXPECT_EQ(graphics::detail::keptLargePixelBytes(), 0u);
    foundation::MemoryAtRest::remove(token);
}

// What is kept, by the picture's size: from 512 × 512 on, so that a render's 640 × 640
// read-back reuses the last one's buffer instead of faulting in fresh memory each time.
TEST(PixelBufferTest, PicturesFromHalfAMegapixelOnAreKept) {
    struct Case {
        std::size_t bytes;
        std::size_t kept;
    };
    const Case cases[] = {
        {512 * 512 * 4 - 4, 0},
        {512 * 512 * 4, std::size_t(2) << 20},
        {640 * 640 * 4, std::size_t(2) << 20},
        {1024 * 1024 * 4, std::size_t(4) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        foundation::MemoryAtRest::giveBack();
        const std::uint8_t* first = nullptr;
        {
            graphics::PixelBuffer picture(c.bytes);
            first = picture.data();
        }
        EXPECT_EQ(graphics::detail::keptLargePixelBytes(), c.kept);
        if (c.kept != 0) {
            graphics::PixelBuffer next(c.bytes);
            EXPECT_EQ(next.data(), first);
        }
    }
    foundation::MemoryAtRest::giveBack();
}

// A render keeps a few pictures of its own size: a photo's large buffer freed beside them is
// still kept for the next photo.
TEST(PixelBufferTest, ALargeBufferIsKeptBesideARendersPictures) {
    foundation::MemoryAtRest::giveBack();
    {
        graphics::PixelBuffer readBack(640 * 640 * 4), photo(640 * 640 * 4), turned(640 * 640 * 4),
            preview(640 * 640 * 4);
    }
    ASSERT_EQ(graphics::detail::keptLargePixelBytes(), std::size_t(8) << 20);
    { graphics::PixelBuffer full(4032 * 3024 * 4); }
    // 48,771,072 bytes, kept as 24 pages of 2 MB.
    EXPECT_EQ(graphics::detail::keptLargePixelBytes(), std::size_t(56) << 20);
    foundation::MemoryAtRest::giveBack();
}

}  // namespace
