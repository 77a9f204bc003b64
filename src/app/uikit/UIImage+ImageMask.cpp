#include "app/uikit/UIImage+ImageMask.h"

namespace ImageMask {

graphics::Image maskWithImage(const graphics::Image& image, const graphics::Image& mask) {
    if (image.empty() || mask.empty())
        return image;
    return image.masked(graphics::Image::imageMask(mask));
}

}  // namespace ImageMask
