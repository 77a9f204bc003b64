#pragma once

// One fuzz input: bytes read as the photo library reads a phone's HEIC picture: its size from its
// boxes, its orientation (its own rotation and mirror, or its EXIF tag), and the picture decoded,
// within the lower limit of pictures from outside.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/HeifDecoder.h"
#include "platform/graphics/ImageOrientation.h"

namespace heicfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const int tag = int(graphics::heifOrientation(bytes));
    if (tag < 1 || tag > 8)
        __builtin_trap();
    (void)graphics::heifPixelSize(bytes);
    graphics::DecodeFailure failure{};
    if (auto image = graphics::decodeHeif(bytes, 16u * 1024 * 1024, &failure)) {
        // A decoded picture is whole and within the limit.
        if (failure != graphics::DecodeFailure::None ||
            std::uint64_t(image->width()) * std::uint64_t(image->height()) > 16u * 1024 * 1024 ||
            image->pixels().size() != std::size_t(image->width()) * image->height() * 4)
            __builtin_trap();
    } else if (failure == graphics::DecodeFailure::None) {
        __builtin_trap();  // a refusal says why
    }
    return 0;
}

}  // namespace heicfuzz
