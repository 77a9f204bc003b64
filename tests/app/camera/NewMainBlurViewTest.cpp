/*
 * Drives the blur panel the way a user would and checks the blur values, the overlays on the photo
 * and the renders asked of the delegate. The fixture builds a window holding a photo and the
 * panel. Tests pick a mode through the panel's buttons (0 off, 1 circle, 2 band), then send
 * touches or wheel turns through the window to the recognisers on the photo. Blur positions and
 * sizes are fractions of the 320-point photo, while the overlays report points, so many checks
 * convert between the two. While a gesture runs the blur size is 0; when it ends the size returns
 * to 2 and a render is requested.
 */
#include "app/camera/NewMainBlurView.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/OverlayCircleView.h"
#include "app/camera/OverlayRectView.h"
#include "app/shell/CameraPortAdapters.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/GuidanceManager.h"
#include "platform/kits/KitRecorder.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WheelGesture.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

using Phase = ui::TouchPhase;

// The edit screen's part: counts the renders the panel asks for.
class Owner : public NewMainBlurViewDelegate {
  public:
    // Keeping the types in order lets a test check both how many renders were asked for and for
    // which mode.
    void applyBlurEffect(unsigned type) override { types.push_back(type); }
    std::vector<unsigned> types;
};

// Shared setup and touch helpers. Helpers take photo coordinates and shift them through `at`, so a
// test never adds the photo's 40-point offset itself.
class NewMainBlurViewTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // Flash and fade timings are part of what is tested, so animations must really run; tests
        // move through them with `advance`.
        ui::View::setAnimationsEnabled(true);
        kits::KitRecorder::shared().clear();
        // The blur guidance has been seen (its own test shows it).
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_BLUR");
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The photo sits 40 points down, as on the edit screen.
        photo = std::make_shared<ui::View>(ui::Rect(0, 40, 320, 320));
        // The photo ends at y = 360 and the panel starts at y = 400, so touches on the photo
        // cannot land on the panel.
        root->view()->addSubview(photo);
        const auto ports = CameraPortAdapters::make();
        panel =
            std::make_shared<NewMainBlurView>(ui::Rect(0, 400, 320, 80), ports.log, ports.guidance);
        root->view()->addSubview(panel);
        owner = std::make_shared<Owner>();
        // The photo is the view that receives the mode's recognisers and overlay, so it is set
        // before a test chooses a mode.
        panel->setContainerView(photo);
        panel->setDelegate(owner);
        panel->setBlurMenuDispFlg(true);
    }
    void TearDown() override {
        // Lets running animations and delays finish while the views still exist; only then are
        // they released.
        advance(2);
        panel.reset();
        photo.reset();
        root.reset();
        window.reset();
        Fixture::TearDown();
    }
    // Button order equals type number, so `type` serves as the index. The action is sent straight
    // to the button rather than by a touch, and the lists are cleared last, so a test counts only
    // what its own gestures cause afterwards.
    void choose(unsigned type) {
        panel->buttons()[type]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        advance(1);  // past the flash
        owner->types.clear();
        kits::KitRecorder::shared().clear();
    }
    // Photo points to window points.
    static ui::Point at(double x, double y) { return {x, y + 40}; }
    // The finger goes down 11 points left of `from` and the drag begins at `from`.
    void drag(ui::Point from, ui::Point to) {
        window->touch(Phase::Began, at(from.x - 11, from.y));
        window->touch(Phase::Moved, at(from.x, from.y));
        // Four equal steps: from (160, 160) to (240, 120) each one adds (20, -10). The final Ended
        // repeats the last place, so lifting adds no movement.
        for (int i = 1; i <= 4; ++i)
            window->touch(Phase::Moved,
                          at(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
        window->touch(Phase::Ended, at(to.x, to.y));
    }
    // Two fingers on a horizontal line through (160, 160), `from` then `to` points apart
    // from the middle; `lift` false keeps them down.
    void pinch(double from, double to, bool lift = true) {
        // The resulting scale is `to / from`: 20 to 40 doubles the size, 100 to 2 gives 0.02. With
        // `lift` false the caller must end or cancel touches 0 and 1 itself.
        window->touch(Phase::Began, at(160 - from, 160), 0);
        window->touch(Phase::Began, at(160 + from, 160), 1);
        window->touch(Phase::Moved, at(160 - to, 160), 0);
        window->touch(Phase::Moved, at(160 + to, 160), 1);
        if (lift) {
            window->touch(Phase::Ended, at(160 - to, 160), 0);
            window->touch(Phase::Ended, at(160 + to, 160), 1);
        }
    }
    // Two fingers 60 points apart around (160, 160), turned by `radians`.
    void rotate(double radians) {
        // `side` is -1 or 1 and puts the two fingers opposite each other, each 60 points from the
        // centre, so equal angles turn the line between them without moving its middle.
        const auto finger = [](double angle, int side) {
            return at(160 + side * 60 * std::cos(angle), 160 + side * 60 * std::sin(angle));
        };
        window->touch(Phase::Began, finger(0, -1), 0);
        window->touch(Phase::Began, finger(0, 1), 1);
        // The turn is split into quarters, so a quarter turn arrives as four moves of 22.5 degrees
        // per finger.
        for (int i = 1; i <= 4; ++i) {
            window->touch(Phase::Moved, finger(radians * i / 4, -1), 0);
            window->touch(Phase::Moved, finger(radians * i / 4, 1), 1);
        }
        window->touch(Phase::Ended, finger(radians, -1), 0);
        window->touch(Phase::Ended, finger(radians, 1), 1);
    }
    std::size_t recognisersOnPhoto() const { return photo->gestureRecognizers().size(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::View> photo;
    std::shared_ptr<NewMainBlurView> panel;
    std::shared_ptr<Owner> owner;
};

// Entering a mode resets the centre and that mode's own size, but leaves the other mode's size as
// the user left it.
TEST_F(NewMainBlurViewTest, EachModeStartsFromItsDefaultsAndBringsOnlyItsOwnGestures) {
    choose(1);
    pinch(20, 40);
    drag({160, 160}, {200, 120});
    // Guards the checks below: the radius has to have left its default, or "kept" would prove
    // nothing. Doubling 0.25 gives 0.5.
    EXPECT_NE(panel->blurRadius(), 0.25f);
    choose(2);
    EXPECT_EQ(panel->blurPoint(), (graphics::Point{0.5, 0.5}));
    EXPECT_FLOAT_EQ(panel->blurSize(), 2.0f);
    EXPECT_FLOAT_EQ(panel->blurAngle(), 0);
    EXPECT_FLOAT_EQ(panel->blurWidth(), 0.09375f);
    EXPECT_FLOAT_EQ(panel->blurRadius(), 0.5f);  // the circle's radius is kept
    EXPECT_EQ(recognisersOnPhoto(), 3u);
    EXPECT_EQ(panel->overlayLinerView()->superview(), photo);
    EXPECT_EQ(panel->overlayCircleView()->superview(), nullptr);
    // 30 / 20 = 1.5, so the band goes from 0.09375 to 0.140625, or from 30 to 45 points.
    pinch(20, 30);
    choose(1);
    EXPECT_FLOAT_EQ(panel->blurRadius(), 0.25f);
    EXPECT_EQ(panel->blurPoint(), (graphics::Point{0.5, 0.5}));
    EXPECT_FLOAT_EQ(panel->blurWidth(), 0.140625f);  // the band's width is kept
    // The default radius in points: 0.25 * 320 = 80.
    EXPECT_EQ(panel->overlayCircleView()->radius(), 80);
    EXPECT_EQ(panel->overlayCircleView()->circleCenter(), (ui::Point{160, 160}));
    choose(0);
    EXPECT_EQ(recognisersOnPhoto(), 0u);
    EXPECT_EQ(panel->overlayCircleView()->superview(), nullptr);
    // The chosen type's button does not react again.
    EXPECT_FALSE(panel->buttons()[0]->isUserInteractionEnabled());
    EXPECT_TRUE(panel->buttons()[1]->isUserInteractionEnabled());
}

TEST_F(NewMainBlurViewTest, ADragMovesTheCentreWithinThePhotoAndATapIsTakenAsItIs) {
    choose(1);
    drag({160, 160}, {240, 120});
    // The finger travels 80 points right and 40 up, and the centre moves by the same distance
    // divided by 320, ending at (0.75, 0.375).
    EXPECT_NEAR(panel->blurPoint().x, 0.5 + 80.0 / 320, 1e-9);
    EXPECT_NEAR(panel->blurPoint().y, 0.5 - 40.0 / 320, 1e-9);
    EXPECT_EQ(panel->overlayCircleView()->circleCenter(), (ui::Point{240, 120}));
    EXPECT_EQ(owner->types, (std::vector<unsigned>{1}));
    // Past the edges: held at 0 and 1.
    drag({160, 160}, {-400, 700});
    EXPECT_EQ(panel->blurPoint(), (graphics::Point{0, 1}));
    // A tap sets the centre directly from its place: 64 / 320 = 0.2 and 288 / 320 = 0.9, whatever
    // the centre was before.
    window->tap(at(64, 288));
    EXPECT_EQ(panel->blurPoint(), (graphics::Point{0.2, 0.9}));
    // One render for each of the two drags and one for the tap; the moves within a drag ask for
    // none.
    EXPECT_EQ(owner->types, (std::vector<unsigned>{1, 1, 1}));
}

TEST_F(NewMainBlurViewTest, PinchingSizesTheBandWithinItsLimitsAndTheCircleWithout) {
    struct Case {
        unsigned type;
        double from, to;
        float radius, width;  // the one of the mode
    };
    // The band starts at 30 points, so a scale of 10 would give 300 and a scale of 0.02 would give
    // 0.6; both are held at a limit. The circle starts at 0.25 and simply becomes 2.5 or 0.005.
    const Case cases[] = {
        {2, 20, 40, 0, 0.1875f},  // twice as wide
        {2, 20, 200, 0, 0.4f},    // held at 128 points
        {2, 100, 2, 0, 0.01f},    // held at 3.2 points
        {1, 20, 200, 2.5f, 0},    // ten times, no limit
        {1, 100, 2, 0.005f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Leaving the mode first makes each case start from the defaults. Otherwise the last case
        // would shrink the 2.5 left by the one before it to 0.05 instead of 0.005.
        choose(0);
        choose(c.type);
        pinch(c.from, c.to, false);
        EXPECT_FLOAT_EQ(panel->blurSize(), 0);  // no blur while the fingers are down
        window->touch(Phase::Ended, at(160 - c.to, 160), 0);
        window->touch(Phase::Ended, at(160 + c.to, 160), 1);
        EXPECT_FLOAT_EQ(panel->blurSize(), 2.0f);
        if (c.type == 2) {
            EXPECT_NEAR(panel->blurWidth(), c.width, 1e-5);
            EXPECT_NEAR(panel->overlayLinerView()->sizeWidth(), c.width * 320, 1e-3);
        } else {
            EXPECT_NEAR(panel->blurRadius(), c.radius, 1e-5);
            EXPECT_NEAR(panel->overlayCircleView()->radius(), c.radius * 320, 1e-3);
        }
        // Two fingers are lifted one after the other, yet the pinch asks for a single render.
        EXPECT_EQ(owner->types, (std::vector<unsigned>{c.type}));
    }
}

// The angle is in degrees but grows by 40 per radian turned, so a quarter turn of the fingers
// gives about 62.8 degrees rather than 90.
TEST_F(NewMainBlurViewTest, TheBandTurnsFortyDegreesPerRadianAndKeepsItsAngle) {
    choose(2);
    rotate(std::numbers::pi / 2);
    EXPECT_NEAR(panel->blurAngle(), 20 * std::numbers::pi, 1e-3);
    EXPECT_NEAR(panel->overlayLinerView()->angle(), 20 * std::numbers::pi, 1e-3);
    // The fingers' distance wavers by rounding, so a pinch may ask for a render too.
    ASSERT_FALSE(owner->types.empty());
    EXPECT_EQ(owner->types.back(), 2u);
    EXPECT_NEAR(panel->blurWidth(), 0.09375f, 1e-5);
    // Turning adds to the stored angle: 20π - 10π leaves 10π, about 31.4 degrees. Had the angle
    // restarted at 0, the result would be negative.
    rotate(-std::numbers::pi / 4);
    EXPECT_NEAR(panel->blurAngle(), 10 * std::numbers::pi, 1e-3);
}

// The wheel stands in for two fingers, so it must follow the same rules as a touch pinch: no blur
// and no render until the fingers lift.
TEST_F(NewMainBlurViewTest, CtrlAndTheWheelSizeTheBlurAndWithShiftTurnTheBand) {
    using Kind = ui::WheelGesture::Kind;
    ui::WheelGesture wheel(window);
    const double step = ui::WheelGesture::kScalePerNotch;
    // The circle: two notches away, a size 1.21 times as large.
    choose(1);
    const float radius = panel->blurRadius();
    wheel.turn(Kind::Pinch, at(160, 160), 1);
    wheel.turn(Kind::Pinch, at(160, 160), 1);
    EXPECT_FLOAT_EQ(panel->blurSize(), 0);  // no blur while the fingers are down
    EXPECT_TRUE(owner->types.empty());
    // The gesture has no explicit end here; time alone finishes it. The band checks below use
    // `wheel.end()` instead and need no wait.
    advance(ui::WheelGesture::kRestSeconds);  // a pause lifts them
    EXPECT_FLOAT_EQ(panel->blurSize(), 2.0f);
    EXPECT_NEAR(panel->blurRadius(), radius * step * step, 1e-5);
    EXPECT_NEAR(panel->overlayCircleView()->radius(), radius * step * step * 320, 1e-3);
    EXPECT_EQ(owner->types, (std::vector<unsigned>{1}));
    EXPECT_EQ(panel->blurPoint(), (graphics::Point{0.5, 0.5}));  // a pinch is no tap

    // The band: a notch towards the user narrows it; Ctrl and Shift turn it.
    choose(2);
    wheel.turn(Kind::Pinch, at(160, 160), -1);
    wheel.end();
    EXPECT_NEAR(panel->blurWidth(), 0.09375 / step, 1e-6);
    const float width = panel->blurWidth();
    wheel.turn(Kind::Rotation, at(160, 160), 3);  // a quarter of a half turn
    wheel.end();
    // Three notches make 45 degrees, or π / 4 radians, and 40 times that is 10π.
    EXPECT_NEAR(panel->blurAngle(), 10 * std::numbers::pi, 1e-3);
    EXPECT_NEAR(panel->overlayLinerView()->angle(), 10 * std::numbers::pi, 1e-3);
    EXPECT_FLOAT_EQ(panel->blurWidth(), width);  // turning does not pinch
    EXPECT_EQ(owner->types, (std::vector<unsigned>{2, 2}));
}

// Covers the handover from pinch to drag within one touch sequence, which counts as one gesture:
// the blur stays off across it and only the last lift asks for a render.
TEST_F(NewMainBlurViewTest, ALiftedFingerOfAPinchDragsTheCentreWithoutAJump) {
    choose(1);
    pinch(20, 40, false);
    window->touch(Phase::Ended, at(120, 160), 0);
    // The other finger is at (200, 160); the centre follows it from there.
    window->touch(Phase::Moved, at(230, 180), 1);
    window->touch(Phase::Moved, at(260, 200), 1);
    EXPECT_FLOAT_EQ(panel->blurSize(), 0);
    // The centre moves by the distance between the two moves, (30, 20), and not to the finger
    // itself. The first move only begins the drag.
    EXPECT_NEAR(panel->blurPoint().x, 0.5 + 30.0 / 320, 1e-9);
    EXPECT_NEAR(panel->blurPoint().y, 0.5 + 20.0 / 320, 1e-9);
    window->touch(Phase::Ended, at(260, 200), 1);
    EXPECT_FLOAT_EQ(panel->blurSize(), 2.0f);
    EXPECT_EQ(owner->types, (std::vector<unsigned>{1}));
    // No pinch stamp on this path; the flags are clear, so a tap works again.
    EXPECT_TRUE(editortest::stamps("4400").empty());
    window->tap(at(32, 32));
    EXPECT_EQ(panel->blurPoint(), (graphics::Point{0.1, 0.1}));
}

// Stamps record that a kind of change was used, not how often: 1 for moving, 2 for pinching, 3 for
// turning. Pinching comes before turning here, so a stray pinch during `rotate` finds its stamp
// already made and cannot upset the order.
TEST_F(NewMainBlurViewTest, EachKindOfChangeIsStampedOnceUntilTheMenuShowsAgain) {
    choose(2);
    drag({160, 160}, {160, 200});
    drag({160, 160}, {160, 200});
    pinch(20, 30);
    pinch(20, 30);
    rotate(0.5);
    rotate(0.5);
    std::vector<std::string> kinds;
    for (const auto& stamp : editortest::stamps("4400"))
        kinds.push_back(stamp.value("type", ""));
    EXPECT_EQ(kinds, (std::vector<std::string>{"1", "2", "3"}));
    // Showing the menu forgets which kinds were stamped, so the next drag adds a fourth stamp.
    panel->setBlurMenuDispFlg(true);
    drag({160, 160}, {160, 200});
    EXPECT_EQ(editortest::stamps("4400").size(), 4u);
}

TEST_F(NewMainBlurViewTest, TheVeilFlashesShowsWhileTouchedAndFadesAfterwards) {
    // Sent directly instead of through `choose`, which would advance a second and skip the flash
    // being checked.
    panel->buttons()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto veil = panel->overlayCircleView();
    EXPECT_DOUBLE_EQ(veil->alpha(), 0.6);  // flashing up over 0.2 s
    advance(0.21);
    advance(0.1);
    // About 0.31 s in, the fade is still running, yet `alpha` already reads 0: it gives the value
    // the animation is heading for, not the one on screen.
    EXPECT_DOUBLE_EQ(veil->alpha(), 0);  // fading after 0.2 s, over 0.35 s
    advance(1);
    window->touch(Phase::Began, at(160, 160));
    window->touch(Phase::Moved, at(180, 160));
    EXPECT_DOUBLE_EQ(veil->alpha(), 0.6);
    window->touch(Phase::Ended, at(180, 160));
    EXPECT_DOUBLE_EQ(veil->alpha(), 0);
}

// Cancelling must restore the blur, hide the veil and ask for the render just as lifting does;
// otherwise the photo would stay unblurred after an interrupted pinch.
TEST_F(NewMainBlurViewTest, ACancelledGestureEndsLikeAFinishedOne) {
    choose(1);
    pinch(20, 40, false);
    window->touch(Phase::Cancelled, at(120, 160), 0);
    window->touch(Phase::Cancelled, at(200, 160), 1);
    EXPECT_FLOAT_EQ(panel->blurSize(), 2.0f);
    EXPECT_DOUBLE_EQ(panel->overlayCircleView()->alpha(), 0);
    EXPECT_EQ(owner->types, (std::vector<unsigned>{1}));
    // The pinch flags are clear: taps place the centre again.
    window->tap(at(32, 32));
    EXPECT_EQ(panel->blurPoint(), (graphics::Point{0.1, 0.1}));
}

TEST_F(NewMainBlurViewTest, TheGuidanceShowsTheFirstTimeAFocusModeIsChosen) {
    auto& guidance = GuidanceManager::sharedManager();
    // Undoes the fixture's "seen" flag, so that the next choice of a focus mode counts as the
    // first.
    UserDefaultManager::sharedManager().setBoolValue(false, "KEY_SHOW_GUIDANCE_BLUR");
    choose(2);
    EXPECT_TRUE(UserDefaultManager::sharedManager().getBoolValueForKey("KEY_SHOW_GUIDANCE_BLUR"));
    ASSERT_TRUE(guidance.nowController());
    guidance.dismissGuidance();
    // Gives the dismissal time to finish before checking that no guidance is left.
    advance(1);
    EXPECT_FALSE(guidance.nowController());
    choose(1);
    choose(0);
    EXPECT_FALSE(guidance.nowController());
}

// The answer depends on the current mode and the kinds of the two recognisers. These ones are
// created here and never added to the photo, so the panel cannot be comparing them with its own.
TEST_F(NewMainBlurViewTest, WhichGesturesMayRunTogether) {
    ui::TapGestureRecognizer tap;
    ui::PanGestureRecognizer pan;
    ui::PinchGestureRecognizer pinch;
    ui::RotationGestureRecognizer rotation;
    struct Case {
        unsigned type;
        ui::GestureRecognizer *a, *b;
        bool together;
    };
    // In circle mode pan and pinch run together, which lets a remaining finger go on dragging
    // after a pinch. In band mode the pan excludes pinch and rotation, while those two may
    // combine. Tap against pinch is asked in both orders, since either may come first.
    const Case cases[] = {
        {1, &tap, &pinch, false},     {1, &pinch, &tap, false}, {1, &pan, &pinch, true},
        {1, &tap, &pan, true},        {2, &pan, &pinch, false}, {2, &rotation, &pan, false},
        {2, &pinch, &rotation, true}, {2, &tap, &pinch, true},
    };
    for (const auto& c : cases) {
        choose(c.type);
        EXPECT_EQ(panel->gestureRecognizer(*c.a, *c.b), c.together);
    }
}

}  // namespace
