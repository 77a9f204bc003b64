#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/CompilerWarnings.h"
#include "platform/graphics/ImageIO.h"
#include "support/ChildProcess.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::ChildProcess;

class ProgramTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        program = testsupport::buildOutput("lirvane");
        home = sandbox() / "home";
    }
    // The user defaults the program left in its sandbox, as text.
    std::string preferences() const {
        std::ifstream in(home / "Library/Preferences/jp.lirvane.camera.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path program;
    std::filesystem::path home;

    struct Outcome {
        bool exited = false;
        int status = -1;
        std::string output;  // standard output and error together
    };

    // Runs the program with `arguments` under `environment` changes ("NAME=value" sets,
    // "-u NAME" removes), ending it after the hang guard.
    Outcome runProgram(const std::string& arguments, const std::string& environment = "") {
        const int guard = static_cast<int>(testsupport::guardSeconds());
        std::string command = "timeout " + std::to_string(guard) + " env " + environment + " '" +
                              program.string() + "' " + arguments + " 2>&1";
        Outcome outcome;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return outcome;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            outcome.output.append(buffer, n);
        int status = ::pclose(pipe);
        outcome.exited = WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
        if (outcome.exited && outcome.status == 124)
            ADD_FAILURE() << "a hang: the program (" << arguments << ") has not ended after "
                          << guard << " s of real time";
        return outcome;
    }
};

// A first launch with no settings and no network: the tab bar on its home tab.
TEST_F(ProgramTest, HeadlessScreenshotShowsTheFirstScene) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    auto out = sandbox() / "out.png";
    auto output = ChildProcess::run(
        {program.string(), "--home", home.string(), "--headless", "--screenshot", out.string()},
        testsupport::offlineEnvironment());
    ASSERT_TRUE(output);
    EXPECT_NE(output->find("lirvane: first frame after "), std::string::npos) << *output;
    auto image = graphics::decodeImageFile(out);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 1136);
    EXPECT_TRUE(testsupport::matchesScreenshot(*image, "program/first_screen.png"));
    EXPECT_TRUE(std::filesystem::is_directory(home));
}

TEST_F(ProgramTest, AURLOnTheCommandLineReachesTheApplication) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    auto out = sandbox() / "out.png";
    ASSERT_TRUE(
        ChildProcess::run({program.string(), "--home", home.string(), "--headless", "--screenshot",
                           out.string(), "lirvane://donwloadtracking/77?from=command"},
                          testsupport::offlineEnvironment()));
    EXPECT_NE(preferences().find("\"77\""), std::string::npos) << preferences();
}

TEST_F(ProgramTest, ASecondStartHandsItsURLToTheRunningProgram) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    auto environment = testsupport::offlineEnvironment();
    auto running =
        ChildProcess::spawn({program.string(), "--home", home.string(), "--headless"}, environment);
    std::string transcript;
    ASSERT_TRUE(running.waitForLine("lirvane: first frame after", &transcript)) << transcript;

    auto second = ChildProcess::run(
        {program.string(), "--home", home.string(), "lirvane://donwloadtracking/88?from=second"},
        environment);
    ASSERT_TRUE(second) << "the second start ends well once it has handed the URL over";
    EXPECT_NE(second->find("handed to the program running"), std::string::npos) << *second;
    // Without a URL a second start has nothing to do on the same sandbox.
    auto third =
        ChildProcess::spawn({program.string(), "--home", home.string(), "--headless"}, environment);
    EXPECT_EQ(third.finish(), 1);

    EXPECT_EQ(running.finish(SIGTERM), 0);
    EXPECT_NE(preferences().find("\"88\""), std::string::npos) << preferences();
}

TEST_F(ProgramTest, UnknownOptionIsRefused) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    std::string command = "'" + program.string() + "' --bogus > /dev/null 2>&1";
    LIRVANE_GCC12_STRING_BOUNDS_END
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(ProgramTest, WithoutAHomeItRefusesToStart) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first";
    auto outcome = runProgram("--headless",
                              "-u HOME -u LIRVANE_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME "
                              "-u LIRVANE_KEYCHAIN_DIR");
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.output.find("HOME is not set"), std::string::npos) << outcome.output;
}

TEST_F(ProgramTest, AKeychainThatCannotBeWrittenEndsTheStartWithItsReason) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first";
    // A keychain folder below a plain file can never be made.
    auto blocker = sandbox() / "not-a-folder";
    std::ofstream(blocker) << "x";
    auto outcome = runProgram("--home '" + (sandbox() / "home").string() + "' --headless",
                              "LIRVANE_KEYCHAIN_DIR='" + (blocker / "keychain").string() + "'");
    EXPECT_TRUE(outcome.exited) << "ended by a signal: " << outcome.output;
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("Lirvane cannot start"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot be made: Not a directory"), std::string::npos)
        << outcome.output;
}

TEST_F(ProgramTest, AWindowWithNoDisplayToShowItIsAnError) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first";
    auto outcome = runProgram("--home '" + (sandbox() / "home").string() + "'",
                              "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot show the window"), std::string::npos) << outcome.output;
}

TEST_F(ProgramTest, AHeadlessRunEndsCleanlyOnSigterm) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first";
    auto child = testsupport::ChildProcess::spawn(
        {program.string(), "--home", (sandbox() / "home").string(), "--headless"});
    ASSERT_TRUE(child.started());
    std::string said;
    // Started once it has said where its keychain is; the signal is kept until it looks.
    ASSERT_TRUE(child.waitForLine("keychain", &said)) << said;
    EXPECT_EQ(child.finish(SIGTERM), 0) << said << child.readAll();
}

}  // namespace
