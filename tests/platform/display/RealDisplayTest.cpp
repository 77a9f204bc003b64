// The program in its real SDL2 window on an X server (Xvfb): the first frame is drawn, a
// click sent through the X server (XTest, by xdotool) reaches the application as a touch,
// and the program's own screenshot shows what the touch changed (the selected tab).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/ImageIO.h"
#include "support/ChildProcess.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::ChildProcess;

class RealDisplayTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        program_.finish(SIGKILL);
        server_.finish(SIGTERM);
        testsupport::Fixture::TearDown();
    }

    // The program, Xvfb and xdotool, and an X server of our own; false (the test skipped or
    // failed) when any is missing.
    void startServer() {
        program = testsupport::buildOutput("lirvane");
        ASSERT_TRUE(std::filesystem::exists(program))
            << "build the lirvane target first: " << program;
        if (testsupport::systemProgram("Xvfb").empty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb, see scripts/packages.txt)";
        xdotool = testsupport::systemProgram("xdotool");
        ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed (see scripts/packages.txt)";
        const std::string display = testsupport::startXvfb(server_, "1280x1400x24");
        if (display.empty()) {
            GTEST_SKIP() << "Xvfb could not start here: " << server_.readAll();
        }
        // The desktop libraries under SDL (D-Bus, the GL driver, unloaded by the time the
        // leak check runs) keep a few allocations for the life of the process: the leak
        // check of a sanitizer build is left to the tests of our own code.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        env = testsupport::offlineEnvironment();
        env.insert(env.end(),
                   {{"DISPLAY", display},
                    {"SDL_VIDEODRIVER", "x11"},
                    {"SDL_AUDIODRIVER", "dummy"},
                    {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "detect_leaks=0"}});
    }

    // Starts the program in its window on sandbox `home`, writing the window to `screenshot`
    // when it ends; the window's X id.
    std::string startProgram(const std::filesystem::path& home,
                             const std::filesystem::path& screenshot) {
        program_ = ChildProcess::spawn(
            {program.string(), "--home", home.string(), "--exit-screenshot", screenshot.string()},
            env);
        std::string transcript;
        EXPECT_TRUE(program_.waitForLine("lirvane: window shown", &transcript)) << transcript;
        // This program's window: the window of one that has just ended can still be listed
        // until the X server has taken in its going.
        auto window = ChildProcess::run({xdotool, "search", "--sync", "--all", "--pid",
                                         std::to_string(program_.pid()), "--name", "^Lirvane( |$)"},
                                        env);
        EXPECT_TRUE(window) << "the window is not on the X server";
        return window ? window->substr(0, window->find('\n')) : std::string();
    }

    bool xdo(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), xdotool);
        return ChildProcess::run(arguments, env).has_value();
    }

    std::filesystem::path program;
    std::string xdotool;
    std::vector<std::pair<std::string, std::string>> env;
    ChildProcess server_;
    ChildProcess program_;
};

TEST_F(RealDisplayTest, AClickThroughTheXServerTouchesTheWindow) {
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    auto home = sandbox() / "home";
    auto before = sandbox() / "before.png";
    auto after = sandbox() / "after.png";
    ASSERT_TRUE(ChildProcess::run(
        {program.string(), "--home", home.string(), "--headless", "--screenshot", before.string()},
        env));

    const std::string id = startProgram(home, after);
    ASSERT_FALSE(id.empty());
    // With room on the desktop the window has the phone's own pixels, two a point.
    auto geometry = ChildProcess::run({xdotool, "getwindowgeometry", id}, env);
    ASSERT_TRUE(geometry);
    EXPECT_NE(geometry->find("Geometry: 640x1136"), std::string::npos) << *geometry;
    // The popular tab's button stands at (64, 519) in points, 64 by 48: its middle is at
    // (96, 543) points, (192, 1086) pixels.
    ASSERT_TRUE(xdo({"mousemove", "--window", id, "--sync", "192", "1086", "click", "1"}));
    EXPECT_EQ(program_.finish(SIGTERM), 0);

    auto first = graphics::decodeImageFile(before);
    auto last = graphics::decodeImageFile(after);
    ASSERT_TRUE(first && last);
    ASSERT_EQ(last->width(), 640);
    // The tab's corner: dark at rest before the touch, the selection's pink after it.
    const std::uint8_t* was = first->pixel(134, 1044);
    const std::uint8_t* is = last->pixel(134, 1044);
    EXPECT_LT(was[0], 80);
    EXPECT_GT(is[0], 200) << "the touch did not reach the tab";
    EXPECT_LT(is[1], 160);
    // The tabs not touched are as they were.
    EXPECT_EQ(std::vector<std::uint8_t>(first->pixel(390, 1044), first->pixel(390, 1044) + 4),
              std::vector<std::uint8_t>(last->pixel(390, 1044), last->pixel(390, 1044) + 4));
}

// On the sign-up screen, the caret moved back with the arrows takes the typing where it
// stands, and End puts it back at the end: the same text as typed straight.
TEST_F(RealDisplayTest, TheArrowKeysMoveTheCaretInAFieldOfTheRealWindow) {
    startServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Typed in two ways, each in a program of its own; Escape ends the editing so that no
    // caret (whose blinking the two need not share) is in the pictures.
    const std::vector<std::vector<std::vector<std::string>>> ways = {
        {{"type", "abcd"},
         {"key", "Left", "Left"},
         {"type", "X"},
         {"key", "End"},
         {"type", "!"},
         {"key", "Escape"}},
        {{"type", "abXcd!"}, {"key", "Escape"}},
    };
    std::vector<graphics::Image> pictures;
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE("way " + std::to_string(i));
        auto shot = sandbox() / ("typed-" + std::to_string(i) + ".png");
        const std::string id = startProgram(sandbox() / "home", shot);
        ASSERT_FALSE(id.empty());
        // The nickname field's middle: (160, 189) points. No --sync: the second program's window
        // opens where the first one's was, so the pointer is already there and xdotool would
        // wait in vain for it to move; the click follows the move on the same connection.
        ASSERT_TRUE(xdo({"mousemove", "--window", id, "320", "378", "click", "1"}));
        for (auto step : ways[i]) {
            step.insert(step.begin() + 1, {"--delay", "20"});
            ASSERT_TRUE(xdo(step));
        }
        EXPECT_EQ(program_.finish(SIGTERM), 0);
        auto picture = graphics::decodeImageFile(shot);
        ASSERT_TRUE(picture);
        pictures.push_back(*picture);
    }
    // The field's rows: the same pixels, and text in them.
    const auto& a = pictures[0];
    const auto& b = pictures[1];
    ASSERT_EQ(a.width(), b.width());
    int differing = 0;
    int ink = 0;
    for (int y = 340; y < 420; ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += std::memcmp(a.pixel(x, y), b.pixel(x, y), 4) != 0;
            ink += a.pixel(x, y)[0] < 100;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 200) << "no text typed";
}

}  // namespace
