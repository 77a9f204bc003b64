/*
 * Turns button taps and reports from the camera and photo library into calls on those two and on
 * the screen, stamping usage along the way. start() supplies the screen, held weakly, so each use
 * of screen() allows for null. A shot runs from tapShotBtn() through the camera to
 * succeedToTakeAShotWithData(), which has the screen make the photo, saves it if asked and hands
 * it on; failures end in captureFailed(). Deferred callbacks hold the flow weakly and look up flow
 * and screen again when they run.
 */
#include "app/camera/CaptureFlow.h"

#include "app/camera/CameraOnceMarks.h"
#include "app/camera/CameraPorts.h"
#include "app/service/SignedInMember.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"

CaptureFlow::CaptureFlow(const CameraPorts& ports, std::shared_ptr<Camera> camera)
    : camera_(std::move(camera)),
      library_(ports.library),
      host_(ports.host),
      member_(ports.member),
      log_(ports.log),
      marks_(ports.marks) {}

void CaptureFlow::start(std::weak_ptr<Screen> screen) {
    screen_ = std::move(screen);
}

void CaptureFlow::listenToCamera() {
    camera_->setDelegate(shared_from_this());
}

// MARK: - Coming and going

void CaptureFlow::appeared() {
    // disappeared() clears the camera's delegate, so each return to the screen registers again,
    // before the camera starts and can report.
    listenToCamera();
    host_->startOrientation();
    library_->setDelegate(shared_from_this());
    if (!library_->hasLatestImage()) {
        if (auto s = screen())
            s->showAlbumCover(std::nullopt);
    }
    camera_->start();
    zoom_ = 1.0;
    log_->stamp(UsageEvent::CameraShown, Json());
}

void CaptureFlow::opened() {
    auto s = screen();
    // The screen is tested first: takeSilentModeNotice() uses the notice up, so asking with no
    // screen to show it would lose it.
    if (s && host_->takeSilentModeNotice())
        s->alert("ALERT_DELETE_SILENT_MODE", true, nullptr);
}

void CaptureFlow::disappeared() {
    camera_->stop();
    camera_->setDelegate(nullptr);
    host_->stopOrientation();
}

void CaptureFlow::cleanup() {
    camera_->cleanup();
}

void CaptureFlow::close() {
    const bool member = member_->isMember();
    // The two numbers run opposite ways: a member is stamped as user_type 1 and lands on tab 0,
    // anyone else as 0 and on tab 1.
    log_->stamp(UsageEvent::CameraBackToSocialTapped, Json{{"user_type", member ? 1 : 0}});
    library_->clean();
    host_->switchToTabBar(member ? 0 : 1);
}

// MARK: - Settings

void CaptureFlow::tapFlashBtn(const std::shared_ptr<ui::Object>&) {
    log_->stamp(UsageEvent::CameraFlashTapped, Json());
    // Steps through modes 0, 1, 2 and round again: from 2, (2 + 1) % 3 gives 0.
    camera_->setFlashMode((camera_->flashMode() + 1) % 3);
    if (auto s = screen())
        s->showSettings();
}

void CaptureFlow::tapSwitchInOutBtn(const std::shared_ptr<ui::Object>&) {
    // While the device focuses or meters the switch waits for a new tap.
    if (camera_->isAdjusting())
        return;
    camera_->switchCamera();
    // The buttons follow the camera now in use (the other one may have no flash).
    if (auto s = screen()) {
        s->enableAllButtons(true);
        s->showSettings();
    }
}

void CaptureFlow::setTimer(std::int32_t seconds) {
    camera_->setTimerSeconds(seconds);
}

void CaptureFlow::didSelectCameraTimer(LRVCamera&) {
    dismissPrevPopupGuidance();
    if (auto s = screen())
        s->setTimerViews();
}

void CaptureFlow::setGrid(bool on) {
    dismissPrevPopupGuidance();
    camera_->setIsGridModeOn(on);
    if (auto s = screen())
        s->showSettings();
}

void CaptureFlow::setSave(bool on, bool byTouch) {
    camera_->setIsSaveModeOn(on);
    if (auto s = screen())
        s->showSettings();
    // The setting and its display change either way; only a touch moves pop-ups, and only
    // switching saving off brings one up.
    if (!byTouch)
        return;
    dismissPrevPopupGuidance();
    if (!on)
        showPopupGuidance(kSavePopupKey);
}

void CaptureFlow::setAntiShake(bool on) {
    dismissPrevPopupGuidance();
    camera_->setIsAntiShakeModeOn(on);
    if (auto s = screen()) {
        s->showShakeIcon(on ? Screen::ShakeIcon::Show : Screen::ShakeIcon::Hide);
        s->showSettings();
    }
    showPopupGuidance(kShakePopupKey);
}

void CaptureFlow::menuOpened() {
    log_->stamp(UsageEvent::CameraMenuTapped, Json());
}

// MARK: - Pop-ups

void CaptureFlow::showPopupGuidance(const std::string& key) {
    if (key != kSavePopupKey && key != kShakePopupKey)
        return;
    // True from markOnce() ends the call, which keeps each pop-up to one showing. Unknown keys
    // were turned away above, so they never reach the marks.
    if (marks_->markOnce(key))
        return;
    // The old pop-up is faded before its key is overwritten, as popupGuidanceStr_ is the flow's
    // only record of which one is up.
    dismissPrevPopupGuidance();
    popupGuidanceStr_ = key;
    if (auto s = screen())
        s->showPopup(key, true);
    std::weak_ptr<CaptureFlow> weak = weak_from_this();
    // The timer captures its own key, so it fades the pop-up it was set for even if
    // popupGuidanceStr_ has moved on to the other.
    foundation::dispatch::after(kPopupSeconds, [weak, key] {
        auto self = weak.lock();
        auto s = self ? self->screen() : nullptr;
        if (s)
            s->showPopup(key, false);
    });
}

// Only asks the screen to fade the pop-up; popupGuidanceStr_ keeps its key until popupFaded()
// clears it, so a second call before then asks again.
void CaptureFlow::dismissPrevPopupGuidance() {
    if (!popupGuidanceStr_)
        return;
    if (auto s = screen())
        s->showPopup(*popupGuidanceStr_, false);
}

void CaptureFlow::popupFaded(const std::string& key) {
    // A late report for an earlier pop-up must not clear the newer key: if the save pop-up
    // finishes fading after the shake one appeared, the keys differ and nothing changes.
    if (popupGuidanceStr_ == key)
        popupGuidanceStr_.reset();
}

// MARK: - Shutter and focus

void CaptureFlow::tapShotBtn(const std::shared_ptr<ui::Object>&) {
    if (!camera_->isReady())
        return;
    auto s = screen();
    if (s)
        s->enableAllButtons(false);
    // A refused library stops the shot whether or not it would be saved.
    if (!library_->isAccessable()) {
        showAccessDenyAlert();
        return;
    }
    camera_->shot();
}

void CaptureFlow::focusAt(graphics::Point pointOfInterest) {
    camera_->autoShotAfterSettingFocusAndExposure(pointOfInterest);
}

void CaptureFlow::cameraTimerDidChangedWithTimerCount(std::int32_t count, LRVCamera&) {
    if (auto s = screen())
        s->showCountdown(count);
}

void CaptureFlow::cameraIsShotting(LRVCamera&) {
    if (auto s = screen())
        s->showShotStarting(camera_->timerSeconds() >= 1);
}

void CaptureFlow::didDetectCameraNotShake(LRVCamera&) {
    if (auto s = screen())
        s->showShakeIcon(Screen::ShakeIcon::Hide);
}

void CaptureFlow::didDetectCameraShake(LRVCamera&) {
    if (auto s = screen())
        s->showShakeIcon(Screen::ShakeIcon::Show);
}

void CaptureFlow::didStartCheckHandShake(LRVCamera&) {
    if (auto s = screen())
        s->showShakeIcon(Screen::ShakeIcon::Raise);
}

void CaptureFlow::didStopCheckHandShake(LRVCamera&) {
    if (auto s = screen())
        s->showShakeIcon(Screen::ShakeIcon::HideAndLower);
}

std::optional<graphics::Point> CaptureFlow::currentPointOfInterest(LRVCamera&) {
    auto s = screen();
    return s ? s->focusPointOfInterest() : std::nullopt;
}

void CaptureFlow::failedToTakeAShotWithError(const std::optional<foundation::Error>&, LRVCamera&) {
    captureFailed();
}

// Reached from the camera's error and from shot data that gave an empty photo. The screen returns
// to ready only after the alert is answered, and the shake icon is raised again only with
// anti-shake on.
void CaptureFlow::captureFailed() {
    auto s = screen();
    if (!s)
        return;
    std::weak_ptr<CaptureFlow> weak = weak_from_this();
    s->alert("ALERT_BODY_FAILED_CAPTURE", false, [weak] {
        auto self = weak.lock();
        auto s = self ? self->screen() : nullptr;
        if (!s)
            return;
        s->returnToReady();
        if (self->camera_->isAntiShakeModeOn())
            s->showShakeIcon(Screen::ShakeIcon::Raise);
    });
}

// MARK: - The shot

void CaptureFlow::succeedToTakeAShotWithData(const std::vector<std::uint8_t>& data, LRVCamera&) {
    // What the photo depends on, as it stands when the shot arrives.
    const double zoom = zoom_;
    const std::int32_t orientation = host_->orientation();
    const bool front = camera_->isFrontCamera();
    const bool save = camera_->isSaveModeOn();
    std::weak_ptr<CaptureFlow> weak = weak_from_this();
    // A screen that has gone makes no photo.
    const auto maker = screen();
    if (!maker)
        return;
    maker->makeSquarePhoto(data, zoom, orientation, front, [weak, save](graphics::Image photo) {
        // A screen that left before the photo was made takes nothing.
        auto self = weak.lock();
        auto s = self ? self->screen() : nullptr;
        if (!s)
            return;
        // Data that holds no picture is a failed shot.
        if (photo.empty()) {
            self->captureFailed();
            return;
        }
        // Uses the setting captured when the shot arrived, so a change while the photo was being
        // made does not affect it.
        if (save)
            self->library_->saveImage(photo);
        s->gotoMainViewWithCapturedImage(photo);
    });
}

// MARK: - Album

void CaptureFlow::tapAlbumBtn(const std::shared_ptr<ui::Object>&) {
    auto s = screen();
    if (!s)
        return;
    s->enableAllButtons(false);
    log_->stamp(UsageEvent::CameraRollTapped, Json());
    const bool systemPicker = host_->hasSystemPicker();
    // The system picker opens without a check of library access; a refusal matters only when the
    // camera roll is used instead.
    if (!systemPicker && !library_->isAccessable()) {
        showAccessDenyAlert();
        return;
    }
    s->openAlbum(systemPicker);
}

void CaptureFlow::pickedPhoto(const graphics::Image& square) {
    if (auto s = screen())
        s->gotoMainViewWithCapturedImage(square);
    log_->stamp(UsageEvent::CameraRollPhotoChosen, Json());
}

void CaptureFlow::pickerCancelled() {
    log_->stamp(UsageEvent::CameraRollCancelled, Json());
}

void CaptureFlow::succeedToGetLatestPhotoInAlbumLibrary(const graphics::Image& image) {
    auto s = screen();
    if (!s)
        return;
    s->showAlbumCover(image);
    // The cover is shown regardless, but the button is enabled only when the library grants
    // access.
    if (library_->isAccessable())
        s->enableAlbumButton(true);
}

void CaptureFlow::accessAlbumLibraryDenied() {
    showAccessDenyAlert();
}

// Besides the library's own report, tapShotBtn() and tapAlbumBtn() end here with the buttons
// switched off, so the alert's callback has to put the screen back in use.
void CaptureFlow::showAccessDenyAlert() {
    auto s = screen();
    if (!s)
        return;
    std::weak_ptr<CaptureFlow> weak = weak_from_this();
    s->alert("ALERT_BODY_REFUSE_ACCESS_PHOTO_ALBUM", true, [weak] {
        auto self = weak.lock();
        if (auto s = self ? self->screen() : nullptr)
            s->showFocusFrameAndButtons();
    });
}
