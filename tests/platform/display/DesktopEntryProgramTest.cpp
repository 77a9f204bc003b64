#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::ChildProcess;

// The desktop entry the program installs, used the way a browser uses it: the desktop's own
// launcher runs the entry's Exec line on a lirvane: address, and the program running on the
// sandbox receives the address.
class DesktopEntryProgramTest : public testsupport::Fixture,
                                public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        program = testsupport::buildOutput("lirvane");
        desktop = sandbox() / "desktop";
        home = sandbox() / GetParam();
        environment = testsupport::offlineEnvironment();
        // A desktop of this test's own, with no desktop environment: xdg-open then reads the
        // entry and runs its Exec line itself.
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"XDG_DATA_HOME", (desktop / "data").string()},
                 {"XDG_CONFIG_HOME", (desktop / "config").string()},
                 {"XDG_CURRENT_DESKTOP", ""},
                 {"DESKTOP_SESSION", ""},
                 {"KDE_FULL_SESSION", ""},
                 {"GNOME_DESKTOP_SESSION_ID", ""},
                 // xdg-open hands addresses to handlers only on a desktop with a display; it
                 // looks no further than the variable, and nothing here opens a window.
                 {"DISPLAY", ""},
                 {"WAYLAND_DISPLAY", "lirvane-test-no-compositor"},
                 {"BROWSER", ""}})
            environment.emplace_back(name, value);
    }
    std::string preferences() const {
        std::ifstream in(home / "Library/Preferences/jp.lirvane.camera.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string entry() const {
        std::ifstream in(desktop / "data/applications/lirvane.desktop");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Opens `url` with `launcher` while the program runs on the sandbox; true when the
    // running program received it.
    void opensInTheRunningProgram(const std::vector<std::string>& launcher,
                                  const std::string& number) {
        ASSERT_TRUE(ChildProcess::run(
            {program.string(), "--home", home.string(), "--install-desktop-entry"}, environment));
        auto running = ChildProcess::spawn(
            {program.string(), "--home", home.string(), "--headless"}, environment);
        std::string transcript;
        ASSERT_TRUE(running.waitForLine("lirvane: first frame after", &transcript)) << transcript;
        auto argv = launcher;
        argv.push_back("lirvane://donwloadtracking/" + number + "?from=desktop");
        const auto opened = ChildProcess::run(argv, environment);
        EXPECT_TRUE(opened) << "the launcher failed on the entry:\n" << entry();
        EXPECT_EQ(running.finish(SIGTERM), 0);
        EXPECT_NE(preferences().find("\"" + number + "\""), std::string::npos)
            << preferences() << "\n"
            << entry();
    }
    std::filesystem::path program;
    std::filesystem::path desktop;
    std::filesystem::path home;
    ChildProcess::Environment environment;
};

// Debian's xdg-open without a desktop environment splits the Exec line at spaces and keeps
// quotes as they are: a sandbox whose path needs no quoting reaches the program.
TEST_P(DesktopEntryProgramTest, XdgOpenHandsTheAddressToTheRunningProgram) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    if (!std::filesystem::exists("/usr/bin/xdg-open"))
        GTEST_SKIP() << "xdg-utils is not installed (scripts/setup installs it)";
    if (std::string(GetParam()).find(' ') != std::string::npos)
        GTEST_SKIP() << "xdg-open's generic mode cannot pass an argument holding a space";
    opensInTheRunningProgram({"/usr/bin/xdg-open"}, "91");
}

// The desktop environments' launchers (GLib's here) unquote the line as the format says: a
// sandbox whose path holds a space reaches the program too.
TEST_P(DesktopEntryProgramTest, GioOpenHandsTheAddressToTheRunningProgram) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    if (!std::filesystem::exists("/usr/bin/gio"))
        GTEST_SKIP() << "gio is not installed (scripts/setup installs it)";
    opensInTheRunningProgram({"/usr/bin/gio", "open"}, "92");
}

INSTANTIATE_TEST_SUITE_P(Sandboxes, DesktopEntryProgramTest, ::testing::Values("home", "my home"),
                         [](const auto& info) {
                             return std::string(info.param).find(' ') == std::string::npos
                                        ? std::string("PlainPath")
                                        : std::string("PathWithASpace");
                         });

}  // namespace
