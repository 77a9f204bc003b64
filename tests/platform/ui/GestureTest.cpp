/*
 * Drives gesture recognisers with made-up touches and checks when they fire, what they report and
 * which one wins when several want the same touch. The window receives the touches and routes them
 * to the recognisers of the touched view and of the views around it, whose handlers record states
 * or counts. Waiting for a second tap or a long press is stepped by hand with advance(). Touches
 * sent phase by phase are always ended within the same test, so that no gesture is left running.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

using namespace ui;
using S = GestureRecognizerState;

namespace {

class GestureTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        view = std::make_shared<View>(Rect(0, 0, 320, 400));
        window->addSubview(view);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> view;
};

class GestureTarget : public ViewController {
  public:
    std::vector<S> states;
    // The state is copied during the call, because the recogniser is back at Possible by the time
    // the test looks.
    void handle(std::shared_ptr<GestureRecognizer> r) { states.push_back(r->state()); }
};

TEST_F(GestureTest, TapSendsItsActionWithTheLocation) {
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto screen = std::make_shared<GestureTarget>();
    tap->addTarget(screen, &GestureTarget::handle);
    view->addGestureRecognizer(tap);
    window->tap({100, 50});
    // A tap has no course to report: its action comes once, with Ended and no Began before it.
    EXPECT_EQ(screen->states, std::vector<S>{S::Ended});
    EXPECT_EQ(tap->locationInView(view), (Point{100, 50}));
    EXPECT_EQ(tap->state(), S::Possible);  // ready for the next one
    // A finger that wanders is no tap.
    window->drag({100, 50}, {150, 50});
    EXPECT_EQ(screen->states.size(), 1u);
    // Removed recognisers hear nothing.
    view->removeGestureRecognizer(tap);
    window->tap({100, 50});
    EXPECT_EQ(screen->states.size(), 1u);
}

TEST_F(GestureTest, ATapOnAHiddenOrNonInteractiveViewGoesToTheOneBeneath) {
    auto beneath = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto top = std::make_shared<View>(Rect(0, 0, 100, 100));
    view->addSubview(beneath);
    // Both views have the same frame; the one added later lies in front and gets the touch.
    view->addSubview(top);
    int beneathTaps = 0, topTaps = 0;
    auto t1 = std::make_shared<TapGestureRecognizer>();
    t1->addHandler([&](GestureRecognizer&) { ++beneathTaps; });
    beneath->addGestureRecognizer(t1);
    auto t2 = std::make_shared<TapGestureRecognizer>();
    t2->addHandler([&](GestureRecognizer&) { ++topTaps; });
    top->addGestureRecognizer(t2);
    window->tap({50, 50});
    EXPECT_EQ(topTaps, 1);
    EXPECT_EQ(beneathTaps, 0);
    top->setHidden(true);
    window->tap({50, 50});
    // Shown again before interaction is switched off, so that each of the two taps has a single
    // reason to pass through.
    top->setHidden(false);
    top->setUserInteractionEnabled(false);
    window->tap({50, 50});
    EXPECT_EQ(topTaps, 1);
    EXPECT_EQ(beneathTaps, 2);
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto single = std::make_shared<TapGestureRecognizer>();
    auto twice = std::make_shared<TapGestureRecognizer>();
    twice->setNumberOfTapsRequired(2);
    // From here a single tap is held back until the double tap can no longer happen, which is why
    // the count below is still 0 right after the tap.
    single->requireGestureRecognizerToFail(twice);
    int singles = 0, doubles = 0;
    single->addHandler([&](GestureRecognizer&) { ++singles; });
    twice->addHandler([&](GestureRecognizer&) { ++doubles; });
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    window->tap({50, 50});
    EXPECT_EQ(singles, 0);  // still waiting
    // With this time gone the double tap fails, and that releases the held single tap.
    advance(TapGestureRecognizer::kMultiTapInterval);
    EXPECT_EQ(singles, 1);
    EXPECT_EQ(doubles, 0);

    window->tap({50, 50});
    advance(0.1);
    // 0.1 seconds later and 2 points away still counts as the second tap of the pair.
    window->tap({52, 50});
    EXPECT_EQ(doubles, 1);
    // Gives a held single tap time to come out; none may, since the double tap succeeded.
    advance(1);
    EXPECT_EQ(singles, 1);

    // And again from the start.
    window->tap({50, 50});
    advance(1);
    EXPECT_EQ(singles, 2);
    EXPECT_EQ(doubles, 1);
}

TEST_F(GestureTest, LongPressBeginsAfterTheMinimumDuration) {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    std::vector<S> states;
    press->addHandler([&](GestureRecognizer& r) { states.push_back(r.state()); });
    view->addGestureRecognizer(press);
    window->touch(TouchPhase::Began, {50, 50});
    advance(0.4);
    EXPECT_TRUE(states.empty());
    // The two waits add up to 0.5 seconds, where the press begins without any movement of the
    // finger.
    advance(0.1);
    EXPECT_EQ(states, std::vector<S>{S::Began});
    // Once the press has begun, moving 10 points does not fail it but is reported as Changed.
    window->touch(TouchPhase::Moved, {60, 50});
    window->touch(TouchPhase::Ended, {60, 50});
    EXPECT_EQ(states, (std::vector<S>{S::Began, S::Changed, S::Ended}));
    // Lifted too early: nothing.
    states.clear();
    window->touch(TouchPhase::Began, {50, 50});
    advance(0.2);
    window->touch(TouchPhase::Ended, {50, 50});
    advance(1);
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, PanReportsTranslationVelocityAndLocation) {
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<S> states;
    std::vector<Point> translations;
    pan->addHandler([&](GestureRecognizer& r) {
        states.push_back(r.state());
        // The cast holds because this handler is added to a pan recogniser only.
        translations.push_back(static_cast<PanGestureRecognizer&>(r).translationInView(view));
    });
    view->addGestureRecognizer(pan);
    window->touch(TouchPhase::Began, {100, 100});
    advance(0.1);
    window->touch(TouchPhase::Moved, {105, 100});  // under the hysteresis
    EXPECT_TRUE(states.empty());
    advance(0.1);
    window->touch(TouchPhase::Moved, {120, 110});
    advance(0.1);
    window->touch(TouchPhase::Moved, {140, 130});
    // From x 120 to 140 in 0.1 seconds makes 200 points per second.
    EXPECT_NEAR(pan->velocityInView(view).x, 200, 0.01);
    EXPECT_EQ(pan->locationInView(view), (Point{140, 130}));
    // Makes the present position the new zero: the move to x 150 then reports {10, 0} instead of
    // {50, 30}.
    pan->setTranslation({0, 0}, view);
    window->touch(TouchPhase::Moved, {150, 130});
    window->touch(TouchPhase::Ended, {150, 130});
    EXPECT_EQ(states, (std::vector<S>{S::Began, S::Changed, S::Changed, S::Ended}));
    // Counted from where the finger went down, {100, 100}, so the 5 points moved before the pan
    // began are included.
    EXPECT_EQ(translations[0], (Point{20, 10}));
    EXPECT_EQ(translations[1], (Point{40, 30}));
    EXPECT_EQ(translations[2], (Point{10, 0}));
}

TEST_F(GestureTest, PinchAndRotationFollowTwoFingers) {
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    auto rotation = std::make_shared<RotationGestureRecognizer>();
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotation);
    struct Both : GestureRecognizerDelegate {
        bool gestureRecognizer(GestureRecognizer&, GestureRecognizer&) override { return true; }
    };
    auto both = std::make_shared<Both>();
    // Set on the pinch alone; its consent is enough to let both recognisers run together.
    pinch->setDelegate(both);
    std::vector<double> scales;
    pinch->addHandler([&](GestureRecognizer& r) {
        scales.push_back(static_cast<PinchGestureRecognizer&>(r).scale());
    });
    double lastRotation = 0;
    rotation->addHandler([&](GestureRecognizer& r) {
        lastRotation = static_cast<RotationGestureRecognizer&>(r).rotation();
    });

    window->touch(TouchPhase::Began, {100, 200}, 0);
    window->touch(TouchPhase::Began, {200, 200}, 1);
    // The second finger moves along the line between the two, so the distance changes but the
    // angle does not, and only the pinch begins.
    window->touch(TouchPhase::Moved, {250, 200}, 1);
    EXPECT_EQ(pinch->state(), S::Began);
    // The distance grew from 100 to 150 points.
    EXPECT_NEAR(pinch->scale(), 1.5, 1e-9);
    // Makes the present distance of 150 the new base, so the next move, which keeps that distance,
    // must report 1.0 and not 1.5.
    pinch->setScale(1.0);
    window->touch(TouchPhase::Moved, {100, 350}, 1);  // a quarter turn, distance 150
    EXPECT_NEAR(pinch->scale(), 1.0, 1e-9);
    EXPECT_NEAR(lastRotation, M_PI / 2, 1e-9);
    EXPECT_EQ(rotation->state(), S::Began);  // the first move that turned
    EXPECT_EQ(pinch->locationOfTouch(0, view), (Point{100, 200}));
    window->touch(TouchPhase::Ended, {100, 350}, 1);
    window->touch(TouchPhase::Ended, {100, 200}, 0);
    EXPECT_EQ(pinch->state(), S::Possible);
    ASSERT_GE(scales.size(), 2u);
}

TEST_F(GestureTest, WithoutSimultaneousRecognitionTheFirstToBeginWins) {
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    auto rotation = std::make_shared<RotationGestureRecognizer>();
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotation);
    window->touch(TouchPhase::Began, {100, 200}, 0);
    window->touch(TouchPhase::Began, {200, 200}, 1);
    // This move both spreads the fingers, from 100 to about 151 points, and turns them by about
    // 7.6 degrees, so either recogniser could begin. The pinch does, and the rotation is failed
    // for it.
    window->touch(TouchPhase::Moved, {250, 220}, 1);
    EXPECT_EQ(pinch->state(), S::Began);
    EXPECT_EQ(rotation->state(), S::Failed);
    window->touch(TouchPhase::Ended, {250, 220}, 1);
    window->touch(TouchPhase::Ended, {100, 200}, 0);
}

TEST_F(GestureTest, SwipeRecognisesOnlyItsDirections) {
    struct Case {
        unsigned direction;
        Point to;
        bool recognised;
    } cases[] = {
        {SwipeGestureRecognizerDirectionRight, {200, 100}, true},
        {SwipeGestureRecognizerDirectionRight, {0, 100}, false},
        {SwipeGestureRecognizerDirectionLeft, {0, 100}, true},
        {SwipeGestureRecognizerDirectionUp | SwipeGestureRecognizerDirectionDown, {100, 200}, true},
        {SwipeGestureRecognizerDirectionRight, {130, 100}, false},  // too short
    };
    // Directions are bits and may be joined, as in the up or down case. The last case goes the
    // right way but covers only 30 points where the others cover 100.
    for (auto& c : cases) {
        auto swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->setDirection(c.direction);
        int count = 0;
        swipe->addHandler([&](GestureRecognizer& r) {
            EXPECT_EQ(r.state(), S::Ended);
            ++count;
        });
        view->addGestureRecognizer(swipe);
        window->drag({100, 100}, c.to);
        EXPECT_EQ(count, c.recognised ? 1 : 0) << c.direction << " to " << toString(c.to);
        // Each case gets a recogniser of its own; one left on the view would go on counting into a
        // `count` that no longer exists.
        view->removeGestureRecognizer(swipe);
    }
}

TEST_F(GestureTest, DelegateCanRefuseToBegin) {
    struct Refuse : GestureRecognizerDelegate {
        int asked = 0;
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
            ++asked;
            return false;
        }
    };
    auto refuse = std::make_shared<Refuse>();
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->setDelegate(refuse);
    int taps = 0;
    tap->addHandler([&](GestureRecognizer&) { ++taps; });
    view->addGestureRecognizer(tap);
    window->tap({10, 10});
    // The delegate is asked once for the whole tap; its refusal drops the action and returns the
    // recogniser to Possible.
    EXPECT_EQ(refuse->asked, 1);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(tap->state(), S::Possible);
}

// Recognises as soon as a finger goes down.
class TouchDownRecognizer : public GestureRecognizer {
  public:
    // Setting the state is all a custom recogniser needs to do for its handlers to be called.
    void touchesBegan(const TouchSet&, const Event*) override { setState(S::Recognized); }
};

TEST_F(GestureTest, CustomRecognizerAndCancellingTheViewsTouches) {
    struct Tracker : View {
        using View::View;
        std::vector<std::string> calls;
        void touchesBegan(const TouchSet&, const Event*) override { calls.push_back("began"); }
        void touchesEnded(const TouchSet&, const Event*) override { calls.push_back("ended"); }
        void touchesCancelled(const TouchSet&, const Event*) override {
            calls.push_back("cancelled");
        }
    };
    auto tracker = std::make_shared<Tracker>(Rect(0, 0, 100, 100));
    view->addSubview(tracker);
    auto down = std::make_shared<TouchDownRecognizer>();
    int fired = 0;
    down->addHandler([&](GestureRecognizer&) { ++fired; });
    view->addGestureRecognizer(down);
    window->tap({10, 10});
    EXPECT_EQ(fired, 1);
    // There is no "began" before it: the recogniser saw the touch first and had taken it before
    // the view was told.
    EXPECT_EQ(tracker->calls, std::vector<std::string>{"cancelled"});
    tracker->calls.clear();
    // Now recognising leaves the touch with the view, so both the handler and the view get it.
    down->setCancelsTouchesInView(false);
    window->tap({10, 10});
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(tracker->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, AButtonKeepsItsTapFromATapRecognizerAround) {
    auto button = std::make_shared<Button>(Rect(10, 10, 100, 44));
    view->addSubview(button);
    int buttonTaps = 0, backgroundTaps = 0;
    button->addEventHandler([&](Control&) { ++buttonTaps; }, ControlEventTouchUpInside);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addHandler([&](GestureRecognizer&) { ++backgroundTaps; });
    view->addGestureRecognizer(tap);
    // This point lies on the button, inside the view that has the recogniser. The inner control
    // wins, and the tap must not be counted twice.
    window->tap({20, 20});
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(backgroundTaps, 0);
    // Away from the button the same recogniser does fire, which shows that the 0 above was due to
    // the button.
    window->tap({200, 200});
    EXPECT_EQ(backgroundTaps, 1);
    // A disabled button lets the tap through.
    button->setEnabled(false);
    window->tap({20, 20});
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(backgroundTaps, 2);
}

}  // namespace
