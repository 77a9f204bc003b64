#include "platform/media/PatternCameraSource.h"

#include <algorithm>

#include "platform/graphics/ImageIO.h"

namespace media {

PatternCameraSource::PatternCameraSource(int width, int height, int variant)
    : width_(std::max(1, width)), height_(std::max(1, height)), variant_(variant) {}

CameraCapabilities PatternCameraSource::capabilities() const {
    CameraCapabilities c;
    c.hasFlash = variant_ == 0;  // a back camera with a flash, a front one without
    c.hasTorch = variant_ == 0;
    c.focusPointOfInterest = variant_ == 0;
    return c;
}

graphics::Image PatternCameraSource::pattern(unsigned frame) const {
    static const std::uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255},
                                            {0, 255, 0},     {255, 0, 255}, {255, 0, 0},
                                            {0, 0, 255},     {0, 0, 0}};
    graphics::Image image(width_, height_);
    const int band = static_cast<int>(frame % static_cast<unsigned>(height_));
    const int bandHeight = std::max(1, height_ / 16);
    for (int y = 0; y < height_; ++y) {
        const bool inBand = y >= band && y < band + bandHeight;
        for (int x = 0; x < width_; ++x) {
            const auto* c = bars[std::min(7, x * 8 / width_)];
            auto* p = image.pixel(x, y);
            p[0] = inBand ? 128 : c[0];
            p[1] = inBand ? 128 : c[1];
            p[2] = inBand ? 128 : static_cast<std::uint8_t>(variant_ ? 255 - c[2] : c[2]);
            p[3] = 255;
        }
    }
    return image;
}

std::optional<graphics::Image> PatternCameraSource::previewFrame(foundation::Error*) {
    return pattern(frame_++);
}

std::optional<std::vector<std::uint8_t>> PatternCameraSource::captureStill(foundation::Error*) {
    return graphics::encodeJPEG(pattern(frame_.load()), 0.9);
}

}  // namespace media
