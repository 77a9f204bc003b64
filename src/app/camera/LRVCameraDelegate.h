#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/Geometry.h"

class LRVCamera;

// What the camera tells its screen. Every method is optional (its default does nothing)
// and is called on the main thread.
class LRVCameraDelegate {
  public:
    virtual ~LRVCameraDelegate() = default;

    // Declared for screens that want them; the camera never sends these two.
    virtual void cameraWillShot(LRVCamera& camera) {}
    virtual void cameraDidShot(LRVCamera& camera) {}

    // Just before a still capture starts.
    virtual void cameraIsShotting(LRVCamera& camera) {}
    // Each step of the self-timer: N, N-1 … 0.
    virtual void cameraTimerDidChangedWithTimerCount(std::int32_t timerCount,
                                                     LRVCamera& UsingCamera) {}
    // After the self-timer setting changed.
    virtual void didSelectCameraTimer(LRVCamera& camera) {}
    // A shot failed; the error is absent when the camera has none to give.
    virtual void failedToTakeAShotWithError(const std::optional<foundation::Error>& error,
                                            LRVCamera& UsingCamera) {}
    // A shot's JPEG data.
    virtual void succeedToTakeAShotWithData(const std::vector<std::uint8_t>& data,
                                            LRVCamera& UsingCamera) {}
    // Each gyroscope sample of the anti-shake watch, steady or shaky.
    virtual void didDetectCameraNotShake(LRVCamera& camera) {}
    virtual void didDetectCameraShake(LRVCamera& camera) {}
    virtual void didStartCheckHandShake(LRVCamera& camera) {}
    virtual void didStopCheckHandShake(LRVCamera& camera) {}
    // Where an anti-shake shot focuses and meters, (0,0) to (1,1) of the picture; without
    // an answer no focus pass starts.
    virtual std::optional<ui::Point> currentPointOfInterest(LRVCamera& camera) {
        return std::nullopt;
    }
};
