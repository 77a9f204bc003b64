#pragma once

#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Pictures by name and language, coloured pictures, crops, turns and masks.
namespace Helper {

graphics::Image cropImageInRect(const graphics::Image& image, const graphics::Rect& rect);
graphics::Image resizeImageToWidth(const graphics::Image& image, double width);
// Turned counter-clockwise by 90, 180 or 270 degrees; any other angle gives no image.
graphics::Image rotateImage(const graphics::Image& image, long angle);
graphics::Image maskImage(const graphics::Image& image, const graphics::Image& withMask);

// The picture "<name>_<first preferred language>" when there is one, else `name`.
graphics::Image imageLocalizedNamed(const std::string& name);
// The colour multiplied into the picture inside its shape.
graphics::Image colorImage(const graphics::Image& image, const graphics::Color& withColor);
// colorImage of the named picture; no image when there is no such picture.
graphics::Image imageNamed(const std::string& name, const graphics::Color& withColor);
graphics::Image imageLocalizedNamed(const std::string& name, const graphics::Color& withColor);

}  // namespace Helper
