#pragma once

#include <cstdint>
#include <span>

#include "platform/graphics/Image.h"

namespace graphics::plainpng {

// The limits the general decoder keeps too: on a side, and on the chunks it keeps track of
// besides the image data.
inline constexpr std::uint32_t kMaximumSide = 1000000;
inline constexpr int kMaximumChunks = 1000;

enum class Result {
    Decoded,
    // Larger than the caller's limit of pixels: nothing was decoded.
    Refused,
    // Not a plain picture, or not a sound one: for the general decoder to read or reject.
    NotPlain,
};

// Decodes the common kind of PNG: 8-bit RGB or RGBA, not interlaced, no transparent colour,
// every chunk the picture needs whole (checksums, one compressed stream that ends with the
// image data). Into `image` as RGBA, RGB with opaque alpha, exactly as the general decoder
// would. A picture of any other kind, or with anything unusual, is NotPlain and untouched.
// More than twice as fast as the general decoder on the pictures the application draws, whose
// compressed data is mostly long repeats.
Result decode(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels, Image& image);

}  // namespace graphics::plainpng
