#include "app/camera/NewCameraViewController.h"

#include <algorithm>

#include "app/camera/LRVCamera.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/camera/LRVOrientationManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Transaction.h"

namespace {

using ui::Rect;

LRVCamera& camera() {
    return LRVCamera::sharedCamera();
}

}  // namespace

NewCameraViewController::NewCameraViewController() = default;

bool NewCameraViewController::isTallScreen() {
    return ui::Screen::mainScreen().bounds().height() == 568;
}

void NewCameraViewController::moveTop(ui::View& view, double top) {
    Rect frame = view.frame();
    frame.origin.y = top;
    view.setFrame(frame);
}

std::shared_ptr<NewCameraViewController> NewCameraViewController::selfPointer() {
    return self<NewCameraViewController>();
}

// MARK: - Settings actions

void NewCameraViewController::tapFlashBtn(const std::shared_ptr<ui::Object>&) {
    UserLogManager::sharedManager().stamp(UsageEvent::CameraFlashTapped);
    camera().setFlashMode((camera().flashMode() + 1) % 3);
    setFlashButtonImage();
}

void NewCameraViewController::tapSwitchInOutBtn(const std::shared_ptr<ui::Object>&) {
    // While the device focuses or meters, whoever started it, the switch waits for a new tap.
    const auto& device = camera().device();
    if (device && (device->isAdjustingFocus() || device->isAdjustingExposure()))
        return;
    camera().switchCamera();
    flashBtn_->setEnabled(camera().hasFlash());
    setFlashButtonImage();
}

void NewCameraViewController::tapTimerOffBtn(const std::shared_ptr<ui::Object>&) {
    camera().setTimerSeconds(0);
}

void NewCameraViewController::tapTimer2secBtn(const std::shared_ptr<ui::Object>&) {
    camera().setTimerSeconds(2);
}

void NewCameraViewController::tapTimer5secBtn(const std::shared_ptr<ui::Object>&) {
    camera().setTimerSeconds(5);
}

void NewCameraViewController::tapTimer10secBtn(const std::shared_ptr<ui::Object>&) {
    camera().setTimerSeconds(10);
}

void NewCameraViewController::didSelectCameraTimer(LRVCamera&) {
    dismissPrevPopupGuidance();
    setTimerViews();
}

void NewCameraViewController::tapGridOff(const std::shared_ptr<ui::Object>&) {
    dismissPrevPopupGuidance();
    camera().setIsGridModeOn(false);
    setupGridModeViews();
}

void NewCameraViewController::tapGridOn(const std::shared_ptr<ui::Object>&) {
    dismissPrevPopupGuidance();
    camera().setIsGridModeOn(true);
    setupGridModeViews();
}

void NewCameraViewController::tapSaveOff(const std::shared_ptr<ui::Object>& sender) {
    camera().setIsSaveModeOn(false);
    setupAutoSaveButton();
    if (sender) {
        dismissPrevPopupGuidance();
        showPopupGuidance(kSavePopupKey);
    }
}

void NewCameraViewController::tapSaveOn(const std::shared_ptr<ui::Object>& sender) {
    camera().setIsSaveModeOn(true);
    setupAutoSaveButton();
    if (sender)
        dismissPrevPopupGuidance();
}

void NewCameraViewController::tapAntiShakeOff(const std::shared_ptr<ui::Object>&) {
    dismissPrevPopupGuidance();
    camera().setIsAntiShakeModeOn(false);
    antiShakeImgView_->setHidden(true);
    setupAntiShakeButton();
}

void NewCameraViewController::tapAntiShakeOn(const std::shared_ptr<ui::Object>&) {
    dismissPrevPopupGuidance();
    camera().setIsAntiShakeModeOn(true);
    antiShakeImgView_->setHidden(false);
    setupAntiShakeButton();
    showPopupGuidance(kShakePopupKey);
}

// MARK: - Settings menu

void NewCameraViewController::tapFuncBtn(const std::shared_ptr<ui::Object>&) {
    if (lockFuncMenu_)
        return;
    UserLogManager::sharedManager().stamp(UsageEvent::CameraMenuTapped);
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    foundation::dispatch::after(0.5, [weak] {
        if (auto self = weak.lock())
            self->releaseFuncMenuLock();
    });
    lockFuncMenu_ = true;
    if (isFuncMenuShown_) {
        funcMenuClose();
        return;
    }
    isFuncMenuShown_ = true;
    savePopup_->setHidden(true);
    antiShakePopup_->setHidden(true);
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock())
            self->curtainOpen();
    });
    enableAllButtons(false);
    funcBtn_->setEnabled(true);
    funcMenu_->setAlpha(1);
    funcMenu_->setHidden(false);
    menuGuardBtn_->setHidden(false);
    auto root = view();
    root->bringSubviewToFront(middleMenu_);
    root->bringSubviewToFront(menuGuardBtn_);
    root->bringSubviewToFront(funcMenu_);
    indicatorView_->setHidden(true);
    if (camera().timerSeconds() >= 1)
        timerImage_->setHidden(true);
}

void NewCameraViewController::funcMenuClose() {
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock())
            self->curtainClose();
    });
    ui::View::animateWithDuration(
        0.5, 0, 0,
        [weak] {
            if (auto self = weak.lock())
                self->funcMenu_->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->isFuncMenuShown_ = false;
            self->funcMenu_->setHidden(true);
            self->menuGuardBtn_->setHidden(true);
            self->enableAllButtons(true);
            self->indicatorView_->setHidden(false);
            if (camera().timerSeconds() >= 1)
                self->timerImage_->setHidden(false);
        });
}

void NewCameraViewController::releaseFuncMenuLock() {
    lockFuncMenu_ = false;
}

void NewCameraViewController::tapMenuGuardBtn(const std::shared_ptr<ui::Object>&) {
    if (isFuncMenuShown_)
        funcMenuClose();
}

void NewCameraViewController::tapMenuGuardBtn2(const std::shared_ptr<ui::Object>&) {
    funcMenuClose();
}

// MARK: - One-time pop-ups

void NewCameraViewController::showPopupGuidance(const std::string& key) {
    if (foundation::UserDefaults::standard().objectForKey(key))
        return;
    dismissPrevPopupGuidance();
    popupGuidanceStr_ = key;
    foundation::UserDefaults::standard().setObject(Json(key), key);
    foundation::UserDefaults::standard().synchronize();
    std::shared_ptr<ui::View> popup;
    void (NewCameraViewController::*fade)() = nullptr;
    if (key == kSavePopupKey) {
        popup = savePopup_;
        fade = &NewCameraViewController::fadeoutSavePopup;
    } else if (key == kShakePopupKey) {
        popup = antiShakePopup_;
        fade = &NewCameraViewController::fadeoutAntiShakePopup;
    } else {
        return;
    }
    popup->setAlpha(1);
    popup->setHidden(false);
    view()->bringSubviewToFront(popup);
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    foundation::dispatch::after(4.0, [weak, fade] {
        if (auto self = weak.lock())
            ((*self).*fade)();
    });
}

void NewCameraViewController::dismissPrevPopupGuidance() {
    if (!popupGuidanceStr_)
        return;
    if (*popupGuidanceStr_ == kSavePopupKey)
        fadeoutSavePopup();
    else if (*popupGuidanceStr_ == kShakePopupKey)
        fadeoutAntiShakePopup();
}

void NewCameraViewController::fadeoutSavePopup() {
    fadeoutPopup(savePopup_, kSavePopupKey);
}

void NewCameraViewController::fadeoutAntiShakePopup() {
    fadeoutPopup(antiShakePopup_, kShakePopupKey);
}

void NewCameraViewController::fadeoutPopup(const std::shared_ptr<ui::View>& popup,
                                           const char* key) {
    std::weak_ptr<ui::View> weakPopup = popup;
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(
        0.3,
        [weakPopup] {
            if (auto p = weakPopup.lock())
                p->setAlpha(0);
        },
        [weak, weakPopup, key](bool) {
            if (auto p = weakPopup.lock())
                p->setHidden(true);
            auto self = weak.lock();
            if (self && self->popupGuidanceStr_ == key)
                self->popupGuidanceStr_.reset();
        });
}

// MARK: - Gestures

void NewCameraViewController::didTapGesture(
    const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) {
    const ui::Point location = recognizer->locationInView(view());
    if (!isInCameraPreview(location))
        return;
    indicatorView_->setCenter(location);
    camera().autoShotAfterSettingFocusAndExposure(pointOfInterestFromPoint(location));
}

void NewCameraViewController::didLongPress(
    const std::shared_ptr<ui::LongPressGestureRecognizer>& recognizer) {
    const ui::Point location = recognizer->locationInView(view());
    if (isInCameraPreview(location))
        indicatorView_->setCenter(location);
}

void NewCameraViewController::dragEventHandler(
    const std::shared_ptr<ui::PanGestureRecognizer>& recognizer) {
    const ui::Point location = recognizer->locationInView(view());
    const bool inside = isInCameraPreview(location);
    if (inside)
        indicatorView_->setCenter(location);
    if (recognizer->state() == ui::GestureRecognizerState::Ended) {
        const ui::Point at = inside ? location : indicatorView_->center();
        camera().autoShotAfterSettingFocusAndExposure(pointOfInterestFromPoint(at));
    }
}

bool NewCameraViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    if (dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer))
        beginGestureScale_ = effectiveScale_;
    return true;
}

void NewCameraViewController::handlePinchGesture(
    const std::shared_ptr<ui::PinchGestureRecognizer>& recognizer) {
    effectiveScale_ = std::clamp(beginGestureScale_ * recognizer->scale(), 1.0, 4.0);
    ui::Transaction::begin();
    ui::Transaction::setAnimationDuration(0.025);
    previewLayer_->layer().setAffineTransform(
        ui::AffineTransform::makeScale(effectiveScale_, effectiveScale_));
    ui::Transaction::commit();
    if (recognizer->state() == ui::GestureRecognizerState::Ended) {
        camera().autoShotAfterSettingFocusAndExposure(
            pointOfInterestFromPoint(indicatorView_->center()));
    }
}

ui::Point NewCameraViewController::pointOfInterestFromPoint(ui::Point point) const {
    const Rect bounds = viewIfLoaded() ? viewIfLoaded()->bounds() : Rect(0, 0, 320, 568);
    return {point.y / bounds.height(), 1 - point.x / bounds.width()};
}

bool NewCameraViewController::isInCameraPreview(ui::Point point) const {
    if (isFuncMenuShown_)
        return false;
    if (isTallScreen()) {
        return point.y >= upCurtain_->frame().height() && point.y <= downCurtain_->frame().y();
    }
    const Rect preview = layerView_->frame();
    return point.y <= downCurtain_->frame().y() && point.x >= preview.x() &&
           point.x <= preview.x() + preview.width();
}

// MARK: - Shutter and curtains

void NewCameraViewController::setShutterClose() {
    moveTop(*ivShutterTop_, shutterOffset_ + 0.2);
    moveTop(*ivShutterBottom_, shutterOffset_ + kBladeHeight - 0.2);
    indicatorView_->setHidden(true);
}

void NewCameraViewController::setShutterOpen() {
    const Rect top = ivShutterTop_->frame();
    moveTop(*ivShutterTop_, top.y() - top.height() + shutterOffset_);
    const Rect bottom = ivShutterBottom_->frame();
    moveTop(*ivShutterBottom_, bottom.y() + bottom.height() + shutterOffset_ + 50);
    indicatorView_->setHidden(false);
}

void NewCameraViewController::curtainOpen() {
    moveTop(*upCurtain_, upCurtain_->frame().y() - upCurtain_->frame().height());
    moveTop(*downCurtain_, downCurtain_->frame().y() + downCurtain_->frame().height());
}

void NewCameraViewController::curtainClose() {
    moveTop(*upCurtain_, 0);
    moveTop(*downCurtain_, isTallScreen() ? kSquareBottom : kShortSquareBottom);
}

// MARK: - Life cycle

void NewCameraViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    setNavigationBarAndStatusBar();
    if (previewLayer_)
        previewLayer_->layer().setAffineTransform(ui::AffineTransform());
}

void NewCameraViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    auto me = selfPointer();
    camera().setDelegate(me);
    buildPreviewLayer();
    LRVOrientationManager::sharedManager().start();
    LRVAlbumLibraryManager::sharedManager().setDelegate(me);
    setLatestPhotoAsAlbumCover();
    setShutterClose();
    previewLayer_->setHidden(false);
    previewLayer_->layer().setAffineTransform(ui::AffineTransform());
    indicatorView_->setCenter(layerView_->center());
    camera().start();
    enableAllButtons(true);
    view()->setUserInteractionEnabled(true);
    UserLogManager::sharedManager().stamp(UsageEvent::CameraShown);
    std::weak_ptr<NewCameraViewController> weak = me;
    ui::View::animateWithDuration(
        0.2, 0, ui::ViewAnimationOptionCurveEaseOut,
        [weak] {
            if (auto self = weak.lock())
                self->setShutterOpen();
        },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->indicatorView_->setHidden(false);
                self->showAlertWhenSilentModeIsOn();
            }
        });
    effectiveScale_ = 1.0;
    menuGuardBtn_->setHidden(true);
    closeButton_->setHidden(false);
    setTimerViews();
}

void NewCameraViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (isFuncMenuShown_)
        funcMenuClose();
}

void NewCameraViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    camera().stop();
    camera().setDelegate(nullptr);
    LRVOrientationManager::sharedManager().stop();
    setShutterClose();
}

void NewCameraViewController::viewDidUnload() {
    BaseViewController::viewDidUnload();
    flashBtn_.reset();
    switchInOutBtn_.reset();
    funcBtn_.reset();
    footerView_.reset();
    gridImage_.reset();
    albumBtn_.reset();
    layerView_.reset();
    antiShakeLabel_.reset();
    gridLabel_.reset();
    funcMenu_.reset();
    timerImage_.reset();
    antiShakeImgView_.reset();
    saveLabel_.reset();
    pinchGesture_.reset();
}

void NewCameraViewController::didReceiveMemoryWarning() {
    BaseViewController::didReceiveMemoryWarning();
}

// MARK: - Closing

void NewCameraViewController::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    if (!closeButton_->isEnabled())
        return;
    enableAllButtons(false);
    const bool member = LRVAccountManager::currentAccount().isSNSUser();
    UserLogManager::sharedManager().stamp(UsageEvent::CameraBackToSocialTapped,
                                          Json{{"user_type", member ? 1 : 0}});
    LRVAlbumLibraryManager::sharedManager().clean();
    RootSceneNavigation::switchSceneWithSceneType(RootSceneNavigation::LRVRootSceneTypeMainTabBar,
                                                  member ? 0 : 1, true, nullptr);
}

void NewCameraViewController::showAlertWhenSilentModeIsOn() {
    if (!foundation::UserDefaults::standard().boolForKey(kSilentKey))
        return;
    foundation::UserDefaults::standard().removeObjectForKey(kSilentKey);
    foundation::UserDefaults::standard().synchronize();
    showCustomAlert(foundation::localizedString("ALERT_DELETE_SILENT_MODE"), true, nullptr);
}

void NewCameraViewController::cleanup() {
    camera().cleanup();
}
