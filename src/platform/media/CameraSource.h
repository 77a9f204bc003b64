#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace media {

inline constexpr const char* kCameraErrorDomain = "LRVCameraErrorDomain";
enum CameraErrorCode : long {
    kCameraNoImages = 1,
    kCameraUnreadable = 2,
    kCameraDeviceFailed = 3,
    kCameraNotRunning = 4,
    kCameraBusy = 5,
};

// What a camera can do.
struct CameraCapabilities {
    bool hasFlash = false;
    bool hasTorch = false;
    bool focusPointOfInterest = true;
    bool exposurePointOfInterest = true;
    bool autoFocus = true;     // one-shot and continuous focus
    bool autoExposure = true;  // one-shot and continuous exposure
    bool lockedFocus = true;
    bool lockedExposure = true;
    // Whether the device itself plays "adjusting focus/exposure" after a change of focus
    // or exposure; a scripted source reports the events itself.
    bool simulatesAdjusting = true;
};

// Where a camera's pictures come from: a folder of images, a generated pattern, a V4L2
// device, or a scripted source in tests. Stills may be asked for on any thread.
class CameraSource {
  public:
    virtual ~CameraSource() = default;

    virtual CameraCapabilities capabilities() const { return {}; }
    // The current preview picture; nullopt (and `error`) when there is none.
    virtual std::optional<graphics::Image> previewFrame(foundation::Error* error) = 0;
    // A preview picture its taker is done with: a source may fill its buffer again for a
    // later frame rather than allocate one. An empty picture: let go of the buffer kept.
    virtual void reuseFrame(graphics::Image&&) {}
    // A still photo as JPEG data.
    virtual std::optional<std::vector<std::uint8_t>> captureStill(foundation::Error* error) = 0;
    // Taking the device for configuration; a device in use elsewhere refuses.
    virtual bool lockForConfiguration(foundation::Error*) { return true; }
};

}  // namespace media
