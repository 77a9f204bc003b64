#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/DisplayWindow.h"
#include "platform/display/Renderer.h"
#include "platform/display/SdlLibrary.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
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
    auto windowEvent = [](SDL_WindowEventID id) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        return e;
    };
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
    auto wheelAt = [&](int x, int y, float notches, Uint32 direction) {
        SDL_Event motion;
        std::memset(&motion, 0, sizeof motion);
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        push(motion);
        SDL_Event wheel;
        std::memset(&wheel, 0, sizeof wheel);
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = int(notches);
        wheel.wheel.preciseY = notches;
        wheel.wheel.direction = direction;
        push(wheel);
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
        wheelAt(c.x, c.y, c.notches, c.direction);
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

TEST_F(DisplayWindowTest, ClosingTheDesktopWindowStopsTheMainLoop) {
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    push(quit);
    display->pump();
    EXPECT_FALSE(display->isOpen());
}

}  // namespace
