#include "platform/gpu/Texture.h"

#include <algorithm>

namespace gpu {

Texture::Texture(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4) {}

}  // namespace gpu
