#pragma once

#include "platform/graphics/Image.h"

// Pictures cut out by a mask picture (circular icons in lists).
namespace ImageMask {

// Where the mask is black the picture shows, where it is white the picture is
// transparent, grey in between.
graphics::Image maskWithImage(const graphics::Image& image, const graphics::Image& mask);

}  // namespace ImageMask
