// The program's window among other applications' windows, under a window manager (openbox on an
// X server of the test's own), with another X client playing the application the person was
// in: the click that brings the keyboard back acts, and the window asked to come forward comes
// to the front with the keyboard.

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/DisplayWindow.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentSetting.h"
#include "support/ManagedDesktop.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

// Counts the touches that end on it.
class ClickCountingView : public ui::View {
  public:
    using ui::View::View;
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { ++taps; }
    int taps = 0;
};

// SDL's video layer stays on the display it first opened for the rest of the process: each case
// runs in a process of its own (tests/entries.txt).
class WindowAmongOthersTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        if (desktop.start(sandbox() / "desktop").empty())
            GTEST_SKIP() << desktop.why();
        settings.push_back(
            std::make_unique<testsupport::EnvironmentSetting>("DISPLAY", desktop.display()));
        settings.push_back(
            std::make_unique<testsupport::EnvironmentSetting>("SDL_VIDEODRIVER", "x11"));
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        window->setBackgroundColor(graphics::Color::white());
        button = std::make_shared<ClickCountingView>(ui::Rect(20, 40, 100, 100));
        button->setBackgroundColor(graphics::Color::red());
        window->addSubview(button);
        window->setHidden(false);
        shown = std::make_unique<display::DisplayWindow>(window);
        ASSERT_TRUE(shown->open()) << shown->lastError();
        ours = desktop.windowOf(::getpid(), "^Lirvane( |$)");
        ASSERT_NE(ours, 0u) << "the window is not on the X server";
        // A window that opens gets the keyboard.
        ASSERT_TRUE(desktop.waitForActive(ours));
        ASSERT_TRUE(runUntilPumped([&] { return isActive(); }))
            << "the window never had the keyboard";
    }
    void TearDown() override {
        shown.reset();
        settings.clear();
        Fixture::TearDown();
    }

    static bool isActive() {
        return ui::Application::sharedApplication().applicationState() ==
               ui::ApplicationState::Active;
    }
    // Runs the main loop, looking at the window's input at each turn, until `done` holds.
    bool runUntilPumped(const std::function<bool()>& done) {
        return runUntil([&] {
            shown->pump();
            return done();
        });
    }
    // The person clicks in another application's window, which takes the keyboard.
    testsupport::ManagedDesktop::WindowID goToAnotherApplication(int x, int y, int width,
                                                                 int height) {
        const auto other = desktop.openOtherWindow(x, y, width, height);
        EXPECT_TRUE(desktop.click(other, width / 2, height / 2));
        EXPECT_TRUE(desktop.waitForActive(other));
        EXPECT_TRUE(runUntilPumped([&] { return !isActive(); }))
            << "the window did not hear that it lost the keyboard";
        return other;
    }

    testsupport::ManagedDesktop desktop;
    std::vector<std::unique_ptr<testsupport::EnvironmentSetting>> settings;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ClickCountingView> button;
    std::unique_ptr<display::DisplayWindow> shown;
    testsupport::ManagedDesktop::WindowID ours = 0;
};

TEST_F(WindowAmongOthersTest, TheClickThatBringsTheKeyboardBackActsToo) {
    // Beside the window, clear of it.
    goToAnotherApplication(800, 100, 300, 200);
    // One click on the button, in the middle of it: (70, 90) points, two pixels a point.
    ASSERT_TRUE(desktop.click(ours, 140, 180));
    ASSERT_TRUE(desktop.waitForActive(ours));
    EXPECT_TRUE(runUntilPumped([&] { return button->taps == 1; }))
        << "the click that focused the window did not reach the button";
    EXPECT_TRUE(isActive());
}

TEST_F(WindowAmongOthersTest, AWindowAskedToComeForwardComesToTheFrontWithTheKeyboard) {
    struct Case {
        const char* what;
        bool withStartupID;
    } cases[] = {
        {"without a launch's identifier", false},
        {"under the launch that handed it over", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Another application's window over this one, in front with the keyboard.
        const auto other = goToAnotherApplication(100, 100, 500, 600);
        ASSERT_TRUE(desktop.isOnTop(other));
        std::optional<std::string> id;
        if (c.withStartupID)
            id = "lirvane-test-launch_TIME" + std::to_string(desktop.serverTime());
        shown->comeForward(id);
        EXPECT_TRUE(desktop.waitForActive(ours));
        EXPECT_TRUE(desktop.isOnTop(ours));
        EXPECT_TRUE(runUntilPumped([&] { return isActive(); }));
    }
}

// Several people's windows side by side on one desktop: each carries the application's icons at
// the sizes desktops ask for, and the name the application gives it, renamed as it renames it.
TEST_F(WindowAmongOthersTest, TheWindowCarriesTheApplicationsIconsAndItsName) {
    const std::vector<std::pair<int, int>> sizes{{16, 16}, {32, 32},   {48, 48},
                                                 {64, 64}, {128, 128}, {256, 256}};
    EXPECT_EQ(desktop.iconSizes(ours), sizes);
    EXPECT_EQ(desktop.title(ours), "Lirvane");
    ui::Application::sharedApplication().setWindowTitle("Hanako \u2014 Lirvane");
    EXPECT_TRUE(desktop.waitForTitle(ours, "Hanako \u2014 Lirvane"));
    ui::Application::sharedApplication().setWindowTitle("Lirvane");
    EXPECT_TRUE(desktop.waitForTitle(ours, "Lirvane"));
}

// A field being edited: its caret blinks while the person types and, after the desktop's quiet
// time without a key or a click, stays lit and stops; the window at rest then sends the window
// system nothing at all, until the next key or click starts the blink again.
TEST_F(WindowAmongOthersTest, TheCaretRestsAndTheWindowThenSendsNothing) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 300, 280, 40));
    field->setBackgroundColor(graphics::Color::white());
    window->addSubview(field);
    // A click in the field's middle, (160, 320) points, two pixels a point; then a key.
    ASSERT_TRUE(desktop.click(ours, 320, 640));
    ASSERT_TRUE(runUntilPumped([&] { return field->isFirstResponder(); }));
    ASSERT_TRUE(desktop.pressKeys("a"));
    ASSERT_TRUE(runUntilPumped([&] { return field->text() == "a"; }));
    EXPECT_TRUE(field->isCaretBlinking());
    // The quiet time, on the program's clock, each blink drawn and shown as it comes.
    advance(ui::TextInput::kCaretRestSeconds - 1);
    ASSERT_TRUE(runUntilPumped([&] { return !window->needsRender(); }));
    EXPECT_TRUE(field->isCaretBlinking()) << "the caret rested early";
    advance(2);
    EXPECT_FALSE(field->isCaretBlinking());
    EXPECT_TRUE(field->isCaretShown()) << "the caret rests unlit";
    // What the last blink changed is shown; then a minute on the clock, and a moment for the
    // window system to say anything it has to say.
    ASSERT_TRUE(runUntilPumped([&] { return !window->needsRender(); }));
    foundation::RunLoop::main().runUntil(nullptr, 0.2);
    const unsigned long requests = shown->windowSystemRequests();
    const long frames = shown->presentedFrames();
    ASSERT_GT(requests, 0u) << "the window's requests are not counted";
    advance(60);
    foundation::RunLoop::main().runUntil(nullptr, 0.2);
    EXPECT_EQ(shown->windowSystemRequests(), requests) << "the window at rest sent requests";
    EXPECT_EQ(shown->presentedFrames(), frames) << "the window at rest showed frames";

    // The next key and the next click start the blink again, even where they leave the caret
    // where it is: End at the end, a click past the text.
    ASSERT_TRUE(desktop.pressKeys("End"));
    EXPECT_TRUE(runUntilPumped([&] { return field->isCaretBlinking(); }));
    advance(ui::TextInput::kCaretRestSeconds + 1);
    ASSERT_FALSE(field->isCaretBlinking());
    ASSERT_TRUE(desktop.click(ours, 330, 640));
    EXPECT_TRUE(runUntilPumped([&] { return field->isCaretBlinking(); }));
    EXPECT_EQ(field->selectedRange().location, 1u);
}

// On a laptop's screen, too low for the phone's pixels, the window opens as tall as the screen
// allows with the frame the window manager draws around it: the title bar that moves it and
// the bottom of the window itself are on the screen, and the window keeps the phone's shape.
class WindowInFrameTest : public testsupport::Fixture {
  protected:
    testsupport::ManagedDesktop desktop;
};

TEST_F(WindowInFrameTest, TheFramedWindowFitsTheScreen) {
    if (desktop.start(sandbox() / "desktop", "1366x768x24").empty())
        GTEST_SKIP() << desktop.why();
    testsupport::EnvironmentSetting display("DISPLAY", desktop.display());
    testsupport::EnvironmentSetting driver("SDL_VIDEODRIVER", "x11");
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
    window->setHidden(false);
    display::DisplayWindow shown(window);
    ASSERT_TRUE(shown.open()) << shown.lastError();
    const auto ours = desktop.windowOf(::getpid(), "^Lirvane( |$)");
    ASSERT_NE(ours, 0u) << "the window is not on the X server";

    const auto framed = desktop.framedArea(ours);
    // As tall as the screen, frame included, and within it.
    EXPECT_EQ(framed.y(), 0);
    EXPECT_EQ(framed.height(), 768);
    EXPECT_GE(framed.x(), 0);
    EXPECT_LE(framed.maxX(), 1366);
    // The frame has a title bar: the window is lower than the screen by it, of the phone's
    // shape (to the whole pixel), and its picture drawn at the scale of that size.
    const ui::Size size = shown.windowSize();
    EXPECT_LE(size.height, 768 - 10);
    EXPECT_GT(size.height, 768 - 100);
    EXPECT_EQ(size.width, std::floor(320 * size.height / 568 + 1e-9));
    EXPECT_NEAR(shown.scale(), size.height / 568, 0.01);
}

// A desktop's panels, docks and toolbars take their part of the screen: the window and its frame
// lie within the work area the window manager announces, as the window opens and again whenever
// the area changes (a panel added or moved), made smaller where it no longer fits and keeping
// the phone's shape. Under fluxbox, whose toolbar stands along the bottom, and under openbox
// with another program's panel.
class WindowInWorkAreaTest : public testsupport::Fixture {
  protected:
    using Edge = testsupport::ManagedDesktop::Edge;

    void TearDown() override {
        shown.reset();
        settings.clear();
        Fixture::TearDown();
    }
    // The window opened on the desktop, once the window manager has it.
    void open() {
        settings.push_back(
            std::make_unique<testsupport::EnvironmentSetting>("DISPLAY", desktop.display()));
        settings.push_back(
            std::make_unique<testsupport::EnvironmentSetting>("SDL_VIDEODRIVER", "x11"));
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        window->setHidden(false);
        shown = std::make_unique<display::DisplayWindow>(window);
        ASSERT_TRUE(shown->open()) << shown->lastError();
        ours = desktop.windowOf(::getpid(), "^Lirvane( |$)");
        ASSERT_NE(ours, 0u) << "the window is not on the X server";
    }
    // Waits, looking at the window's input at each turn, until the window with its frame lies
    // within `area`; then it has the phone's shape and its picture the scale of its size.
    void expectWithin(const graphics::Rect& area) {
        graphics::Rect framed;
        const bool within = runUntil([&] {
            shown->pump();
            framed = desktop.framedArea(ours);
            return !framed.empty() && framed.x() >= area.x() && framed.y() >= area.y() &&
                   framed.maxX() <= area.maxX() && framed.maxY() <= area.maxY();
        });
        EXPECT_TRUE(within) << "the framed window lies at " << graphics::toString(framed)
                            << ", not within " << graphics::toString(area);
        const ui::Size size = shown->windowSize();
        EXPECT_EQ(size.width, std::floor(320 * size.height / 568 + 1e-9));
        ASSERT_TRUE(runUntil([&] {
            shown->pump();
            return std::abs(shown->scale() - size.height / 568) < 0.01;
        })) << "drawn at "
            << shown->scale() << " for a window " << size.height << " high";
    }

    testsupport::ManagedDesktop desktop;
    std::vector<std::unique_ptr<testsupport::EnvironmentSetting>> settings;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<display::DisplayWindow> shown;
    testsupport::ManagedDesktop::WindowID ours = 0;
};

TEST_F(WindowInWorkAreaTest, UnderFluxboxsToolbarAndAPanelMoved) {
    using Manager = testsupport::ManagedDesktop::Manager;
    if (desktop.start(sandbox() / "desktop", "1366x768x24", Manager::Fluxbox).empty())
        GTEST_SKIP() << desktop.why();
    // The toolbar, 20 pixels along the bottom.
    const graphics::Rect toolbar(0, 0, 1366, 748);
    ASSERT_EQ(desktop.workArea(), toolbar);
    ASSERT_NO_FATAL_FAILURE(open());
    {
        SCOPED_TRACE("as it opens");
        expectWithin(toolbar);
    }
    // A panel along the top, which then moves to the left.
    const auto panel = desktop.openPanel(Edge::Top, 60);
    const graphics::Rect belowThePanel(0, 60, 1366, 688);
    ASSERT_TRUE(desktop.waitForWorkArea(belowThePanel));
    {
        SCOPED_TRACE("a panel added along the top");
        expectWithin(belowThePanel);
    }
    desktop.movePanel(panel, Edge::Left, 500);
    const graphics::Rect rightOfThePanel(500, 0, 866, 748);
    ASSERT_TRUE(desktop.waitForWorkArea(rightOfThePanel));
    SCOPED_TRACE("the panel moved to the left");
    expectWithin(rightOfThePanel);
}

TEST_F(WindowInWorkAreaTest, UnderAPanelAddedAndMoved) {
    if (desktop.start(sandbox() / "desktop", "1366x768x24").empty())
        GTEST_SKIP() << desktop.why();
    ASSERT_NO_FATAL_FAILURE(open());
    {
        SCOPED_TRACE("as it opens, on the whole screen");
        expectWithin({0, 0, 1366, 768});
    }
    // Along the bottom, where the window reaches: it is made smaller.
    const auto panel = desktop.openPanel(Edge::Bottom, 40);
    const graphics::Rect aboveThePanel(0, 0, 1366, 728);
    ASSERT_TRUE(desktop.waitForWorkArea(aboveThePanel));
    {
        SCOPED_TRACE("a panel added along the bottom");
        expectWithin(aboveThePanel);
    }
    // Taller and at the top: smaller again, and lower.
    desktop.movePanel(panel, Edge::Top, 150);
    const graphics::Rect belowThePanel(0, 150, 1366, 618);
    ASSERT_TRUE(desktop.waitForWorkArea(belowThePanel));
    {
        SCOPED_TRACE("the panel moved to the top, taller");
        expectWithin(belowThePanel);
    }
    // Along the right, over where the window is: it moves aside.
    desktop.movePanel(panel, Edge::Right, 600);
    const graphics::Rect leftOfThePanel(0, 0, 766, 768);
    ASSERT_TRUE(desktop.waitForWorkArea(leftOfThePanel));
    SCOPED_TRACE("the panel moved to the right, over the window");
    expectWithin(leftOfThePanel);
}

// The program in its window, and second starts handing it addresses, as the desktop starts one
// for a link (a browser, xdg-open): each time the window comes to the front with the keyboard.
class ProgramAmongOthersTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        running.finish(SIGKILL);
        Fixture::TearDown();
    }
    testsupport::ManagedDesktop desktop;
    testsupport::ChildProcess running;
};

TEST_F(ProgramAmongOthersTest, AnAddressHandedToTheRunningProgramBringsItsWindowForward) {
    const auto program = testsupport::buildOutput("lirvane");
    ASSERT_TRUE(std::filesystem::exists(program)) << "build the lirvane target first";
    if (desktop.start(sandbox() / "desktop").empty())
        GTEST_SKIP() << desktop.why();
    const auto home = sandbox() / "home";
    // The desktop libraries under SDL keep a few allocations for the life of the process: the
    // leak check of a sanitizer build is left to the tests of our own code.
    const char* asan = std::getenv("ASAN_OPTIONS");
    auto environment = testsupport::offlineEnvironment();
    environment.insert(
        environment.end(),
        {{"DISPLAY", desktop.display()},
         {"SDL_VIDEODRIVER", "x11"},
         {"SDL_AUDIODRIVER", "dummy"},
         {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0"}});
    running =
        testsupport::ChildProcess::spawn({program.string(), "--home", home.string()}, environment);
    std::string transcript;
    ASSERT_TRUE(running.waitForLine("lirvane: window shown", &transcript)) << transcript;
    const auto window = desktop.windowOf(running.pid(), "^Lirvane( |$)");
    ASSERT_NE(window, 0u) << "the window is not on the X server";
    ASSERT_TRUE(desktop.waitForActive(window));

    struct Case {
        const char* what;
        const char* address;
        bool withStartupID;
    } cases[] = {
        {"a link opened without a launch's identifier", "lirvane://donwloadtracking/88", false},
        {"a link opened by a launcher that names the launch", "lirvane://donwloadtracking/89",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The browser's window over the program's, in front with the keyboard.
        const auto browser = desktop.openOtherWindow(100, 100, 500, 600);
        ASSERT_TRUE(desktop.click(browser, 250, 300));
        ASSERT_TRUE(desktop.waitForActive(browser));
        ASSERT_TRUE(desktop.isOnTop(browser));
        auto handing = environment;
        if (c.withStartupID)
            handing.push_back({"DESKTOP_STARTUP_ID",
                               "xdg-open-1234-test_TIME" + std::to_string(desktop.serverTime())});
        const auto second = testsupport::ChildProcess::run(
            {program.string(), "--home", home.string(), c.address}, handing);
        ASSERT_TRUE(second) << "the second start ends well once it has handed the address over";
        EXPECT_NE(second->find("handed to the program running"), std::string::npos) << *second;
        EXPECT_TRUE(desktop.waitForActive(window));
        EXPECT_TRUE(desktop.isOnTop(window));
    }
    EXPECT_EQ(running.finish(SIGTERM), 0);
}

}  // namespace
