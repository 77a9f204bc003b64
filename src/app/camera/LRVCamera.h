#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "app/camera/CaptureCamera.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/Geometry.h"

namespace foundation {
template <class T>
class Shared;
class Timer;
}  // namespace foundation
namespace media {
class CaptureDevice;
class CaptureSession;
class MotionManager;
class StillImageOutput;
enum class AdjustingProperty;
struct MotionVector;
}  // namespace media
namespace ui {
class CaptureVideoPreviewLayer;
}
class LRVCameraDelegate;
class UsageLogPort;

// The one still camera of the process: the capture session with the chosen camera, its
// JPEG output and the live preview; the camera settings that persist between runs; focus
// and exposure at a point; and the shot, taken at once, after a self-timer, or (anti-shake)
// at the first moment the gyroscope says the phone is held still. Everything runs on the
// main thread; every result goes to the weak delegate.
class LRVCamera final : public CaptureCamera, public std::enable_shared_from_this<LRVCamera> {
  public:
    // Keys of the settings in the standard user defaults.
    static constexpr const char* kFrontCameraKey = "cameraSetting_FrontCamera";
    static constexpr const char* kAntiShakeKey = "cameraSetting_AntiShake";
    static constexpr const char* kImageSaveKey = "setting_ImageSave";
    static constexpr const char* kTimerKey = "cameraSetting_Timer";
    static constexpr const char* kGridKey = "cameraSetting_Grid";
    static constexpr const char* kFlashModeKey = "cameraSetting_FlashMode";

    // Below this sum of rotation rates (rad/s) a gyroscope sample is steady.
    static constexpr double kShakeThreshold = 0.3;
    // Steady samples an anti-shake shot waits for without focus and exposure support.
    static constexpr std::int32_t kSteadySamples = 20;
    // Counted samples after which an anti-shake shot gives up.
    static constexpr std::int32_t kShakyLimit = 100;
    // Seconds after which an anti-shake shot that has not fired gives up.
    static constexpr double kAntiShakeWaitLimit = 10.0;

    static LRVCamera& sharedCamera();
    ~LRVCamera();
    LRVCamera(const LRVCamera&) = delete;
    LRVCamera& operator=(const LRVCamera&) = delete;

    void start() override;
    void stop() override;
    // The session runs.
    bool isReady() const override;
    void shot() override;
    bool hasFrontCamera() const override;
    bool hasFlash() const override;
    // Whether there is a gyroscope (the motion manager is made on first need).
    bool supportAntiShakeMode() override;
    void switchCamera() override;
    // One focus and exposure pass at a point of interest; a waiting anti-shake shot fires
    // when it ends.
    void autoShotAfterSettingFocusAndExposure(ui::Point point) override;
    // The preview, made with aspect fill and `frame` on the first call; later calls give
    // the same layer and ignore the rectangle.
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewWithFrame(const ui::Rect& frame) override;
    // Stops observing the selected camera's adjustments.
    void cleanup() override;

    bool isAntiShakeModeOn() const override { return isAntiShakeModeOn_; }
    void setIsAntiShakeModeOn(bool on) override;
    bool isGridModeOn() const override { return isGridModeOn_; }
    void setIsGridModeOn(bool on) override;
    bool isSaveModeOn() const override { return isSaveModeOn_; }
    void setIsSaveModeOn(bool on) override;
    std::int32_t timerSeconds() const override { return timerSeconds_; }
    void setTimerSeconds(std::int32_t seconds) override;
    bool isFrontCamera() const override { return isFrontCamera_; }
    void setIsFrontCamera(bool front);
    std::int32_t flashMode() const override { return flashMode_; }
    void setFlashMode(std::int32_t mode) override;
    bool supportAutoFocus() const { return supportAutoFocus_; }
    bool supportAutoExposure() const { return supportAutoExposure_; }

    // The state of a shot in progress.
    std::int32_t timerCount() const { return timerCount_; }
    bool adjustingFocus() const { return adjustingFocus_; }
    bool adjustingExposure() const { return adjustingExposure_; }
    bool isTakingShot() const { return isTakingShot_; }
    // The device focuses or meters, whoever started it.
    bool isAdjusting() const override;
    bool isDoingAutoFocusAutoExposure() const { return isDoingAutoFocusAutoExposure_; }
    bool needToRedoAutoFocusAutoExposure() const { return needToRedoAutoFocusAutoExposure_; }
    std::int32_t countOfNoShaking() const { return countOfNoShaking_; }

    std::shared_ptr<LRVCameraDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVCameraDelegate>& delegate) override {
        delegate_ = delegate;
    }
    // Where the shutter and the settings are stamped (nothing is, without one).
    void setUsageLog(std::shared_ptr<UsageLogPort> log) { usageLog_ = std::move(log); }

    const std::shared_ptr<media::CaptureDevice>& device() const { return device_; }
    void setDevice(const std::shared_ptr<media::CaptureDevice>& device) { device_ = device; }
    const std::shared_ptr<media::CaptureSession>& captureSession() const { return captureSession_; }
    void setCaptureSession(const std::shared_ptr<media::CaptureSession>& session) {
        captureSession_ = session;
    }
    const std::shared_ptr<media::StillImageOutput>& imageOutput() const { return imageOutput_; }
    void setImageOutput(const std::shared_ptr<media::StillImageOutput>& output) {
        imageOutput_ = output;
    }
    const std::shared_ptr<media::MotionManager>& motionManager() const { return motionManager_; }
    void setMotionManager(const std::shared_ptr<media::MotionManager>& manager) {
        motionManager_ = manager;
    }
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewLayer() const;
    void setPreviewLayer(const std::shared_ptr<ui::CaptureVideoPreviewLayer>& layer);
    const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }
    void setTimer(const std::shared_ptr<foundation::Timer>& timer) { timer_ = timer; }

  private:
    friend class foundation::Shared<LRVCamera>;
    LRVCamera() = default;
    void init();

    void setupCamera();
    void configurateCaptureDevice();
    void configurateCaptureSessionInput();
    void configurateCaptureSessionOutput();
    void configurateCameraFocusMode();
    void configurateCameraExposureMode();
    void configurateCameraWhiteBalanceMode();
    void configurateCameraFlash();
    void changeTimer();
    // Step 2 of a shot: the anti-shake wait or the capture.
    void startShot();
    void excuteShot();
    std::shared_ptr<media::StillImageOutput> getCaptureConecction() const;
    void startShotInAntiShakeMode();
    void finishShotInAntiShakeMode();
    // A waiting anti-shake shot gives up: the failure report, the watch restarted.
    void abandonShotInAntiShakeMode();
    void startCheckHandShake();
    void stopCheckHandShake();
    void redoAutoFocusAutoExposure();
    void observeAdjusting(media::AdjustingProperty property, bool adjusting);
    void handleGyroSample(const media::MotionVector& rate);
    // Locks the device for configuration; logs the refusal.
    bool lockDevice();
    void stamp(UsageEvent code, const Json& attributes);
    // A setting's stamp: its new value as the attribute "type".
    void stampSetting(UsageEvent code, const std::string& type);

    std::int32_t timerCount_ = 0;
    bool adjustingFocus_ = false;
    bool adjustingExposure_ = false;
    bool isTakingShot_ = false;
    bool isDoingAutoFocusAutoExposure_ = false;
    bool needToRedoAutoFocusAutoExposure_ = false;
    std::int32_t countOfNoShaking_ = 0;
    bool isAntiShakeModeOn_ = false;
    bool isFrontCamera_ = false;
    bool isSaveModeOn_ = true;
    bool isGridModeOn_ = false;
    bool supportAutoFocus_ = false;
    bool supportAutoExposure_ = false;
    std::int32_t timerSeconds_ = 0;
    std::int32_t flashMode_ = 0;

    std::shared_ptr<media::MotionManager> motionManager_;
    std::shared_ptr<media::CaptureSession> captureSession_;
    std::shared_ptr<media::StillImageOutput> imageOutput_;
    std::shared_ptr<media::CaptureDevice> device_;
    std::weak_ptr<LRVCameraDelegate> delegate_;
    std::shared_ptr<UsageLogPort> usageLog_;
    mutable std::mutex previewMutex_;
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewLayer_;
    std::shared_ptr<foundation::Timer> timer_;

    // The device the adjusting observer is registered on, and its registration.
    std::weak_ptr<media::CaptureDevice> observedDevice_;
    std::uint64_t observerToken_ = 0;
    // Tells the time bound of an anti-shake shot which shot it belongs to.
    std::uint64_t antiShakeRound_ = 0;
    std::once_flag initialised_;
};
