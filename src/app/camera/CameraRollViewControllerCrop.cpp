// The camera roll's photo: showing it under the crop frame, crop mode, zoom, turn and the
// 640 × 640 hand-off.

#include <algorithm>
#include <cmath>

#include "app/camera/AlbumImageScrollView.h"
#include "app/camera/CameraRollFlow.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/NewMainViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIImage+alpha.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"

namespace {

using ui::Rect;

// Between the lists (the browsing panels in view) and the crop mode (its panels in view).
void slidePanels(CameraRollViewController& screen, double dx) {
    // Centres shift by a distance instead of being set to fixed places, so each panel keeps its
    // own layout. A panel centred at x = 480 goes to 160 with dx = -320 and back to 480 with +320,
    // which works only if the two moves alternate.
    for (const auto& panel : {screen.leftTopView(), screen.rightTopView(), screen.rightZoomView(),
                              screen.rightBottomView()}) {
        ui::Point centre = panel->center();
        centre.x += dx;
        panel->setCenter(centre);
    }
}

// The slider zooms the photo only while attached.
void wireZoomSlider(CameraRollViewController& screen, bool attached) {
    // Removal names the same target, method and event as the attachment; if one of the three
    // differed, the action would stay on the slider.
    auto slider = screen.zoomSlider();
    if (attached) {
        slider->addTarget(&screen, &CameraRollViewController::valueChangedZoomSlider,
                          ui::ControlEventValueChanged);
    } else {
        slider->removeTarget(&screen, &CameraRollViewController::valueChangedZoomSlider,
                             ui::ControlEventValueChanged);
    }
}

}  // namespace

// MARK: - Showing the photo

void CameraRollViewController::showPicture(const graphics::Image& image) {
    // Content size and bounds are read after the picture is set, so the offset is worked out for
    // the new photo and not the previous one.
    mainImageScrollView_->setPicture(image, 1.0, flow_->type());
    const ui::Size content = mainImageScrollView_->contentSize();
    const Rect bounds = mainImageScrollView_->bounds();
    // Half the surplus on each axis centres the photo: content 480 × 320 in bounds 320 × 320 gives
    // the offset (80, 0). Content smaller than the bounds gives a negative offset.
    mainImageScrollView_->setContentOffset(
        {content.width / 2 - bounds.width() / 2, content.height / 2 - bounds.height() / 2});
}

// Carries a message without a title and a button without a handler, so dismissing it changes
// nothing in the screen or the flow.
void CameraRollViewController::showMessageForErrorImage() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("CAMERA_ROLL_MESSAGE_ERROR_IMAGE"));
    alert->addButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
}

// MARK: - Crop mode

void CameraRollViewController::tapSelectBtn(const std::shared_ptr<ui::Object>&) {
    // A refusal from the flow ends the tap before any view has moved, so screen and flow stay in
    // step.
    if (!flow_->enterCropMode())
        return;
    // Both animation blocks hold the screen weakly and lock it again when they run, so a screen
    // closed during the 0.4 seconds is not kept alive or touched.
    std::weak_ptr<CameraRollViewController> weak = self<CameraRollViewController>();
    ui::View::animateWithDuration(
        0.4,
        [weak] {
            if (auto self = weak.lock())
                slidePanels(*self, -320);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // Frame, dragging and zooming are switched on in the completion, once the crop panels
            // are in place. The completion flag is ignored, so this also runs when the animation
            // was cut short.
            self->overlayView_->setHidden(false);
            self->squareBlackGlass_->setHidden(false);
            self->mainImageScrollView_->setScrollEnabled(true);
            self->mainImageScrollView_->setDelegate(weak.lock());
            wireZoomSlider(*self, true);
            // Second half of the handshake begun by enterCropMode: the flow hears that the mode is
            // entered only after the views are ready for it.
            self->flow_->cropModeEntered();
        });
}

void CameraRollViewController::tapLibraryBtn(const std::shared_ptr<ui::Object>&) {
    leaveCropMode();
}

// The frame disappears at once and the roll returns without animation, so only the panels are seen
// moving. Unlike on entry, the flow is told straight away and does not wait for the slide to end.
void CameraRollViewController::leaveCropMode() {
    overlayView_->setHidden(true);
    squareBlackGlass_->setHidden(true);
    rollViewToPictureList(false, false);
    std::weak_ptr<CameraRollViewController> weak = self<CameraRollViewController>();
    ui::View::animateWithDuration(0.4, [weak] {
        if (auto self = weak.lock())
            slidePanels(*self, 320);
    });
    flow_->leaveCropMode();
}

void CameraRollViewController::selectAspect(unsigned type) {
    // Both name tables and the button array share one order, the aspect number. Type 1 shows the
    // 34 grid and gives its button "c_roll_crop_btn_34_ON.png", while the other two get their
    // "_OFF.png" images.
    static const char* const kGrids[] = {"c_roll_crop_grid_11.png", "c_roll_crop_grid_34.png",
                                         "c_roll_crop_grid_43.png"};
    static const char* const kButtons[] = {"c_roll_crop_btn_11", "c_roll_crop_btn_34",
                                           "c_roll_crop_btn_43"};
    // The flow keeps the chosen aspect; rotating and showing a photo read it back from there, so
    // this call must not be dropped as mere notification.
    flow_->selectAspect(type);
    overlayView_->setImage(graphics::Image::named(kGrids[type]));
    const std::shared_ptr<ui::Button> buttons[] = {aspect11Btn_, aspect34Btn_, aspect43Btn_};
    for (unsigned i = 0; i < 3; ++i) {
        buttons[i]->setImage(
            graphics::Image::named(std::string(kButtons[i]) + (i == type ? "_ON.png" : "_OFF.png")),
            ui::ControlStateNormal);
    }
}

void CameraRollViewController::tapAspect11Btn(const std::shared_ptr<ui::Object>&) {
    selectAspect(0);
}

void CameraRollViewController::tapAspect34Btn(const std::shared_ptr<ui::Object>&) {
    selectAspect(1);
}

void CameraRollViewController::tapAspect43Btn(const std::shared_ptr<ui::Object>&) {
    selectAspect(2);
}

// MARK: - Zoom and turn

void CameraRollViewController::valueChangedZoomSlider(const std::shared_ptr<ui::Slider>& sender) {
    if (!sender)
        return;
    mainImageScrollView_->setZoomScale(sender->value());
    flow_->zoomChanged();
}

std::shared_ptr<ui::View> CameraRollViewController::viewForZoomingInScrollView(
    ui::ScrollView& scrollView) {
    if (&scrollView != mainImageScrollView_.get())
        return nullptr;
    return mainImageScrollView_->imageView();
}

// A pinch takes over from the slider: its action comes off before the zoom starts, so the two
// cannot drive the scale against each other.
void CameraRollViewController::scrollViewWillBeginZooming(ui::ScrollView& scrollView, ui::View*) {
    if (&scrollView == mainImageScrollView_.get())
        wireZoomSlider(*this, false);
}

void CameraRollViewController::scrollViewDidZoom(ui::ScrollView& scrollView) {
    if (&scrollView != mainImageScrollView_.get())
        return;
    // Setting the value never feeds back into the zoom: the action is detached meanwhile.
    const bool wired =
        zoomSlider_->numberOfActionsForControlEvents(ui::ControlEventValueChanged) > 0;
    wireZoomSlider(*this, false);
    zoomSlider_->setValue(mainImageScrollView_->zoomScale());
    // After a pinch began, the action is already off and `wired` is false; display 1 then brings
    // it back. In other displays a slider that was detached stays detached.
    if (wired || flow_->displayNow() == 1)
        wireZoomSlider(*this, true);
}

void CameraRollViewController::tapRotateBtn(const std::shared_ptr<ui::Object>&) {
    // Asks the flow for the next angle first, then saves zoom and offset, since setting the turned
    // picture replaces what the scroll view holds.
    const double angle = flow_->rotate();
    const double zoom = mainImageScrollView_->zoomScale();
    const ui::Point offset = mainImageScrollView_->contentOffset();
    // Turns the flow's full photo, not the picture on view, so no turned copy is turned again. The
    // cast drops any fraction of the angle.
    const auto turned = alpha::rotateImageWithAngle(flow_->selectedFullImage(), long(angle));
    mainImageScrollView_->setPicture(turned, zoom, flow_->type());
    // Takes the offset from before the turn and has to follow setPicture, so that it is fitted to
    // the turned picture.
    mainImageScrollView_->reCalcOffset(offset, flow_->type());
    // The square frame looks the same after a turn. Otherwise the turned shape picks the grid:
    // 1200 × 900 gets the 43 grid, while 900 × 1200 or equal sides get the 34 grid.
    if (flow_->type() != 0) {
        overlayView_->setImage(graphics::Image::named(turned.width() > turned.height()
                                                          ? "c_roll_crop_grid_43.png"
                                                          : "c_roll_crop_grid_34.png"));
    }
}

// MARK: - Completing

void CameraRollViewController::tapCompleteBtn(const std::shared_ptr<ui::Object>&) {
    // Built from the same source and the flow's current angle as in tapRotateBtn, so the scroll
    // view's zoom, offset and inset passed next refer to a matching picture.
    const auto turned =
        alpha::rotateImageWithAngle(flow_->selectedFullImage(), long(flow_->rotateValue()));
    const auto photo = flow_->complete(
        turned, mainImageScrollView_->zoomScale(), mainImageScrollView_->contentSize(),
        mainImageScrollView_->contentOffset(), mainImageScrollView_->contentInset());
    // Without a photo from the flow no editor is made and the user stays in the crop screen.
    if (!photo)
        return;
    auto edit = CameraScenes::instantiateEditor();
    auto navigation = navigationController();
    if (!edit || !navigation)
        return;
    // Photo and flag are set before the push, so the editor has them by the time its view comes
    // up.
    edit->setOriginalImage(*photo);
    edit->setTransNavi(true);
    navigation->pushViewController(edit, true);
}
