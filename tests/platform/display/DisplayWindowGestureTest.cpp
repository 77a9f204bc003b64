/*
 * Drives pinch and turn gestures through a display window from synthetic SDL events and checks
 * what the view's recognizers report. Each helper builds one event, pushes it into SDL's queue and
 * pumps the display at once, so the recognizers' handlers have run before the next line of a test.
 * Those handlers append state, value and place to the fixture's lists, or count a tap, and the
 * tests compare these records. The pointer must be placed before the wheel turns, because the
 * wheel events built here carry no position. Pauses are made with the fixture's clock, which ends
 * a gesture that has no release event.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/DisplayWindow.h"
#include "platform/display/SdlLibrary.h"
#include "platform/ui/GestureSteps.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/WheelGesture.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

#include <SDL.h>

namespace {

using S = ui::GestureRecognizerState;
using ui::WheelGesture;
using Seen = uitest::GestureStep;
// Reduces recorded steps to their states, so an order such as Began, Changed, Ended can be
// compared without values or places.
constexpr auto states = uitest::gestureStates;

// The wheel with Ctrl (and Shift) held, on SDL's "dummy" video driver: the events are pushed
// into SDL's queue as a desktop would deliver them.
class DisplayWindowGestureTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // SDL reads this variable when its video part starts, so it has to be set before the
        // display opens.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        view = std::make_shared<ui::View>(ui::Rect(0, 100, 320, 320));
        window->addSubview(view);
        window->setHidden(false);
        pinch = std::make_shared<ui::PinchGestureRecognizer>();
        rotation = std::make_shared<ui::RotationGestureRecognizer>();
        tap = std::make_shared<ui::TapGestureRecognizer>();
        for (const auto& r :
             std::vector<std::shared_ptr<ui::GestureRecognizer>>{pinch, rotation, tap})
            view->addGestureRecognizer(r);
        // The place is recorded in the view's coordinates, not the window's; the view starts at y
        // = 100, so the two differ by 100 vertically.
        pinch->addHandler([this](ui::GestureRecognizer& r) {
            pinches.push_back({r.state(), pinch->scale(), r.locationInView(view)});
        });
        rotation->addHandler([this](ui::GestureRecognizer& r) {
            rotations.push_back({r.state(), rotation->rotation(), r.locationInView(view)});
        });
        tap->addHandler([this](ui::GestureRecognizer&) { ++taps; });
        display = std::make_unique<display::DisplayWindow>(window);
        ASSERT_TRUE(display->open()) << display->lastError();
        // At 320 × 568 pixels the window has one pixel to a point, so the mouse coordinates in the
        // tests can be read directly as points.
        display->setWindowSize(320, 568);
        display->pump();
        ASSERT_DOUBLE_EQ(display->scale(), 1);
        // Window point (100, 200) is (100, 100) in the view, the place the tests expect a gesture
        // to be centred on.
        pointAt(100, 200);
    }
    void TearDown() override {
        // The display was built on the window, so it goes first, and both go before the base
        // fixture is torn down.
        display.reset();
        window.reset();
        Fixture::TearDown();
    }

    static SDL_Event blank(Uint32 type) {
        SDL_Event e;
        // SDL_Event is a union: clearing all of it makes the fields a helper does not set read as
        // zero, not as leftovers.
        std::memset(&e, 0, sizeof e);
        e.type = type;
        return e;
    }
    void send(SDL_Event e) {
        // SDL answers 1 when the event was queued, 0 when a filter dropped it. A failed assertion
        // here leaves this helper, not the test that called it.
        ASSERT_EQ(display::SdlLibrary::get()->PushEvent(&e), 1);
        display->pump();
    }
    void pointAt(int x, int y) {
        auto e = blank(SDL_MOUSEMOTION);
        e.motion.x = x;
        e.motion.y = y;
        send(e);
    }
    // A modifier key going down or up, leaving `modifiers` held.
    void key(Uint32 type, SDL_Keycode sym, Uint16 modifiers) {
        auto e = blank(type);
        e.key.keysym.sym = sym;
        // Pushing an event does not change SDL's own modifier state, so the held keys are told
        // through this field alone.
        e.key.keysym.mod = modifiers;
        send(e);
    }
    void wheel(int notches, float precise = 0, bool flipped = false) {
        auto e = blank(SDL_MOUSEWHEEL);
        e.wheel.y = notches;
        // A smooth wheel's part of a notch goes here while the whole-number field stays 0, as in
        // the half notch case.
        e.wheel.preciseY = precise;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        send(e);
    }
    void click(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            auto e = blank(type);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            send(e);
        }
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::PinchGestureRecognizer> pinch;
    std::shared_ptr<ui::RotationGestureRecognizer> rotation;
    std::shared_ptr<ui::TapGestureRecognizer> tap;
    std::unique_ptr<display::DisplayWindow> display;
    std::vector<Seen> pinches, rotations;
    int taps = 0;
};

TEST_F(DisplayWindowGestureTest, CtrlAndTheWheelPinchAndCtrlShiftTurnAboutThePointer) {
    struct Case {
        const char* name;
        Uint16 modifiers;
        std::vector<int> notches;
        float precise;  // a smooth wheel's amount, when not zero
        bool flipped;
        bool rotates;
        double value;
    };
    // Scale multiplies with each notch while the angle adds: two notches back give 1 / (scale ×
    // scale), half a notch gives the square root, and three back give -3 × turn.
    const double scale = WheelGesture::kScalePerNotch;
    const double turn = WheelGesture::kRadiansPerNotch;
    const Case cases[] = {
        {"Ctrl, a notch away: wider", KMOD_LCTRL, {1}, 0, false, false, scale},
        {"the right Ctrl, two towards the user",
         KMOD_RCTRL,
         {-1, -1},
         0,
         false,
         false,
         1 / (scale * scale)},
        {"a flipped wheel's notch away", KMOD_LCTRL, {-1}, 0, true, false, scale},
        {"a smooth wheel's half notch", KMOD_LCTRL, {0}, 0.5f, false, false, std::sqrt(scale)},
        {"Ctrl and Shift, a notch away: clockwise",
         KMOD_LCTRL | KMOD_LSHIFT,
         {1},
         0,
         false,
         true,
         turn},
        {"three towards the user",
         KMOD_LCTRL | KMOD_RSHIFT,
         {-1, -1, -1},
         0,
         false,
         true,
         -3 * turn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pinches.clear();
        rotations.clear();
        // The key symbol is the left Ctrl in all cases; the modifier mask is what tells the right
        // Ctrl or the added Shift.
        key(SDL_KEYDOWN, SDLK_LCTRL, c.modifiers);
        for (int n : c.notches)
            wheel(n, c.precise, c.flipped);
        // References, not copies: the Ended step added when Ctrl is released below must show up in
        // the list checked afterwards.
        const auto& mine = c.rotates ? rotations : pinches;
        const auto& other = c.rotates ? pinches : rotations;
        ASSERT_FALSE(mine.empty());
        EXPECT_EQ(mine.front().state, S::Began);
        EXPECT_NEAR(mine.back().value, c.value, 1e-6);
        EXPECT_NEAR(mine.back().location.x, 100, 1e-9);
        EXPECT_NEAR(mine.back().location.y, 100, 1e-9);
        EXPECT_TRUE(other.empty());
        // Released, the fingers lift.
        key(SDL_KEYUP, SDLK_LCTRL, 0);
        // One notch and three are held to the same list, so the number of notches must not show in
        // it.
        EXPECT_EQ(states(mine), (std::vector<S>{S::Began, S::Changed, S::Ended}));
        EXPECT_FALSE(window->hasActiveTouches());
    }
    EXPECT_EQ(taps, 0);
}

TEST_F(DisplayWindowGestureTest, ThePinchEndsAtAPauseAShiftAClickOrALostFocus) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a pause", [&] { advance(WheelGesture::kRestSeconds); }},
        {"Shift pressed, which makes it a turn",
         [&] { key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT); }},
        {"a click", [&] { click(30, 130); }},
        {"the window losing the keyboard",
         [&] {
             auto e = blank(SDL_WINDOWEVENT);
             e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
             send(e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pinches.clear();
        key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
        wheel(1);
        // Just short of the rest the pinch is still going, so in the cases other than the pause it
        // is the act itself that ends it.
        advance(WheelGesture::kRestSeconds * 0.9);
        EXPECT_EQ(pinch->state(), S::Changed);  // not yet
        c.act();
        EXPECT_EQ(states(pinches), (std::vector<S>{S::Began, S::Changed, S::Ended}));
        EXPECT_FALSE(window->hasActiveTouches());
        key(SDL_KEYUP, SDLK_LCTRL, 0);
    }
    // The click after the pinch is a tap of its own.
    EXPECT_EQ(taps, 1);
    // With the keyboard gone, Ctrl's release went elsewhere: the wheel is the plain one.
    pinches.clear();
    wheel(1);
    EXPECT_TRUE(pinches.empty());
}

TEST_F(DisplayWindowGestureTest, TheWheelWithoutCtrlAndAPressedButtonDoNotPinch) {
    key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
    wheel(1);
    key(SDL_KEYUP, SDLK_LSHIFT, 0);
    wheel(-1);
    EXPECT_TRUE(pinches.empty());
    EXPECT_TRUE(rotations.empty());
    // The mouse's finger down: Ctrl and the wheel add nothing to its drag.
    auto down = blank(SDL_MOUSEBUTTONDOWN);
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 200;
    send(down);
    key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
    wheel(1);
    EXPECT_TRUE(pinches.empty());
    // The view's pinch, rotation and tap recognizers make the three.
    EXPECT_EQ(window->gestureArena().members().size(), 3u);  // the mouse's finger only
    key(SDL_KEYUP, SDLK_LCTRL, 0);
    // Released where it was pressed, so the press still counts as a tap despite the Ctrl and wheel
    // between.
    auto up = down;
    up.type = SDL_MOUSEBUTTONUP;
    send(up);
    EXPECT_EQ(taps, 1);
}

TEST_F(DisplayWindowGestureTest, APinchThatSdlReportsPinchesAboutThePointer) {
    auto e = blank(SDL_MULTIGESTURE);
    e.mgesture.numFingers = 2;
    // This change of distance comes out as a scale of 1.1. The event's own centre stays zero, yet
    // the pinch is expected at the pointer.
    e.mgesture.dDist = 0.01f;
    send(e);
    ASSERT_FALSE(pinches.empty());
    EXPECT_NEAR(pinches.back().value, 1.1, 1e-6);
    EXPECT_NEAR(pinches.back().location.y, 100, 1e-9);
    // Three fingers are no pinch.
    e.mgesture.numFingers = 3;
    send(e);
    EXPECT_NEAR(pinches.back().value, 1.1, 1e-6);
    // No event says that the fingers lifted; the pause ends the pinch.
    advance(WheelGesture::kRestSeconds);
    EXPECT_EQ(states(pinches), (std::vector<S>{S::Began, S::Changed, S::Ended}));
}

}  // namespace
