// The program in its real SDL2 window on an X server (Xvfb): the first frame is drawn, a
// click sent through the X server (XTest, by xdotool) reaches the application as a touch,
// and the program's own screenshot shows what the touch changed (the selected tab).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/ImageIO.h"
#include "support/ChildProcess.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

std::string findTool(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

using testsupport::ChildProcess;

class RealDisplayTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        program_.finish(SIGKILL);
        server_.finish(SIGTERM);
        testsupport::Fixture::TearDown();
    }
    ChildProcess server_;
    ChildProcess program_;
};

TEST_F(RealDisplayTest, AClickThroughTheXServerTouchesTheWindow) {
    auto program = testsupport::buildOutput("lirvane");
    ASSERT_TRUE(std::filesystem::exists(program)) << "build the lirvane target first: " << program;
    std::string xvfb = findTool("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb, see scripts/packages.txt)";
    std::string xdotool = findTool("xdotool");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed (see scripts/packages.txt)";

    // Xvfb picks a free display itself and writes its number on a pipe.
    int displayPipe[2];
    ASSERT_EQ(::pipe2(displayPipe, O_CLOEXEC), 0);
    server_ = ChildProcess::spawn({xvfb, "-displayfd", std::to_string(displayPipe[1]), "-screen",
                                   "0", "1280x1400x24", "-nolisten", "tcp", "-noreset"},
                                  {}, displayPipe[1]);
    ::close(displayPipe[1]);
    std::string number;
    char c;
    while (::read(displayPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(displayPipe[0]);
    if (number.empty()) {
        GTEST_SKIP() << "Xvfb could not start here: " << server_.readAll();
    }
    std::string display = ":" + number;

    auto home = sandbox() / "home";
    auto before = sandbox() / "before.png";
    auto after = sandbox() / "after.png";
    // The desktop libraries under SDL (D-Bus, the GL driver, unloaded by the time the leak
    // check runs) keep a few allocations for the life of the process: the leak check of a
    // sanitizer build is left to the tests of our own code.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    std::vector<std::pair<std::string, std::string>> env = testsupport::offlineEnvironment();
    env.insert(env.end(), {{"DISPLAY", display},
                           {"SDL_VIDEODRIVER", "x11"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "detect_leaks=0"}});
    ASSERT_TRUE(ChildProcess::run(
        {program.string(), "--home", home.string(), "--headless", "--screenshot", before.string()},
        env));

    program_ = ChildProcess::spawn(
        {program.string(), "--home", home.string(), "--exit-screenshot", after.string()}, env);
    std::string transcript;
    ASSERT_TRUE(program_.waitForLine("lirvane: window shown", &transcript)) << transcript;

    auto window = ChildProcess::run({xdotool, "search", "--sync", "--name", "^Lirvane$"}, env);
    ASSERT_TRUE(window) << "the window is not on the X server";
    std::string id = window->substr(0, window->find('\n'));
    // With room on the desktop the window has the phone's own pixels, two a point.
    auto geometry = ChildProcess::run({xdotool, "getwindowgeometry", id}, env);
    ASSERT_TRUE(geometry);
    EXPECT_NE(geometry->find("Geometry: 640x1136"), std::string::npos) << *geometry;
    // The popular tab's button stands at (64, 519) in points, 64 by 48: its middle is at
    // (96, 543) points, (192, 1086) pixels.
    ASSERT_TRUE(ChildProcess::run(
        {xdotool, "mousemove", "--window", id, "--sync", "192", "1086", "click", "1"}, env));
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

}  // namespace
