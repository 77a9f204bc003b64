#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Tinted and "touched" variants of pictures.
namespace LRVUtilities {

// The picture darkened by the touched tint (black at alpha 0.2) where it is opaque.
graphics::Image touchedImage(const graphics::Image& image);
// The colour laid over the picture where it is opaque (source-atop), at its size and
// scale; a resizable picture stays resizable with its cap insets. No colour: the picture.
graphics::Image tintedImageUsingColor(const graphics::Image& image,
                                      const std::optional<graphics::Color>& color);
// (width, height × width / picture width).
graphics::Size sizeForImageViewWithFixedWidth(const graphics::Image& image, double width);

}  // namespace LRVUtilities
