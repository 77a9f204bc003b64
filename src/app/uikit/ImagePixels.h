#pragma once

#include "platform/graphics/Image.h"

// Quarter turns and mirrors of a bitmap, pixel for pixel (no resampling), for the image
// helpers that turn shots and pictures. Safe on any thread.
namespace ImagePixels {

enum class Turn {
    None,
    Clockwise,         // the top row becomes the right column
    CounterClockwise,  // the top row becomes the left column, read bottom to top
    Half,
    MirrorLeftRight,
    MirrorTopBottom,
    ClockwiseMirrored,         // clockwise, then mirrored left to right
    CounterClockwiseMirrored,  // counter-clockwise, then mirrored left to right
};

// A new image at scale 1 (empty for an empty one).
graphics::Image turned(const graphics::Image& image, Turn turn);
// The part of the image inside the pixel rectangle (clipped to it), turned, in one pass.
graphics::Image turned(const graphics::Image& image, Turn turn, int x, int y, int width,
                       int height);

}  // namespace ImagePixels
