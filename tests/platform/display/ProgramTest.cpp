#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/ImageIO.h"
#include "support/ChildProcess.h"
#include "support/TestFixture.h"

namespace {

// The program of the same build.
std::filesystem::path programPath() {
    return testsupport::buildOutput("lirvane");
}

class ProgramTest : public testsupport::Fixture {
  protected:
    struct Outcome {
        bool exited = false;
        int status = -1;
        std::string output;  // standard output and error together
    };

    // Runs the program with `arguments` under `environment` changes ("NAME=value" sets,
    // "-u NAME" removes), giving up after a minute.
    Outcome runProgram(const std::string& arguments, const std::string& environment = "") {
        std::string command = "timeout 60 env " + environment + " '" + programPath().string() +
                              "' " + arguments + " 2>&1";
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
        return outcome;
    }
};

TEST_F(ProgramTest, HeadlessScreenshotWritesTheStartScreen) {
    auto program = testsupport::buildOutput("lirvane");
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    auto home = sandbox() / "home";
    auto out = sandbox() / "out.png";
    std::string command = "'" + program.string() + "' --home '" + home.string() +
                          "' --headless --screenshot '" + out.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto image = graphics::decodeImageFile(out);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 1136);
    // A white screen with the name in dark text across its middle.
    const std::uint8_t* corner = image->pixel(5, 5);
    EXPECT_GT(corner[0], 250);
    long dark = 0;
    for (int y = 500; y < 640; ++y) {
        for (int x = 0; x < 640; ++x)
            dark += image->pixel(x, y)[0] < 64 ? 1 : 0;
    }
    EXPECT_GT(dark, 500);
    EXPECT_TRUE(std::filesystem::is_directory(home));
}

TEST_F(ProgramTest, UnknownOptionIsRefused) {
    auto program = testsupport::buildOutput("lirvane");
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    std::string command = "'" + program.string() + "' --bogus > /dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST_F(ProgramTest, WithoutAHomeItRefusesToStart) {
    if (!std::filesystem::exists(programPath()))
        GTEST_SKIP() << "build the lirvane target first";
    auto outcome = runProgram("--headless",
                              "-u HOME -u LIRVANE_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME "
                              "-u LIRVANE_KEYCHAIN_DIR");
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.output.find("HOME is not set"), std::string::npos) << outcome.output;
}

TEST_F(ProgramTest, AKeychainThatCannotBeWrittenEndsTheStartWithItsReason) {
    if (!std::filesystem::exists(programPath()))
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
    if (!std::filesystem::exists(programPath()))
        GTEST_SKIP() << "build the lirvane target first";
    auto outcome = runProgram("--home '" + (sandbox() / "home").string() + "'",
                              "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot show the window"), std::string::npos) << outcome.output;
}

TEST_F(ProgramTest, AHeadlessRunEndsCleanlyOnSigterm) {
    if (!std::filesystem::exists(programPath()))
        GTEST_SKIP() << "build the lirvane target first";
    auto child = testsupport::ChildProcess::spawn(
        {programPath().string(), "--home", (sandbox() / "home").string(), "--headless"});
    ASSERT_TRUE(child.started());
    std::string said;
    // Started once it has said where its keychain is; the signal is kept until it looks.
    ASSERT_TRUE(child.waitForLine("keychain", &said)) << said;
    EXPECT_EQ(child.finish(SIGTERM), 0) << said << child.readAll();
}

}  // namespace
