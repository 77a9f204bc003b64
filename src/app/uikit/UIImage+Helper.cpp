/*
 * Gathers common picture operations behind one namespace. Crops, resizes and masks pass straight
 * to PhotoHelper and ImageMask, and turns go to ImagePixels, while colouring is done here in a
 * bitmap context. The overloads taking a name and a colour look the picture up first and pass it
 * to colorImage only if one was found.
 */
#include "app/uikit/UIImage+Helper.h"

#include "app/uikit/ImagePixels.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UIImage+PhotoHelper.h"
#include "platform/graphics/Context.h"

namespace Helper {

graphics::Image cropImageInRect(const graphics::Image& image, const graphics::Rect& rect) {
    return PhotoHelper::cropImageInRect(image, rect);
}

graphics::Image resizeImageToWidth(const graphics::Image& image, double width) {
    return PhotoHelper::resizeImageToWidth(image, width);
}

// A counter-clockwise turn by 270 degrees is the same as one clockwise quarter turn, hence the
// last case.
graphics::Image rotateImage(const graphics::Image& image, long angle) {
    switch (angle) {
        case 90:
            return ImagePixels::turned(image, ImagePixels::Turn::CounterClockwise);
        case 180:
            return ImagePixels::turned(image, ImagePixels::Turn::Half);
        case 270:
            return ImagePixels::turned(image, ImagePixels::Turn::Clockwise);
        default:
            return {};
    }
}

graphics::Image maskImage(const graphics::Image& image, const graphics::Image& withMask) {
    return ImageMask::maskWithImage(image, withMask);
}

graphics::Image imageLocalizedNamed(const std::string& name) {
    return graphics::Image::localizedNamed(name);
}

graphics::Image colorImage(const graphics::Image& image, const graphics::Color& withColor) {
    if (image.empty())
        return {};
    graphics::Size size = image.size();
    graphics::Rect all(0, 0, size.width, size.height);
    // At the picture's own scale: the coloured picture keeps every pixel of the art.
    graphics::Context context(size, false, image.scale());
    // Flipped, so that the bitmap-style drawing and mask below come out upright.
    context.translate(0, size.height);
    // The move has to come before the flip: a point at y then lands at height − y, whereas the
    // other order would put everything outside the bitmap.
    context.scaleBy(1, -1);
    // On the still empty bitmap Multiply leaves the picture as it is. It matters for the fill,
    // where white art takes on the colour and black stays black.
    context.setBlendMode(graphics::BlendMode::Multiply);
    context.drawImage(image, all);
    // Without the clip the fill would also colour the transparent surroundings. It is set after
    // the picture is drawn so that it limits the fill alone.
    context.clipToMask(all, image);
    context.setFillColor(withColor);
    context.fillRect(all);
    return context.makeImage();
}

graphics::Image imageNamed(const std::string& name, const graphics::Color& withColor) {
    graphics::Image image = graphics::Image::named(name);
    return image.empty() ? image : colorImage(image, withColor);
}

graphics::Image imageLocalizedNamed(const std::string& name, const graphics::Color& withColor) {
    graphics::Image image = graphics::Image::localizedNamed(name);
    return image.empty() ? image : colorImage(image, withColor);
}

}  // namespace Helper
