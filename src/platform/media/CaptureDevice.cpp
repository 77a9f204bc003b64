/*
 * Builds the camera list from the configuration on first request and keeps each camera's settings
 * on top of a CameraSource. A caller locks the device, changes settings and unlocks it; the
 * setters check that lock, and where it matters the source's capabilities, before they store a
 * value. Choosing a focus or exposure mode other than locked also plays a start and an end of
 * adjusting to the observers, if the source wants that simulated.
 */
#include "platform/media/CaptureDevice.h"

#include <filesystem>
#include <optional>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/media/FolderCameraSource.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/media/V4L2CameraSource.h"

namespace media {
namespace {

// The shared camera list and its mutex. An unset optional means the configuration has not been
// read yet; a set but empty vector means there are no cameras, and it stays that way.
struct CameraRegistry {
    std::mutex mutex;
    std::optional<std::vector<std::shared_ptr<CaptureDevice>>> devices;
};

// Makes the cameras for one kind of source. A kind that matches neither "v4l2" nor "folder" ends
// in the last branch and gives the pattern cameras.
std::vector<std::shared_ptr<CaptureDevice>> configuredDevices() {
    auto& config = foundation::Config::shared();
    std::string kind = config.string("camera.source", "auto");
    const std::string backDevice = config.string("camera.device", "/dev/video0");
    const std::string frontDevice = config.string("camera.frontDevice", "/dev/video1");
    const auto folder = config.optionalString("camera.folder");
    if (kind == "auto") {
        // Only the back device is probed: a capture device present just at the front path does not
        // select "v4l2".
        kind = V4L2CameraSource::isCaptureDevice(backDevice) ? "v4l2"
               : folder                                      ? "folder"
                                                             : "pattern";
    }
    std::vector<std::shared_ptr<CaptureDevice>> out;
    if (kind == "v4l2") {
        out.push_back(
            std::make_shared<CaptureDevice>(backDevice, "Back Camera", CaptureDevicePosition::Back,
                                            std::make_shared<V4L2CameraSource>(backDevice)));
        if (V4L2CameraSource::isCaptureDevice(frontDevice)) {
            out.push_back(std::make_shared<CaptureDevice>(
                frontDevice, "Front Camera", CaptureDevicePosition::Front,
                std::make_shared<V4L2CameraSource>(frontDevice)));
        }
    } else if (kind == "folder") {
        // The folder can be unset here when "folder" was configured outright rather than reached
        // through "auto".
        const std::filesystem::path back = folder
                                               ? std::filesystem::path(*folder)
                                               : foundation::Sandbox::home() / "Media" / "Camera";
        // By default both cameras read the same folder, but through separate sources, so each
        // keeps its own place in it.
        const std::filesystem::path front = config.string("camera.frontFolder", back.string());
        out.push_back(std::make_shared<CaptureDevice>("folder:back", "Back Camera",
                                                      CaptureDevicePosition::Back,
                                                      std::make_shared<FolderCameraSource>(back)));
        out.push_back(std::make_shared<CaptureDevice>("folder:front", "Front Camera",
                                                      CaptureDevicePosition::Front,
                                                      std::make_shared<FolderCameraSource>(front)));
    } else {
        const int width = static_cast<int>(config.number("camera.width", 960));
        const int height = static_cast<int>(config.number("camera.height", 720));
        out.push_back(std::make_shared<CaptureDevice>(
            "pattern:back", "Back Camera", CaptureDevicePosition::Back,
            std::make_shared<PatternCameraSource>(width, height, 0)));
        out.push_back(std::make_shared<CaptureDevice>(
            "pattern:front", "Front Camera", CaptureDevicePosition::Front,
            std::make_shared<PatternCameraSource>(width, height, 1)));
    }
    return out;
}

// The edges count as inside: (0,0) and (1,1) pass, (1.01,0.5) fails. A NaN coordinate fails too,
// since comparisons with it are false.
bool validPoint(PointOfInterest p) {
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}

}  // namespace

CaptureDevice::CaptureDevice(std::string uniqueID, std::string localizedName,
                             CaptureDevicePosition position, std::shared_ptr<CameraSource> source)
    : uniqueID_(std::move(uniqueID)),
      localizedName_(std::move(localizedName)),
      position_(position),
      source_(std::move(source)) {}

// Returns a copy of the list, so a caller can go on iterating while setDevices() replaces it. The
// devices themselves are shared: a setting changed through one caller's pointer is seen by the
// others.
std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices() {
    auto& registry = foundation::Shared<CameraRegistry>::instance();
    std::lock_guard lock(registry.mutex);
    // Checked and filled under the lock, so two threads asking first at the same time cannot build
    // two sets of cameras.
    if (!registry.devices) {
        registry.devices = configuredDevices();
    }
    return *registry.devices;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice() {
    const auto all = devices();
    for (const auto& device : all) {
        if (device->position() == CaptureDevicePosition::Back) {
            return device;
        }
    }
    return all.empty() ? nullptr : all.front();
}

void CaptureDevice::setDevices(std::vector<std::shared_ptr<CaptureDevice>> devices) {
    auto& registry = foundation::Shared<CameraRegistry>::instance();
    std::lock_guard lock(registry.mutex);
    registry.devices = std::move(devices);
}

bool CaptureDevice::lockForConfiguration(foundation::Error* error) {
    // The source is asked before the flag is set, so a refusal leaves the device as it was.
    if (!source_ || !source_->lockForConfiguration(error)) {
        return false;
    }
    locked_ = true;
    return true;
}

void CaptureDevice::unlockForConfiguration() {
    locked_ = false;
}

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const {
    const auto c = source_->capabilities();
    // One-shot and continuous focus share a capability, so a source offers both or neither.
    return mode == FocusMode::Locked ? c.lockedFocus : c.autoFocus;
}

// Setting the mode that is already set is not skipped: it starts a new simulated adjustment.
bool CaptureDevice::setFocusMode(FocusMode mode) {
    if (!locked_ || !isFocusModeSupported(mode)) {
        return false;
    }
    focusMode_ = mode;
    if (mode != FocusMode::Locked) {
        simulateAdjusting(AdjustingProperty::Focus);
    }
    return true;
}

bool CaptureDevice::isFocusPointOfInterestSupported() const {
    return source_->capabilities().focusPointOfInterest;
}

// Moves the point without starting an adjustment; that comes from setFocusMode(). Set the point
// first, then the mode, so that observers told of the adjustment find the new point in place.
bool CaptureDevice::setFocusPointOfInterest(PointOfInterest point) {
    if (!locked_ || !isFocusPointOfInterestSupported() || !validPoint(point)) {
        return false;
    }
    focusPoint_ = point;
    return true;
}

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const {
    const auto c = source_->capabilities();
    return mode == ExposureMode::Locked ? c.lockedExposure : c.autoExposure;
}

bool CaptureDevice::setExposureMode(ExposureMode mode) {
    if (!locked_ || !isExposureModeSupported(mode)) {
        return false;
    }
    exposureMode_ = mode;
    // A locked exposure has nothing to settle, so no adjusting events are played for it.
    if (mode != ExposureMode::Locked) {
        simulateAdjusting(AdjustingProperty::Exposure);
    }
    return true;
}

bool CaptureDevice::isExposurePointOfInterestSupported() const {
    return source_->capabilities().exposurePointOfInterest;
}

bool CaptureDevice::setExposurePointOfInterest(PointOfInterest point) {
    if (!locked_ || !isExposurePointOfInterestSupported() || !validPoint(point)) {
        return false;
    }
    exposurePoint_ = point;
    return true;
}

bool CaptureDevice::isWhiteBalanceModeSupported(WhiteBalanceMode) const {
    return true;
}

bool CaptureDevice::setWhiteBalanceMode(WhiteBalanceMode mode) {
    // The lock is the only condition, as the capabilities have no entry for white balance.
    if (!locked_) {
        return false;
    }
    whiteBalanceMode_ = mode;
    return true;
}

bool CaptureDevice::hasFlash() const {
    return source_->capabilities().hasFlash;
}

bool CaptureDevice::isFlashModeSupported(FlashMode mode) const {
    // Off is accepted even without a flash; On and Auto need one.
    return mode == FlashMode::Off || hasFlash();
}

bool CaptureDevice::setFlashMode(FlashMode mode) {
    if (!locked_ || !isFlashModeSupported(mode)) {
        return false;
    }
    flashMode_ = mode;
    return true;
}

bool CaptureDevice::hasTorch() const {
    return source_->capabilities().hasTorch;
}

CaptureDevice::Token CaptureDevice::addAdjustingObserver(AdjustingObserver observer) {
    // Numbers are not handed out again, so an old token cannot remove a later observer.
    const Token token = nextToken_++;
    observers_[token] = std::move(observer);
    return token;
}

void CaptureDevice::removeAdjustingObserver(Token token) {
    observers_.erase(token);
}

void CaptureDevice::reportAdjusting(AdjustingProperty property, bool adjusting) {
    bool& state = property == AdjustingProperty::Focus ? adjustingFocus_ : adjustingExposure_;
    if (state == adjusting) {
        return;
    }
    // Stored before the observers run, so one that asks isAdjustingFocus() or
    // isAdjustingExposure() gets the new value.
    state = adjusting;
    // A snapshot: an observer may remove itself while being told.
    const auto snapshot = observers_;
    for (const auto& [token, observer] : snapshot) {
        // Skips an observer that an earlier one removed during this pass; one added during the
        // pass waits for the next change.
        if (observers_.count(token)) {
            observer(property, adjusting);
        }
    }
}

// Reports the start now and the end after kAdjustingSeconds, letting only the newest round end it.
// With calls at 0.0 s and 0.2 s, the callback at 0.3 s holds round 1, finds 2 and does nothing;
// the one at 0.5 s reports the end. Focus and exposure count their rounds separately.
void CaptureDevice::simulateAdjusting(AdjustingProperty property) {
    if (!source_->capabilities().simulatesAdjusting) {
        return;
    }
    const int index = property == AdjustingProperty::Focus ? 0 : 1;
    // Taken before the observers are told: if one of them sets a mode again from its callback,
    // that inner call gets the higher number and this round no longer ends the adjustment.
    const auto round = ++adjustRound_[index];
    std::weak_ptr<CaptureDevice> weak = weak_from_this();
    reportAdjusting(property, true);
    foundation::dispatch::after(kAdjustingSeconds, [weak, property, index, round] {
        if (auto self = weak.lock(); self && self->adjustRound_[index] == round) {
            self->reportAdjusting(property, false);
        }
    });
}

}  // namespace media
