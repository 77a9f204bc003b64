#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/CameraSource.h"

namespace media {

// A Linux video device (V4L2): memory-mapped streaming of MJPEG frames, or YUYV frames
// when the device has no MJPEG. The device is opened at the first picture asked for.
class V4L2CameraSource : public CameraSource {
  public:
    explicit V4L2CameraSource(std::string devicePath);
    ~V4L2CameraSource() override;
    V4L2CameraSource(const V4L2CameraSource&) = delete;
    V4L2CameraSource& operator=(const V4L2CameraSource&) = delete;

    // Whether `path` is a device that captures video by streaming.
    static bool isCaptureDevice(const std::string& path);

    CameraCapabilities capabilities() const override;
    std::optional<graphics::Image> previewFrame(foundation::Error* error) override;
    std::optional<std::vector<std::uint8_t>> captureStill(foundation::Error* error) override;
    bool lockForConfiguration(foundation::Error* error) override;

  private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };
    bool startLocked(foundation::Error* error);
    void stopLocked();
    // Waits up to `timeoutMs` for a frame; nullopt when none came.
    std::optional<graphics::Image> grabLocked(int timeoutMs, foundation::Error* error);

    std::string path_;
    std::mutex mutex_;
    int fd_ = -1;
    std::vector<Buffer> buffers_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned pixelFormat_ = 0;
    std::optional<graphics::Image> last_;
};

}  // namespace media
