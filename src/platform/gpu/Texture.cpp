#include "platform/gpu/Texture.h"

#include <algorithm>
#include <stdexcept>

#include "platform/gpu/Kernel.h"

namespace gpu {

Texture::Texture(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

Texture::Texture(int width, int height, graphics::PixelBuffer&& pixels)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(std::move(pixels)) {
    if (pixels_.size() != static_cast<std::size_t>(width_) * height_ * 4)
        throw std::invalid_argument("gpu::Texture: pixel buffer does not match its size");
}

void Texture::defer(std::shared_ptr<Texture> source, const kernel::ChannelTables& tables) {
    if (!deferredTables_)
        deferredTables_ = std::make_unique<kernel::ChannelTables>();
    *deferredTables_ = tables;
    deferredSource_ = std::move(source);
}

void Texture::resolve() {
    if (!deferredSource_)
        return;
    auto source = std::move(deferredSource_);
    source->resolve();
    kernel::applyTables(*source, *this, *deferredTables_);
}

}  // namespace gpu
