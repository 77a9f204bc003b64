#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/DisplayWindow.h"
#include "platform/display/Renderer.h"
#include "platform/display/SdlLibrary.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ScriptedCamera.h"
#include "support/TestFixture.h"

namespace {

// Records the touches it receives.
class TypingView : public ui::View {
  public:
    using ui::View::View;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event*) override {
        log.push_back("began " + ui::toString(touches.front()->locationInView(this)));
    }
    void touchesMoved(const ui::TouchSet&, const ui::Event*) override { moved = true; }
    void touchesEnded(const ui::TouchSet& touches, const ui::Event*) override {
        log.push_back("ended " + ui::toString(touches.front()->locationInView(this)));
    }

    std::vector<std::string> log;
    bool moved = false;
};

// The SDL window runs on SDL's "dummy" video driver: no display is needed, events are
// pushed into SDL's queue as a desktop would deliver them.
class DisplayWindowTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        window->setBackgroundColor(graphics::Color::white());
        view = std::make_shared<TypingView>(ui::Rect(20, 40, 100, 100));
        view->setBackgroundColor(graphics::Color::red());
        window->addSubview(view);
        window->setHidden(false);
        display = std::make_unique<display::DisplayWindow>(window);
        ASSERT_TRUE(display->open()) << display->lastError();
    }
    void TearDown() override {
        display.reset();
        window.reset();
        Fixture::TearDown();
    }

    static void push(SDL_Event event) {
        ASSERT_EQ(display::SdlLibrary::get()->PushEvent(&event), 1);
    }
    static SDL_Event mouseButton(Uint32 type, int x, int y) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    // A mouse button event at a place given in the screen's points.
    SDL_Event mouseButtonAt(Uint32 type, ui::Point point) const {
        const ui::Point at = display->windowFromPoint(point);
        return mouseButton(type, int(std::lround(at.x)), int(std::lround(at.y)));
    }
    // The pointer moved to (x, y) of the window, and a turn of the wheel there: `notchesX` to
    // the right, `notchesY` away from the user, as SDL reports them.
    static void wheelAt(int x, int y, float notchesX, float notchesY,
                        Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event motion;
        std::memset(&motion, 0, sizeof motion);
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        push(motion);
        SDL_Event wheel;
        std::memset(&wheel, 0, sizeof wheel);
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.x = int(notchesX);
        wheel.wheel.y = int(notchesY);
        wheel.wheel.preciseX = notchesX;
        wheel.wheel.preciseY = notchesY;
        wheel.wheel.direction = direction;
        push(wheel);
    }
    static SDL_Event windowEvent(SDL_WindowEventID id) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        return e;
    }
    static SDL_Event keyDown(SDL_Keycode key, Uint16 modifiers = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = modifiers;
        return e;
    }
    // The largest difference of one channel between two pictures of one size.
    static int largestDifference(const graphics::Image& a, const graphics::Image& b) {
        int most = 0;
        for (std::size_t i = 0; i < a.pixels().size(); ++i)
            most = std::max(most, std::abs(int(a.pixels()[i]) - int(b.pixels()[i])));
        return most;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TypingView> view;
    std::unique_ptr<display::DisplayWindow> display;
};

TEST_F(DisplayWindowTest, ShowsAFrameOnlyWhenThePixelsChange) {
    display->pump();
    EXPECT_EQ(display->presentedFrames(), 1);
    display->pump();
    EXPECT_EQ(display->presentedFrames(), 1);
    view->setBackgroundColor(graphics::Color::blue());
    display->pump();
    EXPECT_EQ(display->presentedFrames(), 2);
    // The timer on the main loop pumps by itself.
    view->setHidden(true);
    advance(0.05);
    EXPECT_EQ(display->presentedFrames(), 3);
}

TEST_F(DisplayWindowTest, AnIdleWindowRendersNothingAndSchedulesNothing) {
    advance(0.1);
    long rendered = display->renderedFrames();
    EXPECT_EQ(rendered, 1);
    EXPECT_FALSE(window->needsRender());
    EXPECT_FALSE(view->needsDisplay());
    advance(10.0);
    EXPECT_EQ(display->renderedFrames(), rendered);
    EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), 0u);
    EXPECT_EQ(foundation::RunLoop::main().pendingTaskCount(), 0u);
}

// Two seconds after the last frame shown or the last input the program rests: the caches give
// back, once, and no timer is left behind; a frame or input moves the rest's end, and the next
// rest comes only after something happened again.
TEST_F(DisplayWindowTest, TheProgramRestsOnceTwoSecondsAfterItsLastFrameOrInput) {
    int rests = 0;
    const auto token = foundation::MemoryAtRest::add([&] { ++rests; });
    advance(0.1);  // the first frame
    ASSERT_EQ(display->presentedFrames(), 1);
    advance(1.8);
    EXPECT_EQ(rests, 0);
    view->setBackgroundColor(graphics::Color::blue());
    advance(0.05);
    ASSERT_EQ(display->presentedFrames(), 2);
    advance(1.9);
    EXPECT_EQ(rests, 0);
    SDL_Event motion;
    std::memset(&motion, 0, sizeof motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 40;
    push(motion);
    display->pump();
    advance(1.9);
    EXPECT_EQ(rests, 0);
    advance(0.2);
    EXPECT_EQ(rests, 1);
    advance(10.0);
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), 0u);
    view->setBackgroundColor(graphics::Color::red());
    advance(2.1);
    EXPECT_EQ(rests, 2);
    foundation::MemoryAtRest::remove(token);
}

TEST_F(DisplayWindowTest, AChangeIsRenderedWithinOneFrameAndChangesTogetherOnce) {
    auto label = std::make_shared<ui::Label>(ui::Rect(20, 200, 200, 30));
    window->addSubview(label);
    advance(1.0);
    long rendered = display->renderedFrames();
    long presented = display->presentedFrames();

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"text of a label", [&] { label->setText(std::string("Hello")); }},
        {"a view's own drawing", [&] { view->setNeedsDisplay(); }},
        {"geometry", [&] { view->setFrame(ui::Rect(30, 40, 100, 100)); }},
        {"a layer's corner", [&] { view->layer().setCornerRadius(12); }},
        {"the tree", [&] { label->removeFromSuperview(); }},
        {"three changes at once",
         [&] {
             view->setAlpha(0.5);
             view->setBackgroundColor(graphics::Color::green());
             window->addSubview(label);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        advance(1.0 / 60.0);
        EXPECT_EQ(display->renderedFrames(), rendered + 1);
        rendered = display->renderedFrames();
        advance(1.0);
        EXPECT_EQ(display->renderedFrames(), rendered);
    }
    EXPECT_GT(display->presentedFrames(), presented);
}

// A picture shown as a stream, each one in place of the last (the camera's preview).
class PreviewFramesView : public ui::ImageView {
  public:
    using ui::ImageView::exchangeImage;
    using ui::ImageView::ImageView;
};

// The same picture but for a stripe that moves with the frame (as the pattern camera's band):
// a frame differs from the one before in the middle of its rows.
graphics::Image previewFrame(int frame) {
    graphics::Image image(90, 60);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            auto* p = image.pixel(x, y);
            const bool stripe = x / 7 == frame + 3;
            p[0] = stripe ? 128 : std::uint8_t(x * 3);
            p[1] = stripe ? 128 : std::uint8_t(y * 4);
            p[2] = stripe ? 128 : std::uint8_t((x ^ y) * 5);
            p[3] = 255;
        }
    }
    return image;
}

TEST_F(DisplayWindowTest, APictureReplacedInPlaceIsShownAsAWholeFrameShowsIt) {
    auto holder = std::make_shared<ui::View>(ui::Rect(0, 60.5, 320, 200));
    holder->setClipsToBounds(true);
    auto preview = std::make_shared<PreviewFramesView>(holder->bounds());
    preview->setContentMode(ui::ContentMode::ScaleAspectFill);
    preview->setImage(previewFrame(0));
    holder->addSubview(preview);
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 80, 200, 30));
    label->setText(std::string("Over the picture"));
    window->addSubview(holder);
    window->addSubview(label);
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{640, 1136}, {455, 800}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        display->setWindowSize(w, h);
        display->pump();
        advance(0.1);
        for (int frame = 1; frame <= 3; ++frame) {
            const long presented = display->presentedFrames();
            preview->exchangeImage(previewFrame(frame));
            ASSERT_TRUE(window->renderDamage());
            display->pump();
            EXPECT_EQ(display->presentedFrames(), presented + 1);
            const graphics::Image shown = display->lastFrameImage();
            // Drawn whole, the window comes out the same: there is nothing new to show.
            window->setNeedsRender();
            display->pump();
            EXPECT_EQ(display->presentedFrames(), presented + 1);
            EXPECT_TRUE(display->lastFrameImage().pixels() == shown.pixels());
        }
        // The same picture again: nothing changed, nothing shown.
        const long presented = display->presentedFrames();
        preview->exchangeImage(previewFrame(3));
        display->pump();
        EXPECT_EQ(display->presentedFrames(), presented);
    }
}

TEST_F(DisplayWindowTest, AnInvisibleDriverIsUsedOnlyWhenAskedFor) {
    display.reset();
    // Asked for by name: the tests' own dummy driver opens.
    auto asked = std::make_unique<display::DisplayWindow>(window);
    EXPECT_TRUE(asked->open());
    asked.reset();
    // Not asked for, and no display: SDL would fall back to drawing nowhere.
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    display::DisplayWindow fallback(window);
    EXPECT_FALSE(fallback.open());
    EXPECT_NE(fallback.lastError().find("no display"), std::string::npos) << fallback.lastError();
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST_F(DisplayWindowTest, TheMouseBecomesAFingerInPoints) {
    display->setWindowSize(640, 1136);
    display->pump();
    ASSERT_DOUBLE_EQ(display->scale(), 2);
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 60, 100));
    push(mouseButton(SDL_MOUSEBUTTONUP, 62, 104));
    display->pump();
    EXPECT_EQ(view->log, (std::vector<std::string>{"began " + ui::toString(ui::Point{10, 10}),
                                                   "ended " + ui::toString(ui::Point{11, 12})}));
}

TEST_F(DisplayWindowTest, TheWindowsFocusAndVisibilityAreTheApplicationsState) {
    auto& application = ui::Application::sharedApplication();
    display->pump();
    application.becomeActive();
    std::vector<std::string> heard;
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const char* name : {ui::UIApplicationWillResignActiveNotification,
                             ui::UIApplicationDidEnterBackgroundNotification,
                             ui::UIApplicationWillEnterForegroundNotification,
                             ui::UIApplicationDidBecomeActiveNotification}) {
        center.addObserver(&heard, name, nullptr, [&heard](const foundation::Notification& n) {
            heard.push_back(n.name);
        });
    }
    struct Step {
        SDL_WindowEventID event;
        ui::ApplicationState state;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        // Another application takes the keyboard: the person went to it, as to another
        // application on a phone. With the keyboard back, the foreground comes first.
        {SDL_WINDOWEVENT_FOCUS_LOST,
         ui::ApplicationState::Background,
         {ui::UIApplicationWillResignActiveNotification,
          ui::UIApplicationDidEnterBackgroundNotification}},
        {SDL_WINDOWEVENT_FOCUS_GAINED,
         ui::ApplicationState::Active,
         {ui::UIApplicationWillEnterForegroundNotification,
          ui::UIApplicationDidBecomeActiveNotification}},
        // Iconified and restored: out of sight, back to the foreground, active with the keys.
        {SDL_WINDOWEVENT_MINIMIZED,
         ui::ApplicationState::Background,
         {ui::UIApplicationWillResignActiveNotification,
          ui::UIApplicationDidEnterBackgroundNotification}},
        // The keyboard's going with it says nothing more.
        {SDL_WINDOWEVENT_FOCUS_LOST, ui::ApplicationState::Background, {}},
        {SDL_WINDOWEVENT_RESTORED,
         ui::ApplicationState::Inactive,
         {ui::UIApplicationWillEnterForegroundNotification}},
        {SDL_WINDOWEVENT_FOCUS_GAINED,
         ui::ApplicationState::Active,
         {ui::UIApplicationDidBecomeActiveNotification}},
        // Unmapped, then the keyboard given straight back: the foreground comes first.
        {SDL_WINDOWEVENT_HIDDEN,
         ui::ApplicationState::Background,
         {ui::UIApplicationWillResignActiveNotification,
          ui::UIApplicationDidEnterBackgroundNotification}},
        {SDL_WINDOWEVENT_FOCUS_GAINED,
         ui::ApplicationState::Active,
         {ui::UIApplicationWillEnterForegroundNotification,
          ui::UIApplicationDidBecomeActiveNotification}},
        // Focus gained while active says nothing again.
        {SDL_WINDOWEVENT_FOCUS_GAINED, ui::ApplicationState::Active, {}},
    };
    for (const auto& step : steps) {
        heard.clear();
        push(windowEvent(step.event));
        display->pump();
        EXPECT_EQ(application.applicationState(), step.state) << int(step.event);
        EXPECT_EQ(heard, step.heard) << int(step.event);
    }
    center.removeObserver(&heard);
}

// While the browser holds a sign-in, the keyboard coming back is a glance: the application
// comes to the foreground and stays inactive until the answer comes or the person acts in the
// window (a key, a click after the one that brought the keyboard back); the focusing click
// still acts.
TEST_F(DisplayWindowTest, AGlanceWhileTheBrowserHoldsASignInGivesNothingUp) {
    auto& application = ui::Application::sharedApplication();
    auto& signIns = kits::PendingSignIns::shared();
    display->pump();
    application.becomeActive();
    auto click = [&] {
        push(mouseButtonAt(SDL_MOUSEBUTTONDOWN, {70, 90}));
        push(mouseButtonAt(SDL_MOUSEBUTTONUP, {70, 90}));
    };
    using State = ui::ApplicationState;
    struct Step {
        const char* what;
        std::function<void()> act;
        State state;
    };
    const std::vector<Step> steps = {
        {"the browser opens for a sign-in and takes the keyboard",
         [&] {
             signIns.add("5ec7e7");
             push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
         },
         State::Background},
        {"a click brings the keyboard back",
         [&] { push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); }, State::Inactive},
        {"the click itself, at once", click, State::Inactive},
        {"a modifier alone, a moment later",
         [&] {
             advance(1);
             push(keyDown(SDLK_LALT, KMOD_LALT));
         },
         State::Inactive},
        // Each modifier pressed alone, its own bit already set as SDL reports the press.
        {"Shift alone", [&] { push(keyDown(SDLK_LSHIFT, KMOD_LSHIFT)); }, State::Inactive},
        {"the right Shift alone", [&] { push(keyDown(SDLK_RSHIFT, KMOD_RSHIFT)); },
         State::Inactive},
        {"Ctrl alone", [&] { push(keyDown(SDLK_LCTRL, KMOD_LCTRL)); }, State::Inactive},
        {"the right Ctrl alone", [&] { push(keyDown(SDLK_RCTRL, KMOD_RCTRL)); }, State::Inactive},
        {"Caps Lock turned on", [&] { push(keyDown(SDLK_CAPSLOCK, KMOD_CAPS)); }, State::Inactive},
        {"Caps Lock turned off", [&] { push(keyDown(SDLK_CAPSLOCK, KMOD_NONE)); }, State::Inactive},
        {"AltGr as the right Alt", [&] { push(keyDown(SDLK_RALT, KMOD_RALT)); }, State::Inactive},
        {"AltGr as the mode switch", [&] { push(keyDown(SDLK_MODE, KMOD_MODE)); }, State::Inactive},
        {"a key of the desktop's own (with Alt)", [&] { push(keyDown(SDLK_a, KMOD_LALT)); },
         State::Inactive},
        {"another click: the person is back", click, State::Active},

        {"back to the browser", [&] { push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)); },
         State::Background},
        {"another glance", [&] { push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); },
         State::Inactive},
        {"a key typed in the window", [&] { push(keyDown(SDLK_ESCAPE)); }, State::Active},

        {"back to the browser again", [&] { push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)); },
         State::Background},
        {"a last glance", [&] { push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); },
         State::Inactive},
        {"the answer comes",
         [&] {
             signIns.remove("5ec7e7");
             foundation::RunLoop::main().runPending();
         },
         State::Active},

        {"without a sign-in waiting, away", [&] { push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)); },
         State::Background},
        {"and back: active at once", [&] { push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); },
         State::Active},
    };
    for (const auto& step : steps) {
        step.act();
        display->pump();
        EXPECT_EQ(application.applicationState(), step.state) << step.what;
    }
    // Both clicks acted.
    std::vector<std::string> phases;
    for (const auto& line : view->log)
        phases.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended", "began", "ended"}));
}

// The person comes back to the window while a sign-in still waits for the browser (its page
// closed there): the program gives the sign-in up when they click in the window, and what covered
// the wait goes; the click itself acts on what they clicked under it, as a second try of the
// sign-in does. A wait's cover that the click met first would take it for nothing.
TEST_F(DisplayWindowTest, TheClickThatEndsAWaitActsOnWhatTheWaitCovered) {
    auto& application = ui::Application::sharedApplication();
    auto& signIns = kits::PendingSignIns::shared();
    display->pump();
    application.becomeActive();
    // The sign-in's wait covers the screen until the application is active again.
    auto cover = std::make_shared<TypingView>(window->bounds());
    window->addSubview(cover);
    auto& center = foundation::NotificationCenter::defaultCenter();
    int heard = 0;
    center.addObserver(&heard, ui::UIApplicationDidBecomeActiveNotification, nullptr,
                       [&](const foundation::Notification&) {
                           ++heard;
                           signIns.remove("5ec7e7");
                           cover->removeFromSuperview();
                       });
    signIns.add("5ec7e7");
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    display->pump();
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    display->pump();
    ASSERT_EQ(application.applicationState(), ui::ApplicationState::Inactive);
    advance(1);
    push(mouseButtonAt(SDL_MOUSEBUTTONDOWN, {70, 90}));
    push(mouseButtonAt(SDL_MOUSEBUTTONUP, {70, 90}));
    display->pump();
    center.removeObserver(&heard);
    EXPECT_EQ(application.applicationState(), ui::ApplicationState::Active);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_TRUE(cover->log.empty()) << "the cover took the click";
    std::vector<std::string> phases;
    for (const auto& line : view->log)
        phases.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
}

TEST(DisplayWindowScale, OpensAtThePhonesPixelsWhereTheyFitElseAsLargeAsFits) {
    const ui::Size phone{320, 568};
    struct Case {
        ui::Size room;
        double scale;
    };
    const Case cases[] = {
        {{1920, 1200}, 2.0},           // room to spare
        {{640, 1136}, 2.0},            // just room
        {{1280, 1024}, 1024 / 568.0},  // as tall as the desktop
        {{1366, 768}, 768 / 568.0},
        {{500, 1400}, 500 / 320.0},  // a narrow desktop
        {{0, 0}, 2.0},               // nothing known of it
        {{100, 100}, display::DisplayWindow::kMinimumScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ui::toString(c.room));
        EXPECT_DOUBLE_EQ(display::DisplayWindow::openingScale(phone, c.room), c.scale);
    }
    // A window of any shape shows the whole screen, centred.
    EXPECT_DOUBLE_EQ(display::DisplayWindow::scaleForPixels(phone, {640, 1136}), 2.0);
    EXPECT_DOUBLE_EQ(display::DisplayWindow::scaleForPixels(phone, {800, 1136}), 2.0);
    EXPECT_DOUBLE_EQ(display::DisplayWindow::scaleForPixels(phone, {480, 1136}), 1.5);
    EXPECT_DOUBLE_EQ(display::DisplayWindow::scaleForPixels(phone, {480, 852}), 1.5);
}

// The window manager's frame (title bar and edges) is part of what must fit: the window is as
// large as the room the frame leaves, and the framed window sits in the usable area.
TEST(DisplayWindowScale, AFramedWindowFitsTheUsableAreaFrameIncluded) {
    const ui::Size phone{320, 568};
    const ui::EdgeInsets none{};
    const ui::EdgeInsets titled{20, 1, 5, 1};  // top, left, bottom, right
    struct Case {
        const char* what;
        ui::Rect usable;
        ui::EdgeInsets frame;
        double scale;
        ui::Rect area;
    };
    const Case cases[] = {
        {"no frame: as tall as the desktop, centred",
         {0, 0, 1366, 768},
         none,
         768 / 568.0,
         {467, 0, 432, 768}},
        {"a title bar and edges: smaller by them, the frame centred",
         {0, 0, 1366, 768},
         titled,
         743 / 568.0,
         {474, 20, 418, 743}},
        {"a frame that still leaves room for two pixels a point",
         {0, 0, 1920, 1200},
         titled,
         2.0,
         {640, 39, 640, 1136}},
        {"a frame that leaves no room for two pixels a point",
         {0, 0, 1920, 1160},
         titled,
         1135 / 568.0,
         {640, 20, 639, 1135}},
        {"a narrow desktop: narrower by the edges",
         {0, 0, 500, 1400},
         titled,
         498 / 320.0,
         {1, 266, 498, 883}},
        {"edges of different widths: the window sits right of the left one",
         {0, 0, 1366, 768},
         {24, 6, 2, 0},
         742 / 568.0,
         {477, 24, 418, 742}},
        {"a panel above the usable area",
         {0, 30, 1366, 738},
         titled,
         713 / 568.0,
         {482, 50, 401, 713}},
        {"a tiny screen: the smallest scale, the title bar on it",
         {0, 0, 200, 150},
         titled,
         display::DisplayWindow::kMinimumScale,
         {20, 20, 160, 284}},
        {"a frame larger than the screen",
         {0, 0, 100, 20},
         titled,
         display::DisplayWindow::kMinimumScale,
         {1, 20, 160, 284}},
        {"nothing known of the desktop", {0, 0, 0, 0}, titled, 2.0, {1, 20, 640, 1136}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto opening = display::DisplayWindow::opening(phone, c.usable, c.frame);
        EXPECT_DOUBLE_EQ(opening.scale, c.scale);
        EXPECT_EQ(opening.area, c.area);
    }
}

// A window that no longer lies within the work area with its frame (a panel added or moved, the
// window manager's own placing) is moved the least that brings it in, and made as large as the
// area allows where it does not fit at its size; one that lies within stays as it is.
TEST(DisplayWindowScale, AWindowOutsideTheWorkAreaIsBroughtIn) {
    const ui::Size phone{320, 568};
    const ui::EdgeInsets titled{20, 1, 5, 1};  // top, left, bottom, right
    const ui::Rect screen(0, 0, 1366, 768);
    struct Case {
        const char* what;
        ui::Rect area;
        ui::EdgeInsets frame;
        ui::Rect window;
        std::optional<ui::Rect> kept;
    };
    const Case cases[] = {
        {"within: left as it is", screen, titled, {474, 20, 418, 743}, std::nullopt},
        {"within to the pixel, every edge",
         {1, 2, 420, 770},
         titled,
         {2, 22, 418, 743},
         std::nullopt},
        {"its bottom under a toolbar, the frame not counted as it opened",
         {0, 0, 1366, 748},
         titled,
         {472, 50, 421, 748},
         ui::Rect(472, 20, 407, 723)},
        {"a panel added along the top: moved down at its size",
         {0, 40, 1366, 728},
         titled,
         {474, 20, 300, 533},
         ui::Rect(474, 60, 300, 533)},
        {"a panel at the right over it: moved left at its size",
         {0, 0, 666, 768},
         titled,
         {600, 100, 300, 533},
         ui::Rect(365, 100, 300, 533)},
        {"too tall for a taller panel: as large as the area allows, its left edge kept",
         {0, 150, 1366, 618},
         titled,
         {474, 20, 418, 743},
         ui::Rect(474, 170, 334, 593)},
        {"off the left and top of the screen: in at the corner",
         screen,
         titled,
         {-50, -10, 300, 533},
         ui::Rect(1, 20, 300, 533)},
        {"no frame", {0, 0, 1366, 748}, {}, {467, 0, 432, 768}, ui::Rect(467, 0, 421, 748)},
        {"nothing known of the desktop", {}, titled, {474, 20, 418, 743}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(display::DisplayWindow::keptWithin(phone, c.area, c.frame, c.window), c.kept);
    }
}

TEST_F(DisplayWindowTest, TheWindowOpensAsLargeAsTheDesktopAllows) {
    SDL_Rect usable;
    ASSERT_EQ(display::SdlLibrary::get()->GetDisplayUsableBounds(0, &usable), 0);
    const double scale =
        display::DisplayWindow::openingScale({320, 568}, {double(usable.w), double(usable.h)});
    EXPECT_EQ(display->windowSize(),
              (ui::Size{std::floor(320 * scale + 1e-9), std::floor(568 * scale + 1e-9)}));
    EXPECT_NEAR(display->scale(), scale, 0.01);
}

TEST_F(DisplayWindowTest, ViewsAreDrawnAtTheWindowsScaleAndAResizeChangesIt) {
    auto label = std::make_shared<ui::Label>(ui::Rect(20, 200, 280, 30));
    label->setText(std::string("Crisp at every size"));
    window->addSubview(label);
    display::Renderer renderer;
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{480, 852}, {700, 852}, {640, 1136}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        display->setWindowSize(w, h);
        display->pump();
        advance(0.1);
        const double scale = std::min(w / 320.0, h / 568.0);
        EXPECT_DOUBLE_EQ(display->scale(), scale);
        // The layout stays in points.
        EXPECT_EQ(window->frame(), ui::Rect(0, 0, 320, 568));
        const graphics::Image frame = display->lastFrameImage();
        ASSERT_EQ(frame.width(), int(std::ceil(320 * scale - 1e-9)));
        ASSERT_EQ(frame.height(), int(std::ceil(568 * scale - 1e-9)));
        // Drawn at that scale, not drawn larger and shrunk.
        const graphics::Image direct = renderer.snapshot(*window, scale);
        ASSERT_EQ(direct.width(), frame.width());
        EXPECT_LE(largestDifference(frame, direct), 2);
        // Touches land in points, the picture centred in the window.
        view->log.clear();
        push(mouseButtonAt(SDL_MOUSEBUTTONDOWN, {30, 50}));
        push(mouseButtonAt(SDL_MOUSEBUTTONUP, {30, 50}));
        display->pump();
        ASSERT_EQ(view->log.size(), 2u);
        EXPECT_EQ(view->log[0], "began " + ui::toString(ui::Point{10, 10}));
    }
}

// The screen the views lay out for has the window's scale from the window's opening on and
// follows every change of it, announced once; the camera's picture is made at it, and so drawn
// pixel for pixel.
TEST_F(DisplayWindowTest, TheScreenHasTheWindowsScaleAndTheCamerasPictureFollowsIt) {
    auto& screen = ui::Screen::mainScreen();
    EXPECT_DOUBLE_EQ(screen.scale(), display->scale());
    display->close();
    screen.setScale(3);
    int announced = 0;
    auto observation = foundation::NotificationCenter::defaultCenter().observe(
        ui::UIScreenModeDidChangeNotification, &screen,
        [&](const foundation::Notification&) { ++announced; });
    ASSERT_TRUE(display->open()) << display->lastError();
    EXPECT_EQ(announced, 1);
    EXPECT_DOUBLE_EQ(screen.scale(), display->scale());
    EXPECT_DOUBLE_EQ(graphics::Context::screenScale(), display->scale());

    auto camera = std::make_shared<testsupport::ScriptedCamera>();
    graphics::Image frame(960, 720);
    camera->setFrame(frame);
    auto session = media::CaptureSession::create();
    ASSERT_TRUE(session->addInput(std::make_shared<media::CaptureDevice>(
        "cam", "Camera", media::CaptureDevicePosition::Back, camera)));
    auto preview = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    preview->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    preview->setFrame(ui::Rect(0, 44, 320, 320));
    window->addSubview(preview);
    session->startRunning();
    advance(session->frameInterval());
    session->stopRunning();

    struct Case {
        int width, height;  // the desktop window's, pixels
        double scale;
        int picture;  // the picture's side, pixels
        bool announced;
    };
    const Case cases[] = {
        {480, 852, 1.5, 480, true},
        {481, 852, 1.5, 480, false},  // wider, at the same scale
        {432, 768, 1.35, 432, true},  // as tall as a laptop's 768 pixels
        {640, 1136, 2.0, 640, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        announced = 0;
        display->setWindowSize(c.width, c.height);
        display->pump();
        advance(0.1);
        EXPECT_EQ(announced, c.announced ? 1 : 0);
        EXPECT_DOUBLE_EQ(screen.scale(), c.scale);
        EXPECT_DOUBLE_EQ(graphics::Context::screenScale(), c.scale);
        EXPECT_EQ(preview->image().width(), c.picture);
        EXPECT_EQ(preview->image().height(), c.picture);
        EXPECT_DOUBLE_EQ(preview->image().scale(), c.scale);
    }
}

TEST_F(DisplayWindowTest, TheWheelScrollsTheListUnderThePointerByAFixedStep) {
    display->setWindowSize(320, 568);
    display->pump();
    ASSERT_DOUBLE_EQ(display->scale(), 1);
    // A list inside a list: the inner one takes the step while it can move that way.
    auto outer = std::make_shared<ui::ScrollView>(ui::Rect(0, 200, 320, 300));
    outer->setContentSize({320, 1000});
    auto inner = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 320, 100));
    inner->setContentSize({320, 200});
    outer->addSubview(inner);
    window->addSubview(outer);
    auto turnAt = [&](int x, int y, float notches, Uint32 direction) {
        wheelAt(x, y, 0, notches, direction);
        display->pump();
    };
    struct Case {
        const char* name;
        int x, y;
        float notches;  // positive: up, as the wheel reports it
        Uint32 direction;
        double inner, outer;  // offsets after
    };
    const std::vector<Case> cases = {
        {"a notch down over the inner list", 60, 250, -1, SDL_MOUSEWHEEL_NORMAL, 40, 0},
        {"two more reach the inner list's end", 60, 250, -2, SDL_MOUSEWHEEL_NORMAL, 100, 0},
        {"at its end the outer list moves", 60, 250, -1, SDL_MOUSEWHEEL_NORMAL, 100, 40},
        {"a trackpad's small move", 60, 450, -0.25f, SDL_MOUSEWHEEL_NORMAL, 100, 50},
        {"a flipped wheel", 60, 450, 0.25f, SDL_MOUSEWHEEL_FLIPPED, 100, 60},
        // The outer list moved the inner one up: it shows from 200 to 240.
        {"a notch up over the inner list", 60, 220, 1, SDL_MOUSEWHEEL_NORMAL, 60, 60},
        {"over no list nothing moves", 60, 60, -1, SDL_MOUSEWHEEL_NORMAL, 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turnAt(c.x, c.y, c.notches, c.direction);
        EXPECT_DOUBLE_EQ(inner->contentOffset().y, c.inner);
        EXPECT_DOUBLE_EQ(outer->contentOffset().y, c.outer);
        advance(1);
        EXPECT_DOUBLE_EQ(inner->contentOffset().y, c.inner) << "no momentum";
        EXPECT_DOUBLE_EQ(outer->contentOffset().y, c.outer) << "no momentum";
    }
    // The wheel is no finger: the view under the pointer feels nothing.
    EXPECT_TRUE(view->log.empty());
    EXPECT_FALSE(view->moved);
}

TEST_F(DisplayWindowTest, TheWheelMovesSidewaysWithShiftAHorizontalWheelAndOverASidewaysList) {
    display->setWindowSize(320, 568);
    display->pump();
    ASSERT_DOUBLE_EQ(display->scale(), 1);
    // Three lists one above the other: up and down only, sideways only (a strip of filters
    // inside a list that moves up and down), both ways.
    auto list = [&](double y, ui::Size content, ui::View& into) {
        auto made = std::make_shared<ui::ScrollView>(ui::Rect(0, y, 320, 100));
        made->setContentSize(content);
        into.addSubview(made);
        return made;
    };
    auto upAndDown = list(150, {320, 1000}, *window);
    auto page = list(260, {320, 400}, *window);
    auto strip = list(0, {1000, 100}, *page);
    auto both = list(400, {1000, 1000}, *window);
    auto turnAt = [&](int y, int notchesX, int notchesY, bool shift) {
        if (shift)
            push(keyDown(SDLK_LSHIFT, KMOD_LSHIFT));
        wheelAt(100, y, float(notchesX), float(notchesY));
        if (shift) {
            SDL_Event up = keyDown(SDLK_LSHIFT);
            up.type = SDL_KEYUP;
            push(up);
        }
        display->pump();
    };
    using P = ui::Point;
    struct Case {
        const char* name;
        int y;                   // the pointer's, over one of the lists
        int notchesX, notchesY;  // as SDL reports them: right and away from the user positive
        bool shift;
        P upAndDown, strip, page, both;  // offsets after
    };
    const std::vector<Case> cases = {
        {"down over the list", 200, 0, -1, false, {0, 40}, {0, 0}, {0, 0}, {0, 0}},
        {"shift does not move it", 200, 0, -1, true, {0, 40}, {0, 0}, {0, 0}, {0, 0}},
        {"nor does a horizontal wheel", 200, 1, 0, false, {0, 40}, {0, 0}, {0, 0}, {0, 0}},
        {"down over the strip moves it right", 300, 0, -1, false, {0, 40}, {40, 0}, {0, 0}, {0, 0}},
        {"shift down too", 300, 0, -1, true, {0, 40}, {80, 0}, {0, 0}, {0, 0}},
        {"a horizontal wheel right too", 300, 1, 0, false, {0, 40}, {120, 0}, {0, 0}, {0, 0}},
        {"and left", 300, -1, 0, false, {0, 40}, {80, 0}, {0, 0}, {0, 0}},
        {"up takes it back left", 300, 0, 2, false, {0, 40}, {0, 0}, {0, 0}, {0, 0}},
        {"up at its start goes to the list around it: at its top, nothing",
         300,
         0,
         1,
         false,
         {0, 40},
         {0, 0},
         {0, 0},
         {0, 0}},
        {"a horizontal wheel at the strip's start: nothing moves",
         300,
         -1,
         0,
         false,
         {0, 40},
         {0, 0},
         {0, 0},
         {0, 0}},
        {"down past the strip's end moves the list around it",
         300,
         0,
         -20,
         false,
         {0, 40},
         {680, 0},
         {0, 0},
         {0, 0}},
        {"then down again", 300, 0, -1, false, {0, 40}, {680, 0}, {0, 40}, {0, 0}},
        {"down over the two-way list", 450, 0, -1, false, {0, 40}, {680, 0}, {0, 40}, {0, 40}},
        {"shift down over it", 450, 0, -1, true, {0, 40}, {680, 0}, {0, 40}, {40, 40}},
        {"a horizontal wheel over it", 450, 1, 0, false, {0, 40}, {680, 0}, {0, 40}, {80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turnAt(c.y, c.notchesX, c.notchesY, c.shift);
        EXPECT_EQ(upAndDown->contentOffset(), c.upAndDown);
        EXPECT_EQ(strip->contentOffset(), c.strip);
        EXPECT_EQ(page->contentOffset(), c.page);
        EXPECT_EQ(both->contentOffset(), c.both);
    }
    // A list that moves up and down inside one that moves only sideways: at its end the
    // plain wheel does not go on sideways around it.
    auto pager = list(0, {960, 100}, *window);
    auto column = list(0, {320, 200}, *pager);
    turnAt(50, 0, -5, false);
    EXPECT_EQ(column->contentOffset(), (P{0, 100}));
    turnAt(50, 0, -1, false);
    EXPECT_EQ(column->contentOffset(), (P{0, 100}));
    EXPECT_EQ(pager->contentOffset(), (P{0, 0}));
    turnAt(50, 0, -1, true);
    EXPECT_EQ(pager->contentOffset(), (P{40, 0})) << "shift still moves it";
}

// A caret's blink sends the window system its bar, a label's new text the label's pixels:
// never the whole window.
TEST_F(DisplayWindowTest, OnlyWhatChangedIsSentToTheWindowSystem) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 200, 200, 30));
    field->setText(std::string("abc"));
    window->addSubview(field);
    auto label = std::make_shared<ui::Label>(ui::Rect(20, 300, 200, 30));
    label->setText(std::string("One"));
    window->addSubview(label);
    display->setWindowSize(432, 767);
    advance(0.1);
    ASSERT_EQ(display->scale(), 1.35);
    ASSERT_EQ(display->lastPresentedAreas().size(), 1u);
    EXPECT_EQ(ui::toString(display->lastPresentedAreas().front()),
              ui::toString(ui::Rect(0, 0, 432, 767)));
    ASSERT_TRUE(field->becomeFirstResponder());
    advance(0.1);
    for (int blink = 0; blink < 4; ++blink) {
        SCOPED_TRACE(blink);
        const long presented = display->presentedFrames();
        advance(ui::TextInput::kCaretBlinkSeconds);
        EXPECT_EQ(display->presentedFrames(), presented + 1);
        ASSERT_EQ(display->lastPresentedAreas().size(), 1u);
        // The bar, a pixel wide, at the end of the text.
        EXPECT_EQ(ui::toString(display->lastPresentedAreas().front()),
                  ui::toString(ui::Rect(68, 277, 1, 27)));
    }
    label->setText(std::string("Two"));
    advance(0.1);
    ASSERT_EQ(display->lastPresentedAreas().size(), 1u);
    // The pixels of the words, which differ.
    EXPECT_EQ(ui::toString(display->lastPresentedAreas().front()),
              ui::toString(ui::Rect(27, 415, 46, 19)));
}

// A new picture of the camera alone is drawn again and sent only where it shows: under an
// opaque bar across its top, the band below the bar (and the bar's edge, between pixels).
TEST_F(DisplayWindowTest, ANewCameraPictureIsDrawnAndSentOnlyWhereItShows) {
    // As the camera's preview makes it, for the pixels it covers at 1.35: 320 × 200 points.
    auto picture = [](int frame) {
        graphics::Image image(432, 270);
        for (int y = 0; y < 270; ++y) {
            for (int x = 0; x < 432; ++x) {
                auto* p = image.pixel(x, y);
                const bool stripe = x / 20 == frame + 3;
                p[0] = stripe ? 128 : std::uint8_t(x);
                p[1] = stripe ? 128 : std::uint8_t(y);
                p[2] = stripe ? 128 : std::uint8_t(x ^ y);
                p[3] = 255;
            }
        }
        image.setScale(1.35);
        return image;
    };
    auto holder = std::make_shared<ui::View>(ui::Rect(0, 60.5, 320, 200));
    holder->setClipsToBounds(true);
    auto preview = std::make_shared<PreviewFramesView>(holder->bounds());
    preview->setContentMode(ui::ContentMode::ScaleAspectFill);
    preview->exchangeImage(picture(0));
    holder->addSubview(preview);
    auto bar = std::make_shared<ui::View>(ui::Rect(0, 60.5, 320, 40));
    bar->setBackgroundColor(graphics::Color::black());
    auto caption = std::make_shared<ui::Label>(ui::Rect(20, 300, 200, 30));
    caption->setText(std::string("Below the picture"));
    window->addSubview(holder);
    window->addSubview(bar);
    window->addSubview(caption);
    display->setWindowSize(432, 767);
    display->pump();
    advance(0.1);
    ASSERT_EQ(display->scale(), 1.35);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        const long presented = display->presentedFrames();
        preview->exchangeImage(picture(frame));
        ASSERT_TRUE(window->renderDamageAreas());
        ASSERT_EQ(window->renderDamageAreas()->size(), 1u);
        EXPECT_EQ(ui::toString(window->renderDamageAreas()->front()),
                  ui::toString(ui::Rect(0, 98.5, 320, 162)));
        display->pump();
        EXPECT_EQ(display->presentedFrames(), presented + 1);
        // Of the pixels from 98.5 × 1.35 down to 260.5 × 1.35, only the moving stripe's: where
        // the last one was and where this one is, 40 pixels wide, from the row the bar's edge
        // shares with the picture (100.5 × 1.35) to the last the picture reaches.
        ASSERT_EQ(display->lastPresentedAreas().size(), 1u);
        EXPECT_EQ(ui::toString(display->lastPresentedAreas().front()),
                  ui::toString(ui::Rect(20 * (frame + 2), 135, 40, 217)));
        // Drawn whole, the window comes out the same.
        const graphics::Image shown = display->lastFrameImage();
        window->setNeedsRender();
        display->pump();
        EXPECT_EQ(display->presentedFrames(), presented + 1);
        EXPECT_TRUE(display->lastFrameImage().pixels() == shown.pixels());
    }
}

// The rectangle sent around the pixels that changed holds each of them, wherever they lie: in
// the first and the last row that changed, or only in a row between them, further out.
TEST_F(DisplayWindowTest, TheRectangleSentHoldsEveryPixelThatChanged) {
    struct Dot {
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Dot> dots;  // pixels of the picture (640 × 400) that change
        ui::Rect sent;          // pixels of the window
    };
    const Case cases[] = {
        {"one pixel", {{5, 7}}, ui::Rect(5, 127, 1, 1)},
        {"further out between the first and the last row",
         {{300, 0}, {300, 399}, {10, 200}, {600, 201}},
         ui::Rect(10, 120, 591, 400)},
        {"further out only on the left, in the row after the first",
         {{300, 50}, {0, 51}, {300, 90}},
         ui::Rect(0, 170, 301, 41)},
        {"further out only on the right, in the row before the last",
         {{20, 50}, {639, 89}, {20, 90}},
         ui::Rect(20, 170, 620, 41)},
        {"all of the first and the last row",
         {{0, 0}, {639, 0}, {0, 399}, {639, 399}},
         ui::Rect(0, 120, 640, 400)},
    };
    // At the window's scale, drawn pixel for pixel from (0, 120).
    auto picture = [](const std::vector<Dot>& dots) {
        graphics::Image image(640, 400);
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 640; ++x) {
                auto* p = image.pixel(x, y);
                p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 40, p[3] = 255;
            }
        }
        for (const Dot& dot : dots)
            image.pixel(dot.x, dot.y)[2] = 200;
        image.setScale(2);
        return image;
    };
    auto preview = std::make_shared<PreviewFramesView>(ui::Rect(0, 60, 320, 200));
    preview->exchangeImage(picture({}));
    window->addSubview(preview);
    display->setWindowSize(640, 1136);
    display->pump();
    advance(0.1);
    ASSERT_EQ(display->scale(), 2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& dots : {c.dots, std::vector<Dot>{}}) {
            const long presented = display->presentedFrames();
            preview->exchangeImage(picture(dots));
            display->pump();
            EXPECT_EQ(display->presentedFrames(), presented + 1);
            ASSERT_EQ(display->lastPresentedAreas().size(), 1u);
            EXPECT_EQ(ui::toString(display->lastPresentedAreas().front()), ui::toString(c.sent));
            advance(0.1);
        }
    }
}

// A change of the whole window (another size, another scale) sends it whole; a screen pushed
// and taken back leaves nothing of the screen before: each frame drawn in parts is the frame
// drawn whole.
TEST_F(DisplayWindowTest, AWholeWindowChangeIsSentWholeAndAPushedScreenLeavesNothingStale) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{432, 767}, Size{481, 852}, Size{640, 1136}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        display->setWindowSize(size.width, size.height);
        display->pump();
        advance(0.1);
        ASSERT_EQ(display->lastPresentedAreas().size(), 1u);
        EXPECT_EQ(ui::toString(display->lastPresentedAreas().front()),
                  ui::toString(ui::Rect(0, 0, size.width, size.height)));
    }
    // Wider at the same scale: the picture, as it was, on the new surface whole, centred.
    display->setWindowSize(660, 1136);
    display->pump();
    advance(0.1);
    ASSERT_EQ(display->scale(), 2.0);
    ASSERT_EQ(display->lastPresentedAreas().size(), 1u);
    EXPECT_EQ(ui::toString(display->lastPresentedAreas().front()),
              ui::toString(ui::Rect(-10, 0, 660, 1136)));

    display->setWindowSize(432, 767);
    view->removeFromSuperview();
    auto first = std::make_shared<ui::ViewController>();
    first->view()->setBackgroundColor(graphics::Color::white());
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 200, 200, 30));
    field->setText(std::string("On the first screen"));
    first->view()->addSubview(field);
    auto navigation = std::make_shared<ui::NavigationController>(first);
    window->setRootViewController(navigation);
    advance(0.1);
    ASSERT_TRUE(field->becomeFirstResponder());
    advance(1.0);
    // Each frame as it was sent, against the same frame drawn whole.
    auto drawnWhole = [&] {
        const long presented = display->presentedFrames();
        const graphics::Image shown = display->lastFrameImage();
        window->setNeedsRender();
        display->pump();
        EXPECT_EQ(display->presentedFrames(), presented) << "a pixel differed";
        EXPECT_TRUE(display->lastFrameImage().pixels() == shown.pixels());
    };
    drawnWhole();
    auto next = std::make_shared<ui::ViewController>();
    next->view()->setBackgroundColor(graphics::Color::black());
    auto words = std::make_shared<ui::Label>(ui::Rect(20, 300, 200, 30));
    words->setText(std::string("On the next screen"));
    words->setTextColor(graphics::Color::white());
    next->view()->addSubview(words);
    navigation->pushViewController(next, true);
    for (int step = 0; step < 40; ++step) {
        advance(1.0 / 60);
        drawnWhole();
    }
    navigation->popViewControllerAnimated(true);
    for (int step = 0; step < 40; ++step) {
        advance(1.0 / 60);
        drawnWhole();
    }
}

TEST_F(DisplayWindowTest, EditingKeysAndTheClipboardReachTheTextBeingEdited) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 200, 200, 30));
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto type = [&](const char* typed) {
        SDL_Event text;
        std::memset(&text, 0, sizeof text);
        text.type = SDL_TEXTINPUT;
        std::strcpy(text.text.text, typed);
        push(text);
    };
    type("abcd");
    push(keyDown(SDLK_LEFT));
    push(keyDown(SDLK_LEFT));
    type("X");
    push(keyDown(SDLK_END));
    type("!");
    display->pump();
    EXPECT_EQ(field->text(), "abXcd!");
    push(keyDown(SDLK_HOME));
    push(keyDown(SDLK_RIGHT, KMOD_LSHIFT));
    push(keyDown(SDLK_RIGHT, KMOD_LSHIFT));
    push(keyDown(SDLK_c, KMOD_LCTRL));
    push(keyDown(SDLK_DELETE));
    push(keyDown(SDLK_END));
    push(keyDown(SDLK_v, KMOD_RCTRL));
    display->pump();
    EXPECT_EQ(field->text(), "Xcd!ab");
    // The copy went to the desktop's clipboard, and what another program put there pastes.
    char* copied = display::SdlLibrary::get()->GetClipboardText();
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied, "ab");
    display::SdlLibrary::get()->free(copied);
    ASSERT_EQ(display::SdlLibrary::get()->SetClipboardText("elsewhere"), 0);
    push(keyDown(SDLK_a, KMOD_LCTRL));
    push(keyDown(SDLK_v, KMOD_LCTRL));
    display->pump();
    EXPECT_EQ(field->text(), "elsewhere");
    // Without Ctrl a letter key is only typing (which comes as text).
    push(keyDown(SDLK_a));
    display->pump();
    EXPECT_EQ(field->text(), "elsewhere");
    field->resignFirstResponder();
}

// Another program's text is outside input: a mebibyte of it is taken whole, anything longer is
// cut there, and never in the middle of a character.
TEST_F(DisplayWindowTest, TheDesktopClipboardIsReadUpToAMebibyte) {
    constexpr std::size_t kMebibyte = 1048576;
    struct Case {
        const char* what;
        std::string put;
        std::size_t read;
    };
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const Case cases[] = {
        {"a mebibyte", std::string(kMebibyte, 'a'), kMebibyte},
        {"a byte more", std::string(kMebibyte + 1, 'a'), kMebibyte},
        {"sixteen mebibytes", std::string(16 * kMebibyte, 'a'), kMebibyte},
        {"a character across the cut", std::string(kMebibyte - 1, 'a') + euro, kMebibyte - 1},
        {"a character ending at the cut", std::string(kMebibyte - 3, 'a') + euro + "b", kMebibyte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(display::SdlLibrary::get()->SetClipboardText(c.put.c_str()), 0);
        const auto read = ui::Pasteboard::generalPasteboard().string();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->size(), c.read);
        // Compared without printing a mebibyte where they differ.
        EXPECT_TRUE(*read == c.put.substr(0, c.read));
    }
}

TEST_F(DisplayWindowTest, TypingGoesToTheFirstResponderOnly) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 200, 200, 30));
    window->addSubview(field);
    SDL_Event text;
    std::memset(&text, 0, sizeof text);
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "hi");
    push(text);
    display->pump();
    EXPECT_EQ(field->text(), "");

    ASSERT_TRUE(field->becomeFirstResponder());
    push(text);
    SDL_Event key;
    std::memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    display->pump();
    EXPECT_EQ(field->text(), "h");
    field->resignFirstResponder();
}

TEST_F(DisplayWindowTest, TheKeysOfADesktopKeyboardEditAsADesktopsDo) {
    // Nothing is drawn where a phone's keys would be, and nothing moves for them.
    EXPECT_TRUE(ui::Keyboard::shared().isPhysical());
    auto first = std::make_shared<ui::TextField>(ui::Rect(20, 200, 200, 30));
    auto second = std::make_shared<ui::TextField>(ui::Rect(20, 240, 200, 30));
    window->addSubview(first);
    window->addSubview(second);
    int returns = 0;
    second->addEventHandler([&](ui::Control&) { ++returns; }, ui::ControlEventEditingDidEndOnExit);
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());

    SDL_Event text;
    std::memset(&text, 0, sizeof text);
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "me");
    push(text);
    push(keyDown(SDLK_TAB));  // on to the next field
    push(text);
    push(keyDown(SDLK_RETURN));  // its return action
    display->pump();
    EXPECT_EQ(first->text(), "me");
    EXPECT_EQ(second->text(), "me");
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(second->isFirstResponder());
    push(keyDown(SDLK_TAB, KMOD_LSHIFT));  // back
    display->pump();
    EXPECT_TRUE(first->isFirstResponder());
    push(keyDown(SDLK_ESCAPE));  // done editing
    display->pump();
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(ui::Keyboard::shared().firstResponder(), nullptr);

    // Closed, the keys are the phone's again (for what runs without a window).
    display->close();
    EXPECT_FALSE(ui::Keyboard::shared().isPhysical());
}

// A screen that writes down the keys offered to it.
class KeyTakingController : public ui::ViewController {
  public:
    explicit KeyTakingController(std::string name) : name_(std::move(name)) {}
    bool keyPressed(ui::Keyboard::Key key, unsigned) override {
        taken.push_back(name_ + (key == ui::Keyboard::Key::Return   ? " return"
                                 : key == ui::Keyboard::Key::Escape ? " escape"
                                                                    : " other"));
        return true;
    }
    std::vector<std::string> taken;

  private:
    std::string name_;
};

TEST_F(DisplayWindowTest, KeysNoTextTakesGoToTheScreenInFront) {
    auto below = std::make_shared<KeyTakingController>("below");
    auto front = std::make_shared<KeyTakingController>("front");
    window->setRootViewController(below);
    below->presentViewController(front, false);
    push(keyDown(SDLK_RETURN));
    push(keyDown(SDLK_ESCAPE));
    display->pump();
    EXPECT_EQ(front->taken, (std::vector<std::string>{"front return", "front escape"}));
    EXPECT_TRUE(below->taken.empty());

    // Text being edited takes them first.
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 200, 200, 30));
    front->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    push(keyDown(SDLK_RETURN));
    display->pump();
    EXPECT_EQ(front->taken.size(), 2u);
    field->resignFirstResponder();
}

TEST_F(DisplayWindowTest, ClosingTheDesktopWindowStopsTheMainLoop) {
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    push(quit);
    display->pump();
    EXPECT_FALSE(display->isOpen());
}

}  // namespace
