#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gpu {

// An RGBA8 texture: rows top to bottom, no padding. Optionally carries the smaller levels of
// a mipmap chain (level 1 is half the size, and so on) for smooth down-scaling.
class Texture {
  public:
    Texture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }
    std::size_t byteCount() const { return pixels_.size(); }

    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }
    std::uint8_t* row(int y) { return pixels_.data() + stride() * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const {
        return pixels_.data() + stride() * static_cast<std::size_t>(y);
    }
    std::uint8_t* pixel(int x, int y) { return row(y) + 4 * static_cast<std::size_t>(x); }
    const std::uint8_t* pixel(int x, int y) const {
        return row(y) + 4 * static_cast<std::size_t>(x);
    }

    const std::vector<std::shared_ptr<Texture>>& mipmaps() const { return mipmaps_; }
    void setMipmaps(std::vector<std::shared_ptr<Texture>> levels) { mipmaps_ = std::move(levels); }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::shared_ptr<Texture>> mipmaps_;
};

}  // namespace gpu
