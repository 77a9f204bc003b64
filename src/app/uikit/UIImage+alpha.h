#pragma once

#include "platform/graphics/Image.h"

// Turning pictures and fading them.
namespace alpha {

// Turned clockwise by 90, 180 or 270 degrees; any other angle gives the image itself.
graphics::Image rotateImageWithAngle(const graphics::Image& image, long angle);
// Drawn with that overall opacity, at the screen's scale.
graphics::Image imageByApplyingAlpha(const graphics::Image& image, double alpha);

}  // namespace alpha
