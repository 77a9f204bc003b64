#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

namespace graphics {

enum class ImageOrientation;  // ImageOrientation.h

// HEIC pictures, as phones save them, for the photo library (libheif; its headers stay in the
// .cpp). The primary picture only, turned and mirrored as the file's own transformations say
// (its rotation and mirror, and its crop).

// The picture's size seen as the file's transformations leave it, from its boxes (nothing
// decoded).
std::optional<PixelSize> heifPixelSize(std::span<const std::uint8_t> bytes);

// How the decoded picture is turned to be seen upright: a file with a rotation or a mirror of its
// own is upright once decoded (a phone also writes an EXIF orientation tag describing the stored
// picture, which is not applied again); one without (a converter's, which kept a JPEG's tag) by
// the EXIF orientation tag of its primary picture, Upright without one.
ImageOrientation heifOrientation(std::span<const std::uint8_t> bytes);

// The whole picture, decoded, turned and mirrored: the decoder makes it whole, so what the file
// declares (its coded size and its size as shown) counts against `maximumPixels`. Straight alpha.
std::optional<Image> decodeHeif(std::span<const std::uint8_t> bytes, std::uint64_t maximumPixels,
                                DecodeFailure* failure);

}  // namespace graphics
