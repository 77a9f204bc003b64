#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "app/support/UserDefaultManager.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/MotionSource.h"
#include "platform/media/PhotoLibrary.h"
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

// What the back camera sees of an upright scene (sky, sun, meadow), as its sensor reads it:
// 640 × 480, so that a quarter turn clockwise stands the scene up.
inline graphics::Image sensorFrame(int width = 640, int height = 480) {
    const double w = height, h = width;  // the upright scene
    graphics::Context scene({w, h}, true, 1);
    const int steps = 32;
    for (int i = 0; i < steps; ++i) {
        const double f = double(i) / steps;
        scene.setFillColor(
            graphics::Color::rgb255(int(70 + 100 * f), int(130 + 75 * f), int(215 + 25 * f)));
        scene.fillRect({0, h * 0.62 * f, w, h * 0.62 / steps + 1});
    }
    scene.setFillColor(graphics::Color::rgb255(250, 205, 80));
    scene.fillEllipse({w * 0.68, h * 0.12, w * 0.16, w * 0.16});
    scene.setFillColor(graphics::Color::rgb255(84, 160, 88));
    scene.fillRect({0, h * 0.62, w, h * 0.38});
    scene.setFillColor(graphics::Color::rgb255(60, 130, 70));
    scene.fillEllipse({-w * 0.2, h * 0.55, w * 0.9, h * 0.2});
    scene.setFillColor(graphics::Color::rgb255(190, 70, 70));
    scene.fillRect({w * 0.58, h * 0.52, w * 0.18, h * 0.12});
    const graphics::Image upright = scene.makeImage();
    graphics::Image sensor(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* p = upright.pixel(height - 1 - y, x);
            auto* q = sensor.pixel(x, y);
            q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
        }
    }
    return sensor;
}

inline std::vector<std::uint8_t> sensorShot() {
    return graphics::encodeJPEG(sensorFrame(), 0.92);
}

// A photo copied into a group folder of the library by hand, dated `secondsAgo` before now
// (its file time is its creation date).
inline void addPhoto(const std::string& group, const std::string& name,
                     const graphics::Image& image, int secondsAgo) {
    namespace fs = std::filesystem;
    const fs::path path = media::PhotoLibrary::shared().folder() / group / name;
    fs::create_directories(path.parent_path());
    const auto bytes = graphics::encodeJPEG(image, 0.92);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// A window on the manual clock with scripted cameras and motion.
class CameraFixture : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The editor's one-time filter guidance has been seen: these flows go on past it.
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
    }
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
