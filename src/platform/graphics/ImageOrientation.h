#pragma once

#include <cstdint>
#include <span>

#include "platform/graphics/Image.h"

namespace graphics {

// How a camera's stored pixels are turned and mirrored to be seen upright: the orientation tag
// of a JPEG's EXIF data, with its numbering. The names say what is done to the stored picture
// to show it (the 90° turns clockwise).
enum class ImageOrientation {
    Upright = 1,
    MirroredAcross = 2,  // left and right swapped
    Turned180 = 3,
    MirroredDown = 4,  // top and bottom swapped
    Transposed = 5,    // mirrored about the falling diagonal
    Turned90 = 6,      // a phone held upright
    Transversed = 7,   // mirrored about the rising diagonal
    Turned270 = 8,
};

// The orientation tag of a JPEG's EXIF data (the first APP1 "Exif" segment before the scan),
// Upright when there is none, it is not one of the eight values or the data is damaged. Reads
// only the segments' headers and the first directory of the one EXIF segment, within `bytes`.
ImageOrientation jpegOrientation(std::span<const std::uint8_t> bytes);

// The tag in the first directory of EXIF's TIFF data (from its byte order mark on), Upright as
// above.
ImageOrientation tiffOrientation(std::span<const std::uint8_t> tiff);

// The same tag in a WebP's EXIF chunk (its TIFF data, with or without the "Exif" heading a JPEG's
// segment has), Upright without one; reads only the chunks' headers, within `bytes`.
ImageOrientation webpOrientation(std::span<const std::uint8_t> bytes);

// Whether the upright picture's width is the stored picture's height.
bool swapsAxes(ImageOrientation orientation);

// Writes `count` decoded rows of a stored picture (`storedWidth` × `storedHeight`; the first of
// them is row `firstRow`) where they lie in the picture seen upright, `upright` (rows without
// padding): so a decoder can turn a picture a band of rows at a time, into the one picture.
void placeRowsUpright(const std::uint8_t* rows, int firstRow, int count, int storedWidth,
                      int storedHeight, ImageOrientation orientation, std::uint8_t* upright);

// The stored picture shown upright: a new picture for the seven turned or mirrored forms, the
// same one (sharing its pixels) for Upright.
Image orientedImage(const Image& stored, ImageOrientation orientation);

}  // namespace graphics
