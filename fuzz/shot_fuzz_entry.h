#pragma once

// One fuzz input: bytes a camera or the photo library hands over as a picture, read for its
// size, decoded at a reduced size and made into the camera's square photo. The first byte
// picks the zoom, the orientation and the camera; the rest is the picture. The libFuzzer
// program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/camera/SquarePhoto.h"
#include "platform/graphics/ImageIO.h"

namespace shotfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::vector<std::uint8_t> picture(data + 1, data + size);
    if (auto pixels = graphics::imagePixelSize(picture)) {
        // Pictures past the decoder's limit are refused by it; keep the runs short.
        if (std::int64_t(pixels->width) * pixels->height > 4096 * 4096)
            return 0;
    }
    (void)graphics::decodeImageReduced(picture, 1 << (choice & 3));
    const double zoom = 1 + (choice >> 5) * 0.5;
    const std::int32_t orientation = (choice >> 2) % 7;
    (void)SquarePhoto::fromShot(picture, zoom, orientation, (choice & 0x80) != 0);
    return 0;
}

}  // namespace shotfuzz
