/*
 * Checks how wheel notches become pinch and rotation gestures, by feeding a `WheelGesture` over a
 * window and watching recognizers on a view inside it. The fixture's handlers log the state, value
 * and view location of every callback, and the tests compare those logs with what the notches
 * should add up to. A gesture runs from the first `turn` until `end`, a pause on the test's clock,
 * or a notch of another kind or at a distant place. Later tests cover delegates that refuse,
 * ignored interaction, unusable amounts and a released window.
 */
#include "platform/ui/WheelGesture.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GestureSteps.h"
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

using namespace ui;
using S = GestureRecognizerState;
using Kind = WheelGesture::Kind;
using Step = uitest::GestureStep;
constexpr auto states = uitest::gestureStates;

namespace {

::testing::AssertionResult near(Point a, Point b) {
    // A NaN coordinate makes this comparison false, so it is reported as a mismatch rather than
    // slipping through.
    if (std::hypot(a.x - b.x, a.y - b.y) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << toString(a) << " is not " << toString(b);
}

class WheelGestureTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        // The view starts 40 below the window's top, so window and view coordinates differ: a
        // pointer at (100, 140) in the window must be reported at (100, 100) in the view.
        view = std::make_shared<View>(Rect(0, 40, 320, 400));
        window->addSubview(view);
        gesture = std::make_unique<WheelGesture>(window);
        pinch = std::make_shared<PinchGestureRecognizer>();
        rotation = std::make_shared<RotationGestureRecognizer>();
        view->addGestureRecognizer(pinch);
        view->addGestureRecognizer(rotation);
        // The value and location are copied into the log during the callback, because the
        // recognizer's own scale moves on with the next notch.
        pinch->addHandler([this](GestureRecognizer& r) {
            pinches.push_back({r.state(), pinch->scale(), r.locationInView(view)});
        });
        rotation->addHandler([this](GestureRecognizer& r) {
            rotations.push_back({r.state(), rotation->rotation(), r.locationInView(view)});
        });
    }
    void TearDown() override {
        // Members outlive `TearDown`, so without this reset the gesture would still exist after
        // the base fixture has been torn down.
        gesture.reset();
        UiFixture::TearDown();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> view;
    std::unique_ptr<WheelGesture> gesture;
    std::shared_ptr<PinchGestureRecognizer> pinch;
    std::shared_ptr<RotationGestureRecognizer> rotation;
    std::vector<Step> pinches, rotations;
};

TEST_F(WheelGestureTest, EachNotchPinchesOrTurnsByAFixedStepAboutThePointer) {
    struct Case {
        const char* name;
        Kind kind;
        std::vector<double> notches;
        double value;  // after every notch
    };
    const double scale = WheelGesture::kScalePerNotch;
    const double turn = WheelGesture::kRadiansPerNotch;
    // Pinch notches multiply and rotation notches add: 2 then -2 gives scale^2 * scale^-2 = 1,
    // while two turns of -1 give -2 * turn. The cap of ten applies to the 25 passed in a single
    // call; the 18 rotation notches are separate calls and all count. With 24 notches to a full
    // circle, as a later test expects, 18 make 270 degrees, which an angle wrapped at half a turn
    // would report as -90.
    const Case cases[] = {
        {"a notch away spreads", Kind::Pinch, {1}, scale},
        {"three away", Kind::Pinch, {1, 1, 1}, std::pow(scale, 3)},
        {"towards the user narrows", Kind::Pinch, {-1, -1}, std::pow(scale, -2)},
        {"there and back", Kind::Pinch, {2, -2}, 1},
        {"half a notch of a smooth wheel", Kind::Pinch, {0.5}, std::sqrt(scale)},
        {"a spin counts ten at most", Kind::Pinch, {25}, std::pow(scale, 10)},
        {"a notch away turns clockwise", Kind::Rotation, {1}, turn},
        {"towards the user, the other way", Kind::Rotation, {-1, -1}, -2 * turn},
        {"past half a turn it keeps counting", Kind::Rotation, std::vector<double>(18, 1),
         18 * turn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One gesture and one pair of logs serve all the cases, so each case starts with empty
        // logs and closes with `end()`.
        pinches.clear();
        rotations.clear();
        for (double n : c.notches)
            gesture->turn(c.kind, {100, 140}, n);
        // These are references, not copies, so the `Ended` step that `end()` logs further down is
        // seen through `mine`.
        const auto& mine = c.kind == Kind::Pinch ? pinches : rotations;
        const auto& other = c.kind == Kind::Pinch ? rotations : pinches;
        // An assertion rather than an expectation, since `front()` and `back()` on an empty vector
        // are undefined.
        ASSERT_FALSE(mine.empty());
        EXPECT_EQ(mine.front().state, S::Began);
        EXPECT_NEAR(mine.back().value, c.value, 1e-9);
        EXPECT_TRUE(near(mine.back().location, {100, 100}));  // the pointer, in the view
        EXPECT_TRUE(other.empty());  // a pinch does not turn, a turn does not pinch
        EXPECT_EQ(gesture->kind(), c.kind);
        gesture->end();
        // The same three states are expected for one notch and for eighteen, so this list does not
        // tell how many `Changed` steps there were.
        EXPECT_EQ(states(mine), (std::vector<S>{S::Began, S::Changed, S::Ended}));
        EXPECT_FALSE(gesture->kind());
        EXPECT_FALSE(window->hasActiveTouches());
    }
}

// The delegate lets both recognizers run at once, so the silence of the other one must come from
// how the fingers move and not from one recognizer shutting out the other.
TEST_F(WheelGestureTest, TurningIsNoPinchWhereBothMayRecogniseTogether) {
    struct Together : GestureRecognizerDelegate {
        bool gestureRecognizer(GestureRecognizer&, GestureRecognizer&) override { return true; }
    };
    auto together = std::make_shared<Together>();
    pinch->setDelegate(together);
    // The fingers' distance wavers by rounding at some angles (the second notch's is one).
    for (int i = 0; i < 24; ++i)
        gesture->turn(Kind::Rotation, {100, 140}, 1);
    gesture->end();
    EXPECT_TRUE(pinches.empty());
    EXPECT_NEAR(rotations.back().value, 2 * std::numbers::pi, 1e-9);
    // Pinching does not turn either.
    rotations.clear();
    // Three notches out and three back, so both directions of a pinch are checked for stray
    // rotation.
    for (int i = 0; i < 6; ++i)
        gesture->turn(Kind::Pinch, {100, 140}, i < 3 ? 1 : -1);
    gesture->end();
    EXPECT_TRUE(rotations.empty());
    EXPECT_EQ(states(pinches), (std::vector<S>{S::Began, S::Changed, S::Ended}));
}

TEST_F(WheelGestureTest, TheFingersLiftAfterAShortPauseAndNotBefore) {
    gesture->turn(Kind::Pinch, {100, 140}, 1);
    advance(WheelGesture::kRestSeconds * 0.9);
    gesture->turn(Kind::Pinch, {100, 140}, 1);
    // By now 1.8 rests have passed since the first notch but 0.9 since the second. The pinch is
    // still going, so the pause is measured from the latest notch; the further 0.2 brings it to
    // 1.1 and ends it.
    advance(WheelGesture::kRestSeconds * 0.9);
    EXPECT_EQ(pinch->state(), S::Changed);
    EXPECT_NEAR(pinch->scale(), std::pow(WheelGesture::kScalePerNotch, 2), 1e-9);
    advance(WheelGesture::kRestSeconds * 0.2);
    EXPECT_EQ(states(pinches), (std::vector<S>{S::Began, S::Changed, S::Ended}));
    EXPECT_EQ(pinch->state(), S::Possible);
    EXPECT_FALSE(gesture->kind());
    EXPECT_FALSE(window->hasActiveTouches());
}

TEST_F(WheelGestureTest, AnotherKindOrAnotherPlaceStartsAGestureOfItsOwn) {
    gesture->turn(Kind::Pinch, {100, 140}, 1);
    // No `end()` comes between the two kinds: the rotation notch itself has to finish the pinch.
    gesture->turn(Kind::Rotation, {100, 140}, 1);
    EXPECT_EQ(states(pinches), (std::vector<S>{S::Began, S::Changed, S::Ended}));
    EXPECT_EQ(states(rotations), (std::vector<S>{S::Began, S::Changed}));
    // A pointer that wanders a little keeps the fingers where they went down.
    gesture->turn(Kind::Rotation, {108, 140}, 1);
    EXPECT_TRUE(near(rotations.back().location, {100, 100}));
    // This is about 189 points from where the fingers went down, against 8 for the small wander.
    // The new gesture counts from zero, so its value is one notch and not three.
    gesture->turn(Kind::Rotation, {200, 300}, 1);
    EXPECT_EQ(states(rotations),
              (std::vector<S>{S::Began, S::Changed, S::Ended, S::Began, S::Changed}));
    EXPECT_TRUE(near(rotations.back().location, {200, 260}));
    EXPECT_NEAR(rotations.back().value, WheelGesture::kRadiansPerNotch, 1e-9);
}

TEST_F(WheelGestureTest, ANotchPastTheWidestSpreadGripsAgainAndGoesOnPinching) {
    // A screen that takes each step and starts again from 1, as a zoom does.
    double product = 1;
    pinch->addHandler([&](GestureRecognizer&) {
        // The scale goes back to 1 after every callback, so each one contributes just its own
        // change and the product carries on across separate gestures.
        product *= pinch->scale();
        pinch->setScale(1);
    });
    for (int i = 0; i < 80; ++i)
        gesture->turn(Kind::Pinch, {100, 140}, 1);
    // The logarithm turns the product back into a count of notches: log(s^80) / log(s) = 80. A
    // notch lost or doubled when the fingers grip again would show here.
    EXPECT_NEAR(std::log(product) / std::log(WheelGesture::kScalePerNotch), 80, 1e-6);
    // The test has not called `end()`, so an `Ended` in the log shows that the gesture let go and
    // gripped again by itself.
    EXPECT_GE(std::count_if(pinches.begin(), pinches.end(),
                            [](const Step& s) { return s.state == S::Ended; }),
              1);
    product = 1;
    for (int i = 0; i < 120; ++i)
        gesture->turn(Kind::Pinch, {100, 140}, -1);
    EXPECT_NEAR(std::log(product) / std::log(WheelGesture::kScalePerNotch), -120, 1e-6);
}

TEST_F(WheelGestureTest, AGestureADelegateRefusesDoesNothingAndTouchesNoView) {
    struct Refuse : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
    };
    auto refuse = std::make_shared<Refuse>();
    pinch->setDelegate(refuse);
    rotation->setDelegate(refuse);
    // A button under the pointer, with a tap and a pan on its view's parent besides.
    auto button = Button::buttonWithType(ButtonType::Custom);
    // In view coordinates the pointer used below, (110, 150) in the window, is (110, 110): the
    // very centre of this button.
    button->setFrame(Rect(80, 80, 60, 60));
    view->addSubview(button);
    int pressed = 0, taps = 0, pans = 0;
    // Touch down and touch up inside share one counter, so either of them reaching the button
    // fails the test.
    button->addEventHandler([&](Control&) { ++pressed; }, ControlEventTouchDown);
    button->addEventHandler([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addHandler([&](GestureRecognizer&) { ++taps; });
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addHandler([&](GestureRecognizer&) { ++pans; });
    view->addGestureRecognizer(tap);
    view->addGestureRecognizer(pan);
    for (auto kind : {Kind::Pinch, Kind::Rotation}) {
        gesture->turn(kind, {110, 150}, 1);
        gesture->turn(kind, {110, 150}, 1);
        gesture->end();
    }
    EXPECT_TRUE(pinches.empty());
    EXPECT_TRUE(rotations.empty());
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(pans, 0);
    EXPECT_FALSE(button->isHighlighted());
    // Allowed, the same notches pinch (the button's view takes no part in a pinch).
    pinch->setDelegate(nullptr);
    view->removeGestureRecognizer(tap);
    // This is (20, 20) in the view, clear of the button, which begins at (80, 80).
    gesture->turn(Kind::Pinch, {20, 60}, 1);
    gesture->end();
    EXPECT_EQ(states(pinches), (std::vector<S>{S::Began, S::Changed, S::Ended}));
    EXPECT_EQ(pressed, 0);
}

TEST_F(WheelGestureTest, AWindowIgnoringInteractionOrGoneTakesNoFingers) {
    Application::sharedApplication().beginIgnoringInteractionEvents();
    gesture->turn(Kind::Pinch, {100, 140}, 1);
    // Interaction is restored before the expectations, and the notch sent meanwhile must not be
    // replayed or leave a touch behind.
    Application::sharedApplication().endIgnoringInteractionEvents();
    EXPECT_TRUE(pinches.empty());
    EXPECT_FALSE(window->hasActiveTouches());
    gesture->end();
    // Zero, or what is not a number, moves nothing.
    gesture->turn(Kind::Pinch, {100, 140}, 0);
    gesture->turn(Kind::Pinch, {100, 140}, std::nan(""));
    gesture->pinchBy({100, 140}, -1);
    gesture->pinchBy({100, 140}, INFINITY);
    // An empty kind shows that the unusable amounts did not even start a gesture, beyond logging
    // no pinch.
    EXPECT_FALSE(gesture->kind());
    EXPECT_TRUE(pinches.empty());
    // A trackpad's pinch is taken up to a doubling.
    gesture->pinchBy({100, 140}, 5);
    EXPECT_NEAR(pinches.back().value, 2, 1e-9);
    gesture->end();
    // The fixture gives up its own references to the window and view. No expectation follows: the
    // test passes by getting through `turn` and `end`.
    window.reset();
    view.reset();
    gesture->turn(Kind::Pinch, {100, 140}, 1);
    gesture->end();
}

}  // namespace
