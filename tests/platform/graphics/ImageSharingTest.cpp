#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"

using graphics::Image;

namespace {

// An image whose every byte is `value`.
Image uniform(int width, int height, std::uint8_t value) {
    Image image = Image::uninitialised(width, height);
    std::fill_n(image.data(), image.stride() * height, value);
    return image;
}

bool allBytes(const Image& image, std::uint8_t value) {
    const auto& bytes = image.pixels();
    return !bytes.empty() &&
           std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t b) { return b == value; });
}

}  // namespace

TEST(ImageSharing, CopiesShareUntilOneIsWrittenAndTheWriteStaysInThatCopy) {
    // Each way of writing, on a copy made each way: the other copy keeps its pixels.
    using Write = void (*)(Image&);
    const Write writes[] = {
        [](Image& image) { image.data()[0] = 9; },
        [](Image& image) { image.pixel(1, 1)[2] = 9; },
        [](Image& image) { image.releasePixels()[0] = 9; },
    };
    for (Write write : writes) {
        Image original = uniform(3, 2, 7);
        Image constructed(original);
        Image assigned;
        assigned = original;
        EXPECT_TRUE(constructed.sharesPixelsWith(original));
        EXPECT_TRUE(assigned.sharesPixelsWith(original));
        EXPECT_EQ(std::as_const(constructed).data(), std::as_const(original).data());

        write(constructed);
        EXPECT_TRUE(allBytes(original, 7));
        EXPECT_TRUE(allBytes(assigned, 7));
        EXPECT_FALSE(constructed.sharesPixelsWith(original));
        EXPECT_TRUE(assigned.sharesPixelsWith(original));
        EXPECT_EQ(original, assigned);
        EXPECT_NE(original, constructed);
    }
}

// The other way round: the image copied from is written, and each copy, however it was made,
// counts as a holder of the pixels and so keeps them.
TEST(ImageSharing, WritingTheImageCopiedFromLeavesEveryCopyAsItWas) {
    using Copy = Image (*)(const Image&);
    const std::pair<const char*, Copy> ways[] = {
        {"constructed", [](const Image& original) { return Image(original); }},
        {"assigned",
         [](const Image& original) {
             Image copy;
             copy = original;
             return copy;
         }},
    };
    for (const auto& [way, copyOf] : ways) {
        SCOPED_TRACE(way);
        Image original = uniform(3, 2, 7);
        const Image copy = copyOf(original);
        ASSERT_TRUE(copy.sharesPixelsWith(original));
        original.data()[0] = 9;
        EXPECT_EQ(original.pixel(0, 0)[0], 9);
        EXPECT_TRUE(allBytes(copy, 7));
        EXPECT_FALSE(copy.sharesPixelsWith(original));
    }
}

TEST(ImageSharing, TheOnlyHolderWritesInPlace) {
    Image image = uniform(4, 4, 1);
    std::uint8_t* pixels = image.data();
    {
        Image copy = image;
        EXPECT_NE(copy.data(), pixels);  // the copy written becomes its own
    }
    {
        const Image reader = image;  // a copy that only reads, then goes
        EXPECT_EQ(reader.data(), pixels);
    }
    EXPECT_EQ(image.data(), pixels);
    Image moved = std::move(image);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(moved.data(), pixels);
    EXPECT_EQ(moved.releasePixels().data(), pixels);
}

TEST(ImageSharing, CopiesOnOtherThreadsWriteTheirOwnPixels) {
    const Image original = uniform(64, 64, 5);
    std::vector<Image> copies(4, original);
    std::vector<std::thread> threads;
    std::vector<int> intact(copies.size(), 0);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        threads.emplace_back([&, i] {
            Image& mine = copies[i];
            const auto value = static_cast<std::uint8_t>(10 + i);
            std::fill_n(mine.data(), mine.stride() * mine.height(), value);
            intact[i] = allBytes(mine, value) && allBytes(original, 5);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_TRUE(intact[i]) << i;
        EXPECT_TRUE(allBytes(copies[i], static_cast<std::uint8_t>(10 + i))) << i;
    }
    EXPECT_TRUE(allBytes(original, 5));
}

TEST(ImageSharing, APictureLetGoOnAnotherThreadIsThenWrittenInPlace) {
    Image image = uniform(32, 32, 3);
    const std::uint8_t* pixels = std::as_const(image).data();
    std::thread reader([copy = Image(image)]() mutable {
        EXPECT_TRUE(allBytes(copy, 3));
        copy = Image();  // lets go of the shared pixels on this thread
    });
    reader.join();
    image.data()[0] = 4;
    EXPECT_EQ(image.data(), pixels);
    EXPECT_EQ(image.pixel(0, 0)[0], 4);
}
