/*
 * Lays a colour over the opaque parts of a picture and works out proportional view sizes;
 * touchedImage is the tinting with the same tint that LirvaneColor uses for colours.
 */
#include "app/uikit/UIImage+LRVUtilities.h"

#include "app/uikit/UIColor+LirvaneColor.h"
#include "platform/graphics/Context.h"

namespace LRVUtilities {

graphics::Image touchedImage(const graphics::Image& image) {
    return tintedImageUsingColor(image, LirvaneColor::touchedTint());
}

graphics::Image tintedImageUsingColor(const graphics::Image& image,
                                      const std::optional<graphics::Color>& color) {
    if (!color || image.empty())
        return image;
    graphics::Image plain = image;
    // The same pixels without cap insets are used for drawing; the insets go back onto the result
    // at the end.
    if (image.isResizable())
        plain = graphics::Image(image.width(), image.height(), image.pixels(), image.scale());
    graphics::Context context(image.size(), false, image.scale());
    graphics::Rect all(0, 0, image.pointWidth(), image.pointHeight());
    context.drawImageInRect(plain, all);
    // Source-atop paints only where the bitmap already has content, so the picture must be drawn
    // first.
    context.setBlendMode(graphics::BlendMode::SourceAtop);
    context.setFillColor(*color);
    context.fillRect(all);
    graphics::Image result = context.makeImage();
    if (image.isResizable())
        result = result.resizableImage(image.capInsets(), image.resizingMode());
    return result;
}

graphics::Size sizeForImageViewWithFixedWidth(const graphics::Image& image, double width) {
    double w = image.pointWidth();
    // A 200 × 100 picture at width 300 gives height 150.
    return {width, w > 0 ? image.pointHeight() * width / w : 0};
}

}  // namespace LRVUtilities
