#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

class LRVCameraDelegate;
namespace ui {
class CaptureVideoPreviewLayer;
}

// The camera and its stored settings as the camera screen works them: the process's camera
// implements it, tests put a fake in its place.
class CaptureCamera {
  public:
    virtual ~CaptureCamera() = default;
    virtual void setDelegate(const std::shared_ptr<LRVCameraDelegate>& delegate) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void cleanup() = 0;
    virtual bool isReady() const = 0;
    virtual void shot() = 0;
    virtual bool hasFlash() const = 0;
    virtual bool hasFrontCamera() const = 0;
    virtual bool isFrontCamera() const = 0;
    // The device is focusing or metering, whoever started it.
    virtual bool isAdjusting() const = 0;
    virtual void switchCamera() = 0;
    virtual void autoShotAfterSettingFocusAndExposure(graphics::Point pointOfInterest) = 0;
    virtual std::int32_t flashMode() const = 0;
    virtual void setFlashMode(std::int32_t mode) = 0;
    virtual std::int32_t timerSeconds() const = 0;
    virtual void setTimerSeconds(std::int32_t seconds) = 0;
    virtual bool isGridModeOn() const = 0;
    virtual void setIsGridModeOn(bool on) = 0;
    virtual bool isSaveModeOn() const = 0;
    virtual void setIsSaveModeOn(bool on) = 0;
    virtual bool isAntiShakeModeOn() const = 0;
    virtual void setIsAntiShakeModeOn(bool on) = 0;
    virtual bool supportAntiShakeMode() = 0;
    // The live preview, made with `frame` the first time and the same layer after.
    virtual std::shared_ptr<ui::CaptureVideoPreviewLayer> previewWithFrame(
        const graphics::Rect& frame) = 0;
};
