#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/MotionSource.h"
#include "support/ScriptedCamera.h"

namespace cameratest {

inline media::MotionVector steady() {
    return {0.05, 0.05, 0.05};
}
inline media::MotionVector shaky() {
    return {0.5, 0.2, 0.1};
}

// A JPEG of a picture whose left half is red and right half blue, with a green top row.
inline std::vector<std::uint8_t> jpeg(int width, int height) {
    graphics::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            const bool left = x < width / 2;
            p[0] = y == 0 ? 0 : (left ? 230 : 20);
            p[1] = y == 0 ? 230 : 20;
            p[2] = y == 0 ? 0 : (left ? 20 : 230);
            p[3] = 255;
        }
    }
    return graphics::encodeJPEG(image, 0.95);
}

// A window on the manual clock with scripted cameras and motion.
class CameraFixture : public uikittest::WindowFixture {
  protected:
    // One back camera (flash, focus and exposure at a point unless told otherwise).
    std::pair<std::shared_ptr<media::CaptureDevice>, std::shared_ptr<testsupport::ScriptedCamera>>
    install(bool focusAndExposure = true) {
        auto installed = testsupport::ScriptedCamera::install();
        media::CameraCapabilities c;
        c.hasFlash = true;
        c.autoFocus = focusAndExposure;
        c.autoExposure = focusAndExposure;
        installed.second->setCapabilities(c);
        return installed;
    }
    // A back camera with a flash and a front one, each on its own source.
    std::pair<std::shared_ptr<media::CaptureDevice>, std::shared_ptr<media::CaptureDevice>>
    installPair(bool frontHasFlash) {
        auto backSource = std::make_shared<testsupport::ScriptedCamera>();
        auto frontSource = std::make_shared<testsupport::ScriptedCamera>();
        media::CameraCapabilities c;
        c.hasFlash = true;
        backSource->setCapabilities(c);
        c.hasFlash = frontHasFlash;
        frontSource->setCapabilities(c);
        auto back = std::make_shared<media::CaptureDevice>(
            "scripted:back", "Back Camera", media::CaptureDevicePosition::Back, backSource);
        auto front = std::make_shared<media::CaptureDevice>(
            "scripted:front", "Front Camera", media::CaptureDevicePosition::Front, frontSource);
        media::CaptureDevice::setDevices({back, front});
        return {back, front};
    }
    // The gyroscope gives these samples, one per update, then none.
    void gyroscope(std::vector<media::MotionVector> samples,
                   std::vector<media::MotionVector> accelerometer = {}) {
        media::MotionSource::setSystemSource(std::make_shared<media::ReplayMotionSource>(
            std::move(samples), std::move(accelerometer)));
    }
};

}  // namespace cameratest
