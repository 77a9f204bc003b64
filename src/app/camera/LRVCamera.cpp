/*
 * Drives a still camera from session set-up to the finished JPEG. Set-up selects a device,
 * connects it and an image output to the session, and applies focus, exposure, white balance and
 * flash modes; switching cameras repeats the device part. A shot goes through an optional
 * countdown, then either captures at once or waits in anti-shake mode, where gyroscope samples and
 * the device's reports on focus and exposure decide when to capture. The flags for a shot in
 * progress are shared by those two sources, so the order in which they are set and cleared
 * matters. Results and progress go to the delegate, and the callbacks handed to devices, timers
 * and the dispatcher hold the camera weakly.
 */
#include "app/camera/LRVCamera.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/camera/LRVCameraDelegate.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/MotionManager.h"
#include "platform/media/StillImageOutput.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"

namespace {

foundation::UserDefaults& defaults() {
    return foundation::UserDefaults::standard();
}

// 1 on, 0 off, anything else automatic.
media::FlashMode deviceFlashMode(std::int32_t mode) {
    // So 2, the registered default for a camera with automatic flash, takes the automatic branch.
    return mode == 1 ? media::FlashMode::On
                     : (mode == 0 ? media::FlashMode::Off : media::FlashMode::Auto);
}

void logError(const char* what, const foundation::Error& error) {
    std::fprintf(stderr, "error: %s: %s %ld\n", what, error.domain.c_str(), error.code);
}

}  // namespace

LRVCamera& LRVCamera::sharedCamera() {
    auto camera = foundation::Shared<LRVCamera>::pointer();
    // Set-up cannot run in the constructor: it calls weak_from_this, which gives an empty pointer
    // until a shared pointer owns the object. init must not lead back to sharedCamera, since
    // entering the same once flag again from inside would not return.
    std::call_once(camera->initialised_, [&] { camera->init(); });
    return *camera;
}

LRVCamera::~LRVCamera() {
    // The timer, the observer and the sensor updates are registered with other objects, so they
    // are ended here rather than left to run on without a camera.
    if (timer_)
        timer_->invalidate();
    cleanup();
    if (motionManager_) {
        motionManager_->stopGyroUpdates();
        motionManager_->stopAccelerometerUpdates();
    }
    if (captureSession_)
        captureSession_->stopRunning();
}

void LRVCamera::init() {
    // Registered values answer only for keys the user has not set, so this must come before the
    // reads below.
    defaults().registerDefaults(Json{{kFrontCameraKey, false},
                                     {kAntiShakeKey, false},
                                     {kImageSaveKey, 1},
                                     {kTimerKey, 0},
                                     {kGridKey, false}});
    isFrontCamera_ = defaults().boolForKey(kFrontCameraKey);
    isAntiShakeModeOn_ = defaults().boolForKey(kAntiShakeKey);
    isSaveModeOn_ = defaults().boolForKey(kImageSaveKey);
    timerSeconds_ = static_cast<std::int32_t>(defaults().integerForKey(kTimerKey));
    isGridModeOn_ = defaults().boolForKey(kGridKey);
    setupCamera();
}

// MARK: - Session set-up

void LRVCamera::setupCamera() {
    // The device must be chosen before its input is added and before the modes are set, since all
    // those steps work on device_.
    captureSession_ = media::CaptureSession::create();
    configurateCaptureDevice();
    configurateCaptureSessionInput();
    configurateCaptureSessionOutput();
    configurateCameraFocusMode();
    configurateCameraExposureMode();
    configurateCameraWhiteBalanceMode();
    configurateCameraFlash();
}

void LRVCamera::configurateCaptureDevice() {
    // A camera left by a switch keeps no observer of ours.
    cleanup();
    const auto wanted =
        isFrontCamera_ ? media::CaptureDevicePosition::Front : media::CaptureDevicePosition::Back;
    // Cleared first so that a missing camera leaves no device instead of the previous one. The
    // mode steps then do nothing, because lockDevice returns false without a device.
    device_.reset();
    for (const auto& candidate : media::CaptureDevice::devices()) {
        if (candidate->position() == wanted) {
            device_ = candidate;
            break;
        }
    }
    if (!device_)
        return;
    std::weak_ptr<LRVCamera> weak = weak_from_this();
    // The weak pointer keeps the device's callback from holding the camera alive.
    observerToken_ =
        device_->addAdjustingObserver([weak](media::AdjustingProperty property, bool adjusting) {
            if (auto self = weak.lock())
                self->observeAdjusting(property, adjusting);
        });
    // Kept apart from device_, which can be replaced before cleanup runs; the token has to go back
    // to the device that issued it.
    observedDevice_ = device_;
}

void LRVCamera::configurateCaptureSessionInput() {
    // The previous input goes first, so that after a switch the session is left with the new
    // camera's input alone.
    captureSession_->removeInput();
    foundation::Error error;
    if (!captureSession_->addInput(device_, &error))
        std::fprintf(stderr, "error: No inpur is found\n");
}

void LRVCamera::configurateCaptureSessionOutput() {
    // Also runs after a failed shot, when an output exists already and has to make way for the new
    // one.
    if (imageOutput_)
        captureSession_->removeOutput();
    imageOutput_ = std::make_shared<media::StillImageOutput>();
    captureSession_->addOutput(imageOutput_);
    captureSession_->setSessionPreset(media::kSessionPresetPhoto);
}

// After true the caller owns the configuration lock and must call unlockForConfiguration. Having
// no device gives false without a log entry.
bool LRVCamera::lockDevice() {
    if (!device_)
        return false;
    foundation::Error error;
    if (device_->lockForConfiguration(&error))
        return true;
    logError("the camera refused its configuration", error);
    return false;
}

// Prefers the continuous mode and falls back to a single pass. The flag it sets later decides
// whether an anti-shake shot waits for a focus pass or counts steady samples; a refused lock
// leaves the flag as it was.
void LRVCamera::configurateCameraFocusMode() {
    if (!lockDevice())
        return;
    if (device_->isFocusModeSupported(media::FocusMode::ContinuousAutoFocus)) {
        device_->setFocusMode(media::FocusMode::ContinuousAutoFocus);
        supportAutoFocus_ = true;
    } else if (device_->isFocusModeSupported(media::FocusMode::AutoFocus)) {
        device_->setFocusMode(media::FocusMode::AutoFocus);
        supportAutoFocus_ = true;
    } else {
        supportAutoFocus_ = false;
    }
    device_->unlockForConfiguration();
}

// Works like the focus step. handleGyroSample needs both flags before it starts a focus and
// exposure pass.
void LRVCamera::configurateCameraExposureMode() {
    if (!lockDevice())
        return;
    if (device_->isExposureModeSupported(media::ExposureMode::ContinuousAutoExposure)) {
        device_->setExposureMode(media::ExposureMode::ContinuousAutoExposure);
        supportAutoExposure_ = true;
    } else if (device_->isExposureModeSupported(media::ExposureMode::AutoExpose)) {
        device_->setExposureMode(media::ExposureMode::AutoExpose);
        supportAutoExposure_ = true;
    } else {
        supportAutoExposure_ = false;
    }
    device_->unlockForConfiguration();
}

// Records no support flag, because no shot waits for white balance.
void LRVCamera::configurateCameraWhiteBalanceMode() {
    if (!lockDevice())
        return;
    if (device_->isWhiteBalanceModeSupported(media::WhiteBalanceMode::ContinuousAutoWhiteBalance))
        device_->setWhiteBalanceMode(media::WhiteBalanceMode::ContinuousAutoWhiteBalance);
    else if (device_->isWhiteBalanceModeSupported(media::WhiteBalanceMode::AutoWhiteBalance))
        device_->setWhiteBalanceMode(media::WhiteBalanceMode::AutoWhiteBalance);
    device_->unlockForConfiguration();
}

void LRVCamera::configurateCameraFlash() {
    const bool automatic = device_ && device_->isFlashModeSupported(media::FlashMode::Auto);
    // The default depends on the selected camera, so it is registered again after each switch. A
    // mode the user has stored still takes precedence.
    defaults().registerDefaults(Json{{kFlashModeKey, automatic ? 2 : 0}});
    if (device_ && device_->hasFlash()) {
        flashMode_ = static_cast<std::int32_t>(defaults().integerForKey(kFlashModeKey));
        if (lockDevice()) {
            device_->setFlashMode(deviceFlashMode(flashMode_));
            device_->unlockForConfiguration();
        }
    } else {
        // Only the value in memory drops to 0; the stored choice stays. With 1 stored, a camera
        // without flash shows 0, and switching back to one with flash reads 1 again.
        flashMode_ = 0;
    }
}

void LRVCamera::switchCamera() {
    // Stamped before the flip, yet it names the camera being switched to: "1" when leaving the
    // front camera, "2" when going to it.
    stampSetting(UsageEvent::CameraSwitched, isFrontCamera_ ? "1" : "2");
    // Must precede configurateCaptureDevice, which picks the device by this setting.
    setIsFrontCamera(!isFrontCamera_);
    configurateCaptureDevice();
    configurateCaptureSessionInput();
    configurateCameraExposureMode();
    configurateCameraFocusMode();
    configurateCameraWhiteBalanceMode();
    configurateCameraFlash();
}

// Does nothing when no observer is registered or the observed device is gone, so repeated calls
// are harmless.
void LRVCamera::cleanup() {
    if (auto observed = observedDevice_.lock())
        observed->removeAdjustingObserver(observerToken_);
    observedDevice_.reset();
    observerToken_ = 0;
}

// MARK: - Running

void LRVCamera::start() {
    captureSession_->startRunning();
    // The support check comes first and creates the motion manager if needed.
    if (supportAntiShakeMode() && isAntiShakeModeOn_)
        startCheckHandShake();
}

void LRVCamera::stop() {
    if (captureSession_->isRunning())
        captureSession_->stopRunning();
    // Runs even if the session was already stopped, so the gyroscope is switched off and the
    // adjustment flags are cleared in either case.
    stopCheckHandShake();
}

bool LRVCamera::isReady() const {
    return captureSession_ && captureSession_->isRunning();
}

bool LRVCamera::hasFrontCamera() const {
    for (const auto& candidate : media::CaptureDevice::devices()) {
        if (candidate->position() == media::CaptureDevicePosition::Front)
            return true;
    }
    return false;
}

bool LRVCamera::isAdjusting() const {
    return device_ && (device_->isAdjustingFocus() || device_->isAdjustingExposure());
}

bool LRVCamera::hasFlash() const {
    return device_ && device_->hasFlash();
}

bool LRVCamera::supportAntiShakeMode() {
    if (!motionManager_)
        motionManager_ = std::make_shared<media::MotionManager>();
    return motionManager_->isGyroAvailable();
}

std::shared_ptr<ui::CaptureVideoPreviewLayer> LRVCamera::previewWithFrame(const ui::Rect& frame) {
    // Held across the test and the creation, so that two first calls cannot make two layers.
    std::lock_guard lock(previewMutex_);
    if (!previewLayer_) {
        previewLayer_ = ui::CaptureVideoPreviewLayer::layerWithSession(captureSession_);
        previewLayer_->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
        previewLayer_->setFrame(frame);
    }
    return previewLayer_;
}

std::shared_ptr<ui::CaptureVideoPreviewLayer> LRVCamera::previewLayer() const {
    std::lock_guard lock(previewMutex_);
    return previewLayer_;
}

void LRVCamera::setPreviewLayer(const std::shared_ptr<ui::CaptureVideoPreviewLayer>& layer) {
    std::lock_guard lock(previewMutex_);
    previewLayer_ = layer;
}

// MARK: - Settings

void LRVCamera::setIsAntiShakeModeOn(bool on) {
    defaults().setBool(on, kAntiShakeKey);
    defaults().synchronize();
    isAntiShakeModeOn_ = on;
    // The choice is stored even without a gyroscope; the watch and the stamp apply only where one
    // exists.
    if (supportAntiShakeMode()) {
        if (on)
            startCheckHandShake();
        else
            stopCheckHandShake();
        stampSetting(UsageEvent::CameraAntiShakeSet, on ? "1" : "0");
    }
}

void LRVCamera::setIsGridModeOn(bool on) {
    isGridModeOn_ = on;
    defaults().setBool(on, kGridKey);
    defaults().synchronize();
    stampSetting(UsageEvent::CameraGridSet, on ? "1" : "0");
}

void LRVCamera::setIsSaveModeOn(bool on) {
    isSaveModeOn_ = on;
    defaults().setBool(on, kImageSaveKey);
    defaults().synchronize();
    stampSetting(UsageEvent::CameraKeepOriginalSet, on ? "1" : "0");
}

void LRVCamera::setTimerSeconds(std::int32_t seconds) {
    defaults().setInteger(seconds, kTimerKey);
    defaults().synchronize();
    timerSeconds_ = seconds;
    // Told after the field is updated, so a delegate that reads timerSeconds gets the new value.
    if (auto d = delegate())
        d->didSelectCameraTimer(*this);
    stampSetting(UsageEvent::CameraTimerSet, std::to_string(seconds));
}

void LRVCamera::setIsFrontCamera(bool front) {
    defaults().setBool(front, kFrontCameraKey);
    defaults().synchronize();
    isFrontCamera_ = front;
}

void LRVCamera::setFlashMode(std::int32_t mode) {
    flashMode_ = mode;
    // When the lock is refused, the new mode stays in memory but is neither stored nor stamped.
    if (!lockDevice())
        return;
    device_->setFlashMode(deviceFlashMode(mode));
    defaults().setInteger(mode, kFlashModeKey);
    defaults().synchronize();
    device_->unlockForConfiguration();
    stampSetting(UsageEvent::CameraFlashModeSet, mode == 1 ? "1" : (mode == 0 ? "0" : "2"));
}

void LRVCamera::stamp(UsageEvent code, const Json& attributes) {
    if (usageLog_)
        usageLog_->stamp(code, attributes);
}

void LRVCamera::stampSetting(UsageEvent code, const std::string& type) {
    stamp(code, Json{{"type", type}});
}

// MARK: - Shots

void LRVCamera::shot() {
    if (timerSeconds_ >= 1) {
        // A second tap during a countdown drops the old timer and starts again from the full time.
        if (timer_) {
            timer_->invalidate();
            timer_.reset();
        }
        timerCount_ = timerSeconds_;
        std::weak_ptr<LRVCamera> weak = weak_from_this();
        timer_ = foundation::Timer::scheduledTimer(1.0, true, [weak](foundation::Timer& timer) {
            if (auto self = weak.lock())
                self->changeTimer();
            else
                timer.invalidate();
        });
        // Fires the first tick at once so that the delegate gets the starting number without a
        // second's delay. With 3 seconds set it hears 3 now, then 2, 1 and 0 a second apart, and
        // the shot starts at 0.
        timer_->fire();
    } else {
        startShot();
    }
    // Stamps the tap itself, whatever becomes of the countdown or the capture.
    stamp(UsageEvent::CameraShutterTapped, Json());
}

void LRVCamera::startShot() {
    // Anti-shake needs a gyroscope: without one the setting stays as stored and the
    // shot is taken at once rather than waiting for samples that never come.
    if (isAntiShakeModeOn_ && supportAntiShakeMode())
        startShotInAntiShakeMode();
    else
        excuteShot();
}

void LRVCamera::changeTimer() {
    if (auto d = delegate())
        d->cameraTimerDidChangedWithTimerCount(timerCount_, *this);
    if (timerCount_ == 0) {
        // startShot can call the delegate, which may begin another countdown and replace timer_.
        // The copy keeps the finished timer at hand, so that it alone is invalidated and a newer
        // one is not cleared.
        auto finished = timer_;
        startShot();
        if (finished) {
            finished->invalidate();
            if (timer_ == finished)
                timer_.reset();
        }
    }
    --timerCount_;
}

// Returns the output itself, and only while it has a video connection; null tells excuteShot that
// no capture is possible.
std::shared_ptr<media::StillImageOutput> LRVCamera::getCaptureConecction() const {
    return imageOutput_ && imageOutput_->hasVideoConnection() ? imageOutput_ : nullptr;
}

void LRVCamera::excuteShot() {
    // Cleared before anything else, so that further gyroscope samples, adjustment reports or the
    // time limit no longer act on this shot.
    isTakingShot_ = false;
    auto connection = getCaptureConecction();
    if (!connection || !connection->isConnectionActive()) {
        if (auto d = delegate())
            d->failedToTakeAShotWithError(std::nullopt, *this);
        // This shot is given up, but the rebuilt output gives the next one a new connection to
        // try.
        configurateCaptureSessionOutput();
        return;
    }
    if (auto d = delegate())
        d->cameraIsShotting(*this);
    std::weak_ptr<LRVCamera> weak = weak_from_this();
    connection->captureStillImageAsynchronously(
        [weak](const std::optional<std::vector<std::uint8_t>>& jpeg,
               const std::optional<foundation::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // An empty picture counts as a failure even without an error, so the delegate may
            // receive no error value. The session is left running for another attempt.
            if (error || !jpeg || jpeg->empty()) {
                if (auto d = self->delegate())
                    d->failedToTakeAShotWithError(error, *self);
                return;
            }
            // The session and the shake watch stop before the picture is handed over; start is
            // needed before the next shot.
            self->stop();
            if (auto d = self->delegate())
                d->succeedToTakeAShotWithData(*jpeg, *self);
        });
}

// MARK: - Focus and exposure

void LRVCamera::autoShotAfterSettingFocusAndExposure(ui::Point point) {
    if (!lockDevice())
        return;
    const media::PointOfInterest poi{point.x, point.y};
    if (device_->isFocusPointOfInterestSupported() &&
        device_->isFocusModeSupported(media::FocusMode::AutoFocus)) {
        // Set before the device is touched, because observeAdjusting ignores reports while both
        // flags are down. If focus at a point is unsupported the flag stays as it was and no focus
        // pass is started.
        adjustingFocus_ = true;
        device_->setFocusPointOfInterest(poi);
        device_->setFocusMode(media::FocusMode::AutoFocus);
    }
    if (device_->isExposurePointOfInterestSupported() &&
        device_->isExposureModeSupported(media::ExposureMode::ContinuousAutoExposure)) {
        adjustingExposure_ = true;
        device_->setExposurePointOfInterest(poi);
        device_->setExposureMode(media::ExposureMode::ContinuousAutoExposure);
    }
    device_->unlockForConfiguration();
}

void LRVCamera::observeAdjusting(media::AdjustingProperty property, bool adjusting) {
    // Adjustments the camera makes on its own are ignored; only a pass begun by
    // autoShotAfterSettingFocusAndExposure is followed.
    if (!adjustingFocus_ && !adjustingExposure_)
        return;
    if (property == media::AdjustingProperty::Focus && adjustingFocus_ && !adjusting) {
        adjustingFocus_ = false;
        if (lockDevice()) {
            // Focus is locked once it has settled, so it does not move again while exposure is
            // still being measured.
            if (device_->isFocusModeSupported(media::FocusMode::Locked))
                device_->setFocusMode(media::FocusMode::Locked);
            device_->unlockForConfiguration();
        }
    }
    if (property == media::AdjustingProperty::Exposure && adjustingExposure_ && !adjusting) {
        adjustingExposure_ = false;
        if (lockDevice()) {
            if (device_->isExposureModeSupported(media::ExposureMode::Locked))
                device_->setExposureMode(media::ExposureMode::Locked);
            device_->unlockForConfiguration();
        }
    }
    // The later of the two endings triggers the shot. If focus ends first, adjustingExposure_ is
    // still true and nothing happens until the exposure report arrives. Without a shot waiting,
    // the pass just leaves both settings locked.
    if (!adjustingFocus_ && !adjustingExposure_ && isTakingShot_) {
        if (isAntiShakeModeOn_)
            finishShotInAntiShakeMode();
        else
            excuteShot();
    }
}

// MARK: - Anti-shake

void LRVCamera::startCheckHandShake() {
    if (auto d = delegate())
        d->didStartCheckHandShake(*this);
    if (!motionManager_)
        motionManager_ = std::make_shared<media::MotionManager>();
    // With updates already running, a second registration is avoided and the sample count is kept.
    // The delegate has been told of the start in either case.
    if (motionManager_->isGyroActive())
        return;
    countOfNoShaking_ = 0;
    // At 30 samples a second, the 20 samples of kSteadySamples take about 0.7 seconds and the 100
    // of kShakyLimit about 3.3.
    motionManager_->setGyroUpdateInterval(1.0 / 30.0);
    std::weak_ptr<LRVCamera> weak = weak_from_this();
    motionManager_->startGyroUpdates([weak](const media::MotionSample& sample) {
        if (auto self = weak.lock())
            self->handleGyroSample(sample.value);
    });
}

void LRVCamera::stopCheckHandShake() {
    if (motionManager_) {
        motionManager_->stopAccelerometerUpdates();
        motionManager_->stopGyroUpdates();
    }
    // Dropping the flags makes observeAdjusting ignore a late report from a pass that was under
    // way.
    adjustingExposure_ = false;
    adjustingFocus_ = false;
    isDoingAutoFocusAutoExposure_ = false;
    if (auto d = delegate())
        d->didStopCheckHandShake(*this);
}

void LRVCamera::startShotInAntiShakeMode() {
    countOfNoShaking_ = 0;
    isTakingShot_ = true;
    isDoingAutoFocusAutoExposure_ = false;
    needToRedoAutoFocusAutoExposure_ = false;
    // A wait that nothing ends (no end of an adjustment, no samples) gives up in time.
    const auto round = ++antiShakeRound_;
    std::weak_ptr<LRVCamera> weak = weak_from_this();
    // The round number keeps an old limit off a newer shot. If round 1 fires after 3 seconds and
    // round 2 starts at 5, the block that runs at 10 sees round 2 and leaves it alone; that shot
    // has its own limit at 15.
    foundation::dispatch::after(kAntiShakeWaitLimit, [weak, round] {
        auto self = weak.lock();
        if (self && self->isTakingShot_ && self->antiShakeRound_ == round)
            self->abandonShotInAntiShakeMode();
    });
}

void LRVCamera::finishShotInAntiShakeMode() {
    // Shaking since the last pass began means its focus and exposure may no longer fit, so no
    // picture is taken on this call.
    if (needToRedoAutoFocusAutoExposure_) {
        redoAutoFocusAutoExposure();
        return;
    }
    excuteShot();
    stopCheckHandShake();
}

void LRVCamera::abandonShotInAntiShakeMode() {
    // Cleared first, so that nothing the delegate does in the calls below finds this shot still
    // waiting. Restarting the watch at the end keeps the steady and shaky reports coming for the
    // next attempt.
    isTakingShot_ = false;
    stopCheckHandShake();
    if (auto d = delegate())
        d->failedToTakeAShotWithError(std::nullopt, *this);
    startCheckHandShake();
}

void LRVCamera::redoAutoFocusAutoExposure() {
    isDoingAutoFocusAutoExposure_ = true;
    needToRedoAutoFocusAutoExposure_ = false;
}

void LRVCamera::handleGyroSample(const media::MotionVector& rate) {
    // Absolute values keep opposite rotations from cancelling out. Rates of 0.1, -0.05 and 0.1 add
    // up to 0.25 and count as steady; 0.2, -0.1 and 0.1 give 0.4 and count as shaking.
    const double sum = std::fabs(rate.x) + std::fabs(rate.y) + std::fabs(rate.z);
    if (sum < kShakeThreshold) {
        if (auto d = delegate())
            d->didDetectCameraNotShake(*this);
        if (!isTakingShot_)
            return;
        // With both supported, a steady sample starts a focus and exposure pass, and the shot is
        // taken from observeAdjusting when that pass ends.
        if (supportAutoFocus_ && supportAutoExposure_) {
            if (isDoingAutoFocusAutoExposure_)
                return;
            auto d = delegate();
            const auto point = d ? d->currentPointOfInterest(*this) : std::nullopt;
            // Without a delegate or a point no pass starts; the next steady sample asks again.
            if (!point)
                return;
            needToRedoAutoFocusAutoExposure_ = false;
            autoShotAfterSettingFocusAndExposure(*point);
            isDoingAutoFocusAutoExposure_ = true;
        } else {
            if (++countOfNoShaking_ >= kSteadySamples) {
                // Held at the limit, so that if finishShotInAntiShakeMode did not capture, the
                // very next steady sample reaches it again.
                countOfNoShaking_ = kSteadySamples;
                finishShotInAntiShakeMode();
            }
        }
        return;
    }
    if (auto d = delegate())
        d->didDetectCameraShake(*this);
    if (!isTakingShot_)
        return;
    // Equality is enough because abandoning clears isTakingShot_, and later samples return before
    // reaching this count.
    if (++countOfNoShaking_ == kShakyLimit)
        abandonShotInAntiShakeMode();
    if (isDoingAutoFocusAutoExposure_) {
        // Freezes the device where it stands, since a pass made while shaking is of no use.
        // Clearing the flag below lets the next steady sample begin a new one.
        if (lockDevice()) {
            if (device_->isFocusModeSupported(media::FocusMode::Locked))
                device_->setFocusMode(media::FocusMode::Locked);
            if (device_->isExposureModeSupported(media::ExposureMode::Locked))
                device_->setExposureMode(media::ExposureMode::Locked);
            device_->unlockForConfiguration();
        }
        isDoingAutoFocusAutoExposure_ = false;
    }
    // Keeps finishShotInAntiShakeMode from capturing with settings measured before the shake. The
    // start of a new pass or a new anti-shake shot clears it.
    needToRedoAutoFocusAutoExposure_ = true;
}
