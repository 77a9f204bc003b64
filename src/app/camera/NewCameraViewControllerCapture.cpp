// The camera screen carrying out what its capture flow decides: the countdown, the blades
// over a shot, the anti-shake icon, the pop-ups, the album button and the hand-over of the
// photo to the edit screen.

#include "app/camera/CameraRollViewController.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/NewCameraViewController.h"
#include "app/camera/NewMainViewController.h"
#include "app/camera/SquarePhoto.h"
#include "app/service/AssetsLibraryHelper.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

// MARK: - Shutter

void NewCameraViewController::showCountdown(std::int32_t count) {
    // The count is padded to two digits, so 2 loads "c_timer_02.png" and 10 loads
    // "c_timer_10.png"; a picture must exist for each number the countdown passes.
    timerImage_->setImage(
        graphics::Image::named(foundation::format("c_timer_%02d.png", int(count))));
    timerImage_->setHidden(false);
    layerView_->bringSubviewToFront(timerImage_);
    // Each number starts again at half strength, because the fade of the number before it ends
    // with the view at alpha 0. Without this line the second number would be invisible.
    timerImage_->setAlpha(0.5);
    // The animation holds the image view weakly, so a countdown still fading does not keep it
    // alive after the screen has gone.
    std::weak_ptr<ui::ImageView> weakTimer = timerImage_;
    ui::View::animateWithDuration(0.8, [weakTimer] {
        if (auto timer = weakTimer.lock())
            timer->setAlpha(0);
    });
    // At zero the fade has already been started, but the view is hidden in the same call, so no
    // "00" is seen. The focus frame goes too; showFocusFrameAndButtons brings it back.
    if (count == 0) {
        indicatorView_->setHidden(true);
        timerImage_->setHidden(true);
    }
}

// The blades are set open outside the animation, so the closing move starts from the open position
// wherever they stood before. With lockView the whole view stops taking touches, and the
// completion block of returnToReady is what gives them back; a locked shot that does not end there
// leaves the screen dead to touch.
void NewCameraViewController::showShotStarting(bool lockView) {
    setShutterOpen();
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock())
            self->setShutterClose();
    });
    if (lockView)
        view()->setUserInteractionEnabled(false);
}

void NewCameraViewController::showShakeIcon(ShakeIcon change) {
    // Stacking and visibility are separate here: Raise changes the order within layerView_ and
    // does not unhide the icon, while Show unhides it and does not raise it.
    switch (change) {
        case ShakeIcon::Raise:
            layerView_->bringSubviewToFront(antiShakeImgView_);
            break;
        case ShakeIcon::Show:
            antiShakeImgView_->setHidden(false);
            break;
        case ShakeIcon::Hide:
            antiShakeImgView_->setHidden(true);
            break;
        case ShakeIcon::HideAndLower:
            antiShakeImgView_->setHidden(true);
            // The preview is inserted at index 0 of layerView_, so sending the icon to the back
            // puts it beneath the picture. After this, Show alone does not bring it into sight;
            // Raise is needed as well.
            layerView_->sendSubviewToBack(antiShakeImgView_);
            break;
    }
}

std::optional<ui::Point> NewCameraViewController::focusPointOfInterest() {
    // The focus frame is a child of the root view, so its centre is in root coordinates, not in
    // those of layerView_. An empty result is passed on to the caller.
    return pointOfInterestFromPoint(indicatorView_->center());
}

void NewCameraViewController::alert(const std::string& messageKey, bool closable,
                                    std::function<void()> then) {
    // An empty callback is handed on as an empty function instead of being wrapped in the lambda.
    // A wrapped one would look callable and throw std::bad_function_call when run.
    showCustomAlert(foundation::localizedString(messageKey), closable,
                    then ? [then](KVTCustomAlertView&) { then(); }
                         : std::function<void(KVTCustomAlertView&)>());
}

void NewCameraViewController::returnToReady() {
    // This comes first because a countdown leaves the timer picture hidden and at alpha 0; it is
    // set again from the chosen number of seconds.
    setTimerViews();
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(
        0.2,
        [weak] {
            if (auto self = weak.lock())
                self->setShutterOpen();
        },
        [weak](bool) {
            // Buttons and touches come back in the completion block, once the 0.2-second opening
            // is over, so a new shot cannot be tapped while the blades are still moving.
            if (auto self = weak.lock()) {
                self->showFocusFrameAndButtons();
                self->view()->setUserInteractionEnabled(true);
            }
        });
}

void NewCameraViewController::showFocusFrameAndButtons() {
    indicatorView_->setHidden(false);
    view()->bringSubviewToFront(indicatorView_);
    // Switching everything on goes through enableAllButtons so that the flash and camera-switch
    // buttons stay off on a device that lacks the hardware.
    enableAllButtons(true);
}

// MARK: - Pop-ups

void NewCameraViewController::showPopup(const std::string& key, bool shown) {
    // Any key other than kSavePopupKey selects the anti-shake pop-up, so a third pop-up would need
    // its own branch here.
    const auto popup = key == kSavePopupKey ? savePopup_ : antiShakePopup_;
    if (shown) {
        // An earlier fade leaves the pop-up at alpha 0 and hidden, so both have to be undone
        // before it can be seen again.
        popup->setAlpha(1);
        popup->setHidden(false);
        view()->bringSubviewToFront(popup);
        return;
    }
    std::weak_ptr<ui::View> weakPopup = popup;
    // The flow hears of the end of the fade through popupFaded, after the view is really hidden.
    // Both are held weakly: if the screen closes during the 0.3 seconds, the block finds nothing
    // and does nothing.
    std::weak_ptr<CaptureFlow> weakFlow = flow_;
    ui::View::animateWithDuration(
        0.3,
        [weakPopup] {
            if (auto p = weakPopup.lock())
                p->setAlpha(0);
        },
        [weakPopup, weakFlow, key](bool) {
            if (auto p = weakPopup.lock())
                p->setHidden(true);
            if (auto flow = weakFlow.lock())
                flow->popupFaded(key);
        });
}

// MARK: - Processing and hand-off

void NewCameraViewController::makeSquarePhoto(const std::vector<std::uint8_t>& jpeg, double zoom,
                                              std::int32_t orientation, bool frontCamera,
                                              std::function<void(graphics::Image)> done) {
    SquarePhoto::fromShotInBackground(jpeg, zoom, orientation, frontCamera, std::move(done));
}

void NewCameraViewController::gotoMainViewWithCapturedImage(const graphics::Image& photo) {
    auto edit = CameraScenes::instantiateEditor();
    auto navigation = navigationController();
    // If there is no editor or no navigation controller the hand-over is dropped silently, and the
    // caller is not told.
    if (!edit || !navigation)
        return;
    // The photo and the two flags are set before the push, so the editor has them by the time it
    // comes on screen.
    edit->setOriginalImage(photo);
    edit->setFromCamera(true);
    edit->setTransNavi(true);
    navigation->pushViewController(edit, true);
}

// MARK: - Album

void NewCameraViewController::openAlbum(bool systemPicker) {
    // There are two routes: the app's own camera roll is pushed on the navigation stack, while the
    // system picker is presented over this screen and answers through the two delegate methods
    // below.
    if (!systemPicker) {
        auto roll = CameraScenes::instantiateCameraRoll();
        auto navigation = navigationController();
        if (!roll || !navigation)
            return;
        roll->setTransNavi(true);
        navigation->pushViewController(roll, true);
        return;
    }
    // Each opening makes a new picker, and the member keeps it alive while it is shown.
    imagePicker_ = std::make_shared<ui::ImagePickerController>();
    imagePicker_->setDelegate(selfPointer());
    imagePicker_->setAllowsEditing(true);
    // The part is made a square of SquarePhoto::kSide: it need not be read finer.
    imagePicker_->setEditedImageMinimumSide(SquarePhoto::kSide);
    imagePicker_->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    presentViewController(imagePicker_, true);
}

void NewCameraViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    flow_->pickerCancelled();
    picker.dismissViewControllerAnimated(true);
}

void NewCameraViewController::imagePickerController(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerInfo& info) {
    // The cropped picture is preferred, and the original is used when the picker gives none. Both
    // sides are existing objects in info, so the reference copies no image and is valid for this
    // call.
    const graphics::Image& edited = info.editedImage ? *info.editedImage : info.originalImage;
    flow_->pickedPhoto(SquarePhoto::fromPicked(edited));
    picker.dismissViewControllerAnimated(true);
}

void NewCameraViewController::showAlbumCover(const std::optional<graphics::Image>& image) {
    if (image) {
        // The 56-point cover sits 2 points inside a 60-point view, so the white background shows
        // as a thin frame around it. Without a cover the background is cleared and the placeholder
        // stands without a frame.
        albumButtonView_->setBackgroundColor(graphics::Color::white());
        albumBtnImageView_->setImage(*image);
        return;
    }
    albumBtnImageView_->setImage(graphics::Image::named(AssetsLibraryHelper::isMoreThanOS6()
                                                            ? "c_base_btn_cameraRoll_noPhoto.png"
                                                            : "c_base_btn_cameraRoll.png"));
    albumButtonView_->setBackgroundColor(std::nullopt);
}
