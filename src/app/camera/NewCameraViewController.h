/*
 * Holds the capture screen's views and view state and ties them to CaptureFlow. Button and gesture
 * handlers pass input on to the flow, and the flow answers through the Screen overrides, which
 * change what is shown. Zoom and menu state live here and are shared: the menu flag decides
 * whether touches may focus, and the zoom is applied to the preview and sent to the flow together.
 * The flow exists from construction, while the preview layer is built when the screen appears, so
 * code that runs earlier has to check for it.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/camera/CaptureFlow.h"
#include "app/uikit/BaseViewController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImagePickerController.h"

namespace ui {
// Used here only through pointers and references, so declarations are enough; code that calls into
// these types includes their headers.
class Button;
class CaptureVideoPreviewLayer;
class ImageView;
class Label;
class PinchGestureRecognizer;
class TapGestureRecognizer;
class View;
}  // namespace ui
// Passed by reference to the constructor, so no full definition is needed here.
struct CameraPorts;

// The camera screen: the live square preview between two curtains, the shutter blades, a
// focus frame, the grid and the countdown over it; the close, flash, front/back, album and
// shutter buttons and the settings menu (grid, auto-save, self-timer, anti-shake). A tap
// focuses, a pinch zooms. The screen shows; its `CaptureFlow` decides what the buttons, the
// camera and the photo library change, and hands the photo on.
class NewCameraViewController : public BaseViewController,
                                public ui::GestureRecognizerDelegate,
                                public ui::ImagePickerControllerDelegate,
                                public CaptureFlow::Screen {
  public:
    // Aliases of the flow's keys, so that the screen and the flow cannot drift apart.
    static constexpr const char* kSavePopupKey = CaptureFlow::kSavePopupKey;
    static constexpr const char* kShakePopupKey = CaptureFlow::kShakePopupKey;
    static constexpr const char* kSilentKey = "cameraSetting_Silent";

    // Reaches beyond this object: the shared camera is given the ports' log before the flow is
    // made.
    explicit NewCameraViewController(const CameraPorts& ports);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override {
        BaseViewController::viewWillDisappear(animated);
        // Leaving with the menu open would otherwise bring the screen back with its curtains away
        // and its buttons disabled.
        if (isFuncMenuShown_)
            funcMenuClose();
    }
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;
    bool prefersStatusBarHidden() const override { return true; }

    // Buttons (the settings, the shutter and the album button are the flow's).
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    // Opens or closes the menu depending on isFuncMenuShown_, and does nothing while lockFuncMenu_
    // is set.
    void tapFuncBtn(const std::shared_ptr<ui::Object>& sender);
    // Unlike the menu button, this neither checks nor takes the lock.
    void tapMenuGuardBtn(const std::shared_ptr<ui::Object>&) {
        if (isFuncMenuShown_)
            funcMenuClose();
    }
    // Does not ask whether the menu is shown; the closing steps run either way and end by enabling
    // the buttons.
    void tapMenuGuardBtn2(const std::shared_ptr<ui::Object>&) { funcMenuClose(); }

    // Gestures.
    void didTapGesture(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer);
    // The long press and the drag.
    void dragEventHandler(const std::shared_ptr<ui::GestureRecognizer>& recognizer);
    // Relies on gestureRecognizerShouldBegin() having stored the base scale, and on previewLayer_
    // being there.
    void handlePinchGesture(const std::shared_ptr<ui::PinchGestureRecognizer>& recognizer);
    // Refuses no gesture; it is used for its side effect of noting the zoom when a pinch begins.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& gestureRecognizer) override;

    // Building.
    void initializeButtons();
    void buildCameraSubviews();
    void adjustUIToDifferentScreens();
    void setupLabels();
    // Runs at each viewDidAppear(), which uses previewLayer_ straight afterwards without a null
    // check.
    void buildPreviewLayer();

    // Control state.
    void showSettings() override;
    void setTimerViews() override;
    // Opening the menu passes false and then enables funcBtn_ again, so the order of those two
    // calls matters.
    void enableAllButtons(bool enabled) override;
    void enableAlbumButton(bool enabled) override;

    // The settings menu.
    void funcMenuClose();
    // Called by the timer that tapFuncBtn() starts, 0.5 s after an accepted tap.
    void releaseFuncMenuLock() { lockFuncMenu_ = false; }

    // Geometry.
    void setShutterOpen();
    // Sets fixed positions, whereas setShutterOpen() moves the blades from wherever they are;
    // close before opening.
    void setShutterClose();
    // A location of the screen's view as the camera's point of interest.
    ui::Point pointOfInterestFromPoint(ui::Point point) const;
    // False whenever the menu is shown, which stops taps and drags from focusing; a pinch does not
    // ask.
    bool isInCameraPreview(ui::Point point) const;

    void cleanup() { flow_->cleanup(); }

    // What the flow decides.
    void gotoMainViewWithCapturedImage(const graphics::Image& image) override;
    void showCountdown(std::int32_t count) override;
    void showShotStarting(bool lockView) override;
    void showShakeIcon(ShakeIcon change) override;
    void showPopup(const std::string& key, bool shown) override;
    void showAlbumCover(const std::optional<graphics::Image>& image) override;
    void openAlbum(bool systemPicker) override;
    void alert(const std::string& messageKey, bool closable, std::function<void()> then) override;
    void returnToReady() override;
    void showFocusFrameAndButtons() override;
    std::optional<ui::Point> focusPointOfInterest() override;
    // The photo comes back through the callback, so a caller must not count on having it when this
    // returns.
    void makeSquarePhoto(const std::vector<std::uint8_t>& jpeg, double zoom,
                         std::int32_t orientation, bool frontCamera,
                         std::function<void(graphics::Image)> done) override;

    // System picker.
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void imagePickerController(ui::ImagePickerController& picker,
                               const ui::ImagePickerInfo& didFinishPickingMediaWithInfo) override;

    const std::shared_ptr<CaptureFlow>& flow() const { return flow_; }

    // State.
    double effectiveScale() const { return effectiveScale_; }
    // Meaningful during a pinch; between pinches it keeps the base of the last one.
    double beginGestureScale() const { return beginGestureScale_; }
    std::int32_t timerTime() const { return timerTime_; }
    bool isFuncMenuShown() const { return isFuncMenuShown_; }
    bool lockFuncMenu() const { return lockFuncMenu_; }
    std::int32_t shutterOffset() const { return shutterOffset_; }
    const std::optional<std::string>& popupGuidanceStr() const { return flow_->popupGuidanceStr(); }
    std::shared_ptr<ui::ImagePickerController> imagePicker() const { return imagePicker_; }
    // May be null before the screen has appeared.
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewLayer() const { return previewLayer_; }
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture() const { return pinchGesture_; }

    // Views.
    std::shared_ptr<ui::View> layerView() const { return layerView_; }
    std::shared_ptr<ui::ImageView> upCurtain() const { return upCurtain_; }
    std::shared_ptr<ui::ImageView> downCurtain() const { return downCurtain_; }
    std::shared_ptr<ui::ImageView> gridImage() const { return gridImage_; }
    std::shared_ptr<ui::ImageView> ivShutterTop() const { return ivShutterTop_; }
    std::shared_ptr<ui::ImageView> ivShutterBottom() const { return ivShutterBottom_; }
    std::shared_ptr<ui::ImageView> indicatorView() const { return indicatorView_; }
    std::shared_ptr<ui::ImageView> timerImage() const { return timerImage_; }
    std::shared_ptr<ui::Label> timerLabel() const { return timerLabel_; }
    std::shared_ptr<ui::ImageView> antiShakeImgView() const { return antiShakeImgView_; }
    std::shared_ptr<ui::Button> closeButton() const { return closeButton_; }
    std::shared_ptr<ui::Button> switchInOutBtn() const { return switchInOutBtn_; }
    std::shared_ptr<ui::Button> flashBtn() const { return flashBtn_; }
    std::shared_ptr<ui::Button> shutterBtn() const { return shutterBtn_; }
    std::shared_ptr<ui::Button> albumBtn() const { return albumBtn_; }
    std::shared_ptr<ui::View> albumButtonView() const { return albumButtonView_; }
    std::shared_ptr<ui::ImageView> albumBtnImageView() const { return albumBtnImageView_; }
    std::shared_ptr<ui::Button> funcBtn() const { return funcBtn_; }
    std::shared_ptr<ui::View> middleMenu() const { return middleMenu_; }
    std::shared_ptr<ui::View> footerView() const { return footerView_; }
    std::shared_ptr<ui::View> funcMenu() const { return funcMenu_; }
    std::shared_ptr<ui::Button> menuGuardBtn() const { return menuGuardBtn_; }
    std::shared_ptr<ui::Label> gridLabel() const { return gridLabel_; }
    std::shared_ptr<ui::Button> gridOffBtn() const { return gridOffBtn_; }
    std::shared_ptr<ui::Button> gridOnBtn() const { return gridOnBtn_; }
    std::shared_ptr<ui::Label> saveLabel() const { return saveLabel_; }
    std::shared_ptr<ui::Button> saveOffBtn() const { return saveOffBtn_; }
    std::shared_ptr<ui::Button> saveOnBtn() const { return saveOnBtn_; }
    std::shared_ptr<ui::Button> timerOffBtn() const { return timerOffBtn_; }
    std::shared_ptr<ui::Button> timer2secBtn() const { return timer2secBtn_; }
    std::shared_ptr<ui::Button> timer5secBtn() const { return timer5secBtn_; }
    std::shared_ptr<ui::Button> timer10secBtn() const { return timer10secBtn_; }
    std::shared_ptr<ui::Label> antiShakeLabel() const { return antiShakeLabel_; }
    std::shared_ptr<ui::Button> antiShakeOffBtn() const { return antiShakeOffBtn_; }
    std::shared_ptr<ui::Button> antiShakeOnBtn() const { return antiShakeOnBtn_; }
    std::shared_ptr<ui::View> savePopup() const { return savePopup_; }
    std::shared_ptr<ui::Label> savePopupLabel() const { return savePopupLabel_; }
    std::shared_ptr<ui::View> antiShakePopup() const { return antiShakePopup_; }
    std::shared_ptr<ui::Label> antiShakePopupLabel() const { return antiShakePopupLabel_; }

  private:
    // The lower curtain's top on 568-point screens and on shorter ones; a blade's height.
    static constexpr double kSquareBottom = 373;
    // funcMenuClose() sends the lower curtain back to this height or the one above, whatever its
    // position before the menu opened.
    static constexpr double kShortSquareBottom = 320;
    // The lower blade closes 0.2 above this height, at 213.8 when the offset is 0.
    static constexpr double kBladeHeight = 214;
    // The storyboard scene's views, at their places on a 568-point screen.
    void loadSceneViews();
    // Animations and timers keep this as a weak_ptr, so a pending one does not hold a closed
    // screen in memory.
    std::shared_ptr<NewCameraViewController> selfPointer() {
        return self<NewCameraViewController>();
    }

    // Set in the constructor and used without null checks.
    std::shared_ptr<CaptureFlow> flow_;

    // Its layer carries the zoom as a scale transform, which is put back to identity when the
    // screen appears.
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewLayer_;
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture_;
    // Kept from 1 to 4 by the pinch handler and set back to 1 on each appearance.
    double effectiveScale_ = 1.0;
    // Without a fixed base the scales of one gesture would pile up: reports of 1.5 and then 1.6
    // would give 2.4 instead of 1.6.
    double beginGestureScale_ = 1.0;
    // From 1 up, opening the menu hides timerImage_ and closing it shows the picture again; at 0
    // both leave it alone.
    std::int32_t timerTime_ = 0;
    // True from the opening tap until the closing fade ends, 0.5 s after funcMenuClose() starts
    // it.
    bool isFuncMenuShown_ = false;
    // Guards tapFuncBtn() only; other ways of closing the menu ignore it.
    bool lockFuncMenu_ = false;
    // Shift in points added to both blades' tops, on closing and on opening.
    std::int32_t shutterOffset_ = 0;
    std::shared_ptr<ui::ImagePickerController> imagePicker_;

    // Its centre is where the focus frame starts on each appearance, and its sides bound touches
    // on shorter screens.
    std::shared_ptr<ui::View> layerView_;
    // Rests with its top at 0; on tall screens its height is the upper limit for touches.
    std::shared_ptr<ui::ImageView> upCurtain_;
    // Its top is the lower limit for touches on every screen size.
    std::shared_ptr<ui::ImageView> downCurtain_;
    std::shared_ptr<ui::ImageView> gridImage_;
    std::shared_ptr<ui::ImageView> ivShutterTop_;
    std::shared_ptr<ui::ImageView> ivShutterBottom_;
    // Its centre doubles as the memory of the last point touched in the preview, used again when a
    // pinch ends or a drag ends outside.
    std::shared_ptr<ui::ImageView> indicatorView_;
    std::shared_ptr<ui::ImageView> timerImage_;
    std::shared_ptr<ui::Label> timerLabel_;
    std::shared_ptr<ui::ImageView> antiShakeImgView_;
    // Its enabled state also decides whether tapCloseBtn() acts.
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::Button> switchInOutBtn_;
    std::shared_ptr<ui::Button> flashBtn_;
    std::shared_ptr<ui::Button> shutterBtn_;
    std::shared_ptr<ui::Button> albumBtn_;
    std::shared_ptr<ui::View> albumButtonView_;
    std::shared_ptr<ui::ImageView> albumBtnImageView_;
    // Stays enabled while the menu is open, as it closes the menu too.
    std::shared_ptr<ui::Button> funcBtn_;
    std::shared_ptr<ui::View> middleMenu_;
    std::shared_ptr<ui::View> footerView_;
    // Faded to alpha 0 before it is hidden, so opening has to set alpha back to 1 as well as
    // unhide it.
    std::shared_ptr<ui::View> funcMenu_;
    // Shown along with the menu and stacked just beneath it, so it does not cover the menu's own
    // buttons.
    std::shared_ptr<ui::Button> menuGuardBtn_;
    std::shared_ptr<ui::Label> gridLabel_;
    std::shared_ptr<ui::Button> gridOffBtn_;
    std::shared_ptr<ui::Button> gridOnBtn_;
    std::shared_ptr<ui::Label> saveLabel_;
    std::shared_ptr<ui::Button> saveOffBtn_;
    std::shared_ptr<ui::Button> saveOnBtn_;
    std::shared_ptr<ui::Button> timerOffBtn_;
    std::shared_ptr<ui::Button> timer2secBtn_;
    std::shared_ptr<ui::Button> timer5secBtn_;
    std::shared_ptr<ui::Button> timer10secBtn_;
    std::shared_ptr<ui::Label> antiShakeLabel_;
    std::shared_ptr<ui::Button> antiShakeOffBtn_;
    std::shared_ptr<ui::Button> antiShakeOnBtn_;
    // Hidden when the menu opens, like antiShakePopup_; closing the menu does not bring either
    // back.
    std::shared_ptr<ui::View> savePopup_;
    std::shared_ptr<ui::Label> savePopupLabel_;
    std::shared_ptr<ui::View> antiShakePopup_;
    std::shared_ptr<ui::Label> antiShakePopupLabel_;
};
