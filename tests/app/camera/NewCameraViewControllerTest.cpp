/*
 * Drives the camera screen from the outside, as a person would: taps, pinches and drags go to the
 * window, a simulated clock moves animations and timers on, and a scripted camera delivers frames
 * and stills. The fixture builds the scene from its storyboard, and the tests then read the
 * screen's views, the shared camera, the stored preferences and the recorded event stamps. Photos
 * follow the path from shutter or album to the editor, where their pixels are checked. State
 * shared between screens lives in singletons, so preferences and configuration are set before the
 * scene opens, and a restart is played by resetting those singletons.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/camera/CameraPorts.h"
#include "app/camera/CameraRollFlow.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/CameraTestSupport.h"
#include "app/camera/LRVCamera.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/camera/LRVOrientationManager.h"
#include "app/camera/NewCameraViewController.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/shell/CameraPortAdapters.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ImagePickerPhotoCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WheelGesture.h"
#include "support/PhotoFixtures.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using Screen = NewCameraViewController;

// Holds one camera scene at a time. SetUp() installs a single camera, open() builds the scene and
// replaces the navigation and screen pointers, so a test can call it again to play a second run of
// the application. The pointers stay null until open() has run.
class NewCameraViewControllerTest : public cameratest::CameraFixture {
  protected:
    // The picker's album of the camera's own photos, opened from its list as a person opens it
    // (once opened, the picker opens on it again).
    bool openCameraRoll(const std::shared_ptr<ui::ImagePickerController>& picker) {
        // Kept as an optional so that it compares directly with the picker's open album, which may
        // be none. The list is tapped just when another album, or none, is open; tapping first
        // regardless would fail when the picker has reopened on this one.
        const std::optional<std::string> roll(media::PhotoLibrary::kSavedPhotosName);
        if (picker->openAlbumName() != roll && !tapOn(*roll))
            return false;
        return picker->openAlbumName() == roll;
    }
    void SetUp() override {
        CameraFixture::SetUp();
        auto installed = install();
        device = installed.first;
        source = installed.second;
        // The preview takes fifteen frames a simulated second, each copied and turned upright:
        // a small frame (of the sensor's shape) keeps that cheap where nothing looks at its
        // pixels. The screenshots switch to the sensor's full size before their last wait,
        // so that the frames they show are full-size ones (showFullSizePreview()).
        source->setFrame(cameratest::sensorFrame(64, 48));
    }
    void showFullSizePreview() {
        // Built once and then reused by the later screenshot tests in the same process. It has to
        // be set before the last wait of a test, because the change reaches the screen with the
        // next frames the preview takes.
        static const graphics::Image full = cameratest::sensorFrame();
        source->setFrame(full);
    }
    void TearDown() override {
        // The screen is shared by the whole process, so the height of 480 set by the short-screen
        // test has to be put back, or the tests after it would lay out for the wrong phone.
        ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
        CameraFixture::TearDown();
    }

    // The camera scene in the window, shown and settled.
    void open() {
        // The scenes are registered before the storyboard is looked up, since the identifier below
        // is resolved through them. The half second at the end lets the appearance settle and
        // counts towards what tests time from the opening, such as the four seconds of a pop-up.
        // The ASSERT lines leave this helper only, which is also why it returns void.
        CameraScenes::registerScenes(CameraPortAdapters::make());
        auto storyboard = ui::Storyboard::storyboardWithName("CameraStoryboard");
        ASSERT_TRUE(storyboard);
        navigation = std::dynamic_pointer_cast<LRVCameraNavigationController>(
            storyboard->instantiateViewControllerWithIdentifier("NewCameraGateway"));
        ASSERT_TRUE(navigation);
        screen = std::dynamic_pointer_cast<Screen>(navigation->topViewController());
        ASSERT_TRUE(screen);
        window->setRootViewController(navigation);
        advance(0.5);
    }
    LRVCamera& camera() { return LRVCamera::sharedCamera(); }
    auto& defaults() { return foundation::UserDefaults::standard(); }
    std::shared_ptr<KVTCustomAlertView> alert() { return KVTCustomAlertView::currentAlertView(); }
    // Presses the alert's only button and lets it close.
    void pressAlertButton() {
        // The first wait lets the alert finish coming in before the button is looked for, the
        // second lets it go, so that alert() is empty again for the next check.
        advance(0.5);
        ASSERT_TRUE(tapOn(foundation::localizedString("ALERT_BUTTON_OK")));
        advance(0.5);
    }
    std::size_t countStamps(const std::string& code) {
        // Takes a fresh copy of all the stamps recorded so far, so the result is a running total:
        // a test that repeats an action expects the sum, not the last step alone.
        const auto all = uikittest::stamps();
        return std::size_t(std::count_if(all.begin(), all.end(), [&](const auto& s) {
            return s.name == uikittest::eventName(code);
        }));
    }
    std::shared_ptr<NewMainViewController> editor() {
        // Gives null while any other controller is on top. That lets tests wait for the push with
        // runUntil() and tell from the same call that the editor has arrived.
        return std::dynamic_pointer_cast<NewMainViewController>(navigation->topViewController());
    }

    std::shared_ptr<media::CaptureDevice> device;
    std::shared_ptr<testsupport::ScriptedCamera> source;
    std::shared_ptr<LRVCameraNavigationController> navigation;
    std::shared_ptr<Screen> screen;
};

TEST_F(NewCameraViewControllerTest, ComingOnScreenStartsEverythingInOrder) {
    open();
    EXPECT_EQ(camera().delegate(), screen->flow());
    EXPECT_EQ(LRVAlbumLibraryManager::sharedManager().delegate(), screen->flow());
    EXPECT_TRUE(camera().isReady());
    EXPECT_TRUE(LRVOrientationManager::sharedManager().motionManager());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_EQ(screen->previewLayer()->superview(), screen->layerView());
    EXPECT_EQ(screen->previewLayer()->frame(), ui::Rect(0, 0, 320, 408));
    EXPECT_GT(screen->previewLayer()->framesShown(), 0u);
    EXPECT_DOUBLE_EQ(screen->effectiveScale(), 1.0);
    // The blades are open, the focus frame shows in the middle of the preview.
    EXPECT_DOUBLE_EQ(screen->ivShutterTop()->frame().y(), 0.2 - 214);
    EXPECT_DOUBLE_EQ(screen->ivShutterBottom()->frame().y(), 213.8 + 214 + 50);
    EXPECT_FALSE(screen->indicatorView()->isHidden());
    EXPECT_EQ(screen->indicatorView()->center(), screen->layerView()->center());
    EXPECT_TRUE(screen->shutterBtn()->isEnabled());
    EXPECT_TRUE(screen->closeButton()->isExclusiveTouch());
    EXPECT_TRUE(screen->timer10secBtn()->isExclusiveTouch());
    EXPECT_EQ(countStamps("6010"), 1u);
    // Tall screens: the curtains frame the square from 53 to 373.
    EXPECT_DOUBLE_EQ(screen->upCurtain()->frame().y(), 0);
    EXPECT_DOUBLE_EQ(screen->downCurtain()->frame().y(), 373);
    EXPECT_EQ(screen->shutterOffset(), 0);
    // No album photo yet: the empty cover.
    EXPECT_EQ(screen->albumBtnImageView()->image(),
              graphics::Image::named("c_base_btn_cameraRoll_noPhoto.png"));
}

TEST_F(NewCameraViewControllerTest, ShortScreensMoveTheBarsUpAndHideTheUpperCurtain) {
    // Both the screen and the window must shrink before the scene opens, because the layout for
    // short screens is chosen while the scene is set up.
    ui::Screen::mainScreen().setBounds({0, 0, 320, 480});
    window->setFrame({0, 0, 320, 480});
    open();
    EXPECT_EQ(screen->gridImage()->frame(), ui::Rect(0, 0, 320, 320));
    EXPECT_EQ(screen->layerView()->frame(), ui::Rect(0, 0, 320, 320));
    EXPECT_TRUE(screen->upCurtain()->isHidden());
    EXPECT_DOUBLE_EQ(screen->downCurtain()->frame().y(), 320);
    EXPECT_EQ(screen->shutterOffset(), -48);
    EXPECT_DOUBLE_EQ(screen->middleMenu()->frame().y(), 320);
    EXPECT_DOUBLE_EQ(screen->footerView()->frame().y(), 370);
    EXPECT_DOUBLE_EQ(screen->antiShakeImgView()->frame().y(), 0);
    EXPECT_EQ(screen->timerImage()->center(), (ui::Point{160, 160}));
    screen->setShutterClose();
    // The closed blades follow the shutter offset: 0.2 - 48 is -47.8 for the upper one, and 213.8
    // - 48 is 165.8 for the lower one.
    EXPECT_DOUBLE_EQ(screen->ivShutterTop()->frame().y(), -47.8);
    EXPECT_DOUBLE_EQ(screen->ivShutterBottom()->frame().y(), -48 + 214 - 0.2);
    // The preview spans the width up to the lower curtain.
    EXPECT_TRUE(screen->isInCameraPreview({0, 320}));
    EXPECT_TRUE(screen->isInCameraPreview({320, 10}));
    EXPECT_FALSE(screen->isInCameraPreview({160, 320.5}));
}

TEST_F(NewCameraViewControllerTest, FlashTapsCycleAndAnOddStoredModeShowsNoImage) {
    open();
    auto imageFor = [](const char* name) { return graphics::Image::named(name); };
    EXPECT_EQ(camera().flashMode(), 2);
    // The camera starts at mode 2, so the first tap wraps round to 0 and the three taps show modes
    // 0, 1 and 2. The loop index is therefore the expected mode as well.
    const char* expected[] = {"c_base_btn_offFlash", "c_base_btn_onFlash", "c_base_btn_autoFlash"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tapOn("Flash"));
        EXPECT_EQ(camera().flashMode(), i);
        EXPECT_EQ(screen->flashBtn()->imageForState(ui::ControlStateNormal), imageFor(expected[i]));
    }
    EXPECT_EQ(countStamps("4070"), 3u);
    // Mode 5 has no picture of its own. The button goes blank once showSettings() has redrawn it,
    // and the next tap takes the mode back to 0 instead of counting on to 6.
    camera().setFlashMode(5);
    screen->showSettings();
    EXPECT_TRUE(screen->flashBtn()->imageForState(ui::ControlStateNormal).empty());
    ASSERT_TRUE(tapOn("Flash"));
    EXPECT_EQ(camera().flashMode(), 0);
}

TEST_F(NewCameraViewControllerTest, TheMenuOpensOnceInHalfASecondAndClosesWithItsAnimation) {
    open();
    ASSERT_TRUE(tapOn("Settings"));
    EXPECT_TRUE(screen->isFuncMenuShown());
    EXPECT_TRUE(screen->lockFuncMenu());
    EXPECT_FALSE(screen->funcMenu()->isHidden());
    EXPECT_FALSE(screen->menuGuardBtn()->isHidden());
    EXPECT_FALSE(screen->shutterBtn()->isEnabled());
    EXPECT_TRUE(screen->funcBtn()->isEnabled());
    EXPECT_DOUBLE_EQ(screen->upCurtain()->frame().y(), -53);
    EXPECT_TRUE(screen->indicatorView()->isHidden());
    // With the menu open no touch focuses.
    EXPECT_FALSE(screen->isInCameraPreview({160, 200}));

    // The tap at 0.3 s falls within the lock and is lost; the further 0.2 s complete the half
    // second and release it. The lock keeps a double tap from opening the menu and closing it at
    // once.
    advance(0.3);
    ASSERT_TRUE(tapOn("Settings"));
    EXPECT_TRUE(screen->isFuncMenuShown()) << "a tap within 0.5 s is dropped";
    advance(0.2);
    EXPECT_FALSE(screen->lockFuncMenu());
    ASSERT_TRUE(tapOn("Settings"));
    EXPECT_TRUE(screen->isFuncMenuShown()) << "closing takes the fade";
    advance(0.5);
    EXPECT_FALSE(screen->isFuncMenuShown());
    EXPECT_TRUE(screen->funcMenu()->isHidden());
    EXPECT_TRUE(screen->shutterBtn()->isEnabled());
    EXPECT_DOUBLE_EQ(screen->upCurtain()->frame().y(), 0);
    // Three taps were made but two are stamped: the one dropped by the lock leaves no trace in the
    // statistics.
    EXPECT_EQ(countStamps("4110"), 2u);
}

TEST_F(NewCameraViewControllerTest, SettingsRowsStoreTheirValuesAndShowTheirPairs) {
    open();
    ASSERT_TRUE(tapOn("Settings"));
    advance(0.5);
    ASSERT_TRUE(tapOn("Grid on"));
    EXPECT_TRUE(camera().isGridModeOn());
    EXPECT_FALSE(screen->gridImage()->isHidden());
    EXPECT_EQ(screen->gridOnBtn()->backgroundImageForState(ui::ControlStateNormal),
              graphics::Image::named("c_pane_btn_gridOn_ON"));
    // The button of the current choice takes no touches while its partner does, so choosing the
    // same value twice does nothing.
    EXPECT_FALSE(screen->gridOnBtn()->isUserInteractionEnabled());
    EXPECT_TRUE(screen->gridOffBtn()->isUserInteractionEnabled());
    ASSERT_TRUE(tapOn("5-second timer"));
    EXPECT_EQ(camera().timerSeconds(), 5);
    EXPECT_EQ(screen->timerTime(), 5);
    EXPECT_EQ(screen->timer5secBtn()->backgroundImageForState(ui::ControlStateNormal),
              graphics::Image::named("c_pane_btn_timer02_ON"));
    EXPECT_EQ(screen->timerOffBtn()->backgroundImageForState(ui::ControlStateNormal),
              graphics::Image::named("c_pane_btn_timerOff_OFF"));
    // The countdown number waits for the menu to close: a tap on the guard above the menu.
    EXPECT_TRUE(screen->timerImage()->isHidden());
    // The point lies above the menu, where the guard button catches the touch. It closes the menu
    // and doesn't reach the preview as a request to focus.
    window->tap({160, 100});
    advance(0.6);
    EXPECT_FALSE(screen->timerImage()->isHidden());
    EXPECT_EQ(screen->timerImage()->image(), graphics::Image::named("c_timer_05.png"));
    EXPECT_DOUBLE_EQ(screen->timerImage()->alpha(), 0.5);
    // Without a gyroscope the anti-shake row is off.
    EXPECT_FALSE(screen->antiShakeOnBtn()->isEnabled());
    EXPECT_FALSE(screen->antiShakeLabel()->isEnabled());
}

// The menu's captions share its type where they fit their places: the smaller sizes English
// and French set for their long captions are not taken by short ones.
class NewCameraViewControllerCaptionsTest : public NewCameraViewControllerTest,
                                            public ::testing::WithParamInterface<const char*> {};

TEST_P(NewCameraViewControllerCaptionsTest, TheMenuCaptionsShareOneTypeWhereTheyFit) {
    // The language has to be in place before the scene opens, as the captions get their text and
    // their type while it is built.
    foundation::Config::shared().set("languages", Json::array({GetParam()}));
    open();
    for (const auto& caption : {screen->gridLabel(), screen->saveLabel(), screen->timerLabel(),
                                screen->antiShakeLabel()}) {
        SCOPED_TRACE(caption->text().value_or(""));
        EXPECT_EQ(caption->font(), graphics::Font::boldSystemFont(12));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NewCameraViewControllerCaptionsTest,
                         ::testing::Values("en", "fr", "ja"));

TEST_F(NewCameraViewControllerTest, ThePopUpsShowOnceAndFadeAfterFourSeconds) {
    gyroscope({cameratest::steady()});
    open();
    // The anti-shake pop-up comes with the first set-up on a phone with a gyroscope.
    EXPECT_FALSE(screen->antiShakePopup()->isHidden());
    EXPECT_EQ(screen->popupGuidanceStr(), std::optional<std::string>(Screen::kShakePopupKey));
    // The key is stored as its own value, and its presence is what marks the pop-up as shown. The
    // same string tells the screen which pop-up is up at the moment, and that one is cleared after
    // the fade.
    EXPECT_EQ(defaults().objectForKey(Screen::kShakePopupKey), Json(Screen::kShakePopupKey));
    advance(3.5);  // four seconds after it showed (the scene took 0.5 s to settle)
    EXPECT_FALSE(screen->antiShakePopup()->isHidden()) << "then fades for 0.3 s";
    advance(0.3);
    EXPECT_TRUE(screen->antiShakePopup()->isHidden());
    EXPECT_FALSE(screen->popupGuidanceStr());

    // Auto-save off shows its pop-up on the first tap only, never without a sender.
    screen->flow()->tapSaveOff(nullptr);
    EXPECT_TRUE(screen->savePopup()->isHidden());
    EXPECT_FALSE(defaults().objectForKey(Screen::kSavePopupKey));
    camera().setIsSaveModeOn(true);
    screen->showSettings();
    ASSERT_TRUE(tapOn("Settings"));
    advance(0.5);
    ASSERT_TRUE(tapOn("Auto-save off"));
    EXPECT_FALSE(camera().isSaveModeOn());
    EXPECT_FALSE(screen->savePopup()->isHidden());
    ASSERT_TRUE(tapOn("Auto-save on"));
    advance(0.3);
    EXPECT_TRUE(screen->savePopup()->isHidden());
    // The second tap on this row within the same run: the key was stored with the first one, so
    // the pop-up stays hidden.
    ASSERT_TRUE(tapOn("Auto-save off"));
    EXPECT_TRUE(screen->savePopup()->isHidden());

    // A new screen in a later run, with the preferences read back from disk, shows neither.
    foundation::Shared<LRVCamera>::reset();
    foundation::UserDefaults::resetStandard();
    open();
    EXPECT_TRUE(screen->antiShakePopup()->isHidden());
    screen->flow()->tapSaveOn(nullptr);
    ASSERT_TRUE(tapOn("Settings"));
    advance(0.5);
    ASSERT_TRUE(tapOn("Auto-save off"));
    EXPECT_TRUE(screen->savePopup()->isHidden());
}

TEST_F(NewCameraViewControllerTest, TheFrontBackButtonWaitsForAdjustmentsAndFollowsTheFlash) {
    open();
    EXPECT_FALSE(screen->switchInOutBtn()->isEnabled()) << "one camera: nothing to switch to";
    // The first screen is told it has left before the window lets go of it and the camera is
    // reset. Otherwise it would still be attached to the shared camera when the pair of devices is
    // installed.
    screen->viewDidDisappear(false);
    window->setRootViewController(root);
    foundation::Shared<LRVCamera>::reset();

    auto [back, front] = installPair(/*frontHasFlash=*/false);
    // Mode 1 is stored before the scene opens, so the back camera starts with its flash on. The
    // front camera has no flash and shows the off picture, and switching back brings the on
    // picture again: the stored mode survives the detour.
    defaults().setInteger(1, LRVCamera::kFlashModeKey);
    open();
    ASSERT_TRUE(screen->switchInOutBtn()->isEnabled());
    EXPECT_TRUE(screen->flashBtn()->isEnabled());
    // The device adjusting by itself holds the switch back too.
    back->reportAdjusting(media::AdjustingProperty::Exposure, true);
    // The tap itself lands, so tapOn() succeeds, but the switch is refused while the device
    // reports that it is adjusting. The same tap works as soon as the report is withdrawn.
    ASSERT_TRUE(tapOn("Switch camera"));
    EXPECT_FALSE(camera().isFrontCamera());
    back->reportAdjusting(media::AdjustingProperty::Exposure, false);
    ASSERT_TRUE(tapOn("Switch camera"));
    EXPECT_TRUE(camera().isFrontCamera());
    EXPECT_EQ(camera().device(), front);
    EXPECT_FALSE(screen->flashBtn()->isEnabled());
    EXPECT_EQ(screen->flashBtn()->imageForState(ui::ControlStateNormal),
              graphics::Image::named("c_base_btn_offFlash"));
    ASSERT_TRUE(tapOn("Switch camera"));
    EXPECT_FALSE(camera().isFrontCamera());
    EXPECT_TRUE(screen->flashBtn()->isEnabled());
    EXPECT_EQ(screen->flashBtn()->imageForState(ui::ControlStateNormal),
              graphics::Image::named("c_base_btn_onFlash"));
}

TEST_F(NewCameraViewControllerTest, TapsFocusInsideThePreviewOnly) {
    open();
    // On the lower curtain's top edge: focused there.
    window->tap({80, 373});
    EXPECT_EQ(screen->indicatorView()->center(), (ui::Point{80, 373}));
    // The sensor lies on its side in an upright phone. Its x runs down the screen's height and its
    // y runs from right to left across the width, so the tap at (80, 373) becomes 373 / 568, about
    // 0.657, and 1 - 80 / 320, which is 0.75.
    EXPECT_EQ(device->focusPointOfInterest(),
              (media::PointOfInterest{373.0 / 568, 1 - 80.0 / 320}));
    EXPECT_TRUE(camera().adjustingFocus());
    // Below it: nothing moves.
    window->tap({80, 390});
    EXPECT_EQ(screen->indicatorView()->center(), (ui::Point{80, 373}));
    EXPECT_EQ(screen->pointOfInterestFromPoint({160, 284}), (ui::Point{0.5, 0.5}));
    // A pan that ends outside the preview focuses where the frame stands.
    window->drag({200, 200}, {200, 300}, 5);
    EXPECT_EQ(screen->indicatorView()->center(), (ui::Point{200, 300}));
    // The frame follows the finger while it is inside (the last step inside is at 360).
    window->drag({200, 300}, {200, 450}, 5);
    EXPECT_EQ(screen->indicatorView()->center(), (ui::Point{200, 360}));
    EXPECT_EQ(device->focusPointOfInterest(),
              (media::PointOfInterest{360.0 / 568, 1 - 200.0 / 320}));
}

TEST_F(NewCameraViewControllerTest, APinchZoomsThePreviewBetweenOneAndFour) {
    open();
    // Two fingers placed evenly about x = 160, given as their distance from the middle. Both go
    // down before either moves, so the ratio to / from is the scale of the whole gesture.
    auto pinch = [&](double from, double to) {
        window->touch(ui::TouchPhase::Began, {160 - from, 200}, 0);
        window->touch(ui::TouchPhase::Began, {160 + from, 200}, 1);
        window->touch(ui::TouchPhase::Moved, {160 - to, 200}, 0);
        window->touch(ui::TouchPhase::Moved, {160 + to, 200}, 1);
        window->touch(ui::TouchPhase::Ended, {160 - to, 200}, 0);
        window->touch(ui::TouchPhase::Ended, {160 + to, 200}, 1);
    };
    pinch(20, 40);
    EXPECT_NEAR(screen->effectiveScale(), 2, 1e-9);
    EXPECT_NEAR(screen->previewLayer()->layer().affineTransform().a, 2, 1e-9);
    pinch(40, 60);  // from the current zoom: 2 × 1.5
    EXPECT_NEAR(screen->effectiveScale(), 3, 1e-9);
    // The fingers ask for six times the current zoom of 3, which is 18 and is held at 4. The next
    // pinch asks for a tenth of 4, which is 0.4 and is held at 1.
    pinch(20, 120);
    EXPECT_NEAR(screen->effectiveScale(), 4, 1e-9);
    pinch(100, 10);
    EXPECT_NEAR(screen->effectiveScale(), 1, 1e-9);
    EXPECT_NEAR(screen->previewLayer()->layer().affineTransform().d, 1, 1e-9);
}

TEST_F(NewCameraViewControllerTest, CtrlAndTheWheelZoomThePreviewAsAPinchDoes) {
    open();
    ui::WheelGesture wheel(window);
    const double step = ui::WheelGesture::kScalePerNotch;
    struct Case {
        int notches;  // away from the user when positive, one gesture
        double zoom;
    };
    // The cases build on one another, so their order matters. After 1 and 3 notches the zoom is
    // the step to the fourth power, and two notches back leave its square. The last two go far
    // enough to reach either limit from where the previous case ended.
    const Case cases[] = {
        {1, step},         {3, std::pow(step, 4)},  // from the current zoom
        {-2, step * step}, {30, 4},                 // held at four
        {-40, 1},                                   // and at one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notches);
        for (int i = 0; i < std::abs(c.notches); ++i)
            wheel.turn(ui::WheelGesture::Kind::Pinch, {160, 200}, c.notches > 0 ? 1 : -1);
        EXPECT_NEAR(screen->effectiveScale(), c.zoom, 1e-9);
        // Ends the gesture, so that the next case starts from the zoom reached here. Without it
        // the turns of all cases would add up as one gesture.
        wheel.end();
        EXPECT_NEAR(screen->previewLayer()->layer().affineTransform().a, c.zoom, 1e-9);
    }
}

TEST_F(NewCameraViewControllerTest, TheShutterPushesTheEditorWithTheSquarePhotoAndSavesIt) {
    source->queueStill(cameratest::sensorShot());
    open();
    ASSERT_TRUE(tapOn("Shutter"));
    // The button is disabled at once, before the still arrives, so a second tap can't start
    // another shot while the first is under way.
    EXPECT_FALSE(screen->shutterBtn()->isEnabled());
    ASSERT_TRUE(runUntil([&] { return editor() != nullptr; }));
    auto edit = editor();
    EXPECT_EQ(edit->originalImage().width(), 640);
    EXPECT_EQ(edit->originalImage().height(), 640);
    EXPECT_TRUE(edit->fromCamera());
    EXPECT_TRUE(edit->transNavi());
    // The shot turned upright: the sky (blue) at the top, the meadow (green) below.
    const auto* sky = edit->originalImage().pixel(320, 40);
    const auto* meadow = edit->originalImage().pixel(320, 600);
    EXPECT_GT(sky[2], sky[1]);
    EXPECT_GT(meadow[1], meadow[2]);
    // Saved with auto-save on; the screen left and stopped the camera.
    ASSERT_TRUE(
        runUntil([] { return media::PhotoLibrary::shared().assets("Camera Roll").size() == 1; }));
    advance(1);
    EXPECT_FALSE(camera().isReady());
    EXPECT_FALSE(camera().delegate());
    EXPECT_EQ(countStamps("4000"), 1u);

    // Back on the camera the screen is ready again.
    navigation->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_TRUE(camera().isReady());
    EXPECT_TRUE(screen->shutterBtn()->isEnabled());
}

TEST_F(NewCameraViewControllerTest, ARefusedLibraryStopsTheShotEvenWithoutAutoSave) {
    foundation::Config::shared().set("photos.authorization", "denied");
    open();
    advance(1);
    // The cover search reported the refusal once already.
    if (alert())
        pressAlertButton();
    camera().setIsSaveModeOn(false);
    ASSERT_TRUE(tapOn("Shutter"));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(),
              foundation::localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO_ALBUM"));
    EXPECT_EQ(alert()->maskType(), 1u);
    // The screen stays locked while the alert is up, and pressing the button is what brings the
    // shutter and the focus frame back. That no still was taken shows that access is checked
    // before the capture, not when saving.
    EXPECT_FALSE(screen->shutterBtn()->isEnabled());
    pressAlertButton();
    EXPECT_EQ(source->stillsTaken(), 0);
    EXPECT_TRUE(screen->shutterBtn()->isEnabled());
    EXPECT_FALSE(screen->indicatorView()->isHidden());
}

TEST_F(NewCameraViewControllerTest, AFailedOrDamagedShotShowsTheAlertAndTheScreenComesBack) {
    source->queueStill({0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6});
    open();
    camera().setIsSaveModeOn(false);
    ASSERT_TRUE(tapOn("Shutter"));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), foundation::localizedString("ALERT_BODY_FAILED_CAPTURE"));
    EXPECT_EQ(alert()->maskType(), 0u);
    // No editor was pushed for the picture that couldn't be decoded; the camera stays on top with
    // its alert.
    EXPECT_EQ(navigation->topViewController(), screen);
    pressAlertButton();
    EXPECT_TRUE(screen->closeButton()->isEnabled());

    // No still at all: the capture error takes the same way back.
    camera().start();
    // The only still in the queue was used up by the first shot, so this one ends in a capture
    // error instead of a damaged picture.
    ASSERT_TRUE(tapOn("Shutter"));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    pressAlertButton();
    EXPECT_TRUE(screen->shutterBtn()->isEnabled());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
}

TEST_F(NewCameraViewControllerTest, TheSelfTimerShowsTheCountdownAndLocksTheView) {
    source->queueStill(cameratest::sensorShot());
    // Two seconds give two numbers: 2 as soon as the shutter is tapped, 1 a second later, and none
    // after another second. The view is still locked then, while the shot is on its way to the
    // editor.
    defaults().setInteger(2, LRVCamera::kTimerKey);
    open();
    ASSERT_TRUE(tapOn("Shutter"));
    EXPECT_EQ(screen->timerImage()->image(), graphics::Image::named("c_timer_02.png"));
    EXPECT_FALSE(screen->timerImage()->isHidden());
    advance(1);
    EXPECT_EQ(screen->timerImage()->image(), graphics::Image::named("c_timer_01.png"));
    advance(1);
    EXPECT_TRUE(screen->timerImage()->isHidden());
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    ASSERT_TRUE(runUntil([&] { return editor() != nullptr; }));
}

TEST_F(NewCameraViewControllerTest, ClosingGoesToTheTabBarByMembershipAndDropsTheLibrary) {
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member);
        // Run by hand so that each membership starts from fresh singletons, stamps and
        // preferences. The framework's own SetUp() is undone in the first pass, and its TearDown()
        // closes the state left by the last one.
        TearDown();
        SetUp();
        // The window is the application's, and the tab bar's screens talk to the stand-in.
        testsupport::StandInService service;
        service.useForAllEndpoints();
        foundation::Config::shared().set("site.baseURL", service.baseURL());
        auto application = std::make_shared<ui::ApplicationDelegate>();
        application->setWindow(window);
        ui::Application::sharedApplication().setDelegate(application);
        // As the application's start-up does: the shell's root scenes take the close.
        LRVRootScenesManager::installNavigation();
        if (member)
            accounttest::storeMember(77);

        open();
        // Builds a library first, so that there is something for the close to drop; without it the
        // check after the tap would pass on an empty manager.
        LRVAlbumLibraryManager::sharedManager().buildLibrary();
        ASSERT_TRUE(tapOn("Close"));
        EXPECT_FALSE(LRVAlbumLibraryManager::sharedManager().library());
        EXPECT_FALSE(screen->closeButton()->isEnabled());
        // The close is stamped; the stamps of the tab that then appears follow it.
        const auto all = uikittest::stamps();
        auto closed = std::find_if(all.begin(), all.end(), [](const uikittest::Stamp& stamp) {
            return stamp.name == uikittest::eventName("6000");
        });
        ASSERT_NE(closed, all.end());
        // The default of -1 makes a missing attribute fail for guests too: 0 would look the same
        // as the value that a guest is expected to have.
        EXPECT_EQ(closed->attributes.value("user_type", -1), member ? 1 : 0);
        // A second tap on the disabled button does nothing.
        screen->tapCloseBtn(nullptr);
        EXPECT_EQ(countStamps("6000"), 1u);
        advance(0.31);
        auto tabs =
            std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController());
        ASSERT_TRUE(tabs);
        // Members land on the first tab and guests on the second.
        EXPECT_EQ(tabs->selectedIndex(), member ? 0 : 1);
        ui::Application::sharedApplication().setDelegate(nullptr);
        window->setRootViewController(root);
        foundation::dispatch::waitForGlobalIdle();
        advance(1);
    }
}

TEST_F(NewCameraViewControllerTest, TheSilentModeNoticeShowsOnceAcrossRestarts) {
    defaults().setBool(true, Screen::kSilentKey);
    open();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), foundation::localizedString("ALERT_DELETE_SILENT_MODE"));
    // Showing the notice removes its key, and the second run reads the preferences again from disk
    // and stays quiet.
    EXPECT_FALSE(defaults().objectForKey(Screen::kSilentKey));
    pressAlertButton();
    foundation::Shared<LRVCamera>::reset();
    foundation::UserDefaults::resetStandard();
    open();
    EXPECT_FALSE(alert());
}

TEST_F(NewCameraViewControllerTest, TheAlbumButtonOpensThePickerByTheSystemsFramework) {
    foundation::Config::shared().set("device.systemVersion", "8.1");
    // A wide photo in the library: the picker's edit keeps its centre square.
    graphics::Image wide(300, 100);
    for (int i = 0; i < 300 * 100; ++i) {
        auto* p = wide.data() + i * 4;
        p[0] = 250, p[1] = 250, p[2] = 250, p[3] = 255;
    }
    bool saved = false;
    media::PhotoLibrary::shared().writeImage(wide, [&](const auto&, const auto&) { saved = true; });
    ASSERT_TRUE(runUntil([&] { return saved; }));
    open();
    // The cover is loaded in the background. A width of 150 tells the finished thumbnail from the
    // picture for an empty album, which is already set when the scene opens.
    ASSERT_TRUE(runUntil([&] {
        return !screen->albumBtnImageView()->image().empty() &&
               screen->albumBtnImageView()->image().width() == 150;
    }));
    EXPECT_EQ(screen->albumButtonView()->backgroundColor(), graphics::Color::white());

    ASSERT_TRUE(tapOn("Album"));
    advance(0.5);
    auto picker = screen->imagePicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(navigation->presentedViewController(), picker);
    EXPECT_TRUE(picker->allowsEditing());
    picker->pressCancel();
    advance(0.5);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(countStamps("4040"), 1u);

    // Picking: without the picker's crop a non-square photo arrives with black bars.
    ASSERT_TRUE(tapOn("Album"));
    advance(0.5);
    ui::ImagePickerInfo info;
    info.originalImage = wide;
    // Calls the delegate as the picker would, with the original image and no edited one. The 300 ×
    // 100 photo becomes 640 points wide and about 213 high, so black fills roughly the top and
    // bottom 213 rows: row 20 is black and row 320 is in the photo.
    screen->imagePickerController(*screen->imagePicker(), info);
    advance(1);
    auto edit = editor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->originalImage().width(), 640);
    EXPECT_LT(edit->originalImage().pixel(320, 20)[0], 10);
    EXPECT_GT(edit->originalImage().pixel(320, 320)[0], 240);
    EXPECT_TRUE(edit->fromCamera());
    EXPECT_EQ(countStamps("4050"), 1u);
    // The album was opened twice, once to cancel and once to pick, while the cancel and the pick
    // have been stamped once each.
    EXPECT_EQ(countStamps("4030"), 2u);
    // The pick is not saved again.
    EXPECT_EQ(media::PhotoLibrary::shared().assets("Camera Roll").size(), 1u);
}

// The picker's editing step frames the photo; what the frame holds reaches the editor,
// padded on black to a square and scaled to 640 × 640.
TEST_F(NewCameraViewControllerTest, TheFramingChosenInThePickerReachesTheEditor) {
    foundation::Config::shared().set("device.systemVersion", "8.1");
    // 1200 × 800 in three upright stripes of 400: red, green, blue.
    graphics::Image stripes(1200, 800);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1200; ++x) {
            auto* p = stripes.pixel(x, y);
            p[0] = x < 400 ? 250 : 10, p[1] = x >= 400 && x < 800 ? 250 : 10;
            p[2] = x >= 800 ? 250 : 10, p[3] = 255;
        }
    bool saved = false;
    media::PhotoLibrary::shared().writeImage(stripes,
                                             [&](const auto&, const auto&) { saved = true; });
    ASSERT_TRUE(runUntil([&] { return saved; }));
    open();
    const graphics::Color red = graphics::Color::rgb255(250, 10, 10);
    const graphics::Color green = graphics::Color::rgb255(10, 250, 10);
    const graphics::Color blue = graphics::Color::rgb255(10, 10, 250);
    const graphics::Color black = graphics::Color::black();
    const struct {
        const char* name;
        std::function<void()> frame;
        // Colours along the middle row of the 640 × 640 photo at x = 40, 200, 440, 600,
        // then at (400, 40) and (400, 600).
        graphics::Color expected[6];
    } cases[] = {
        // The frame opens on the middle 800 × 800: red, green, green, blue.
        {"as it opens", [] {}, {red, green, green, blue, green, green}},
        // 160 points to the right move the frame 400 pixels left: red, then green.
        {"moved to the left end",
         [&] {
             window->drag({60, 300}, {220, 300});
         },
         {red, red, green, green, green, green}},
        // Zoomed out as far as it goes: the whole photo, black above and below.
        {"zoomed out",
         [&] {
             ui::WheelGesture fingers(window);
             fingers.pinchBy({160, 284}, 0.5);
             fingers.end();
         },
         {red, red, blue, blue, black, black}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tapOn("Album"));
        advance(0.5);
        auto picker = screen->imagePicker();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(openCameraRoll(picker));
        auto cell = picker->contentView()->viewWithAccessibilityLabel("Photo 1");
        ASSERT_TRUE(cell);
        window->tap(centreOf(*cell));
        ASSERT_TRUE(runUntilQuiet());
        ASSERT_TRUE(picker->cropStep());
        // The framing is changed between the opening of the editing step and its Choose button,
        // while the photo is in the frame and the gestures still reach it.
        c.frame();
        ASSERT_TRUE(tapOn("Choose"));
        ASSERT_TRUE(runUntilQuiet());
        advance(1);
        auto edit = editor();
        ASSERT_TRUE(edit);
        const auto& photo = edit->originalImage();
        ASSERT_EQ(photo.width(), 640);
        ASSERT_EQ(photo.height(), 640);
        const int at[6][2] = {{40, 320}, {200, 320}, {440, 320}, {600, 320}, {400, 40}, {400, 600}};
        for (int i = 0; i < 6; ++i) {
            const auto* p = photo.pixel(at[i][0], at[i][1]);
            const auto& e = c.expected[i];
            // A margin of 16 allows for small shifts of colour on the way through the library and
            // the scaling. The stripes differ by 240 in a channel, so a wrong stripe can't pass.
            EXPECT_NEAR(p[0], e.red8(), 16) << at[i][0] << "," << at[i][1];
            EXPECT_NEAR(p[1], e.green8(), 16) << at[i][0] << "," << at[i][1];
            EXPECT_NEAR(p[2], e.blue8(), 16) << at[i][0] << "," << at[i][1];
        }
        // Back to the camera, so that the next case can tap the album button again; the library
        // and the picker's album stay as they are.
        navigation->popViewControllerAnimated(false);
        advance(0.5);
    }
    EXPECT_EQ(countStamps("4050"), 3u);
}

TEST_F(NewCameraViewControllerTest, OlderSystemsOpenTheCameraRollOrRefuse) {
    foundation::Config::shared().set("device.systemVersion", "7.1");
    open();
    ASSERT_TRUE(tapOn("Album"));
    advance(0.5);
    auto roll =
        std::dynamic_pointer_cast<CameraRollViewController>(navigation->topViewController());
    ASSERT_TRUE(roll);
    EXPECT_TRUE(roll->transNavi());
    navigation->popViewControllerAnimated(false);
    advance(0.5);

    foundation::Config::shared().set("photos.authorization", "denied");
    // Gives the screen time to notice that access is now refused and to report it. That alert is
    // closed, so that the next one can come from the album button alone.
    advance(1);
    if (alert())
        pressAlertButton();
    ASSERT_TRUE(tapOn("Album"));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(),
              foundation::localizedString("ALERT_BODY_REFUSE_ACCESS_PHOTO_ALBUM"));
    // The refusal pushes nothing, and once the alert is closed the button can be used again.
    EXPECT_EQ(navigation->topViewController(), screen);
    pressAlertButton();
    EXPECT_TRUE(screen->albumBtn()->isEnabled());
}

TEST_F(NewCameraViewControllerTest, TheAlbumFlowPicksCropsAndCompletesThroughTouches) {
    foundation::Config::shared().set("device.systemVersion", "7.1");
    for (int i = 0; i < 3; ++i) {
        bool saved = false;
        // The widths are 400, 500 and 600, so the width alone tells which photo was picked. The
        // second photo is the middle one from whichever end the album is listed.
        media::PhotoLibrary::shared().writeImage(cameratest::sensorFrame(400 + 100 * i, 300),
                                                 [&](const auto&, const auto&) { saved = true; });
        ASSERT_TRUE(runUntil([&] { return saved; }));
        advance(1);
    }
    open();
    ASSERT_TRUE(tapOn("Album"));
    advance(0.5);
    auto roll =
        std::dynamic_pointer_cast<CameraRollViewController>(navigation->topViewController());
    ASSERT_TRUE(roll);
    // The album is read in the background, so time is moved on in small steps until all three
    // photos are listed; a tap before that would find no second photo.
    ASSERT_TRUE(advanceUntil([&] { return roll->flow().pictureArray().size() == 3; }, 0.05));
    advance(0.5);
    ASSERT_TRUE(tapOn("Photo 2"));  // the middle one: 500 × 300
    ASSERT_TRUE(runUntilQuiet());
    advance(0.5);
    EXPECT_EQ(roll->flow().selectedFullImage().width(), 500);
    // The first button takes the chosen photo on to the crop step, which displayNow() reports as
    // 1. The rotation belongs to that step, and the second button then hands the result to the
    // editor.
    window->tap(centreOf(*roll->selectBtn()));
    advance(0.5);
    ASSERT_EQ(roll->flow().displayNow(), 1u);
    ASSERT_TRUE(tapOn("Rotate"));
    window->tap(centreOf(*roll->completeBtn()));
    advance(0.5);
    auto edit = editor();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->originalImage().width(), 640);
    // A photo that comes through this older route is not marked as coming from the camera, unlike
    // one taken from the system picker.
    EXPECT_FALSE(edit->fromCamera());
    // The library holds the scene as the sensor read it, sky on the left; turned a quarter
    // clockwise the sky is on top and the meadow below.
    const auto* top = edit->originalImage().pixel(320, 40);
    const auto* bottom = edit->originalImage().pixel(320, 600);
    EXPECT_GT(int(top[2]) - int(top[1]), 60);
    EXPECT_GT(int(bottom[1]) - int(bottom[2]), 40);
}

// Screenshots of the scene in three states.

TEST_F(NewCameraViewControllerTest, ReadyWithGridAndTimerMatchesItsReference) {
    // Both preferences are stored before the scene opens, so the grid and the countdown number are
    // there from the first layout and no menu has to be opened and closed.
    defaults().setBool(true, LRVCamera::kGridKey);
    defaults().setInteger(5, LRVCamera::kTimerKey);
    open();
    // The larger frames need a moment to arrive: the second that follows brings about fifteen of
    // them, so the picture that is compared shows none of the small ones.
    showFullSizePreview();
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/ready_grid_timer.png"));
}

TEST_F(NewCameraViewControllerTest, ThePickersEditingStepMatchesItsReference) {
    foundation::Config::shared().set("device.systemVersion", "8.1");
    bool saved = false;
    media::PhotoLibrary::shared().writeImage(cameratest::sensorFrame(1200, 800),
                                             [&](const auto&, const auto&) { saved = true; });
    ASSERT_TRUE(runUntil([&] { return saved; }));
    open();
    ASSERT_TRUE(tapOn("Album"));
    advance(0.5);
    auto picker = screen->imagePicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(openCameraRoll(picker));
    window->tap(centreOf(*picker->contentView()->viewWithAccessibilityLabel("Photo 1")));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(picker->cropStep());
    // Zoomed in a little, so that the photo reaches under the dimmed bands too.
    ui::WheelGesture fingers(window);
    fingers.turn(ui::WheelGesture::Kind::Pinch, {160, 284}, 3);
    fingers.end();
    ASSERT_TRUE(runUntilQuiet());
    advance(0.5);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/picker_editing_step.png"));
}

// The system picker as the camera's album button opens it: the library's albums (the camera's
// own first, a folder of three photos, an empty one), and a folder's grid at its newest, one photo
// that cannot be read saying why.
TEST_F(NewCameraViewControllerTest, ThePickersAlbumsAndAnAlbumsGridMatchTheirReferences) {
    namespace fs = std::filesystem;
    foundation::Config::shared().set("device.systemVersion", "8.1");
    for (int i = 0; i < 2; ++i) {
        bool saved = false;
        media::PhotoLibrary::shared().writeImage(cameratest::sensorFrame(640 + 160 * i, 480),
                                                 [&](const auto&, const auto&) { saved = true; });
        ASSERT_TRUE(runUntil([&] { return saved; }));
    }
    const fs::path library = media::PhotoLibrary::shared().folder();
    // An empty folder, so that the list also shows an album without photos.
    fs::create_directories(library / "Downloads");
    const char* holiday[] = {"orientation-6.jpg", "transparent.png", "cut-short.jpg",
                             "orientation-3.webp", "orientation-5.heic"};
    // The files are dated two days back and a minute apart, in the order of the list above. The
    // grid sorts the same way in each run, whatever times the copying itself would have given
    // them.
    const auto dated = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (int i = 0; i < 5; ++i) {
        fs::create_directories(library / "Holiday");
        fs::copy_file(testsupport::fixturePath(fs::path("photos") / holiday[i]),
                      library / "Holiday" / holiday[i]);
        fs::last_write_time(library / "Holiday" / holiday[i], dated + std::chrono::minutes(i));
    }
    open();
    ASSERT_TRUE(tapOn("Album"));
    advance(0.5);
    auto picker = screen->imagePicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(runUntilQuiet());
    advance(0.5);
    // Settles any pending layout before the window is drawn; the capture would otherwise show
    // views at their old places.
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/picker_album_list.png"));
    ASSERT_TRUE(tapOn("Holiday"));
    ASSERT_TRUE(runUntilQuiet());
    advance(0.5);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/picker_album_grid.png"));
}

TEST_F(NewCameraViewControllerTest, OpenMenuMatchesItsReference) {
    // Marks the anti-shake pop-up as already shown. The gyroscope is needed to enable the
    // anti-shake row, but with it the pop-up would otherwise cover part of the scene.
    defaults().setBool(true, Screen::kShakePopupKey);
    gyroscope({cameratest::steady()});
    open();
    ASSERT_TRUE(tapOn("Settings"));
    showFullSizePreview();
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/menu_open.png"));
}

TEST_F(NewCameraViewControllerTest, AutoSavePopUpMatchesItsReference) {
    open();
    ASSERT_TRUE(tapOn("Settings"));
    advance(0.6);
    ASSERT_TRUE(tapOn("Auto-save off"));
    showFullSizePreview();
    // Half a second is enough for the pop-up to come in and well short of the four seconds after
    // which it fades.
    advance(0.5);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "camera/autosave_popup.png"));
}

// Each kind of picture a person's album holds, through the camera's own way to the album (the
// system picker): the album button's cover, the picker's grid, its framing step and what the
// editor gets, upright and opaque; a file that is no picture not shown; one that cannot be read
// saying so when tapped.
class NewCameraPickerPicturesTest
    : public NewCameraViewControllerTest,
      public ::testing::WithParamInterface<testsupport::photos::PhotoCase> {};

TEST_P(NewCameraPickerPicturesTest, TheCoverTheGridTheFramingAndTheEditor) {
    using testsupport::photos::showsQuadrants;
    const auto& c = GetParam();
    foundation::Config::shared().set("device.systemVersion", "8.1");
    const auto album =
        media::PhotoLibrary::shared().folder() / media::PhotoLibrary::kSavedPhotosName;
    std::filesystem::create_directories(album);
    // The file is put straight into the album's folder, not written through the library, so it
    // keeps its own format, its orientation mark and any damage.
    std::filesystem::copy_file(testsupport::fixturePath(std::filesystem::path("photos") / c.file),
                               album / c.file);
    open();
    // Only a readable picture gives a cover, so waiting for one here with a damaged file would run
    // out of time.
    if (c.readable) {
        ASSERT_TRUE(runUntil([&] { return screen->albumBtnImageView()->image().width() == 150; }));
        EXPECT_TRUE(showsQuadrants(screen->albumBtnImageView()->image(), c.upright))
            << "the album button's cover";
    }
    ASSERT_TRUE(tapOn("Album"));
    advance(0.5);
    auto picker = screen->imagePicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(openCameraRoll(picker));
    auto cell = std::dynamic_pointer_cast<ui::ImagePickerPhotoCell>(
        picker->contentView()->viewWithAccessibilityLabel("Photo 1"));
    // Checks both directions: a picture must have a cell, and a file that is no picture must have
    // none. In the second case there is nothing to tap, and the test ends here.
    ASSERT_EQ(bool(cell), c.listed) << "a file that is no picture is not shown as one";
    if (!c.listed)
        return;
    ASSERT_TRUE(runUntilQuiet());
    if (c.readable) {
        EXPECT_TRUE(showsQuadrants(cell->thumbnail(), c.upright)) << "the grid";
    }
    window->tap(centreOf(*cell));
    ASSERT_TRUE(runUntilQuiet());
    auto step = picker->cropStep();
    // A damaged photo is listed, but tapping it gives a message with the reason instead of the
    // framing step. The editor isn't reached, so the rest of the path is left out.
    if (!c.readable) {
        EXPECT_FALSE(step);
        EXPECT_TRUE(ui::ProgressOverlay::isVisible()) << "said when tapped";
        EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
                  std::optional<std::string>(
                      "This photo cannot be opened: " + std::string(c.unreadableReason) + "."));
        return;
    }
    ASSERT_TRUE(step);
    // The same quadrant check is made on the cover, the grid, the framing step and the editor's
    // photo, so a failure shows at which stage the picture was turned wrongly.
    EXPECT_TRUE(showsQuadrants(step->shownPhoto(), c.upright)) << "the framing step";
    ASSERT_TRUE(tapOn("Choose"));
    ASSERT_TRUE(runUntilQuiet());
    advance(1);
    auto edit = editor();
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->originalImage().width(), 640);
    ASSERT_EQ(edit->originalImage().height(), 640);
    EXPECT_TRUE(showsQuadrants(edit->originalImage(), c.upright)) << "the editor";
}

// Makes one test for each photo case and names it after the case, so a failing format can be seen
// from the test's name.
INSTANTIATE_TEST_SUITE_P(Photos, NewCameraPickerPicturesTest,
                         ::testing::ValuesIn(testsupport::photos::photoCases()),
                         testsupport::photos::photoCaseName);

}  // namespace
