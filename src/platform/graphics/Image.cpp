#include "platform/graphics/Image.h"

#include <stdexcept>

namespace graphics {

Image::Image(int widthPixels, int heightPixels, double scale)
    : width_(widthPixels > 0 && heightPixels > 0 ? widthPixels : 0),
      height_(widthPixels > 0 && heightPixels > 0 ? heightPixels : 0),
      scale_(scale > 0 ? scale : 1.0),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

Image::Image(int widthPixels, int heightPixels, std::vector<std::uint8_t> rgba, double scale)
    : Image() {
    if (widthPixels <= 0 || heightPixels <= 0 ||
        rgba.size() != static_cast<std::size_t>(widthPixels) * heightPixels * 4) {
        throw std::invalid_argument("graphics::Image: pixel buffer does not match its size");
    }
    width_ = widthPixels;
    height_ = heightPixels;
    scale_ = scale > 0 ? scale : 1.0;
    pixels_ = std::move(rgba);
}

}  // namespace graphics
