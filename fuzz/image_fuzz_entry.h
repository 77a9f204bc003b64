#pragma once

// One fuzz input: bytes decoded as a picture, with the general limit and with the lower
// limit of pictures from the network.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/ImageIO.h"

namespace imagefuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)graphics::detectFormat(bytes);
    if (auto image = graphics::decodeImage(bytes)) {
        // A decoded picture is whole: as many pixels as it declares.
        if (image->pixels().size() != std::size_t(image->width()) * image->height() * 4)
            __builtin_trap();
    }
    (void)graphics::decodeImage(bytes, 16u * 1024 * 1024);
    return 0;
}

}  // namespace imagefuzz
