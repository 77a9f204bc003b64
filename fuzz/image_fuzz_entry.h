#pragma once

// One fuzz input: bytes decoded as a picture, with the general limit and with the lower
// limit of pictures from the network, and checked without keeping its pixels as the local
// service checks uploads (deciding as the decode does); the orientation tag read and the
// picture decoded turned by it, as the photo library reads a person's photos.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageOrientation.h"

namespace imagefuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)graphics::detectFormat(bytes);
    if (auto image = graphics::decodeImage(bytes)) {
        // A decoded picture is whole: as many pixels as it declares.
        if (image->pixels().size() != std::size_t(image->width()) * image->height() * 4)
            __builtin_trap();
    }
    // The check that keeps no pixels decides as the whole decode does, for the same reason.
    graphics::DecodeFailure decodeFailure{}, checkFailure{};
    const bool decodes =
        graphics::decodeImage(bytes, 16u * 1024 * 1024, &decodeFailure).has_value();
    const auto checked = graphics::checkImage(bytes, 16u * 1024 * 1024, &checkFailure);
    if (decodes != checked.has_value() || decodeFailure != checkFailure)
        __builtin_trap();
    // What it may hold is told for whatever the header claims.
    (void)graphics::checkImageMemory(bytes);
    const graphics::ImageOrientation orientation = graphics::jpegOrientation(bytes);
    const int tag = int(orientation);
    if (tag < 1 || tag > 8)
        __builtin_trap();
    // Decoded turned to one of the eight orientations (picked by the size): whole too.
    const auto turned = graphics::ImageOrientation(1 + int(size % 8));
    if (auto image = graphics::decodeImageUpright(bytes, turned, 16u * 1024 * 1024)) {
        if (image->pixels().size() != std::size_t(image->width()) * image->height() * 4)
            __builtin_trap();
    }
    return 0;
}

}  // namespace imagefuzz
