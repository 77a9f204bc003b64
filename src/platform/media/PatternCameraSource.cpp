/*
 * Draws colour bars crossed by a moving grey band and hands them out as camera frames. A preview
 * takes the buffer given back through reuseFrame, looks up by its serial which frame it holds, and
 * redraws as few rows as it can. The spare buffer and the list of recent frames are shared under
 * spareMutex_, while the frame counter is atomic because stills read it without the lock.
 */
#include "platform/media/PatternCameraSource.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/graphics/ImageIO.h"

namespace media {

// Sizes are at least 1, since the drawing divides by the width and takes the frame number modulo
// the height.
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
    return pattern(frame, graphics::Image());
}

graphics::Image PatternCameraSource::pattern(unsigned frame, graphics::Image&& reuse,
                                             std::optional<unsigned> held) const {
    static const std::uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255},
                                            {0, 255, 0},     {255, 0, 255}, {255, 0, 0},
                                            {0, 0, 255},     {0, 0, 0}};
    // Every row is either the bars or the grey band: each is made once and copied, since a
    // camera at full size makes this many times a second.
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> barRow(stride);
    for (int x = 0; x < width_; ++x) {
        // At width 640 a bar is 80 pixels wide: x = 79 gives bar 0, x = 80 gives bar 1 and x = 639
        // gives bar 7.
        const auto* c = bars[std::min(7, x * 8 / width_)];
        auto* p = barRow.data() + static_cast<std::size_t>(x) * 4;
        p[0] = c[0];
        p[1] = c[1];
        p[2] = static_cast<std::uint8_t>(variant_ ? 255 - c[2] : c[2]);
        p[3] = 255;
    }
    std::vector<std::uint8_t> bandRow(stride, 128);
    for (std::size_t i = 3; i < stride; i += 4)
        bandRow[i] = 255;
    const std::uint8_t* before = std::as_const(reuse).data();
    auto image = graphics::Image::uninitialised(width_, height_, 1.0, std::move(reuse));
    std::uint8_t* out = image.data();
    // An unchanged address means the old pixels are still there; a new buffer is uninitialised and
    // needs all its rows written.
    const bool kept = std::as_const(image).data() == before;
    const int bandHeight = std::max(1, height_ / 16);
    auto bandAt = [&](unsigned n) { return static_cast<int>(n % static_cast<unsigned>(height_)); };
    const int band = bandAt(frame);
    auto writeRow = [&](int y) {
        const bool inBand = y >= band && y < band + bandHeight;
        std::memcpy(out + static_cast<std::size_t>(y) * stride,
                    inBand ? bandRow.data() : barRow.data(), stride);
    };
    // writeRow decides by the new band alone, so the old band's rows are repaired first and the
    // new ones then filled. At height 480 the band has 30 rows: going from frame 10 to 11 rewrites
    // rows 10 to 39, where row 10 turns back to bars, then rows 11 to 40.
    if (held && kept) {
        // The buffer kept the frame it held: the rows of its band and of the new one differ.
        const int old = bandAt(*held);
        for (int y = old; y < std::min(height_, old + bandHeight); ++y)
            writeRow(y);
        for (int y = band; y < std::min(height_, band + bandHeight); ++y)
            writeRow(y);
        return image;
    }
    for (int y = 0; y < height_; ++y)
        writeRow(y);
    return image;
}

std::optional<graphics::Image> PatternCameraSource::previewFrame(foundation::Error*) {
    std::lock_guard lock(spareMutex_);
    graphics::Image spare = std::move(spare_);
    std::optional<unsigned> held;
    // A spare whose serial is not listed leaves held empty, which makes pattern draw the full
    // frame.
    for (const auto& [serial, frame] : made_) {
        if (!spare.empty() && serial == spare.pixelsSerial())
            held = frame;
    }
    const unsigned frame = frame_++;
    auto image = pattern(frame, std::move(spare), held);
    made_.emplace_back(image.pixelsSerial(), frame);
    if (made_.size() > 4)
        made_.erase(made_.begin());
    return image;
}

void PatternCameraSource::reuseFrame(graphics::Image&& frame) {
    std::lock_guard lock(spareMutex_);
    spare_ = std::move(frame);
}

// Reads the counter without advancing it, so the still shows the frame the next preview will draw.
std::optional<std::vector<std::uint8_t>> PatternCameraSource::captureStill(foundation::Error*) {
    return graphics::encodeJPEG(pattern(frame_.load()), 0.9);
}

}  // namespace media
