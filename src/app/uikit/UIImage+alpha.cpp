/*
 * Turns pictures in quarter steps through ImagePixels and fades them by redrawing at a given
 * opacity.
 */
#include "app/uikit/UIImage+alpha.h"

#include "app/uikit/ImagePixels.h"
#include "platform/graphics/Context.h"

namespace alpha {

// The direction is opposite to Helper::rotateImage, so the two cannot be exchanged without also
// swapping 90 and 270.
graphics::Image rotateImageWithAngle(const graphics::Image& image, long angle) {
    switch (angle) {
        case 90:
            return ImagePixels::turned(image, ImagePixels::Turn::Clockwise);
        case 180:
            return ImagePixels::turned(image, ImagePixels::Turn::Half);
        case 270:
            return ImagePixels::turned(image, ImagePixels::Turn::CounterClockwise);
        default:
            return image;
    }
}

graphics::Image imageByApplyingAlpha(const graphics::Image& image, double alpha) {
    if (image.empty())
        return {};
    // Scale 0 selects the screen's scale, so the pixel count may differ from the source's.
    graphics::Context context(image.size(), false, 0);
    context.drawImageInRect(image, {0, 0, image.pointWidth(), image.pointHeight()},
                            graphics::BlendMode::Normal, alpha);
    return context.makeImage();
}

}  // namespace alpha
