#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Cropping and resizing of photos (filter thumbnails, album imports).
namespace PhotoHelper {

// The part of the bitmap inside a pixel rectangle (clipped to the bitmap).
graphics::Image cropImageInRect(const graphics::Image& image, const graphics::Rect& rect);
// Drawn into a picture of that width and the height in proportion.
graphics::Image resizeImageToWidth(const graphics::Image& image, double width);
// Drawn stretched into a picture of that size.
graphics::Image resizeImageToWidth(const graphics::Image& image, double width, double height);

}  // namespace PhotoHelper
