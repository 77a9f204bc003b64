#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/ImageIO.h"
#include "support/ChildProcess.h"
#include "support/TestFixture.h"

namespace {

class ProgramTest : public testsupport::Fixture {};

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

}  // namespace
