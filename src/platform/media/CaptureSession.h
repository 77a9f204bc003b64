#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace foundation {
class Timer;
}

namespace media {

class CaptureDevice;
class StillImageOutput;

inline constexpr const char* kSessionPresetPhoto = "AVCaptureSessionPresetPhoto";

// A capture session: one camera input, a still-image output and a preview. While it runs,
// a timer on the main run loop takes a preview frame every `frameInterval` seconds; the
// latest one is kept and handed to the frame observers (the UI shows it, the QR reader
// reads it).
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
  public:
    using FrameObserver = std::function<void(const graphics::Image&)>;
    using Token = std::uint64_t;

    static std::shared_ptr<CaptureSession> create();
    ~CaptureSession();

    const std::string& sessionPreset() const { return preset_; }
    void setSessionPreset(std::string preset) { preset_ = std::move(preset); }

    bool canAddInput(const std::shared_ptr<CaptureDevice>& device) const;
    // Fails (false and `error`) for no device or when an input is already there.
    bool addInput(const std::shared_ptr<CaptureDevice>& device, foundation::Error* error = nullptr);
    void removeInput();
    const std::shared_ptr<CaptureDevice>& input() const { return input_; }

    bool canAddOutput(const std::shared_ptr<StillImageOutput>& output) const;
    bool addOutput(const std::shared_ptr<StillImageOutput>& output);
    void removeOutput();
    const std::shared_ptr<StillImageOutput>& output() const { return output_; }

    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_; }

    void setFrameInterval(double seconds) { frameInterval_ = seconds; }
    double frameInterval() const { return frameInterval_; }
    // The newest preview frame; empty before the first.
    const graphics::Image& latestFrame() const { return latest_; }
    // Lets go of the newest frame and of the buffer the source keeps for the next one, for a
    // session that is stopped and will not be shown for a while; ignored while it runs.
    void releaseFrames();
    Token addFrameObserver(FrameObserver observer);
    void removeFrameObserver(Token token);
    // The error of the last preview frame that could not be taken.
    const std::optional<foundation::Error>& previewError() const { return previewError_; }

  private:
    CaptureSession() = default;
    void takeFrame();

    std::string preset_ = kSessionPresetPhoto;
    std::shared_ptr<CaptureDevice> input_;
    std::shared_ptr<StillImageOutput> output_;
    bool running_ = false;
    double frameInterval_ = 1.0 / 15.0;
    std::shared_ptr<foundation::Timer> timer_;
    graphics::Image latest_;
    std::optional<foundation::Error> previewError_;
    std::map<Token, FrameObserver> observers_;
    Token nextToken_ = 1;
};

}  // namespace media
