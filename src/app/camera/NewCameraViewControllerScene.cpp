// The camera screen's scene: its views, the layout by screen height, the captions in the
// user's language and the controls that show the camera's settings.

#include <cstdlib>
#include <string>

#include "app/camera/CameraSceneGeometry.h"
#include "app/camera/NewCameraViewController.h"
#include "app/support/LocaleManager.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using camerascene::isTallScreen;
using camerascene::moveTop;
using graphics::Color;
using ui::Rect;

// Geometry of the scene on a 568-point screen.
constexpr double kCurtainTop = 53;  // the upper curtain's height: the square's top
// The lower part fills the screen exactly: 408 plus the 50-point bar plus the 110-point footer is
// 568. Changing one of these means changing the others.
constexpr double kMiddleBarTop = 408;
// This is the difference between a 568-point and a 480-point screen. Lifted by it, the bar starts
// at 320 and the footer ends at 480.
constexpr double kShortScreenLift = 88;
constexpr double kMenuRowHeight = 57;

graphics::Image image(const std::string& name) {
    return graphics::Image::named(name);
}

std::shared_ptr<ui::Button> makeButton(const Rect& frame, const std::string& label) {
    auto button = std::make_shared<ui::Button>(frame);
    // The label is given to accessibility and is not drawn; what is seen on a button comes from
    // its pictures.
    button->setAccessibilityLabel(label);
    return button;
}

std::shared_ptr<ui::Label> makeCaption(const Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextColor(Color::white());
    label->setFont(graphics::Font::boldSystemFont(12));
    // smallerIfLong reads this limit back to decide whether a caption fits, so changing it also
    // changes which captions shrink.
    label->setNumberOfLines(2);
    return label;
}

// A one-time pop-up: a dark bubble with a text, pointing down.
std::shared_ptr<ui::View> makePopup(const Rect& frame, std::shared_ptr<ui::Label>& label) {
    // The view is returned and its label is handed out through the reference, so the text can be
    // set later. The bottom 7 points are left to the arrow: a 210 by 48 pop-up gets a bubble 41
    // high, an arrow at (170, 41) and a label of 194 by 37.
    auto popup = std::make_shared<ui::View>(frame);
    auto bubble = std::make_shared<ui::ImageView>(Rect(0, 0, frame.width(), frame.height() - 7));
    bubble->setImage(image("c_panel_popup_bg.png").resizableImage({8, 8, 8, 8}));
    // The bubble and the label stretch with the pop-up while the arrow keeps its distance from the
    // bottom edge. This is what lets grow change just the outer frame.
    bubble->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                ui::ViewAutoresizingFlexibleHeight);
    popup->addSubview(bubble);
    auto arrow =
        std::make_shared<ui::ImageView>(Rect(frame.width() - 40, frame.height() - 7, 14, 7));
    arrow->setImage(image("c_popup_arrow.png"));
    arrow->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin);
    popup->addSubview(arrow);
    label = std::make_shared<ui::Label>(Rect(8, 2, frame.width() - 16, frame.height() - 11));
    label->setTextColor(Color::white());
    label->setFont(graphics::Font::systemFont(11));
    label->setNumberOfLines(0);
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    popup->addSubview(label);
    popup->setHidden(true);
    // Touches pass through the pop-up to the menu buttons it may cover.
    popup->setUserInteractionEnabled(false);
    return popup;
}

// Grows a view upwards (and wider to the left) keeping its bottom right corner.
// A language's smaller type for a menu caption, taken only by a caption that does not fit its
// place in the menu's own type: the smaller sizes are there for that language's long captions,
// and a short one set smaller than the captions beside it only looks wrong.
void smallerIfLong(ui::Label& caption, double size) {
    // The caption's text, font and line limit must be set before this call, since all three are
    // read here. The text is wrapped at the box's width with no limit on height, so the result
    // tells how much room it really wants.
    const Rect box = caption.bounds();
    const auto needed = graphics::TextLayout::measure(
        caption.text().value_or(""), caption.font(), {box.width(), graphics::TextLayout::unlimited},
        graphics::LineBreakMode::WordWrap, 0);
    // Either test is enough: a 120 by 41 caption shrinks if it needs a third line, or if its two
    // lines are taller than 41 points. The smaller size is not measured again, so it has to be
    // chosen to fit.
    if (needed.totalLines > caption.numberOfLines() || needed.size.height > box.height())
        caption.setFont(graphics::Font::boldSystemFont(size));
}

void grow(ui::View& view, double up, double wider = 0) {
    Rect frame = view.frame();
    // Moving the top up and adding the same amount to the height leaves the bottom edge in place:
    // y 193 and height 48 grown by 40 become 153 and 88, and the bottom stays at 241. The left
    // side works in the same way.
    frame.origin.y -= up;
    frame.size.height += up;
    frame.origin.x -= wider;
    frame.size.width += wider;
    view.setFrame(frame);
}

void setPair(ui::Button& on, ui::Button& off, bool isOn, const std::string& onName,
             const std::string& offName) {
    // One of the two is lit in either state. With the grid off, the names become
    // "c_pane_btn_gridOn_OFF" and "c_pane_btn_gridOff_ON": the first part names the button, the
    // suffix tells whether it is lit.
    on.setBackgroundImage(image(onName + (isOn ? "_ON" : "_OFF")), ui::ControlStateNormal);
    off.setBackgroundImage(image(offName + (isOn ? "_OFF" : "_ON")), ui::ControlStateNormal);
    // The button of the current state takes no touches.
    on.setUserInteractionEnabled(!isOn);
    off.setUserInteractionEnabled(isOn);
}

}  // namespace

// MARK: - Building

void NewCameraViewController::loadSceneViews() {
    // Everything is laid out for the tall screen, and adjustUIToDifferentScreens moves it
    // afterwards for the short one. The order of addSubview is also the stacking order, so moving
    // a block up or down changes what covers what.
    auto root = view();
    root->setBackgroundColor(Color::black());

    layerView_ = std::make_shared<ui::View>(Rect(0, 0, 320, kMiddleBarTop));
    layerView_->setBackgroundColor(Color::black());
    root->addSubview(layerView_);

    gridImage_ = std::make_shared<ui::ImageView>(Rect(0, kCurtainTop, 320, 320));
    gridImage_->setImage(image("c_base_grid"));
    root->addSubview(gridImage_);

    upCurtain_ = std::make_shared<ui::ImageView>(Rect(0, 0, 320, kCurtainTop));
    upCurtain_->setImage(image("c_base_curtain_top"));
    root->addSubview(upCurtain_);
    // The lower curtain runs 40 points past the top of the middle bar. The bar is 50 high and lies
    // above it, so the overlap is hidden and no gap shows between them.
    downCurtain_ = std::make_shared<ui::ImageView>(
        Rect(0, kSquareBottom, 320, kMiddleBarTop - kSquareBottom + 40));
    downCurtain_->setImage(image("c_base_curtain_bottom"));
    root->addSubview(downCurtain_);

    // The picture is centred in the 320-point square: 110 + 100 + 110 across, and the same
    // downwards from the upper curtain's edge.
    timerImage_ = std::make_shared<ui::ImageView>(Rect(110, kCurtainTop + 110, 100, 100));
    timerImage_->setHidden(true);
    layerView_->addSubview(timerImage_);
    antiShakeImgView_ = std::make_shared<ui::ImageView>(Rect(225, kCurtainTop + 8, 32, 32));
    antiShakeImgView_->setImage(image("c_base_icon_antiShake"));
    antiShakeImgView_->setHidden(true);
    layerView_->addSubview(antiShakeImgView_);

    // The top blade ends at kBladeHeight + 0.2 and the bottom one begins at kBladeHeight - 0.2, so
    // they overlap by 0.4 points and leave no bright line where they meet.
    ivShutterTop_ = std::make_shared<ui::ImageView>(Rect(0, 0.2, 320, kBladeHeight));
    ivShutterTop_->setImage(image("c_base_shutter_top"));
    root->addSubview(ivShutterTop_);
    ivShutterBottom_ =
        std::make_shared<ui::ImageView>(Rect(0, kBladeHeight - 0.2, 320, kBladeHeight));
    ivShutterBottom_->setImage(image("c_base_shutter_bottom"));
    root->addSubview(ivShutterBottom_);

    closeButton_ = makeButton(Rect(4, 4, 45, 45), "Close");
    closeButton_->setImage(image("c_base_btn_close"), ui::ControlStateNormal);
    root->addSubview(closeButton_);
    flashBtn_ = makeButton(Rect(137, 4, 45, 45), "Flash");
    root->addSubview(flashBtn_);
    switchInOutBtn_ = makeButton(Rect(271, 4, 45, 45), "Switch camera");
    switchInOutBtn_->setImage(image("c_base_btn_switchCamera"), ui::ControlStateNormal);
    root->addSubview(switchInOutBtn_);

    middleMenu_ = std::make_shared<ui::View>(Rect(0, kMiddleBarTop, 320, 50));
    middleMenu_->setBackgroundColor(Color::rgb255(28, 28, 32));
    root->addSubview(middleMenu_);
    funcBtn_ = makeButton(Rect(268, 3, 44, 44), "Settings");
    funcBtn_->setImage(image("c_base_btn_menu"), ui::ControlStateNormal);
    middleMenu_->addSubview(funcBtn_);

    footerView_ = std::make_shared<ui::View>(Rect(0, kMiddleBarTop + 50, 320, 110));
    footerView_->setBackgroundColor(Color::rgb255(12, 12, 14));
    root->addSubview(footerView_);
    albumButtonView_ = std::make_shared<ui::View>(Rect(24, 25, 60, 60));
    albumButtonView_->layer().setCornerRadius(4);
    albumButtonView_->setClipsToBounds(true);
    footerView_->addSubview(albumButtonView_);
    albumBtnImageView_ = std::make_shared<ui::ImageView>(Rect(2, 2, 56, 56));
    albumBtnImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    albumBtnImageView_->setClipsToBounds(true);
    albumButtonView_->addSubview(albumBtnImageView_);
    // The button is added after the cover and lies above it at the full 60 points, so the whole
    // tile takes the tap. enableAlbumButton relies on this order as well.
    albumBtn_ = makeButton(Rect(0, 0, 60, 60), "Album");
    albumButtonView_->addSubview(albumBtn_);
    shutterBtn_ = makeButton(Rect(120, 15, 80, 80), "Shutter");
    shutterBtn_->setImage(image("c_base_btn_shutter"), ui::ControlStateNormal);
    footerView_->addSubview(shutterBtn_);

    // The guard is added before funcMenu_, so the menu's own buttons stay above it and keep their
    // touches.
    menuGuardBtn_ = makeButton(Rect(0, 0, 320, kMiddleBarTop), "Close settings");
    menuGuardBtn_->setHidden(true);
    root->addSubview(menuGuardBtn_);

    // Four rows of 57 make 228 points, so the menu runs from 180 down to the top of the middle bar
    // at 408. A fifth row needs both factors changed.
    funcMenu_ = std::make_shared<ui::View>(
        Rect(0, kMiddleBarTop - 4 * kMenuRowHeight, 320, 4 * kMenuRowHeight));
    funcMenu_->setBackgroundColor(Color::rgb255(20, 20, 24, 0.92));
    funcMenu_->setHidden(true);
    funcMenu_->setAlpha(0);
    root->addSubview(funcMenu_);
    // Gives the top of a row inside the menu, counted from 0: row(2) is 114.
    auto row = [&](int index) { return index * kMenuRowHeight; };
    gridLabel_ = makeCaption(Rect(12, row(0) + 8, 120, 41));
    gridOffBtn_ = makeButton(Rect(150, row(0) + 12, 72, 34), "Grid off");
    gridOnBtn_ = makeButton(Rect(232, row(0) + 12, 72, 34), "Grid on");
    saveLabel_ = makeCaption(Rect(12, row(1) + 8, 120, 41));
    saveOffBtn_ = makeButton(Rect(150, row(1) + 12, 72, 34), "Auto-save off");
    saveOnBtn_ = makeButton(Rect(232, row(1) + 12, 72, 34), "Auto-save on");
    timerLabel_ = makeCaption(Rect(12, row(2) + 8, 90, 41));
    // The four timer buttons have no picture yet; setTimerViews gives them theirs.
    timerOffBtn_ = makeButton(Rect(104, row(2) + 12, 48, 34), "No timer");
    timer2secBtn_ = makeButton(Rect(154, row(2) + 12, 48, 34), "2-second timer");
    timer5secBtn_ = makeButton(Rect(204, row(2) + 12, 48, 34), "5-second timer");
    timer10secBtn_ = makeButton(Rect(254, row(2) + 12, 48, 34), "10-second timer");
    antiShakeLabel_ = makeCaption(Rect(12, row(3) + 8, 120, 41));
    antiShakeOffBtn_ = makeButton(Rect(150, row(3) + 12, 72, 34), "Anti-shake off");
    antiShakeOnBtn_ = makeButton(Rect(232, row(3) + 12, 72, 34), "Anti-shake on");
    // The scene's own pictures, until the settings set them.
    setPair(*gridOnBtn_, *gridOffBtn_, false, "c_pane_btn_gridOn", "c_pane_btn_gridOff");
    setPair(*saveOnBtn_, *saveOffBtn_, true, "c_pane_btn_photoOn", "c_pane_btn_photoOff");
    setPair(*antiShakeOnBtn_, *antiShakeOffBtn_, false, "c_pane_btn_shakeOn",
            "c_pane_btn_shakeOff");
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{
             gridLabel_, gridOffBtn_, gridOnBtn_, saveLabel_, saveOffBtn_, saveOnBtn_, timerLabel_,
             timerOffBtn_, timer2secBtn_, timer5secBtn_, timer10secBtn_, antiShakeLabel_,
             antiShakeOffBtn_, antiShakeOnBtn_}) {
        funcMenu_->addSubview(view);
    }

    // The pop-up is a child of the root view, so the menu's top is added to the row's. Here that
    // is 180 + 57 - 44 = 193, and with a height of 48 the arrow's tip ends at 241, 4 points into
    // the auto-save row.
    savePopup_ =
        makePopup(Rect(100, funcMenu_->frame().y() + row(1) - 44, 210, 48), savePopupLabel_);
    root->addSubview(savePopup_);
    antiShakePopup_ =
        makePopup(Rect(100, funcMenu_->frame().y() + row(3) - 44, 210, 48), antiShakePopupLabel_);
    root->addSubview(antiShakePopup_);
}

void NewCameraViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The flow is started before anything is built, because later steps ask it for the camera. The
    // views must then exist before initializeButtons uses them, and listenToCamera comes after all
    // of them so that what the camera reports finds a finished screen.
    flow_->start(selfPointer());
    loadSceneViews();
    // The shutter starts switched off and is turned on by enableAllButtons(true), for example at
    // the end of returnToReady.
    shutterBtn_->setEnabled(false);
    initializeButtons();
    buildCameraSubviews();
    flow_->listenToCamera();
    // The swipe from the edge would pop this screen and competes with drags over the preview. The
    // recognizer belongs to the navigation controller, so this setting is not confined to this
    // screen.
    if (auto navigation = navigationController()) {
        if (auto swipe = navigation->interactivePopGestureRecognizer())
            swipe->setEnabled(false);
    }
}

void NewCameraViewController::initializeButtons() {
    // A new button has to be added here too: with exclusive touch on all of them, two fingers
    // cannot press, say, the shutter and the album at once.
    const std::vector<std::shared_ptr<ui::Button>> all = {
        closeButton_,     switchInOutBtn_, shutterBtn_,   albumBtn_,     flashBtn_,
        funcBtn_,         menuGuardBtn_,   gridOffBtn_,   gridOnBtn_,    saveOffBtn_,
        saveOnBtn_,       timerOffBtn_,    timer2secBtn_, timer5secBtn_, timer10secBtn_,
        antiShakeOffBtn_, antiShakeOnBtn_};
    for (const auto& button : all)
        button->setExclusiveTouch(true);
    const unsigned up = ui::ControlEventTouchUpInside;
    closeButton_->addTarget(this, &NewCameraViewController::tapCloseBtn, up);
    funcBtn_->addTarget(this, &NewCameraViewController::tapFuncBtn, up);
    menuGuardBtn_->addTarget(this, &NewCameraViewController::tapMenuGuardBtn, up);
    // What the other buttons change is the flow's to decide.
    CaptureFlow* flow = flow_.get();
    // The buttons are given a plain pointer, which does not keep the flow alive. flow_ must stay
    // the same object for as long as these buttons can be tapped.
    flashBtn_->addTarget(flow, &CaptureFlow::tapFlashBtn, up);
    switchInOutBtn_->addTarget(flow, &CaptureFlow::tapSwitchInOutBtn, up);
    shutterBtn_->addTarget(flow, &CaptureFlow::tapShotBtn, up);
    albumBtn_->addTarget(flow, &CaptureFlow::tapAlbumBtn, up);
    gridOffBtn_->addTarget(flow, &CaptureFlow::tapGridOff, up);
    gridOnBtn_->addTarget(flow, &CaptureFlow::tapGridOn, up);
    saveOffBtn_->addTarget(flow, &CaptureFlow::tapSaveOff, up);
    saveOnBtn_->addTarget(flow, &CaptureFlow::tapSaveOn, up);
    timerOffBtn_->addTarget(flow, &CaptureFlow::tapTimerOffBtn, up);
    timer2secBtn_->addTarget(flow, &CaptureFlow::tapTimer2secBtn, up);
    timer5secBtn_->addTarget(flow, &CaptureFlow::tapTimer5secBtn, up);
    timer10secBtn_->addTarget(flow, &CaptureFlow::tapTimer10secBtn, up);
    antiShakeOffBtn_->addTarget(flow, &CaptureFlow::tapAntiShakeOff, up);
    antiShakeOnBtn_->addTarget(flow, &CaptureFlow::tapAntiShakeOn, up);
}

void NewCameraViewController::buildCameraSubviews() {
    layerView_->setClipsToBounds(true);
    // The layout is settled first, because the preview takes its size from layerView_ and the
    // focus frame takes its centre from it.
    adjustUIToDifferentScreens();
    setupLabels();
    buildPreviewLayer();
    indicatorView_ = std::make_shared<ui::ImageView>(Rect(0, 0, 50, 50));
    indicatorView_->setImage(image("camera_pint_box"));
    // Both views are children of the root, so the centre can be copied without converting
    // coordinates.
    indicatorView_->setCenter(layerView_->center());
    indicatorView_->setBackgroundColor(std::nullopt);
    indicatorView_->setHidden(true);
    view()->addSubview(indicatorView_);
    auto& camera = flow_->camera();
    flashBtn_->setEnabled(camera.hasFlash());
    switchInOutBtn_->setEnabled(camera.hasFrontCamera());
    auto root = view();
    // Each pass brings one view to the front, so a later entry ends up above an earlier one: the
    // blades cover the grid, and the middle bar and footer cover the blades where they reach that
    // far.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{
             flashBtn_, switchInOutBtn_, funcBtn_, gridImage_, ivShutterTop_, ivShutterBottom_,
             middleMenu_, footerView_}) {
        // The settings button sits in the middle bar: it comes forward with it.
        if (view->superviewPointer() == root.get())
            root->bringSubviewToFront(view);
    }
    showSettings();
    setTimerViews();
    antiShakeImgView_->setHidden(!camera.isAntiShakeModeOn());
    // The guidance pop-up is asked for just where the mode exists. Otherwise the caption and both
    // buttons are switched off but stay in the menu, so the rows keep their places.
    if (camera.supportAntiShakeMode()) {
        antiShakeLabel_->setEnabled(true);
        flow_->showPopupGuidance(kShakePopupKey);
    } else {
        antiShakeLabel_->setEnabled(false);
        antiShakeOffBtn_->setEnabled(false);
        antiShakeOnBtn_->setEnabled(false);
    }

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &NewCameraViewController::didTapGesture);
    // The tap is recognised on the whole view, buttons included. Without this line a recognised
    // tap would cancel the touch, and the button under the finger would not fire.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>();
    // The long press and the pan share one handler. The press is watched over the whole view, the
    // pan just over layerView_.
    longPress->addTarget(this, &NewCameraViewController::dragEventHandler);
    view()->addGestureRecognizer(longPress);

    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->setMinimumNumberOfTouches(1);
    // One finger at most, so that two-finger movement is left to the pinch on the same view.
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(this, &NewCameraViewController::dragEventHandler);
    layerView_->addGestureRecognizer(pan);

    pinchGesture_ = std::make_shared<ui::PinchGestureRecognizer>();
    pinchGesture_->setDelegate(selfPointer());
    pinchGesture_->addTarget(this, &NewCameraViewController::handlePinchGesture);
    layerView_->addGestureRecognizer(pinchGesture_);
}

void NewCameraViewController::adjustUIToDifferentScreens() {
    if (isTallScreen()) {
        // The tall layout is the one the views were built with, so just the curtains are put at
        // their places and the rest stays as it is.
        moveTop(*upCurtain_, 0);
        moveTop(*downCurtain_, kSquareBottom);
        return;
    }
    const Rect preview = layerView_->frame();
    // With the upper curtain hidden on a short screen the square begins at the top of the preview,
    // so the grid moves up to match it.
    gridImage_->setFrame(Rect(preview.x(), preview.y(), 320, 320));
    // The bar has not been moved yet, so the height is 408 - 88 = 320, a square. Run after the
    // bar's own move, this line would take off the 88 twice and give 232.
    layerView_->setFrame(
        Rect(preview.x(), preview.y(), 320, middleMenu_->frame().y() - kShortScreenLift));
    moveTop(*downCurtain_, kShortSquareBottom);
    upCurtain_->setHidden(true);
    downCurtain_->setHidden(false);
    // The offset is kept in a member so that both blades are placed from the same number; the
    // bottom one starts exactly where the top one ends.
    shutterOffset_ = -48;
    moveTop(*ivShutterTop_, shutterOffset_);
    moveTop(*ivShutterBottom_, shutterOffset_ + kBladeHeight);
    moveTop(*middleMenu_, middleMenu_->frame().y() - kShortScreenLift);
    moveTop(*footerView_, footerView_->frame().y() - kShortScreenLift);
    // The same 88 points as the bar: the menu's top goes from 180 to 92, and its bottom at 320
    // still meets the bar.
    moveTop(*funcMenu_, funcMenu_->frame().y() - (68 + 20));
    moveTop(*antiShakeImgView_, 0);
    // The timer picture is a child of layerView_, so its centre is taken from the bounds, here
    // (160, 160), and not from the frame. This has to follow the resizing above.
    const Rect bounds = layerView_->bounds();
    timerImage_->setCenter({bounds.width() / 2, bounds.height() / 2});
}

void NewCameraViewController::setupLabels() {
    // All texts are set before the language branches, because smallerIfLong measures the text the
    // caption holds at that moment.
    saveLabel_->setText(foundation::localizedString("SETTING_MENU_SAVE_NEW"));
    antiShakeLabel_->setText(foundation::localizedString("CAMERA_MENU_SHAKE_NEW"));
    gridLabel_->setText(foundation::localizedString("CAMERA_MENU_GRID_NEW"));
    timerLabel_->setText(foundation::localizedString("CAMERA_MENU_SELFTIMER"));
    antiShakePopupLabel_->setText(foundation::localizedString("CAMERA_MENU_POPUP_SHAKE"));
    savePopupLabel_->setText(foundation::localizedString("CAMERA_MENU_POPUP_SAVE"));
    // Longer captions get smaller type and taller pop-ups.
    if (LocaleManager::isLocaleEN()) {
        // Sizes and growth are chosen per language. A language with no branch here keeps the
        // 12-point captions and the pop-ups at their built height.
        smallerIfLong(*antiShakeLabel_, 6.5);
        smallerIfLong(*saveLabel_, 7);
        grow(*antiShakePopup_, 40);
        grow(*savePopup_, 40);
    } else if (LocaleManager::isLocaleFR()) {
        smallerIfLong(*gridLabel_, 8);
        smallerIfLong(*antiShakeLabel_, 8);
        smallerIfLong(*timerLabel_, 9);
        grow(*antiShakePopup_, 40);
        grow(*savePopup_, 50);
        // strtod reads the leading number and stops at the second dot, so "6.1.3" gives 6.1 and
        // counts as older, while "10.2" gives 10.2 and does not. Comparing the strings would put
        // "10.2" before "7.0".
        const bool older = std::strtod(LRVUtilities::systemVersionString().c_str(), nullptr) < 7.0;
        smallerIfLong(*saveLabel_, older ? 7.5 : 8);
    } else if (LocaleManager::isLocaleKR()) {
        grow(*antiShakePopup_, 20);
        // The Korean save pop-up also widens by 5 points to the left: x goes from 100 to 95 and
        // the width from 210 to 215.
        grow(*savePopup_, 20, 5);
    }
}

void NewCameraViewController::buildPreviewLayer() {
    const Rect bounds = layerView_->bounds();
    previewLayer_ = flow_->camera().previewWithFrame(Rect(0, 0, bounds.width(), bounds.height()));
    // The camera hands over its own preview view, which may still sit in another parent. It is
    // moved just when needed, and to index 0, so that the timer picture and the anti-shake icon
    // stay above it.
    if (previewLayer_->superviewPointer() != layerView_.get()) {
        previewLayer_->removeFromSuperview();
        layerView_->insertSubview(previewLayer_, 0);
    }
}

// MARK: - Control state

void NewCameraViewController::showSettings() {
    // The order follows the camera's flash mode, which is used as the index: 0 off, 1 on, 2
    // automatic.
    static const char* const kImages[] = {"c_base_btn_offFlash", "c_base_btn_onFlash",
                                          "c_base_btn_autoFlash"};
    auto& camera = flow_->camera();
    const auto mode = camera.flashMode();
    // A mode outside 0 to 2 gives an empty picture instead of reading past the table.
    flashBtn_->setImage(mode >= 0 && mode <= 2 ? image(kImages[mode]) : graphics::Image(),
                        ui::ControlStateNormal);
    // The states are read from the camera on each call and not kept here, so calling this again
    // after a change is enough to bring the controls up to date.
    const bool grid = camera.isGridModeOn();
    gridImage_->setHidden(!grid);
    setPair(*gridOnBtn_, *gridOffBtn_, grid, "c_pane_btn_gridOn", "c_pane_btn_gridOff");
    setPair(*saveOnBtn_, *saveOffBtn_, camera.isSaveModeOn(), "c_pane_btn_photoOn",
            "c_pane_btn_photoOff");
    // Without a gyroscope the anti-shake pair keeps the scene's pictures, switched off.
    if (camera.supportAntiShakeMode()) {
        setPair(*antiShakeOnBtn_, *antiShakeOffBtn_, camera.isAntiShakeModeOn(),
                "c_pane_btn_shakeOn", "c_pane_btn_shakeOff");
    }
}

void NewCameraViewController::setTimerViews() {
    timerTime_ = flow_->camera().timerSeconds();
    // Below one second means no timer, so there is no picture to show.
    if (timerTime_ < 1) {
        timerImage_->setHidden(true);
    } else {
        timerImage_->setImage(image(foundation::format("c_timer_%02ld.png", long(timerTime_))));
        // A countdown fades this same view to alpha 0, so its strength is restored here.
        timerImage_->setAlpha(0.5);
        timerImage_->superviewPointer()->bringSubviewToFront(timerImage_);
        // While the settings menu is open the picture stays hidden, so this has to be called again
        // after the menu closes for it to appear.
        timerImage_->setHidden(isFuncMenuShown_);
    }
    // The digits in the timer names are places in the row, not seconds: "timer02" is the 5-second
    // button. One button is lit when its seconds equal timerTime_; a value such as 3 would light
    // none.
    const struct {
        std::shared_ptr<ui::Button> button;
        std::int32_t seconds;
        const char* name;
    } buttons[] = {{timerOffBtn_, 0, "c_pane_btn_timerOff"},
                   {timer2secBtn_, 2, "c_pane_btn_timer01"},
                   {timer5secBtn_, 5, "c_pane_btn_timer02"},
                   {timer10secBtn_, 10, "c_pane_btn_timer03"}};
    for (const auto& entry : buttons) {
        entry.button->setBackgroundImage(
            image(std::string(entry.name) + (entry.seconds == timerTime_ ? "_ON" : "_OFF")),
            ui::ControlStateNormal);
    }
}

void NewCameraViewController::enableAllButtons(bool enabled) {
    enableAlbumButton(enabled);
    closeButton_->setEnabled(enabled);
    switchInOutBtn_->setEnabled(enabled);
    funcBtn_->setEnabled(enabled);
    shutterBtn_->setEnabled(enabled);
    flashBtn_->setEnabled(enabled);
    // The buttons were switched on above without regard to the hardware, so these two are
    // corrected afterwards. When everything is being switched off there is nothing to correct.
    if (enabled) {
        flashBtn_->setEnabled(flow_->camera().hasFlash());
        // Without a front camera there is nothing to switch to: the button stays off.
        switchInOutBtn_->setEnabled(flow_->camera().hasFrontCamera());
    }
}

void NewCameraViewController::enableAlbumButton(bool enabled) {
    albumBtn_->setEnabled(enabled);
    // The button lies over the album cover, so a black background hides the cover while the button
    // is off, and clearing it lets the cover show through again.
    albumBtn_->setBackgroundColor(enabled ? std::nullopt : std::optional(Color::black()));
}
