#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/PlainPng.h"

using namespace graphics;

namespace {

using Bytes = std::vector<std::uint8_t>;

void appendBig(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

void appendChunk(Bytes& out, const char* type, const Bytes& data, bool damage = false) {
    appendBig(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t sum = std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start)));
    appendBig(out, damage ? sum ^ 1 : sum);
}

// A picture's samples, `channels` per pixel, every row filtered with `filter` (5: each row
// with the next type in turn), compressed, in `parts` IDAT chunks.
struct Picture {
    int width = 7, height = 5, channels = 4, filter = 0, parts = 1;
    std::vector<std::uint8_t> samples;
    Bytes extraBefore, extraAfter;  // whole chunks
    bool damageData = false, damageAncillary = false, damageEnd = false, endless = false,
         trailing = false;
    int interlace = 0;
};

std::uint8_t paethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

Bytes encode(const Picture& picture) {
    const std::size_t rowLength = std::size_t(picture.width) * picture.channels;
    const int bpp = picture.channels;
    Bytes raw;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.samples.data() + y * rowLength;
        const std::uint8_t* above = y > 0 ? row - rowLength : nullptr;
        const int filter = picture.filter == 5 ? y % 5 : picture.filter;
        raw.push_back(std::uint8_t(filter));
        for (std::size_t i = 0; i < rowLength; ++i) {
            const int a = i >= std::size_t(bpp) ? row[i - bpp] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= std::size_t(bpp) ? above[i - bpp] : 0;
            const int predicted = filter == 0   ? 0
                                  : filter == 1 ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                                : paethOf(a, b, c);
            raw.push_back(std::uint8_t(row[i] - predicted));
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    Bytes compressed(size);
    compress2(compressed.data(), &size, raw.data(), uLong(raw.size()), 9);
    compressed.resize(size);
    if (picture.trailing)
        compressed.push_back(0);

    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    appendBig(header, std::uint32_t(picture.width));
    appendBig(header, std::uint32_t(picture.height));
    // Gray, gray with alpha, RGB, RGBA.
    const std::uint8_t colourOf[] = {0, 0, 4, 2, 6};
    header.insert(header.end(),
                  {8, colourOf[picture.channels], 0, 0, std::uint8_t(picture.interlace)});
    appendChunk(out, "IHDR", header);
    out.insert(out.end(), picture.extraBefore.begin(), picture.extraBefore.end());
    if (picture.damageAncillary)
        appendChunk(out, "tEXt", Bytes{'a', 0, 'b'}, true);
    const std::size_t part = (compressed.size() + picture.parts - 1) / picture.parts;
    for (std::size_t at = 0; at < compressed.size(); at += part) {
        Bytes piece(compressed.begin() + at,
                    compressed.begin() + std::min(compressed.size(), at + part));
        appendChunk(out, "IDAT", piece, picture.damageData);
    }
    out.insert(out.end(), picture.extraAfter.begin(), picture.extraAfter.end());
    if (!picture.endless)
        appendChunk(out, "IEND", {}, picture.damageEnd);
    return out;
}

Picture samplePicture(int channels, int filter, int width = 7, int height = 5) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.filter = filter;
    std::uint32_t state = 12345;
    for (int i = 0; i < picture.width * picture.height * channels; ++i) {
        // Smooth with noise, so that every predictor has work to do.
        state = state * 1103515245u + 12345u;
        picture.samples.push_back(std::uint8_t((i * 7) + ((state >> 16) & 0x1f)));
    }
    return picture;
}

std::vector<std::uint8_t> expectedRgba(const Picture& picture) {
    if (picture.channels == 4)
        return picture.samples;
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < picture.samples.size(); i += 3) {
        rgba.insert(rgba.end(), picture.samples.begin() + std::ptrdiff_t(i),
                    picture.samples.begin() + std::ptrdiff_t(i) + 3);
        rgba.push_back(0xFF);
    }
    return rgba;
}

std::vector<std::uint8_t> pixelsOf(const Image& image) {
    return {image.pixels().begin(), image.pixels().end()};
}

plainpng::Result plainResult(const Bytes& bytes) {
    Image image;
    return plainpng::decode(bytes, 1u << 30, image);
}

}  // namespace

// RGB and RGBA, every filter type alone and all of them mixed, the data in one chunk or split
// over several, other chunks around it, at sizes that put the rows undone in place at every
// distance from the rows still to read: the pixels are the samples, RGB with opaque alpha.
TEST(PlainPngTest, DecodesEveryFilterOfRgbAndRgba) {
    const std::pair<int, int> sizes[] = {{7, 5}, {1, 6}, {2, 3}, {33, 1}, {5, 40}};
    for (auto [width, height] : sizes) {
        for (int channels : {3, 4}) {
            for (int filter = 0; filter <= 5; ++filter) {
                for (int parts : {1, 3}) {
                    Picture picture = samplePicture(channels, filter, width, height);
                    picture.parts = parts;
                    appendChunk(picture.extraBefore, "pHYs", Bytes(9, 0));
                    appendChunk(picture.extraAfter, "tEXt", Bytes{'k', 0, 'v'});
                    const Bytes bytes = encode(picture);
                    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", " +
                                 std::to_string(channels) + " channels, filter " +
                                 std::to_string(filter) + ", " + std::to_string(parts) + " parts");
                    Image image;
                    ASSERT_EQ(plainpng::decode(bytes, 1u << 30, image), plainpng::Result::Decoded);
                    EXPECT_EQ(image.width(), picture.width);
                    EXPECT_EQ(image.height(), picture.height);
                    EXPECT_EQ(pixelsOf(image), expectedRgba(picture));
                    auto general = decodeImage(bytes);
                    ASSERT_TRUE(general);
                    EXPECT_EQ(general->pixels(), image.pixels());
                }
            }
        }
    }
}

// Paeth's ties, each in its own sample of the second row's second pixel: left and upper-left
// equally near (left wins), up and upper-left (up wins); and upper-left alone nearest. (Left and
// up equally nearest only happens when they are the same value.)
TEST(PlainPngTest, PaethTiesGoToTheLeftThenToTheOneAbove) {
    struct Tie {
        const char* what;
        std::uint8_t left, up, upperLeft;
        std::uint8_t predicted;
    };
    const Tie ties[] = {
        {"left and upper-left", 18, 21, 20, 18},  // p = 19: 1 from left and upper-left, 2 from up
        {"up and upper-left", 11, 8, 10, 8},      // p = 9: 1 from up and upper-left, 2 from left
        {"upper-left", 10, 30, 20, 20},           // p = 20
    };
    for (int channels : {3, 4}) {
        Picture picture;
        picture.width = 2;
        picture.height = 2;
        picture.channels = channels;
        picture.filter = 4;
        picture.samples.assign(std::size_t(4 * channels), 0);
        // Row 0: upper-left, up; row 1: left, the pixel itself.
        for (int c = 0; c < channels; ++c) {
            const Tie& tie = ties[c % 3];
            ASSERT_EQ(paethOf(tie.left, tie.up, tie.upperLeft), tie.predicted) << tie.what;
            picture.samples[std::size_t(c)] = tie.upperLeft;
            picture.samples[std::size_t(channels + c)] = tie.up;
            picture.samples[std::size_t(2 * channels + c)] = tie.left;
            picture.samples[std::size_t(3 * channels + c)] = std::uint8_t(200 + c);
        }
        SCOPED_TRACE(std::to_string(channels) + " channels");
        Image image;
        ASSERT_EQ(plainpng::decode(encode(picture), 1u << 30, image), plainpng::Result::Decoded);
        EXPECT_EQ(pixelsOf(image), expectedRgba(picture));
    }
}

// A large file comes with its data in thousands of chunks (libpng writes them 8 KB each): the
// fast path takes it all the same.
TEST(PlainPngTest, DataInThousandsOfChunksIsTakenWhole) {
    Picture picture = samplePicture(3, 5, 300, 200);
    picture.parts = 1500;
    const Bytes bytes = encode(picture);
    Image image;
    ASSERT_EQ(plainpng::decode(bytes, 1u << 30, image), plainpng::Result::Decoded);
    EXPECT_EQ(pixelsOf(image), expectedRgba(picture));
}

// Anything but the plain kind, and anything damaged, is left to the general decoder, which
// then reads the picture or refuses it as before.
TEST(PlainPngTest, LeavesEverythingElseToTheGeneralDecoder) {
    struct Case {
        const char* what;
        Picture picture;
        bool generalDecodes;
    };
    auto with = [](auto change) {
        Picture picture = samplePicture(4, 5);
        change(picture);
        return picture;
    };
    Bytes transparent;
    appendChunk(transparent, "tRNS", Bytes(6, 0));
    Bytes palette;
    appendChunk(palette, "PLTE", Bytes(6, 0));
    Bytes unknownCritical;
    appendChunk(unknownCritical, "ABCD", Bytes(2, 0));
    Bytes dataAfterText;
    appendChunk(dataAfterText, "tEXt", Bytes{'k', 0, 'v'});
    appendChunk(dataAfterText, "IDAT", Bytes(4, 0));
    const Case cases[] = {
        {"interlaced", with([](Picture& p) { p.interlace = 1; }), false},
        {"a transparent colour",
         [&] {
             Picture p = samplePicture(3, 1);
             p.extraBefore = transparent;
             return p;
         }(),
         true},
        {"a palette", with([&](Picture& p) { p.extraBefore = palette; }), true},
        {"an unknown critical chunk", with([&](Picture& p) { p.extraBefore = unknownCritical; }),
         false},
        {"a damaged data chunk", with([](Picture& p) { p.damageData = true; }), false},
        {"no end", with([](Picture& p) { p.endless = true; }), false},
        {"data after the stream", with([](Picture& p) { p.trailing = true; }), true},
        {"data chunks apart", with([&](Picture& p) { p.extraAfter = dataAfterText; }), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = encode(c.picture);
        EXPECT_EQ(plainResult(bytes), plainpng::Result::NotPlain);
        // What the general decoder makes of it, which is what every caller gets.
        if (!c.generalDecodes) {
            EXPECT_FALSE(decodeImage(bytes));
        }
    }
    // A damaged chunk the picture does not need is skipped, as the general decoder does.
    Picture damagedText = samplePicture(4, 4);
    damagedText.damageAncillary = true;
    Image image;
    ASSERT_EQ(plainpng::decode(encode(damagedText), 1u << 30, image), plainpng::Result::Decoded);
    EXPECT_EQ(pixelsOf(image), expectedRgba(damagedText));

    // Nor is a damaged end, whose chunk holds nothing the picture needs (libpng's readers,
    // libspng and stb_image all show such a picture): both decoders read the pixels.
    for (int channels : {3, 4}) {
        SCOPED_TRACE(std::to_string(channels) + " channels, a damaged end");
        Picture damagedEnd = samplePicture(channels, 5);
        damagedEnd.damageEnd = true;
        const Bytes bytes = encode(damagedEnd);
        ASSERT_EQ(plainpng::decode(bytes, 1u << 30, image), plainpng::Result::Decoded);
        EXPECT_EQ(pixelsOf(image), expectedRgba(damagedEnd));
    }
    {
        // The general decoder's way to it: gray with alpha, which only it reads.
        Picture gray = samplePicture(2, 5);
        gray.damageEnd = true;
        auto general = decodeImage(encode(gray));
        ASSERT_TRUE(general) << "a damaged end";
        EXPECT_EQ(general->width(), 7);
        EXPECT_EQ(general->pixel(0, 0)[0], gray.samples[0]);
        EXPECT_EQ(general->pixel(0, 0)[3], gray.samples[1]);
    }

    // Other depths and colour kinds, written by the general encoder.
    for (int colour : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA}) {
        png_image spec{};
        spec.version = PNG_IMAGE_VERSION;
        spec.width = 3;
        spec.height = 2;
        spec.format = colour == PNG_COLOR_TYPE_GRAY ? PNG_FORMAT_GRAY : PNG_FORMAT_GA;
        std::vector<std::uint8_t> samples(PNG_IMAGE_SIZE(spec), 77);
        png_alloc_size_t size = 0;
        ASSERT_TRUE(png_image_write_get_memory_size(spec, size, 0, samples.data(), 0, nullptr));
        Bytes bytes(size);
        ASSERT_TRUE(
            png_image_write_to_memory(&spec, bytes.data(), &size, 0, samples.data(), 0, nullptr));
        bytes.resize(size);
        EXPECT_EQ(plainResult(bytes), plainpng::Result::NotPlain) << colour;
        auto decoded = decodeImage(bytes);
        ASSERT_TRUE(decoded) << colour;
        EXPECT_EQ(decoded->pixel(0, 0)[0], 77) << colour;
    }
}

TEST(PlainPngTest, APictureOverTheLimitIsRefusedBeforeDecoding) {
    const Bytes bytes = encode(samplePicture(4, 2));
    Image image;
    EXPECT_EQ(plainpng::decode(bytes, 34, image), plainpng::Result::Refused);
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(decodeImage(bytes, 34));
    EXPECT_TRUE(decodeImage(bytes, 35));
}

// The application's own pictures decode as the general decoder reads them (its simplified
// interface, on a sample of them).
TEST(PlainPngTest, TheApplicationsPicturesDecodeAsTheGeneralDecoderReadsThem) {
    const auto folder = foundation::Bundle::main().resourcePath() / "images";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);
    int plain = 0;
    for (std::size_t i = 0; i < files.size(); i += 25) {
        SCOPED_TRACE(files[i].filename().string());
        auto decoded = decodeImageFile(files[i]);
        ASSERT_TRUE(decoded);
        png_image spec{};
        spec.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&spec, files[i].c_str()));
        spec.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> reference(PNG_IMAGE_SIZE(spec));
        ASSERT_TRUE(png_image_finish_read(&spec, nullptr, reference.data(), 0, nullptr));
        EXPECT_EQ(pixelsOf(*decoded), reference);
        auto bytes = std::filesystem::file_size(files[i]);
        Bytes contents(bytes);
        FILE* file = std::fopen(files[i].c_str(), "rb");
        ASSERT_TRUE(file);
        ASSERT_EQ(std::fread(contents.data(), 1, contents.size(), file), contents.size());
        std::fclose(file);
        plain += plainResult(contents) == plainpng::Result::Decoded;
    }
    // They are of the plain kind: the fast path is the one they take.
    EXPECT_GT(plain, 0);
}

// A chunk may claim far more than the file holds, or inflate to far more than it is: the
// general decoder reads none of what it does not need, so a picture costs it a fixed part and
// a few rows whatever its chunks claim (it took the 2 GB a text chunk claimed, once).
TEST(PlainPngTest, WhatAChunkClaimsCostsTheGeneralDecoderNothing) {
    const std::size_t fixedPart = std::size_t(256) << 10;
    Bytes header = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    appendBig(ihdr, 8);
    appendBig(ihdr, 8);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    appendChunk(header, "IHDR", ihdr);
    // A text of 64 MB of one letter, compressed into a chunk of about 64 KB.
    Bytes letters(std::size_t(64) << 20, 'a');
    uLongf size = compressBound(uLong(letters.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, letters.data(), uLong(letters.size()), 9);
    packed.resize(size);
    // GCC 12 sees the same impossible bounds in an insert after a short vector's literal.
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    Bytes bomb = {'k', 0, 0};
    bomb.insert(bomb.end(), packed.begin(), packed.end());
    Bytes profile = {'p', 0, 0};
    profile.insert(profile.end(), packed.begin(), packed.end());
    LIRVANE_GCC12_STRING_BOUNDS_END
    struct Case {
        const char* type;
        Bytes data;
        bool whole;  // the chunk holds what it claims, and the picture follows
    };
    const Case cases[] = {
        {"tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'a', 'b', 'c', 'd'}, false},
        {"zTXt", Bytes{'k', 0, 0, 0x78, 0x9c}, false},
        {"iTXt", Bytes{'k', 0, 1, 0, 0, 0, 0x78, 0x9c}, false},
        {"zTXt", bomb, true},
        {"iCCP", profile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.whole ? " whole" : " claiming 2 GB"));
        // Gray with alpha, which the fast path leaves to the general decoder.
        Picture picture = samplePicture(2, 0);
        Bytes bytes;
        if (c.whole) {
            appendChunk(picture.extraBefore, c.type, c.data);
            bytes = encode(picture);
        } else {
            bytes = header;
            appendBig(bytes, 0x7fff0000);
            bytes.insert(bytes.end(), c.type, c.type + 4);
            bytes.insert(bytes.end(), c.data.begin(), c.data.end());
        }
        const auto decoded = decodeImage(bytes);
        EXPECT_LE(lastPngDecoderPeakBytes(), fixedPart + 32 * 8);
        EXPECT_GT(lastPngDecoderPeakBytes(), 0u);
        // A chunk the picture does not need is skipped; one that runs past the end is not.
        EXPECT_EQ(decoded.has_value(), c.whole);
    }
}
