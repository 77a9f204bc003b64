#include "app/shell/CameraPortAdapters.h"

#include "app/camera/CameraPorts.h"
#include "app/camera/LRVCamera.h"
#include "app/camera/LRVOrientationManager.h"
#include "app/camera/NewCameraViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSObject+LRVUtilities.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/CaptureDevice.h"

namespace {

using RollFlow = CameraRollFlow;

class PhotoLibraryAdapter final : public RollFlow::PhotoLibrary {
  public:
    std::shared_ptr<media::AssetsLibrary> library() override {
        return LRVAlbumLibraryManager::sharedManager().library();
    }
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        LRVAlbumLibraryManager::sharedManager().setDelegate(delegate);
    }
};

class CameraLogAdapter final : public CameraLog {
  public:
    void stamp(UsageEvent event) override { UserLogManager::sharedManager().stamp(event); }
    void stamp(UsageEvent event, const Json& attributes) override {
        UserLogManager::sharedManager().stamp(event, attributes);
    }
    bool markOnce(const std::string& key) override {
        auto& defaults = UserDefaultManager::sharedManager();
        if (defaults.getObjectForKey(key))
            return true;
        defaults.setObjectValue(Json(key), key);
        return false;
    }
};

LRVCamera& camera() {
    return LRVCamera::sharedCamera();
}

class CameraAdapter final : public CaptureFlow::Camera {
  public:
    void setDelegate(const std::shared_ptr<LRVCameraDelegate>& delegate) override {
        camera().setDelegate(delegate);
    }
    void start() override { camera().start(); }
    void stop() override { camera().stop(); }
    void cleanup() override { camera().cleanup(); }
    bool isReady() override { return camera().isReady(); }
    void shot() override { camera().shot(); }
    bool hasFlash() override { return camera().hasFlash(); }
    bool hasFrontCamera() override { return camera().hasFrontCamera(); }
    bool isFrontCamera() override { return camera().isFrontCamera(); }
    bool isAdjusting() override {
        const auto& device = camera().device();
        return device && (device->isAdjustingFocus() || device->isAdjustingExposure());
    }
    void switchCamera() override { camera().switchCamera(); }
    void autoShotAfterSettingFocusAndExposure(graphics::Point point) override {
        camera().autoShotAfterSettingFocusAndExposure(point);
    }
    std::int32_t flashMode() override { return camera().flashMode(); }
    void setFlashMode(std::int32_t mode) override { camera().setFlashMode(mode); }
    std::int32_t timerSeconds() override { return camera().timerSeconds(); }
    void setTimerSeconds(std::int32_t seconds) override { camera().setTimerSeconds(seconds); }
    bool isGridModeOn() override { return camera().isGridModeOn(); }
    void setIsGridModeOn(bool on) override { camera().setIsGridModeOn(on); }
    bool isSaveModeOn() override { return camera().isSaveModeOn(); }
    void setIsSaveModeOn(bool on) override { camera().setIsSaveModeOn(on); }
    bool isAntiShakeModeOn() override { return camera().isAntiShakeModeOn(); }
    void setIsAntiShakeModeOn(bool on) override { camera().setIsAntiShakeModeOn(on); }
    bool supportAntiShakeMode() override { return camera().supportAntiShakeMode(); }
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewWithFrame(
        const graphics::Rect& frame) override {
        return camera().previewWithFrame(frame);
    }
};

class LibraryAdapter final : public CaptureFlow::Library {
  public:
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        LRVAlbumLibraryManager::sharedManager().setDelegate(delegate);
    }
    bool isAccessable() override { return LRVAlbumLibraryManager::sharedManager().isAccessable(); }
    void saveImage(const graphics::Image& image) override {
        LRVAlbumLibraryManager::sharedManager().saveImage(image);
    }
    bool hasLatestImage() override {
        return LRVAlbumLibraryManager::sharedManager().latestImage().has_value();
    }
    void clean() override { LRVAlbumLibraryManager::sharedManager().clean(); }
};

class CaptureHostAdapter final : public CaptureFlow::Host {
  public:
    void startOrientation() override { LRVOrientationManager::sharedManager().start(); }
    void stopOrientation() override { LRVOrientationManager::sharedManager().stop(); }
    std::int32_t orientation() override {
        return LRVOrientationManager::sharedManager().orientation();
    }
    bool isMember() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    bool takeSilentModeNotice() override {
        auto& defaults = foundation::UserDefaults::standard();
        if (!defaults.boolForKey(NewCameraViewController::kSilentKey))
            return false;
        defaults.removeObjectForKey(NewCameraViewController::kSilentKey);
        defaults.synchronize();
        return true;
    }
    bool hasSystemPicker() override { return LRVUtilities::classExists("PHAssetCollection"); }
    void switchToTabBar(int tab) override {
        RootSceneNavigation::switchSceneWithSceneType(
            RootSceneNavigation::LRVRootSceneTypeMainTabBar, unsigned(tab), true, nullptr);
    }
    void squarePhotoFromShot(const std::vector<std::uint8_t>& jpeg, double zoom,
                             std::int32_t orientation, bool front,
                             std::function<void(graphics::Image)> done) override {
        namespace dispatch = foundation::dispatch;
        dispatch::global(
            dispatch::Priority::Default, [jpeg, zoom, orientation, front, done = std::move(done)] {
                auto photo =
                    NewCameraViewController::squarePhotoFromShot(jpeg, zoom, orientation, front);
                dispatch::main([done, photo = std::move(photo)] { done(photo); });
            });
    }
};

}  // namespace

CameraPorts CameraPortAdapters::make() {
    CameraPorts ports;
    ports.photoLibrary = std::make_shared<PhotoLibraryAdapter>();
    ports.log = std::make_shared<CameraLogAdapter>();
    ports.camera = std::make_shared<CameraAdapter>();
    ports.library = std::make_shared<LibraryAdapter>();
    ports.host = std::make_shared<CaptureHostAdapter>();
    return ports;
}
