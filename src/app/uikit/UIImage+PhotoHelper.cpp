/*
 * Crops on bitmap pixels and resizes by drawing into a new context at scale 1; the overload
 * without a height derives it and leaves the drawing to the other.
 */
#include "app/uikit/UIImage+PhotoHelper.h"

#include <cmath>

#include "platform/graphics/Context.h"

namespace PhotoHelper {

graphics::Image cropImageInRect(const graphics::Image& image, const graphics::Rect& rect) {
    // Origin and size are rounded separately: x = 10.6 with width 20.5 becomes 10 and 21.
    return image.cropped(int(std::floor(rect.x())), int(std::floor(rect.y())),
                         int(std::round(rect.width())), int(std::round(rect.height())));
}

graphics::Image resizeImageToWidth(const graphics::Image& image, double width) {
    if (image.empty() || width <= 0)
        return {};
    // A 400 × 300 picture at width 200 gets height 150.
    return resizeImageToWidth(image, width, image.pointHeight() * width / image.pointWidth());
}

graphics::Image resizeImageToWidth(const graphics::Image& image, double width, double height) {
    if (image.empty() || width <= 0 || height <= 0)
        return {};
    graphics::Context context({width, height}, false, 1);
    context.drawImageInRect(image, {0, 0, width, height});
    return context.makeImage();
}

}  // namespace PhotoHelper
