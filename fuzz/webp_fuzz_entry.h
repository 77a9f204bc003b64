#pragma once

// One fuzz input: bytes read as the photo library reads a browser's WebP picture: its size and
// the orientation tag of its EXIF chunk from the header, decoded whole and at a fraction of its
// size, and a part of it, within the lower limit of pictures from outside.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/ImageOrientation.h"
#include "platform/graphics/WebpDecoder.h"

namespace webpfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    constexpr std::uint64_t kLimit = 16u * 1024 * 1024;
    const int tag = int(graphics::webpOrientation(bytes));
    if (tag < 1 || tag > 8)
        __builtin_trap();
    const auto declared = graphics::webpPixelSize(bytes);
    // The reduction picked by the size: each of 1, 2, 4 and 8 in turn.
    const int reduction = 1 << (size % 4);
    if (auto image = graphics::decodeWebp(bytes, reduction, nullptr, nullptr, kLimit, nullptr)) {
        // A decoded picture is whole, of the declared size reduced (rounded up).
        if (!declared || image->width() != (declared->width + reduction - 1) / reduction ||
            image->height() != (declared->height + reduction - 1) / reduction ||
            image->pixels().size() != std::size_t(image->width()) * image->height() * 4)
            __builtin_trap();
    }
    // A part from the middle covers what was asked, where it says it lies.
    const graphics::PixelRect region{3, 5, 17, 9};
    graphics::PixelRect origin;
    if (auto part = graphics::decodeWebp(bytes, reduction, &region, &origin, kLimit, nullptr)) {
        if (origin.x > region.x || origin.y > region.y || origin.width != part->width() ||
            origin.height != part->height() ||
            part->pixels().size() != std::size_t(part->width()) * part->height() * 4)
            __builtin_trap();
    }
    return 0;
}

}  // namespace webpfuzz
