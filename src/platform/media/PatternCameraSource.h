#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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
    // The same, in the buffer of `reuse` when it has the size. When `reuse` holds this
    // source's pattern of frame `held`, only the rows where the two frames differ are written.
    graphics::Image pattern(unsigned frame, graphics::Image&& reuse,
                            std::optional<unsigned> held = std::nullopt) const;

  private:
    int width_;
    int height_;
    int variant_;
    std::atomic<unsigned> frame_{0};
    std::mutex spareMutex_;
    graphics::Image spare_;
    // The pixels of the last frames made (their serials), and the frame each is.
    std::vector<std::pair<std::uint64_t, unsigned>> made_;
};

}  // namespace media
