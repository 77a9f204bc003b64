#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace graphics {
class Context;
}

// Squaring, letterboxing, resizing and turning of shots and pictures. Sizes are pixels
// where an operation works on the bitmap, points elsewhere; results are upright, at
// scale 1 unless said.
namespace Resize {

// How far a shot's square lies off centre, as a share of its side: 0 on 4-inch screens
// (568 points high), else 0.028.
double shotOffsetFactor();

// The square crop rectangle of a shot of `imageSize` pixels at a zoom `scale` (below 1
// counts as 1): the long axis is x, the square is shifted by the shot offset factor and
// shrunk about its centre by the zoom.
graphics::Rect calculateSqaureCropRect(graphics::Size imageSize, double WithScale);

// The bitmap stretched to exactly `size` pixels.
graphics::Image resizeImageWithSize(const graphics::Image& image, graphics::Size size);
// A picture of `forSize` with the image scaled to its width, aspect kept, vertically
// centred.
graphics::Image resizeImage(const graphics::Image& image, graphics::Size ForSize);
// The image at its own size centred in a black square of its longer side.
graphics::Image drawImageForNormal(const graphics::Image& image, double unused = 0);
// The image cut to the square trimRectForImageInSilentMode gives.
graphics::Image drawImageForSilent(const graphics::Image& image, double offsetFactor = 0);
graphics::Rect trimRectForImageInSilentMode(const graphics::Image& image, double offsetFactor);
graphics::Rect trimRectForImageInNormalMode(const graphics::Image& image, double offsetFactor);
// The rectangle shrunk about its centre by the scale.
graphics::Rect TrimRectAfterEffectiveScale(double scale, const graphics::Rect& WithOriginalRect);

// Begins an image context (made current) turned for the device orientation, for drawing a
// picture of `imageSize`; nullptr (and nothing begun) for orientation 3.
graphics::Context* rotatedContextWithDeviceOrientation(long orientation, graphics::Size imageSize);
// The image drawn into that context (orientations 3 and 4 swapped for the front camera);
// the image itself when there is no context.
graphics::Image directionFixWithIsFront(const graphics::Image& image, bool isFront,
                                        long withOrientation);

}  // namespace Resize
