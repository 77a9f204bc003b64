/*
 * Finds the orientation tag in JPEG, WebP or bare TIFF bytes and puts decoded pixels into the
 * order it asks for. The JPEG and WebP readers walk segments or chunks to the Exif data, and one
 * shared search reads the TIFF directory inside it. A tag that is absent, malformed or outside 1
 * to 8 ends as Upright, so callers get no separate failure. The pixel half turns an orientation
 * into a start index and two steps, which serve a band of rows as well as a whole picture.
 */
#include "platform/graphics/ImageOrientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace graphics {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// A TIFF structure's numbers, in its byte order.
struct TiffReader {
    std::span<const std::uint8_t> data;
    bool bigEndian = false;

    // Subtracts rather than adding at + count, which could wrap for a huge offset. u16 and u32
    // check nothing themselves, so a has() covering their bytes must come first.
    bool has(std::size_t at, std::size_t count) const {
        return at <= data.size() && count <= data.size() - at;
    }
    std::uint16_t u16(std::size_t at) const {
        return bigEndian ? std::uint16_t(data[at] << 8 | data[at + 1])
                         : std::uint16_t(data[at + 1] << 8 | data[at]);
    }
    std::uint32_t u32(std::size_t at) const {
        return bigEndian ? std::uint32_t(u16(at)) << 16 | u16(at + 2)
                         : std::uint32_t(u16(at + 2)) << 16 | u16(at);
    }
};

// The tag in the first directory of the TIFF structure an EXIF segment carries, 0 without one.
int orientationInTiff(std::span<const std::uint8_t> tiff) {
    TiffReader reader{tiff};
    if (!reader.has(0, 8))
        return 0;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 0;
    // Read in the byte order just chosen, so a wrong order fails here too: 42 read backwards is
    // 10752.
    if (reader.u16(2) != 42)
        return 0;
    // Offsets count from the start of the TIFF structure, which is why callers strip the Exif
    // heading first.
    const std::uint32_t directory = reader.u32(4);
    if (!reader.has(directory, 2))
        return 0;
    const std::size_t entries = reader.u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * 12;
        if (!reader.has(entry, 12))
            return 0;
        if (reader.u16(entry) != kOrientationTag)
            continue;
        // One SHORT, kept in the entry's value field (the first two bytes of it).
        if (reader.u16(entry + 2) != kShortType || reader.u32(entry + 4) < 1)
            return 0;
        // Read as two bytes, since a SHORT sits at the front of the four-byte field: big-endian 00
        // 06 00 00 gives 6 here, but 393216 as a u32.
        return reader.u16(entry + 8);
    }
    return 0;
}

}  // namespace

ImageOrientation jpegOrientation(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return ImageOrientation::Upright;
    std::size_t at = 2;
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF)
            break;
        // Fill bytes may stand before a marker.
        while (at < bytes.size() && bytes[at] == 0xFF)
            ++at;
        if (at >= bytes.size())
            break;
        // From here `at` is just past the marker, on the length field if the marker has one.
        const std::uint8_t marker = bytes[at++];
        // The scan or the end: EXIF data comes before either.
        if (marker == 0xDA || marker == 0xD9)
            break;
        // Markers without a length.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (bytes.size() - at < 2)
            break;
        // The length counts its own two bytes: 16 means 14 bytes of data, and adding 16 to `at`
        // lands on the next marker. Below 2, the subtraction for the segment would wrap.
        const std::size_t length = std::size_t(bytes[at]) << 8 | bytes[at + 1];
        if (length < 2 || length > bytes.size() - at)
            break;
        const auto segment = bytes.subspan(at + 2, length - 2);
        static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
        if (marker == 0xE1 && segment.size() >= sizeof kExif &&
            std::memcmp(segment.data(), kExif, sizeof kExif) == 0) {
            const int value = orientationInTiff(segment.subspan(sizeof kExif));
            // The first Exif segment decides, even when it holds no usable tag; later ones are not
            // searched.
            return value >= 1 && value <= 8 ? ImageOrientation(value) : ImageOrientation::Upright;
        }
        at += length;
    }
    return ImageOrientation::Upright;
}

ImageOrientation tiffOrientation(std::span<const std::uint8_t> tiff) {
    const int value = orientationInTiff(tiff);
    return value >= 1 && value <= 8 ? ImageOrientation(value) : ImageOrientation::Upright;
}

ImageOrientation webpOrientation(std::span<const std::uint8_t> bytes) {
    const auto fourcc = [&](std::size_t at, const char* four) {
        return std::memcmp(bytes.data() + at, four, 4) == 0;
    };
    if (bytes.size() < 12 || !fourcc(0, "RIFF") || !fourcc(8, "WEBP"))
        return ImageOrientation::Upright;
    // Chunks of a four-letter name, a little-endian length and data padded to an even length.
    for (std::size_t at = 12; bytes.size() - at >= 8;) {
        const std::size_t length = std::size_t(bytes[at + 4]) | std::size_t(bytes[at + 5]) << 8 |
                                   std::size_t(bytes[at + 6]) << 16 |
                                   std::size_t(bytes[at + 7]) << 24;
        if (length > bytes.size() - at - 8)
            break;
        if (fourcc(at, "EXIF")) {
            auto tiff = bytes.subspan(at + 8, length);
            // Some writers keep the JPEG segment's "Exif" heading in front of the TIFF data.
            static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
            if (tiff.size() >= sizeof kExif && std::memcmp(tiff.data(), kExif, sizeof kExif) == 0)
                tiff = tiff.subspan(sizeof kExif);
            return tiffOrientation(tiff);
        }
        // An odd length has one pad byte: 5 bytes of data advance by 8 + 5 + 1 = 14. At the end of
        // the data that pad may be absent, leaving `at` one past the size.
        at += 8 + length + (length & 1);
        if (at > bytes.size())
            break;
    }
    return ImageOrientation::Upright;
}

bool swapsAxes(ImageOrientation orientation) {
    return int(orientation) >= 5 && int(orientation) <= 8;
}

// `rows` holds only the band, starting at stored row `firstRow`, while `upright` is the whole
// picture's buffer. Each pixel's place depends on its stored position alone, so bands may come in
// any order.
void placeRowsUpright(const std::uint8_t* rows, int firstRow, int count, int storedWidth,
                      int storedHeight, ImageOrientation orientation, std::uint8_t* upright) {
    // Signed, because the steps below can be negative.
    const std::ptrdiff_t w = storedWidth, h = storedHeight;
    // Where the stored pixel (x, y) goes in the upright picture: base + x·across + y·down.
    std::ptrdiff_t base = 0, across = 1, down = w;
    switch (orientation) {
        case ImageOrientation::MirroredAcross:
            base = w - 1, across = -1, down = w;
            break;
        case ImageOrientation::Turned180:
            base = (h - 1) * w + w - 1, across = -1, down = -w;
            break;
        case ImageOrientation::MirroredDown:
            base = (h - 1) * w, across = 1, down = -w;
            break;
        case ImageOrientation::Transposed:
            base = 0, across = h, down = 1;
            break;
        // For a stored 3 × 2 picture, base is 1, across 2 and down -1: pixel (0, 0) goes to index
        // 1, the top right of the 2 × 3 result, and (2, 1) to 1 + 4 - 1 = 4, its bottom left.
        case ImageOrientation::Turned90:
            base = h - 1, across = h, down = -1;
            break;
        case ImageOrientation::Transversed:
            base = (w - 1) * h + h - 1, across = -h, down = -1;
            break;
        case ImageOrientation::Turned270:
            base = (w - 1) * h, across = -h, down = 1;
            break;
        case ImageOrientation::Upright:
            break;
    }
    for (int r = 0; r < count; ++r) {
        const std::uint8_t* from = rows + std::size_t(r) * std::size_t(w) * 4;
        std::ptrdiff_t to = base + std::ptrdiff_t(firstRow + r) * down;
        for (std::ptrdiff_t x = 0; x < w; ++x, from += 4, to += across)
            std::memcpy(upright + to * 4, from, 4);
    }
}

Image orientedImage(const Image& stored, ImageOrientation orientation) {
    if (orientation == ImageOrientation::Upright || stored.empty() || int(orientation) < 1 ||
        int(orientation) > 8)
        return stored;
    const bool swapped = swapsAxes(orientation);
    // The pixels may start uninitialised because placing all the rows writes each one exactly
    // once.
    Image out = Image::uninitialised(swapped ? stored.height() : stored.width(),
                                     swapped ? stored.width() : stored.height(), stored.scale());
    placeRowsUpright(stored.data(), 0, stored.height(), stored.width(), stored.height(),
                     orientation, out.data());
    return out;
}

}  // namespace graphics
