#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

namespace graphics {

// WebP pictures, as browsers save them, for the photo library (libwebp; its headers stay in the
// .cpp). Only a still picture is read: an animated one is Unsupported.

// The picture's size from its header.
std::optional<PixelSize> webpPixelSize(std::span<const std::uint8_t> bytes);

// Decoded at about 1/`reduction` of its size in each direction (2, 4 or 8; anything else
// decodes whole), by the decoder's own scaling; with `region` (pixels of the reduced picture)
// only the columns and rows around it, `origin` receiving where the result's top-left pixel lies
// in the reduced picture (as decodeImageRegion). A lossy picture without transparency is read a
// band of rows at a time, so only what is decoded counts against `maximumPixels`; a lossless one,
// or one with transparency, makes its decoder hold a plane of the whole declared picture, which
// counts. Straight alpha, as every Image.
std::optional<Image> decodeWebp(std::span<const std::uint8_t> bytes, int reduction,
                                const PixelRect* region, PixelRect* origin,
                                std::uint64_t maximumPixels, DecodeFailure* failure);

}  // namespace graphics
