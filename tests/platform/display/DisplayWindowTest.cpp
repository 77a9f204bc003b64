#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/display/DisplayWindow.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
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

    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static SDL_Event mouseButton(Uint32 type, int x, int y) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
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
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 30, 50));
    push(mouseButton(SDL_MOUSEBUTTONUP, 31, 52));
    display->pump();
    EXPECT_EQ(view->log, (std::vector<std::string>{"began " + ui::toString(ui::Point{10, 10}),
                                                   "ended " + ui::toString(ui::Point{11, 12})}));
}

TEST_F(DisplayWindowTest, TheWheelDragsTheViewUnderThePointer) {
    SDL_Event motion;
    std::memset(&motion, 0, sizeof motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 60;
    motion.motion.y = 60;
    push(motion);
    SDL_Event wheel;
    std::memset(&wheel, 0, sizeof wheel);
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    push(wheel);
    display->pump();
    ASSERT_EQ(view->log.size(), 2u);
    EXPECT_EQ(view->log[0], "began " + ui::toString(ui::Point{40, 20}));
    EXPECT_TRUE(view->moved);
    EXPECT_EQ(view->log[1], "ended " + ui::toString(ui::Point{40, -20}));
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

TEST_F(DisplayWindowTest, ClosingTheDesktopWindowStopsTheMainLoop) {
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    push(quit);
    display->pump();
    EXPECT_FALSE(display->isOpen());
}

}  // namespace
