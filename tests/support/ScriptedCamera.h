#pragma once

// A camera whose pictures, failures and focus/exposure events a test scripts. Header-only,
// so that only the tests that use it link the media module.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/media/CameraSource.h"
#include "platform/media/CaptureDevice.h"

namespace testsupport {

class ScriptedCamera : public media::CameraSource {
  public:
    // Stills are answered in order; an empty queue answers `noStillError`.
    void queueStill(std::vector<std::uint8_t> jpeg) {
        std::lock_guard lock(mutex_);
        stills_.push_back(std::move(jpeg));
    }
    void queueStillFailure(foundation::Error error) {
        std::lock_guard lock(mutex_);
        stills_.push_back(std::move(error));
    }
    // The preview shows this frame until another is set; none means "no picture yet".
    void setFrame(std::optional<graphics::Image> frame) {
        std::lock_guard lock(mutex_);
        frame_ = std::move(frame);
    }
    void failLocking(std::optional<foundation::Error> error) {
        std::lock_guard lock(mutex_);
        lockError_ = std::move(error);
    }
    void setCapabilities(media::CameraCapabilities c) {
        c.simulatesAdjusting = false;
        std::lock_guard lock(mutex_);
        capabilities_ = c;
    }
    int stillsTaken() const {
        std::lock_guard lock(mutex_);
        return taken_;
    }

    media::CameraCapabilities capabilities() const override {
        std::lock_guard lock(mutex_);
        return capabilities_;
    }
    std::optional<graphics::Image> previewFrame(foundation::Error*) override {
        std::lock_guard lock(mutex_);
        return frame_;
    }
    std::optional<std::vector<std::uint8_t>> captureStill(foundation::Error* error) override {
        std::lock_guard lock(mutex_);
        ++taken_;
        if (stills_.empty()) {
            if (error)
                *error = foundation::Error(media::kCameraErrorDomain, media::kCameraNoImages);
            return std::nullopt;
        }
        auto next = std::move(stills_.front());
        stills_.pop_front();
        if (auto* failure = std::get_if<foundation::Error>(&next)) {
            if (error)
                *error = *failure;
            return std::nullopt;
        }
        return std::get<std::vector<std::uint8_t>>(std::move(next));
    }
    bool lockForConfiguration(foundation::Error* error) override {
        std::lock_guard lock(mutex_);
        if (lockError_) {
            if (error)
                *error = *lockError_;
            return false;
        }
        return true;
    }

    // Installs a back camera (and a front one when asked) on this source as the system's
    // cameras; answers the back device.
    static std::pair<std::shared_ptr<media::CaptureDevice>, std::shared_ptr<ScriptedCamera>>
    install(bool withFront = false) {
        auto source = std::make_shared<ScriptedCamera>();
        media::CameraCapabilities c;
        c.hasFlash = true;
        c.hasTorch = true;
        source->setCapabilities(c);
        auto back = std::make_shared<media::CaptureDevice>(
            "scripted:back", "Back Camera", media::CaptureDevicePosition::Back, source);
        std::vector<std::shared_ptr<media::CaptureDevice>> devices{back};
        if (withFront) {
            devices.push_back(std::make_shared<media::CaptureDevice>(
                "scripted:front", "Front Camera", media::CaptureDevicePosition::Front, source));
        }
        media::CaptureDevice::setDevices(devices);
        return {back, source};
    }

  private:
    mutable std::mutex mutex_;
    std::deque<std::variant<std::vector<std::uint8_t>, foundation::Error>> stills_;
    std::optional<graphics::Image> frame_;
    std::optional<foundation::Error> lockError_;
    media::CameraCapabilities capabilities_;
    int taken_ = 0;
};

}  // namespace testsupport
