#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/camera/CaptureCamera.h"
#include "app/camera/LRVCameraDelegate.h"
#include "app/service/LRVAlbumLibraryManagerDelegate.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

class CameraOnceMarks;
class SignedInMember;
class UsageLogPort;
struct CameraPorts;
namespace ui {
class Object;
}

// What the camera screen decides: the settings its buttons change, the shutter and the
// self-timer, the one-time pop-ups, the album button, and what becomes of a shot. The
// camera and the photo library tell this flow (it is their delegate while the screen is
// on top); the photo it makes goes to the screen once, as the photo the edit screen gets.
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly.
class CaptureFlow : public std::enable_shared_from_this<CaptureFlow>,
                    public LRVCameraDelegate,
                    public LRVAlbumLibraryManagerDelegate {
  public:
    static constexpr const char* kSavePopupKey = "KEY_CAMERA_POPUP_SAVE_FLG";
    static constexpr const char* kShakePopupKey = "KEY_CAMERA_POPUP_SHAKE_FLG";
    // How long a pop-up stays before it fades.
    static constexpr double kPopupSeconds = 4.0;

    // The camera the screen hands the flow.
    using Camera = CaptureCamera;

    // The photo library the shots go to and the album button shows.
    class Library {
      public:
        virtual ~Library() = default;
        virtual void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& d) = 0;
        virtual bool isAccessable() = 0;
        virtual void saveImage(const graphics::Image& image) = 0;
        // Whether the newest photo's thumbnail is known (when not, the delegate hears it).
        virtual bool hasLatestImage() = 0;
        virtual void clean() = 0;
    };

    // The rest of the application around the camera.
    class Host {
      public:
        virtual ~Host() = default;
        // The way the phone is held, watched while the camera shows.
        virtual void startOrientation() = 0;
        virtual void stopOrientation() = 0;
        virtual std::int32_t orientation() = 0;
        // Whether the notice about the dropped silent mode is due; it is due once.
        virtual bool takeSilentModeNotice() = 0;
        // Whether the system's own picker chooses album photos (else the camera roll does).
        virtual bool hasSystemPicker() = 0;
        // Back to the tab bar, on `tab`.
        virtual void switchToTabBar(int tab) = 0;
    };

    // What the screen carries out.
    class Screen {
      public:
        enum class ShakeIcon { Raise, Show, Hide, HideAndLower };
        virtual ~Screen() = default;
        // The one hand-over: the square photo the edit screen is pushed with.
        virtual void gotoMainViewWithCapturedImage(const graphics::Image& photo) = 0;
        virtual void enableAllButtons(bool enabled) = 0;
        virtual void enableAlbumButton(bool enabled) = 0;
        // The flash button, the grid and the menu's pairs show the camera's settings.
        virtual void showSettings() = 0;
        virtual void setTimerViews() = 0;
        // A step of the self-timer's countdown.
        virtual void showCountdown(std::int32_t count) = 0;
        // The blades close over the shot; with `lockView` the screen takes no touches.
        virtual void showShotStarting(bool lockView) = 0;
        virtual void showShakeIcon(ShakeIcon change) = 0;
        // A pop-up shown (on top) or faded out.
        virtual void showPopup(const std::string& key, bool shown) = 0;
        // The newest photo on the album button; the scene's own picture without one.
        virtual void showAlbumCover(const std::optional<graphics::Image>& image) = 0;
        virtual void openAlbum(bool systemPicker) = 0;
        // An alert with the localized `messageKey`; `then` after its button.
        virtual void alert(const std::string& messageKey, bool closable,
                           std::function<void()> then) = 0;
        // The blades open and the screen takes touches again after a failed shot.
        virtual void returnToReady() = 0;
        virtual void showFocusFrameAndButtons() = 0;
        // The shot's JPEG as the square working photo, made off the main thread and
        // delivered on it (empty when the data holds no picture).
        virtual void makeSquarePhoto(const std::vector<std::uint8_t>& jpeg, double zoom,
                                     std::int32_t orientation, bool frontCamera,
                                     std::function<void(graphics::Image)> done) = 0;
        // The focus frame's centre as the camera's point of interest.
        virtual std::optional<graphics::Point> focusPointOfInterest() = 0;
    };

    CaptureFlow(const CameraPorts& ports, std::shared_ptr<Camera> camera);

    void start(std::weak_ptr<Screen> screen);
    // The camera reports here from the screen's load to its disappearance.
    void listenToCamera();
    // The screen came on: the camera, the orientation watch and the album cover start.
    void appeared();
    // The blades have opened: the silent-mode notice, once.
    void opened();
    void disappeared();
    void cleanup();
    void close();

    // Settings.
    void tapFlashBtn(const std::shared_ptr<ui::Object>& sender);
    void tapSwitchInOutBtn(const std::shared_ptr<ui::Object>& sender);
    void tapTimerOffBtn(const std::shared_ptr<ui::Object>& sender) { setTimer(0); }
    void tapTimer2secBtn(const std::shared_ptr<ui::Object>& sender) { setTimer(2); }
    void tapTimer5secBtn(const std::shared_ptr<ui::Object>& sender) { setTimer(5); }
    void tapTimer10secBtn(const std::shared_ptr<ui::Object>& sender) { setTimer(10); }
    void tapGridOff(const std::shared_ptr<ui::Object>& sender) { setGrid(false); }
    void tapGridOn(const std::shared_ptr<ui::Object>& sender) { setGrid(true); }
    // Without a sender (the scene setting itself) no pop-up changes.
    void tapSaveOff(const std::shared_ptr<ui::Object>& sender) {
        setSave(false, sender != nullptr);
    }
    void tapSaveOn(const std::shared_ptr<ui::Object>& sender) { setSave(true, sender != nullptr); }
    void tapAntiShakeOff(const std::shared_ptr<ui::Object>& sender) { setAntiShake(false); }
    void tapAntiShakeOn(const std::shared_ptr<ui::Object>& sender) { setAntiShake(true); }
    // The settings menu opens: the pop-ups leave.
    void menuOpened();

    // Shutter, focus and album.
    void tapShotBtn(const std::shared_ptr<ui::Object>& sender);
    void focusAt(graphics::Point pointOfInterest);
    void setZoom(double zoom) { zoom_ = zoom; }
    void tapAlbumBtn(const std::shared_ptr<ui::Object>& sender);
    // The system picker closed with a photo (edited or not) or without one.
    void pickedPhoto(const graphics::Image& image);
    void pickerCancelled();

    // Pop-ups: each shows once ever, fades after `kPopupSeconds`, one at a time.
    void showPopupGuidance(const std::string& key);
    void dismissPrevPopupGuidance();
    void popupFaded(const std::string& key);
    const std::optional<std::string>& popupGuidanceStr() const { return popupGuidanceStr_; }

    // The camera.
    void cameraIsShotting(LRVCamera& camera) override;
    void cameraTimerDidChangedWithTimerCount(std::int32_t timerCount,
                                             LRVCamera& UsingCamera) override;
    void didSelectCameraTimer(LRVCamera& camera) override;
    void failedToTakeAShotWithError(const std::optional<foundation::Error>& error,
                                    LRVCamera& UsingCamera) override;
    void succeedToTakeAShotWithData(const std::vector<std::uint8_t>& data,
                                    LRVCamera& UsingCamera) override;
    void didDetectCameraNotShake(LRVCamera& camera) override;
    void didDetectCameraShake(LRVCamera& camera) override;
    void didStartCheckHandShake(LRVCamera& camera) override;
    void didStopCheckHandShake(LRVCamera& camera) override;
    std::optional<graphics::Point> currentPointOfInterest(LRVCamera& camera) override;

    // The photo library.
    void accessAlbumLibraryDenied() override;
    void succeedToGetLatestPhotoInAlbumLibrary(const graphics::Image& image) override;

    Camera& camera() const { return *camera_; }
    double zoom() const { return zoom_; }

  private:
    void setTimer(std::int32_t seconds);
    void setGrid(bool on);
    void setSave(bool on, bool byTouch);
    void setAntiShake(bool on);
    void captureFailed();
    void showAccessDenyAlert();
    std::shared_ptr<Screen> screen() const { return screen_.lock(); }

    std::shared_ptr<Camera> camera_;
    std::shared_ptr<Library> library_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<CameraOnceMarks> marks_;
    std::weak_ptr<Screen> screen_;
    double zoom_ = 1.0;
    std::optional<std::string> popupGuidanceStr_;
};
