#pragma once

// The photos of tests/fixtures/photos (made by its make.sh): one 64 × 32 picture of four
// coloured quadrants stored as phones, cameras, browsers and other programs store pictures (JPEG,
// PNG, WebP, HEIC), and files that are no picture or a broken one. What every screen that shows a
// person's photos must make of each: whether the library lists it, whether it can be read, and the
// colour of each quadrant of the picture seen upright.

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "support/Fixtures.h"

namespace testsupport::photos {

struct Rgb {
    int r, g, b;
};

// Top left, top right, bottom left, bottom right.
using Quadrants = std::array<Rgb, 4>;

struct PhotoCase {
    const char* file;
    bool listed;    // begins as a picture does
    bool readable;  // and decodes
    Quadrants upright;
    // Its picture is the one of upright.png (not a grey or a transparent form of it).
    bool storesUprightPicture = false;
    // Why it cannot be read, as a person is told.
    const char* unreadableReason = "the picture is damaged or cut short";
};

inline constexpr Rgb kPhotoRed{220, 30, 30}, kPhotoBlue{30, 30, 220}, kPhotoGreen{30, 200, 30},
    kPhotoYellow{230, 220, 40}, kPhotoWhite{255, 255, 255};
inline constexpr Quadrants kQuadrantColours{kPhotoRed, kPhotoBlue, kPhotoGreen, kPhotoYellow};

inline const std::vector<PhotoCase>& photoCases() {
    static const std::vector<PhotoCase> all = {
        // Each orientation tag, the picture stored turned or mirrored the other way.
        {"orientation-1.jpg", true, true, kQuadrantColours, true},
        {"orientation-2.jpg", true, true, kQuadrantColours, true},
        {"orientation-3.jpg", true, true, kQuadrantColours, true},
        {"orientation-4.jpg", true, true, kQuadrantColours, true},
        {"orientation-5.jpg", true, true, kQuadrantColours, true},
        {"orientation-6.jpg", true, true, kQuadrantColours, true},
        {"orientation-7.jpg", true, true, kQuadrantColours, true},
        {"orientation-8.jpg", true, true, kQuadrantColours, true},
        // Printers' inks: straight without Adobe's marker, inverted with it, and as YCCK.
        {"cmyk-plain.jpg", true, true, kQuadrantColours, true},
        {"cmyk-adobe.jpg", true, true, kQuadrantColours, true},
        {"ycck-adobe.jpg", true, true, kQuadrantColours, true},
        // The quadrants' greys as ImageMagick made them.
        {"grey.jpg", true, true, {Rgb{70, 70, 70}, {44, 44, 44}, {152, 152, 152}, {209, 209, 209}}},
        {"progressive.jpg", true, true, kQuadrantColours, true},
        {"deep16.png", true, true, kQuadrantColours, true},
        // Top right wholly transparent, bottom left half: on white.
        {"transparent.png", true, true, {kPhotoRed, kPhotoWhite, Rgb{142, 227, 142}, kPhotoYellow}},
        {"empty.jpg", false, false, {}},
        {"text.jpg", false, false, {}},
        {"cut-short.jpg", true, false, {}},
        // A browser's WebP with each orientation tag in its EXIF chunk (lossy), a lossless one
        // with transparency, an animated one (not read), and one cut short.
        {"orientation-1.webp", true, true, kQuadrantColours},
        {"orientation-2.webp", true, true, kQuadrantColours},
        {"orientation-3.webp", true, true, kQuadrantColours},
        {"orientation-4.webp", true, true, kQuadrantColours},
        {"orientation-5.webp", true, true, kQuadrantColours},
        {"orientation-6.webp", true, true, kQuadrantColours},
        {"orientation-7.webp", true, true, kQuadrantColours},
        {"orientation-8.webp", true, true, kQuadrantColours},
        {"transparent.webp",
         true,
         true,
         {kPhotoRed, kPhotoWhite, Rgb{142, 227, 142}, kPhotoYellow}},
        {"animated.webp",
         true,
         false,
         {},
         false,
         "the picture is stored in a form that cannot be read"},
        {"cut-short.webp", true, false, {}},
        // A phone's HEIC turned by its own rotation and mirror (each of the eight forms), with an
        // EXIF orientation tag that describes the stored picture and is not applied again; one
        // that carries only the tag, as a converter writes it; and one cut short.
        {"orientation-1.heic", true, true, kQuadrantColours},
        {"orientation-2.heic", true, true, kQuadrantColours},
        {"orientation-3.heic", true, true, kQuadrantColours},
        {"orientation-4.heic", true, true, kQuadrantColours},
        {"orientation-5.heic", true, true, kQuadrantColours},
        {"orientation-6.heic", true, true, kQuadrantColours},
        {"orientation-7.heic", true, true, kQuadrantColours},
        {"orientation-8.heic", true, true, kQuadrantColours},
        {"exif-orientation-1.heic", true, true, kQuadrantColours},
        {"exif-orientation-2.heic", true, true, kQuadrantColours},
        {"exif-orientation-3.heic", true, true, kQuadrantColours},
        {"exif-orientation-4.heic", true, true, kQuadrantColours},
        {"exif-orientation-5.heic", true, true, kQuadrantColours},
        {"exif-orientation-6.heic", true, true, kQuadrantColours},
        {"exif-orientation-7.heic", true, true, kQuadrantColours},
        {"exif-orientation-8.heic", true, true, kQuadrantColours},
        {"cut-short.heic", true, false, {}},
    };
    return all;
}

inline std::string photoCaseName(const ::testing::TestParamInfo<PhotoCase>& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Whether the middle of each quadrant of `image` (the whole picture, or any part of it centred
// on its middle and as wide as high, which holds a corner of each quadrant) has the colour
// expected, within `tolerance` a channel, and is opaque.
inline ::testing::AssertionResult showsQuadrants(const graphics::Image& image,
                                                 const Quadrants& expected, int tolerance = 12) {
    if (image.empty())
        return ::testing::AssertionFailure() << "an empty picture";
    const int xs[2] = {image.width() / 4, image.width() * 3 / 4};
    const int ys[2] = {image.height() / 4, image.height() * 3 / 4};
    for (int q = 0; q < 4; ++q) {
        const auto* p = image.pixel(xs[q % 2], ys[q / 2]);
        const Rgb& want = expected[std::size_t(q)];
        if (std::abs(p[0] - want.r) > tolerance || std::abs(p[1] - want.g) > tolerance ||
            std::abs(p[2] - want.b) > tolerance || p[3] != 255)
            return ::testing::AssertionFailure()
                   << "quadrant " << q << " of a " << image.width() << " × " << image.height()
                   << " picture is (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", "
                   << int(p[3]) << "), not (" << want.r << ", " << want.g << ", " << want.b << ")";
    }
    return ::testing::AssertionSuccess();
}

// Whether `image` has the pixels of upright.png: its size, and every channel of every pixel
// within `tolerance` (the fixtures' JPEGs, of flat colours in whole blocks, lose at most 1; a
// picture turned or mirrored the wrong way is a hundred and more off).
inline ::testing::AssertionResult hasUprightPixels(const graphics::Image& image,
                                                   int tolerance = 2) {
    static const auto upright =
        graphics::decodeImageFile(fixturePath(std::filesystem::path("photos") / "upright.png"));
    if (!upright)
        return ::testing::AssertionFailure() << "upright.png cannot be read";
    if (image.width() != upright->width() || image.height() != upright->height())
        return ::testing::AssertionFailure()
               << "a " << image.width() << " × " << image.height() << " picture, not "
               << upright->width() << " × " << upright->height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 4; ++c) {
                const int got = image.pixel(x, y)[c], want = upright->pixel(x, y)[c];
                if (std::abs(got - want) > tolerance)
                    return ::testing::AssertionFailure()
                           << "channel " << c << " of the pixel (" << x << ", " << y << ") is "
                           << got << ", not " << want;
            }
    return ::testing::AssertionSuccess();
}

// A picture halved along its longer side, red first and blue after: where each half lands
// tells whether a long picture was drawn whole and the right way round.
inline graphics::Image halvesAlongLonger(int width, int height) {
    graphics::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool second = width >= height ? x >= width / 2 : y >= height / 2;
            auto* p = image.pixel(x, y);
            p[0] = second ? 0 : 255, p[2] = second ? 255 : 0, p[3] = 255;
        }
    return image;
}

// The progressive fixture (the quadrants in ten scans, as libjpeg's progressive script makes
// them) made of `scans` scans: its scan that refines the DC bit of every block is repeated, which
// leaves the picture as it was (setting a bit that is set) and costs a decoder a pass over every
// block each time, as a file made to hold decoders does with thousands of scans of a few bytes.
// At least the fixture's ten.
inline std::vector<std::uint8_t> jpegOfScans(int scans) {
    const auto fixture = fixturePath(std::filesystem::path("photos") / "progressive.jpg");
    std::ifstream in(fixture, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // The scans: each from its SOS marker to the marker after its entropy-coded data.
    std::vector<std::pair<std::size_t, std::size_t>> found;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const int marker = bytes[at + 1];
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (marker == 0xD9)
            break;
        std::size_t end = at + 2 + length;
        if (marker == 0xDA) {
            // Data runs to the next marker that is neither a stuffed 0xFF nor a restart.
            while (end + 1 < bytes.size() && !(bytes[end] == 0xFF && bytes[end + 1] != 0x00 &&
                                               (bytes[end + 1] < 0xD0 || bytes[end + 1] > 0xD7)))
                ++end;
            found.emplace_back(at, end);
        }
        at = end;
    }
    if (found.size() != 10 || scans < 10)
        return {};
    // The one with a spectral selection of 0 to 0 and a previous bit: the DC refinement.
    for (const auto& [start, end] : found) {
        const std::size_t components = bytes[start + 4];
        const std::size_t selection = start + 5 + 2 * components;
        if (bytes[selection] != 0 || bytes[selection + 1] != 0 || (bytes[selection + 2] >> 4) == 0)
            continue;
        std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + std::ptrdiff_t(end));
        for (int i = 10; i < scans; ++i)
            out.insert(out.end(), bytes.begin() + std::ptrdiff_t(start),
                       bytes.begin() + std::ptrdiff_t(end));
        out.insert(out.end(), bytes.begin() + std::ptrdiff_t(end), bytes.end());
        return out;
    }
    return {};
}

// Writes a picture's bytes as a file of an album, making its folder.
inline void writePhoto(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace testsupport::photos
