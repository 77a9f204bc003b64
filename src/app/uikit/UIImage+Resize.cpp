/*
 * Works out the square rectangles for shots and redraws pictures into contexts of scale 1. The
 * rectangle functions only compute, and of the drawing functions here drawImageForSilent applies
 * such a rectangle. rotatedContextWithDeviceOrientation leaves a begun context current, which its
 * caller must end after taking the picture, as directionFixWithIsFront does.
 */
#include "app/uikit/UIImage+Resize.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/Context.h"
#include "platform/ui/Screen.h"

namespace Resize {

namespace {}  // namespace

double shotOffsetFactor() {
    return ui::Screen::mainScreen().bounds().height() == 568 ? 0.0 : 0.028;
}

graphics::Rect calculateSqaureCropRect(graphics::Size imageSize, double scale) {
    scale = std::max(1.0, scale);
    double m = std::min(imageSize.width, imageSize.height);
    double longer = std::max(imageSize.width, imageSize.height);
    // For 1920 × 1080 with factor 0.028 this is 420 − 30.24, cut to 389. At scale 2 the inset e is
    // 540 − 270 = 270, so the rectangle is (659, 270, 540, 540).
    double off = std::trunc((longer - m) / 2 - m * shotOffsetFactor());
    double e = m / 2 - m / (2 * scale);
    return {off + e, e, m / scale, m / scale};
}

graphics::Image resizeImageWithSize(const graphics::Image& image, graphics::Size size) {
    return image.resized(int(size.width), int(size.height));
}

graphics::Image resizeImage(const graphics::Image& image, graphics::Size size) {
    if (image.empty() || size.width <= 0 || size.height <= 0)
        return {};
    graphics::Context context(size, false, 1);
    // This can exceed size.height; y then turns negative and the context cuts top and bottom
    // equally. A 100 × 200 picture drawn into 100 × 100 starts at y = −50. A lower picture leaves
    // transparent bands instead.
    double height = image.pointHeight() * size.width / image.pointWidth();
    context.drawImageInRect(image, {0, (size.height - height) / 2, size.width, height});
    return context.makeImage();
}

graphics::Image drawImageForNormal(const graphics::Image& image, double) {
    if (image.empty())
        return {};
    double w = image.pointWidth(), h = image.pointHeight();
    double side = std::max(w, h);
    graphics::Context context({side, side}, false, 1);
    // The black goes in first, so it also shows through transparent parts of the image. A 300 ×
    // 200 image gets bars 50 high above and below.
    context.setFillColor(graphics::Color::black());
    context.fillRect({0, 0, side, side});
    context.drawImageInRect(image, {(side - w) / 2, (side - h) / 2, w, h});
    return context.makeImage();
}

graphics::Rect trimRectForImageInSilentMode(const graphics::Image& image, double offsetFactor) {
    double w = image.width(), h = image.height();
    double shorter = std::min(w, h), longer = std::max(w, h);
    // The offset is applied to y, so the long side is taken as vertical here, unlike in
    // calculateSqaureCropRect.
    double y = std::trunc(std::trunc((longer - shorter) / 2) - offsetFactor * shorter);
    return {0, y, shorter, shorter};
}

graphics::Image drawImageForSilent(const graphics::Image& image, double offsetFactor) {
    graphics::Rect r = trimRectForImageInSilentMode(image, offsetFactor);
    return image.cropped(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
}

graphics::Rect trimRectForImageInNormalMode(const graphics::Image& image, double offsetFactor) {
    double w = image.width(), h = image.height();
    double shorter = std::min(w, h), longer = std::max(w, h);
    // Only the halved difference is truncated, so the offset can keep a fraction: 1080 × 1920 with
    // factor 0.028 gives 420 − 30.24 = 389.76.
    double offset = std::trunc((longer - shorter) / 2) - offsetFactor * w;
    if (w > h)
        return {offset, 0, w, w};
    return {0, offset, w, w};
}

graphics::Rect TrimRectAfterEffectiveScale(double scale, const graphics::Rect& rect) {
    // The scale must be above 0, as it is not checked. A 100 × 100 rectangle at scale 2 becomes 50
    // × 50, moved in by 25.
    double w = rect.width() / scale, h = rect.height() / scale;
    return {rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h};
}

graphics::Context* rotatedContextWithDeviceOrientation(long orientation, graphics::Size size) {
    switch (orientation) {
        case 3:
            return nullptr;
        case 2:
            graphics::Context::beginImageContext({size.height, size.width}, false, 1);
            // The calls act on a drawn point in reverse order: (x, y) is rotated to (−y, x),
            // flipped to (−y, −x) and moved to (height − y, width − x), which lies inside the
            // context with its sides swapped.
            graphics::Context::current()->translate(size.height, size.width);
            graphics::Context::current()->scaleBy(1, -1);
            graphics::Context::current()->rotate(std::numbers::pi / 2);
            break;
        case 4:
            graphics::Context::beginImageContext(size, false, 1);
            graphics::Context::current()->translate(size.width, 0);
            graphics::Context::current()->scaleBy(1, -1);
            graphics::Context::current()->rotate(std::numbers::pi);
            break;
        default:
            graphics::Context::beginImageContext({size.height, size.width}, false, 1);
            // No move is needed: the rotation gives (y, −x) and the flip (y, x), already inside
            // the context.
            graphics::Context::current()->scaleBy(1, -1);
            graphics::Context::current()->rotate(-std::numbers::pi / 2);
            break;
    }
    return graphics::Context::current();
}

graphics::Image directionFixWithIsFront(const graphics::Image& image, bool isFront,
                                        long orientation) {
    // After the swap a front shot at 4 counts as 3 and comes back undrawn, while one at 3 is drawn
    // through the context for 4.
    if (isFront && (orientation == 3 || orientation == 4))
        orientation = orientation == 3 ? 4 : 3;
    graphics::Size size = image.size();
    graphics::Context* context = rotatedContextWithDeviceOrientation(orientation, size);
    if (!context)
        return image;
    context->drawImage(image, {0, 0, size.width, size.height});
    // The picture has to be taken while the context is still current. Ending it balances the begin
    // in rotatedContextWithDeviceOrientation; the early return above has nothing to end.
    graphics::Image result = graphics::Context::imageFromCurrentImageContext();
    graphics::Context::endImageContext();
    return result;
}

}  // namespace Resize
