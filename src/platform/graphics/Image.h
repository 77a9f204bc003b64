#pragma once

#include <cstdint>
#include <vector>

namespace graphics {

// A bitmap: RGBA8 pixels, straight (not premultiplied) alpha, rows top to bottom with no
// padding, and a scale factor (pixels per point). An image of no pixels is "empty".
class Image {
public:
    Image() = default;
    Image(int widthPixels, int heightPixels, double scale = 1.0);
    Image(int widthPixels, int heightPixels, std::vector<std::uint8_t> rgba, double scale = 1.0);

    bool empty() const { return width_ == 0 || height_ == 0; }
    int width() const { return width_; }    // pixels
    int height() const { return height_; }  // pixels
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    // Size in points.
    double pointWidth() const { return width_ / scale_; }
    double pointHeight() const { return height_ / scale_; }

    std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }
    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    std::uint8_t* pixel(int x, int y) { return pixels_.data() + (std::size_t(y) * width_ + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return pixels_.data() + (std::size_t(y) * width_ + x) * 4;
    }

private:
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace graphics
