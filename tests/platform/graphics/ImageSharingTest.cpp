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

// A stream of pictures fills one buffer again: the buffer of a picture that nobody else holds
// and that has the size is taken over (with a new serial, so that what was made of the old
// picture is not taken for the new one); a shared one, or one of another size, is left alone.
TEST(ImageSharing, ANewPictureTakesOverTheBufferOfOneNobodyElseHolds) {
    graphics::Image first(4, 3);
    const std::uint8_t* buffer = first.data();
    const auto serial = first.pixelsSerial();
    EXPECT_NE(serial, 0u);
    auto second = graphics::Image::uninitialised(4, 3, 2.0, std::move(first));
    EXPECT_EQ(second.data(), buffer);
    EXPECT_NE(second.pixelsSerial(), serial);
    EXPECT_EQ(second.scale(), 2.0);
    EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): the buffer moved on
    EXPECT_EQ(graphics::Image().pixelsSerial(), 0u);

    // Held by another image too: that image keeps its pixels, and the new one gets its own.
    second.pixel(1, 1)[0] = 77;
    const graphics::Image holder = second;
    auto third = graphics::Image::uninitialised(4, 3, 1.0, std::move(second));
    EXPECT_NE(static_cast<const graphics::Image&>(third).data(), holder.data());
    third.pixel(1, 1)[0] = 5;
    EXPECT_EQ(holder.pixel(1, 1)[0], 77);

    // Another size: a buffer of its own.
    auto other = graphics::Image::uninitialised(3, 4, 1.0, std::move(third));
    EXPECT_EQ(other.width(), 3);
    EXPECT_EQ(other.height(), 4);
    EXPECT_EQ(other.pixels().size(), 3u * 4u * 4u);
}
