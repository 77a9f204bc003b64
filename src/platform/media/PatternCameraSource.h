#pragma once

#include <atomic>
#include <mutex>

#include "platform/media/CameraSource.h"

namespace media {

// A camera that films a generated test pattern: colour bars with a band that moves one
// step per preview frame, tinted by `variant` (0 back, 1 front) so the two cameras differ.
class PatternCameraSource : public CameraSource {
  public:
    PatternCameraSource(int width, int height, int variant = 0);

    CameraCapabilities capabilities() const override;
    std::optional<graphics::Image> previewFrame(foundation::Error* error) override;
    void reuseFrame(graphics::Image&& frame) override;
    std::optional<std::vector<std::uint8_t>> captureStill(foundation::Error* error) override;

    graphics::Image pattern(unsigned frame) const;
    // The same, in the buffer of `reuse` when it has the size.
    graphics::Image pattern(unsigned frame, graphics::Image&& reuse) const;

  private:
    int width_;
    int height_;
    int variant_;
    std::atomic<unsigned> frame_{0};
    std::mutex spareMutex_;
    graphics::Image spare_;
};

}  // namespace media
