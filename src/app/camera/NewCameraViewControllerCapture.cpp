// The camera screen from the shutter press to the edit screen, and the album button.

#include "app/camera/CameraRollViewController.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/LRVCamera.h"
#include "app/camera/LRVOrientationManager.h"
#include "app/camera/NewCameraViewController.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/AssetsLibraryHelper.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/support/NSObject+LRVUtilities.h"
#include "app/uikit/UIImage+CoreImage.h"
#include "app/uikit/UIImage+Resize.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace {

LRVAlbumLibraryManager& library() {
    return LRVAlbumLibraryManager::sharedManager();
}

}  // namespace

// MARK: - Shutter

void NewCameraViewController::tapShotBtn(const std::shared_ptr<ui::Object>&) {
    if (!LRVCamera::sharedCamera().isReady())
        return;
    enableAllButtons(false);
    // A refused library stops the shot whether or not it would be saved.
    if (!library().isAccessable()) {
        showAccessDenyAlert();
        return;
    }
    LRVCamera::sharedCamera().shot();
}

void NewCameraViewController::cameraTimerDidChangedWithTimerCount(std::int32_t count, LRVCamera&) {
    timerImage_->setImage(
        graphics::Image::named(foundation::format("c_timer_%02d.png", int(count))));
    timerImage_->setHidden(false);
    layerView_->bringSubviewToFront(timerImage_);
    timerImage_->setAlpha(0.5);
    std::weak_ptr<ui::ImageView> weakTimer = timerImage_;
    ui::View::animateWithDuration(0.8, [weakTimer] {
        if (auto timer = weakTimer.lock())
            timer->setAlpha(0);
    });
    if (count == 0) {
        indicatorView_->setHidden(true);
        timerImage_->setHidden(true);
    }
}

void NewCameraViewController::cameraIsShotting(LRVCamera&) {
    setShutterOpen();
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock())
            self->setShutterClose();
    });
    if (LRVCamera::sharedCamera().timerSeconds() >= 1)
        view()->setUserInteractionEnabled(false);
}

void NewCameraViewController::didDetectCameraNotShake(LRVCamera&) {
    antiShakeImgView_->setHidden(true);
}

void NewCameraViewController::didDetectCameraShake(LRVCamera&) {
    antiShakeImgView_->setHidden(false);
}

void NewCameraViewController::didStartCheckHandShake(LRVCamera&) {
    layerView_->bringSubviewToFront(antiShakeImgView_);
}

void NewCameraViewController::didStopCheckHandShake(LRVCamera&) {
    antiShakeImgView_->setHidden(true);
    layerView_->sendSubviewToBack(antiShakeImgView_);
}

std::optional<ui::Point> NewCameraViewController::currentPointOfInterest(LRVCamera&) {
    return pointOfInterestFromPoint(indicatorView_->center());
}

void NewCameraViewController::failedToTakeAShotWithError(const std::optional<foundation::Error>&,
                                                         LRVCamera&) {
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    showCustomAlert(foundation::localizedString("ALERT_BODY_FAILED_CAPTURE"), false,
                    [weak](KVTCustomAlertView&) {
                        if (auto self = weak.lock())
                            self->returnToReady();
                    });
}

void NewCameraViewController::returnToReady() {
    setTimerViews();
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(
        0.2,
        [weak] {
            if (auto self = weak.lock())
                self->setShutterOpen();
        },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->showFocusFrameAndButtons();
                self->view()->setUserInteractionEnabled(true);
            }
        });
    if (LRVCamera::sharedCamera().isAntiShakeModeOn())
        layerView_->bringSubviewToFront(antiShakeImgView_);
}

// MARK: - Processing and hand-off

graphics::Image NewCameraViewController::squarePhotoFromShot(const std::vector<std::uint8_t>& jpeg,
                                                             double zoom, std::int32_t orientation,
                                                             bool frontCamera) {
    return CoreImage::imageFromOriginalData(jpeg, zoom, orientation, frontCamera, kPhotoSide);
}

void NewCameraViewController::succeedToTakeAShotWithData(const std::vector<std::uint8_t>& data,
                                                         LRVCamera&) {
    // What the photo depends on, as it stands when the shot arrives.
    const double zoom = effectiveScale_;
    const std::int32_t orientation = LRVOrientationManager::sharedManager().orientation();
    const bool front = LRVCamera::sharedCamera().isFrontCamera();
    const bool save = LRVCamera::sharedCamera().isSaveModeOn();
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    foundation::dispatch::global(
        foundation::dispatch::Priority::Default, [weak, data, zoom, orientation, front, save] {
            auto photo = squarePhotoFromShot(data, zoom, orientation, front);
            foundation::dispatch::main([weak, photo = std::move(photo), save] {
                auto self = weak.lock();
                if (!self)
                    return;
                // Data that holds no picture is a failed shot.
                if (photo.empty()) {
                    self->failedToTakeAShotWithError(std::nullopt, LRVCamera::sharedCamera());
                    return;
                }
                if (save)
                    library().saveImage(photo);
                self->gotoMainViewWithCapturedImage(photo);
            });
        });
}

void NewCameraViewController::gotoMainViewWithCapturedImage(const graphics::Image& photo) {
    auto edit = NewMainViewController::instantiateFromStoryboard();
    auto navigation = navigationController();
    if (!edit || !navigation)
        return;
    edit->setOriginalImage(photo);
    edit->setFromCamera(true);
    edit->setTransNavi(true);
    navigation->pushViewController(edit, true);
}

// MARK: - Album

void NewCameraViewController::tapAlbumBtn(const std::shared_ptr<ui::Object>&) {
    enableAllButtons(false);
    UserLogManager::sharedManager().stamp(UsageEvent::CameraRollTapped);
    if (!LRVUtilities::classExists("PHAssetCollection")) {
        if (!library().isAccessable()) {
            showAccessDenyAlert();
            return;
        }
        auto roll = CameraScenes::instantiateCameraRoll();
        auto navigation = navigationController();
        if (!roll || !navigation)
            return;
        roll->setTransNavi(true);
        navigation->pushViewController(roll, true);
        return;
    }
    imagePicker_ = std::make_shared<ui::ImagePickerController>();
    imagePicker_->setDelegate(selfPointer());
    imagePicker_->setAllowsEditing(true);
    imagePicker_->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    presentViewController(imagePicker_, true);
}

void NewCameraViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    UserLogManager::sharedManager().stamp(UsageEvent::CameraRollCancelled);
    picker.dismissViewControllerAnimated(true);
}

void NewCameraViewController::imagePickerController(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerInfo& info) {
    const graphics::Image& edited = info.editedImage ? *info.editedImage : info.originalImage;
    const auto square = Resize::drawImageForNormal(edited);
    gotoMainViewWithCapturedImage(Resize::resizeImageWithSize(square, {kPhotoSide, kPhotoSide}));
    UserLogManager::sharedManager().stamp(UsageEvent::CameraRollPhotoChosen);
    picker.dismissViewControllerAnimated(true);
}

void NewCameraViewController::setLatestPhotoAsAlbumCover() {
    if (library().latestImage())
        return;
    albumBtnImageView_->setImage(graphics::Image::named(AssetsLibraryHelper::isMoreThanOS6()
                                                            ? "c_base_btn_cameraRoll_noPhoto.png"
                                                            : "c_base_btn_cameraRoll.png"));
    albumButtonView_->setBackgroundColor(std::nullopt);
}

void NewCameraViewController::succeedToGetLatestPhotoInAlbumLibrary(const graphics::Image& image) {
    albumButtonView_->setBackgroundColor(graphics::Color::white());
    albumBtnImageView_->setImage(image);
    if (library().isAccessable())
        enableAlbumButton(true);
}

void NewCameraViewController::accessAlbumLibraryDenied() {
    showAccessDenyAlert();
}

void NewCameraViewController::showAccessDenyAlert() {
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    showCustomAlert(foundation::localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO_ALBUM"), true,
                    [weak](KVTCustomAlertView&) {
                        if (auto self = weak.lock())
                            self->showFocusFrameAndButtons();
                    });
}

void NewCameraViewController::showFocusFrameAndButtons() {
    indicatorView_->setHidden(false);
    view()->bringSubviewToFront(indicatorView_);
    enableAllButtons(true);
}
