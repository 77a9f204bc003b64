// The program ends cleanly however it is asked to: its window closed or SIGTERM, early in the
// launch while the first requests are under way or later, with no crash and no sanitizer
// report.

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "localservice/LocalServiceTestSupport.h"
#include "platform/foundation/Config.h"
#include "support/ChildProcess.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

// Last: Xlib's macros.
#include <X11/Xlib.h>

namespace {

using testsupport::ChildProcess;

class QuitTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        directory_ = testsupport::makeTemporaryFolder("quit");
        world_ = std::make_unique<localservicetest::Harness>(directory_);
        program_ = testsupport::buildOutput("lirvane");
    }
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(directory_);
        Fixture::TearDown();
    }

    // The program on a sandbox of its own, against the service: headless without `display`.
    ChildProcess start(const std::string& home, const ChildProcess::Environment& display = {}) {
        auto environment = testsupport::offlineEnvironment();
        const std::string base = world_->service->baseURL();
        for (const char* key : {"service.baseURL", "tokenServer.baseURL", "stamp.baseURL",
                                "storage.baseURL", "site.baseURL"})
            environment.emplace_back(foundation::Config::environmentName(key), base);
        environment.emplace_back(foundation::Config::environmentName("verification.baseURL"),
                                 world_->service->verificationBaseURL());
        environment.insert(environment.end(), display.begin(), display.end());
        environment.emplace_back("SDL_AUDIODRIVER", "dummy");
        environment.emplace_back("LIRVANE_KEYCHAIN_DIR", (sandbox() / "keychain").string());
        std::vector<std::string> argv{program_.string(), "--home", (sandbox() / home).string()};
        if (display.empty())
            argv.push_back("--headless");
        return ChildProcess::spawn(argv, environment);
    }
    static void expectCleanEnd(int status, const std::string& said) {
        EXPECT_EQ(status, 0) << said;
        for (const char* report : {"Sanitizer", "runtime error", "LeakSanitizer"})
            EXPECT_EQ(said.find(report), std::string::npos) << said;
    }

    std::filesystem::path directory_;
    std::unique_ptr<localservicetest::Harness> world_;
    std::filesystem::path program_;
};

// SIGTERM at once, while the launch's requests, the worker threads and the timers are busy,
// and again on a later start of the same sandbox.
TEST_F(QuitTest, SigtermEndsTheProgramCleanlyWhateverItIsDoing) {
    if (!std::filesystem::exists(program_))
        GTEST_SKIP() << "build the lirvane target first: " << program_;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto program = start("home");
        std::string said;
        ASSERT_TRUE(program.waitForLine("lirvane: first frame", &said)) << said;
        program.send(SIGTERM);
        said += program.readAll();
        expectCleanEnd(program.finish(), said);
    }
}

// The window on a real X server (Xvfb) closed by the close button's request, taken away by
// another program destroying it (which once ended the program from inside the window
// system's library, with its threads running, and at times with a crash), or SIGTERM.
class QuitByWindowTest : public QuitTest, public ::testing::WithParamInterface<std::string> {
  protected:
    void TearDown() override {
        server_.finish(SIGTERM);
        QuitTest::TearDown();
    }
    ChildProcess server_;
};

// Each way in a process of its own, so that the three starts of the program share out among
// the test entries.
TEST_P(QuitByWindowTest, ClosingOrDestroyingTheWindowEndsTheProgramCleanly) {
    if (!std::filesystem::exists(program_))
        GTEST_SKIP() << "build the lirvane target first: " << program_;
    const std::string xdotool = testsupport::systemProgram("xdotool");
    const std::string display = testsupport::startXvfb(server_, "800x1000x24");
    if (display.empty() || xdotool.empty())
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/packages.txt)";
    const ChildProcess::Environment onServer{{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
    const std::string& way = GetParam();
    auto program = start("home-" + way, onServer);
    std::string said;
    ASSERT_TRUE(program.waitForLine("lirvane: window shown", &said)) << said;
    auto found =
        ChildProcess::run({xdotool, "search", "--sync", "--name", "^Lirvane( |$)"}, onServer);
    ASSERT_TRUE(found) << "the window is not on the X server";
    const std::string window = found->substr(0, found->find('\n'));
    if (way == "close") {
        // What a window manager sends for the title bar's close button.
        Display* connection = XOpenDisplay(display.c_str());
        ASSERT_TRUE(connection);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = std::stoul(window);
        event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(connection, event.xclient.window, False, NoEventMask, &event);
        XCloseDisplay(connection);
    } else if (way == "destroy") {
        ASSERT_TRUE(ChildProcess::run({xdotool, "windowclose", window}, onServer));
    } else {
        program.send(SIGTERM);
    }
    said += program.readAll();
    expectCleanEnd(program.finish(), said);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitByWindowTest, ::testing::Values("close", "destroy", "sigterm"));

}  // namespace
