/*
 * Runs the capture screen's menu, gestures, shutter blades and appearance steps. Gestures are
 * checked against the preview area, turned into camera coordinates and passed to the flow as focus
 * or zoom. The menu shares its shown flag with that check, so focusing by touch rests while the
 * menu is up. On appearing, the preview layer is built first, the blades are shut and then
 * animated open, and only after that is the flow told that the screen has opened.
 */
#include "app/camera/NewCameraViewController.h"

#include <algorithm>

#include "app/camera/CameraPorts.h"
#include "app/camera/CameraSceneGeometry.h"
#include "app/camera/LRVCamera.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Transaction.h"

using camerascene::isTallScreen;
using camerascene::moveTop;
using ui::Rect;

namespace {

// The one camera, stamping into the screen's usage log.
std::shared_ptr<LRVCamera> cameraStampingInto(const CameraPorts& ports) {
    // The camera is shared, so the log set here applies wherever that camera is used.
    auto& camera = LRVCamera::sharedCamera();
    camera.setUsageLog(ports.log);
    return camera.shared_from_this();
}

}  // namespace

NewCameraViewController::NewCameraViewController(const CameraPorts& ports)
    : flow_(std::make_shared<CaptureFlow>(ports, cameraStampingInto(ports))) {}

// MARK: - Settings menu

void NewCameraViewController::tapFuncBtn(const std::shared_ptr<ui::Object>&) {
    // Swallows taps for 0.5 s after an accepted one, as long as the menu's closing fade takes.
    if (lockFuncMenu_)
        return;
    flow_->menuOpened();
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    foundation::dispatch::after(0.5, [weak] {
        if (auto self = weak.lock())
            self->releaseFuncMenuLock();
    });
    // Set before the branch below, so closing takes the lock as well as opening.
    lockFuncMenu_ = true;
    if (isFuncMenuShown_) {
        funcMenuClose();
        return;
    }
    isFuncMenuShown_ = true;
    savePopup_->setHidden(true);
    antiShakePopup_->setHidden(true);
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock()) {
            // The curtains leave the whole preview to the menu.
            auto& up = *self->upCurtain_;
            auto& down = *self->downCurtain_;
            // Each curtain moves by its own height, upwards here and downwards for the lower one.
            moveTop(up, up.frame().y() - up.frame().height());
            moveTop(down, down.frame().y() + down.frame().height());
        }
    });
    enableAllButtons(false);
    // Must follow the call that disables the buttons, or this button could not close the menu
    // again.
    funcBtn_->setEnabled(true);
    funcMenu_->setAlpha(1);
    funcMenu_->setHidden(false);
    menuGuardBtn_->setHidden(false);
    auto root = view();
    // The last view brought forward ends on top: the menu, then the guard button, then the middle
    // menu.
    root->bringSubviewToFront(middleMenu_);
    root->bringSubviewToFront(menuGuardBtn_);
    root->bringSubviewToFront(funcMenu_);
    indicatorView_->setHidden(true);
    if (timerTime_ >= 1)
        timerImage_->setHidden(true);
}

void NewCameraViewController::funcMenuClose() {
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock()) {
            moveTop(*self->upCurtain_, 0);
            moveTop(*self->downCurtain_, isTallScreen() ? kSquareBottom : kShortSquareBottom);
        }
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
            // Cleared only when the fade is over, so isInCameraPreview() refuses touches until
            // then.
            self->isFuncMenuShown_ = false;
            self->funcMenu_->setHidden(true);
            self->menuGuardBtn_->setHidden(true);
            self->enableAllButtons(true);
            self->indicatorView_->setHidden(false);
            if (self->timerTime_ >= 1)
                self->timerImage_->setHidden(false);
        });
}

// MARK: - Gestures

void NewCameraViewController::didTapGesture(
    const std::shared_ptr<ui::TapGestureRecognizer>& recognizer) {
    const ui::Point location = recognizer->locationInView(view());
    if (!isInCameraPreview(location))
        return;
    indicatorView_->setCenter(location);
    flow_->focusAt(pointOfInterestFromPoint(location));
}

void NewCameraViewController::dragEventHandler(
    const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
    // A press or a drag moves the focus frame; a drag focuses where it ends.
    const ui::Point location = recognizer->locationInView(view());
    const bool inside = isInCameraPreview(location);
    if (inside)
        indicatorView_->setCenter(location);
    // The long press shares this handler; it moves the frame but does not focus.
    const bool drag = dynamic_cast<ui::PanGestureRecognizer*>(recognizer.get()) != nullptr;
    if (drag && recognizer->state() == ui::GestureRecognizerState::Ended) {
        // A drag that ends outside the preview focuses at the last place the frame reached inside
        // it.
        const ui::Point at = inside ? location : indicatorView_->center();
        flow_->focusAt(pointOfInterestFromPoint(at));
    }
}

bool NewCameraViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    // A recognizer's scale counts from the start of its gesture, so the zoom at that moment is the
    // base to multiply.
    if (dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer))
        beginGestureScale_ = effectiveScale_;
    return true;
}

void NewCameraViewController::handlePinchGesture(
    const std::shared_ptr<ui::PinchGestureRecognizer>& recognizer) {
    // With a base of 2, a scale of 1.5 gives 3, and a scale of 3 is held at 4.
    effectiveScale_ = std::clamp(beginGestureScale_ * recognizer->scale(), 1.0, 4.0);
    ui::Transaction::begin();
    // A very short animation lets the picture keep up with the fingers.
    ui::Transaction::setAnimationDuration(0.025);
    previewLayer_->layer().setAffineTransform(
        ui::AffineTransform::makeScale(effectiveScale_, effectiveScale_));
    ui::Transaction::commit();
    flow_->setZoom(effectiveScale_);
    if (recognizer->state() == ui::GestureRecognizerState::Ended)
        flow_->focusAt(pointOfInterestFromPoint(indicatorView_->center()));
}

ui::Point NewCameraViewController::pointOfInterestFromPoint(ui::Point point) const {
    const Rect bounds = viewIfLoaded() ? viewIfLoaded()->bounds() : Rect(0, 0, 320, 568);
    // The camera's axes are turned a quarter from the portrait screen's. On 320 by 568, the point
    // (80, 142) gives (0.25, 0.75).
    return {point.y / bounds.height(), 1 - point.x / bounds.width()};
}

bool NewCameraViewController::isInCameraPreview(ui::Point point) const {
    if (isFuncMenuShown_)
        return false;
    // Tall screens are bounded by the curtains alone; shorter ones also check the sides of the
    // preview, but not the upper curtain.
    if (isTallScreen()) {
        return point.y >= upCurtain_->frame().height() && point.y <= downCurtain_->frame().y();
    }
    const Rect preview = layerView_->frame();
    return point.y <= downCurtain_->frame().y() && point.x >= preview.x() &&
           point.x <= preview.x() + preview.width();
}

// MARK: - Shutter and curtains

void NewCameraViewController::setShutterClose() {
    // With no offset the blades' tops go to 0.2 and 213.8, so blades 214 high overlap by 0.4 and
    // leave no gap.
    moveTop(*ivShutterTop_, shutterOffset_ + 0.2);
    moveTop(*ivShutterBottom_, shutterOffset_ + kBladeHeight - 0.2);
    indicatorView_->setHidden(true);
}

void NewCameraViewController::setShutterOpen() {
    const Rect top = ivShutterTop_->frame();
    // Moves from the present position, so the blades must be closed first; a second call would
    // push them further away.
    moveTop(*ivShutterTop_, top.y() - top.height() + shutterOffset_);
    const Rect bottom = ivShutterBottom_->frame();
    moveTop(*ivShutterBottom_, bottom.y() + bottom.height() + shutterOffset_ + 50);
    indicatorView_->setHidden(false);
}

// MARK: - Life cycle

void NewCameraViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    setNeedsStatusBarAppearanceUpdate();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    // The layer can still be missing here, as viewDidAppear() builds it.
    if (previewLayer_)
        previewLayer_->layer().setAffineTransform(ui::AffineTransform());
}

void NewCameraViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    buildPreviewLayer();
    flow_->appeared();
    // Shut without animation, to give the opening below its starting position.
    setShutterClose();
    previewLayer_->setHidden(false);
    previewLayer_->layer().setAffineTransform(ui::AffineTransform());
    indicatorView_->setCenter(layerView_->center());
    enableAllButtons(true);
    view()->setUserInteractionEnabled(true);
    std::weak_ptr<NewCameraViewController> weak = selfPointer();
    ui::View::animateWithDuration(
        0.2, 0, ui::ViewAnimationOptionCurveEaseOut,
        [weak] {
            if (auto self = weak.lock())
                self->setShutterOpen();
        },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->indicatorView_->setHidden(false);
                // Sent after the blades have opened, and not at all if the screen has gone by
                // then.
                self->flow_->opened();
            }
        });
    // Matches the identity transform put on the layer above; otherwise the next pinch would jump.
    effectiveScale_ = 1.0;
    menuGuardBtn_->setHidden(true);
    closeButton_->setHidden(false);
    setTimerViews();
}

void NewCameraViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    flow_->disappeared();
    // Leaves the blades shut for the screen's next appearance.
    setShutterClose();
}

void NewCameraViewController::viewDidUnload() {
    BaseViewController::viewDidUnload();
    // Drops this controller's hold on some views only; the curtains and blades, for instance, stay
    // held.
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

// MARK: - Closing

void NewCameraViewController::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    // Covers calls that do not come through the button itself.
    if (!closeButton_->isEnabled())
        return;
    enableAllButtons(false);
    flow_->close();
}
