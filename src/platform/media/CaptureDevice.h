#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/media/CameraSource.h"

namespace media {

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class FocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class ExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };
enum class WhiteBalanceMode { Locked = 0, AutoWhiteBalance = 1, ContinuousAutoWhiteBalance = 2 };
enum class FlashMode { Off = 0, On = 1, Auto = 2 };
enum class AdjustingProperty { Focus, Exposure };

// A point of interest: (0,0) top left to (1,1) bottom right of the picture.
struct PointOfInterest {
    double x = 0.5;
    double y = 0.5;
    bool operator==(const PointOfInterest&) const = default;
};

// A camera. Its settings change only while it is locked for configuration; a setter that
// is refused (not locked, or not supported) answers false and changes nothing. Observers
// hear "adjusting focus/exposure" changes on the main thread.
//
// The cameras of the system come from the configuration ("camera.source": "auto",
// "folder", "pattern" or "v4l2"; "camera.folder" and "camera.frontFolder"; "camera.device"
// and "camera.frontDevice"; "camera.width"/"camera.height" for the pattern). "auto" takes
// a V4L2 device when one is present, else the folder when one is set, else the pattern.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
  public:
    using AdjustingObserver = std::function<void(AdjustingProperty, bool adjusting)>;
    using Token = std::uint64_t;

    CaptureDevice(std::string uniqueID, std::string localizedName, CaptureDevicePosition position,
                  std::shared_ptr<CameraSource> source);

    static std::vector<std::shared_ptr<CaptureDevice>> devices();
    // The back camera, else the first one; nullptr when there is none.
    static std::shared_ptr<CaptureDevice> defaultDevice();
    // Replaces the system's cameras (scripted cameras in tests); reset between tests.
    static void setDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);
    // How long a simulated focus or exposure adjustment lasts.
    static constexpr double kAdjustingSeconds = 0.3;

    const std::string& uniqueID() const { return uniqueID_; }
    const std::string& localizedName() const { return localizedName_; }
    CaptureDevicePosition position() const { return position_; }
    const std::shared_ptr<CameraSource>& source() const { return source_; }

    bool lockForConfiguration(foundation::Error* error = nullptr);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const { return locked_; }

    bool isFocusModeSupported(FocusMode mode) const;
    FocusMode focusMode() const { return focusMode_; }
    bool setFocusMode(FocusMode mode);
    bool isFocusPointOfInterestSupported() const;
    PointOfInterest focusPointOfInterest() const { return focusPoint_; }
    bool setFocusPointOfInterest(PointOfInterest point);

    bool isExposureModeSupported(ExposureMode mode) const;
    ExposureMode exposureMode() const { return exposureMode_; }
    bool setExposureMode(ExposureMode mode);
    bool isExposurePointOfInterestSupported() const;
    PointOfInterest exposurePointOfInterest() const { return exposurePoint_; }
    bool setExposurePointOfInterest(PointOfInterest point);

    bool isWhiteBalanceModeSupported(WhiteBalanceMode mode) const;
    WhiteBalanceMode whiteBalanceMode() const { return whiteBalanceMode_; }
    bool setWhiteBalanceMode(WhiteBalanceMode mode);

    bool hasFlash() const;
    bool isFlashModeSupported(FlashMode mode) const;
    FlashMode flashMode() const { return flashMode_; }
    bool setFlashMode(FlashMode mode);
    bool hasTorch() const;

    bool isAdjustingFocus() const { return adjustingFocus_; }
    bool isAdjustingExposure() const { return adjustingExposure_; }
    Token addAdjustingObserver(AdjustingObserver observer);
    void removeAdjustingObserver(Token token);
    // Changes an adjusting state and tells the observers when it changed. Sources and
    // scripted cameras call these; the device calls them itself when it simulates.
    void reportAdjusting(AdjustingProperty property, bool adjusting);

  private:
    void simulateAdjusting(AdjustingProperty property);

    std::string uniqueID_;
    std::string localizedName_;
    CaptureDevicePosition position_;
    std::shared_ptr<CameraSource> source_;
    bool locked_ = false;
    FocusMode focusMode_ = FocusMode::ContinuousAutoFocus;
    ExposureMode exposureMode_ = ExposureMode::ContinuousAutoExposure;
    WhiteBalanceMode whiteBalanceMode_ = WhiteBalanceMode::ContinuousAutoWhiteBalance;
    FlashMode flashMode_ = FlashMode::Off;
    PointOfInterest focusPoint_;
    PointOfInterest exposurePoint_;
    bool adjustingFocus_ = false;
    bool adjustingExposure_ = false;
    std::map<Token, AdjustingObserver> observers_;
    Token nextToken_ = 1;
    std::uint64_t adjustRound_[2] = {0, 0};
};

}  // namespace media
