/*
 * Starts the built program as a separate process on a sandbox home and judges it from outside, by
 * its exit status, its printed lines and the files it leaves. Short runs are started, drained and
 * checked in one go. Where two processes must meet, a headless one is started first and awaited by
 * a line it prints, then a second start or a channel message reaches it, and SIGTERM ends it. Its
 * stored preferences are read only after that end. Where the program has not been built, the tests
 * skip instead of failing.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/CompilerWarnings.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/InstanceChannel.h"
#include "platform/kits/PendingSignIns.h"
#include "support/ChildProcess.h"
#include "support/RuntimeFolder.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::ChildProcess;

// Tests start the program in one of two ways: through ChildProcess with a list of arguments, which
// needs no shell quoting and can leave it running, or through runProgram(), which goes through a
// shell so that environment variables can be set and removed.
class ProgramTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        // The base set-up comes first because home below is built from its sandbox().
        Fixture::SetUp();
        program = testsupport::buildOutput("lirvane");
        // Only a path is set here and no folder is made, so a test that finds a directory there
        // after a run knows the program made it.
        home = sandbox() / "home";
    }
    // The user defaults the program left in its sandbox, as text.
    std::string preferences() const {
        // A missing file is no error here: nothing is copied and the result is an empty string, so
        // a test searching it for a value fails on its own check and prints the empty text.
        std::ifstream in(home / "Library/Preferences/jp.lirvane.camera.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The program running headless on the sandbox, without a network, once it has drawn its
    // first frame; what it printed meanwhile in `transcript`.
    bool startRunning(ChildProcess* running, std::string* transcript) {
        *running = ChildProcess::spawn({program.string(), "--home", home.string(), "--headless"},
                                       testsupport::offlineEnvironment());
        // The wait uses up the lines it reads, so they are kept in the transcript; a test that
        // wants the whole output joins it with a later readAll().
        return running->waitForLine("lirvane: first frame after", transcript);
    }
    // May name a file that does not exist, so each test checks for it before starting anything.
    std::filesystem::path program;
    std::filesystem::path home;

    // The defaults describe a run that never began: exited is false, and -1 is no status a process
    // can exit with, so no expected status matches by accident.
    struct Outcome {
        bool exited = false;
        int status = -1;
        std::string output;  // standard output and error together
    };

    // Runs the program with `arguments` under `environment` changes ("NAME=value" sets,
    // "-u NAME" removes), ending it after the hang guard.
    Outcome runProgram(const std::string& arguments, const std::string& environment = "") {
        // Cut to whole seconds, as the same number goes into the command line and into the failure
        // message.
        const int guard = static_cast<int>(testsupport::guardSeconds());
        // timeout starts env, and env starts the program, so the changes reach the program but not
        // this process. With an empty `environment`, env just passes its own on. Removals must
        // stand before settings, because env stops reading options at the first NAME=value. The
        // program's path is quoted here, but `arguments` and `environment` go to the shell as they
        // are, so callers quote the paths in them. For example, a guard of 60 and "-u HOME" give:
        // timeout 60 env -u HOME '<program>' --headless 2>&1.
        std::string command = "timeout " + std::to_string(guard) + " env " + environment + " '" +
                              program.string() + "' " + arguments + " 2>&1";
        Outcome outcome;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return outcome;
        char buffer[4096];
        std::size_t n;
        // Reads to the end of the output before pclose(), so a program that prints more than a
        // pipe holds is not left blocked in its write. The buffer is not zero-terminated, hence
        // the append by length.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            outcome.output.append(buffer, n);
        // pclose() waits for the end and returns a wait status, not an exit code, so the macros
        // must take it apart; the code is read only after a normal exit.
        int status = ::pclose(pipe);
        outcome.exited = WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
        // 124 is the status timeout itself gives when it had to end the command. The failure is
        // recorded without leaving the function, so the caller still gets the output gathered so
        // far.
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
    // No signal is sent here: with --screenshot the program is expected to end by itself, and
    // run() returns what it printed.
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
    // The test never made this folder, so the first launch must have.
    EXPECT_TRUE(std::filesystem::is_directory(home));
}

// The URL is the last argument after the options. Its effect is looked for in the stored
// preferences, as the process has ended by the time they are read.
TEST_F(ProgramTest, AURLOnTheCommandLineReachesTheApplication) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    auto out = sandbox() / "out.png";
    ASSERT_TRUE(
        ChildProcess::run({program.string(), "--home", home.string(), "--headless", "--screenshot",
                           out.string(), "lirvane://donwloadtracking/77?from=command"},
                          testsupport::offlineEnvironment()));
    // The quotes are part of the search, so 77 within a longer number does not count as a match.
    EXPECT_NE(preferences().find("\"77\""), std::string::npos) << preferences();
}

// Three starts share one sandbox: the first stays running, the second brings a URL and ends well,
// and the third brings none and must end with status 1.
TEST_F(ProgramTest, ASecondStartHandsItsURLToTheRunningProgram) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    auto environment = testsupport::offlineEnvironment();
    ChildProcess running;
    std::string transcript;
    ASSERT_TRUE(startRunning(&running, &transcript)) << transcript;

    auto second = ChildProcess::run(
        {program.string(), "--home", home.string(), "lirvane://donwloadtracking/88?from=second"},
        environment);
    ASSERT_TRUE(second) << "the second start ends well once it has handed the URL over";
    EXPECT_NE(second->find("handed to the program running"), std::string::npos) << *second;
    // Without a URL a second start has nothing to do on the same sandbox.
    auto third =
        ChildProcess::spawn({program.string(), "--home", home.string(), "--headless"}, environment);
    EXPECT_EQ(third.finish(), 1);

    // The first program is ended before the preferences are read, so whatever it saves on its way
    // out is already in the file.
    EXPECT_EQ(running.finish(SIGTERM), 0);
    EXPECT_NE(preferences().find("\"88\""), std::string::npos) << preferences();
}

// No line the program prints carries a value of an address it was given: the browser that
// starts it with a sign-in's answer keeps what it prints in its own log.
TEST_F(ProgramTest, ItsPrintedLinesCarryNoValueOfAnAddress) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    auto environment = testsupport::offlineEnvironment();
    ChildProcess running;
    std::string transcript;
    ASSERT_TRUE(startRunning(&running, &transcript)) << transcript;
    // Long and distinctive, so finding it in the output can only mean that the address was printed
    // with its value.
    const std::string token = "0123456789abcdef0123456789abcdef0123456789abcdef";
    const std::string answer = "fblirvanelocal://authorize/#access_token=" + token +
                               "&expires_in=5183999&state=5ec7e75ec7e7&code=c0de42";
    const char* printedAnswer =
        "fblirvanelocal://authorize/"
        "#access_token=\u2026&expires_in=\u2026&state=\u2026&code=\u2026";
    // A mail link's one-time token is in its path: the route is printed by its name.
    const std::string mailLink = "lirvane://maillink/" + token +
                                 "?id=5ec7e75ec7e7&targetId=2&productId=2-questionnaire&expire=0";
    // `arguments` follow --home on the command line; `says` and `printed` must both occur in the
    // output, and `status` is the expected exit status. The second case is refused with 2, yet its
    // address must still be printed without values.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* says;
        int status;
        const char* printed;
    } cases[] = {
        {"an answer handed to the running program",
         {answer},
         "handed to the program running on",
         0,
         printedAnswer},
        {"an answer after another address",
         {"lirvane://x/home", answer},
         "unknown option",
         2,
         printedAnswer},
        {"a mail link handed to the running program",
         {mailLink},
         "handed to the program running on",
         0,
         "lirvane://maillink/\u2026?id=\u2026&targetId=\u2026&productId=\u2026&expire=\u2026"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{program.string(), "--home", home.string()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        auto start = ChildProcess::spawn(argv, environment);
        // Reads until the start closes its output, and only then collects its status, so the text
        // is complete for the checks below.
        const std::string printed = start.readAll();
        EXPECT_EQ(start.finish(), c.status) << c.what << ": " << printed;
        EXPECT_NE(printed.find(c.says), std::string::npos) << c.what << ": " << printed;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << ": " << printed;
        // All three values are looked for in each case, although the mail link carries no code; an
        // absent value simply passes.
        for (const std::string& secret :
             {token, std::string("5ec7e75ec7e7"), std::string("c0de42")})
            EXPECT_EQ(printed.find(secret), std::string::npos) << c.what << ": " << printed;
    }
    // The signal goes out before readAll(), which would otherwise wait on a program that keeps
    // running. finish() then needs no signal and only collects the status.
    running.send(SIGTERM);
    const std::string printed = transcript + running.readAll();
    EXPECT_EQ(running.finish(), 0) << printed;
    EXPECT_EQ(printed.find(token), std::string::npos) << printed;
}

// A sign-in's answer handed to the program running on one sandbox goes on to the program that
// started that sign-in, on another: the desktop's entry names one sandbox only.
TEST_F(ProgramTest, ARunningProgramHandsASignInsAnswerToTheProgramThatAsked) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    // Set up ahead of the listener and of the program's start, and kept until the test ends, so
    // both sides run with it in place.
    testsupport::RuntimeFolder runtime(sandbox() / "runtime");
    // This process plays the program that asked, on a sandbox of its own.
    const std::string asker = (sandbox() / "second").string();
    std::filesystem::create_directories(asker);
    std::vector<std::string> received;
    // The callback writes into `received` by reference, so that vector is declared first and
    // outlives the channel. `waiting` must stay in scope for as long as an answer is expected.
    auto waiting = kits::InstanceChannel::listen(
        asker, [&](const std::string& message) { received.push_back(message); });
    ASSERT_TRUE(waiting);
    // The own key is the very string listened on above and is set before the sign-in is added, so
    // the state 5ec7e7 can lead the other program back to this channel.
    kits::PendingSignIns::shared().setOwnKey(asker);
    kits::PendingSignIns::shared().add("5ec7e7");

    ChildProcess running;
    std::string transcript;
    ASSERT_TRUE(startRunning(&running, &transcript)) << transcript;
    const std::string answer = "fblirvanelocal://authorize/#access_token=abc&state=5ec7e7";
    // Sent straight to the running program's channel, with no second start between; the key is the
    // absolute path of its home.
    EXPECT_TRUE(kits::InstanceChannel::send(std::filesystem::absolute(home).string(), answer));
    // The answer arrives through the callback above, so the test keeps running until it has come
    // or the wait gives up.
    EXPECT_TRUE(runUntil([&] { return !received.empty(); }));
    // Comparing the whole vector checks that the answer came once and unchanged, with its token
    // and state.
    EXPECT_EQ(received, std::vector<std::string>{answer});
    EXPECT_EQ(running.finish(SIGTERM), 0);
    // The shared object outlives this test, so the key is cleared for those that follow in the
    // same process.
    kits::PendingSignIns::shared().setOwnKey(std::nullopt);
}

TEST_F(ProgramTest, UnknownOptionIsRefused) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first: " << program;
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    std::string command = "'" + program.string() + "' --bogus > /dev/null 2>&1";
    LIRVANE_GCC12_STRING_BOUNDS_END
    int status = std::system(command.c_str());
    // system() also returns a wait status, so a normal exit is established before the code is
    // taken from it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// Neither --home nor any of the variables removed here names a folder, and the start is refused
// with 2, the same status as an unknown option.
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

// Another user's sandbox, or one to be made in another user's folder, is neither used nor
// touched: one line says so, and nothing is made or changed in it, nor anywhere of the user's.
TEST_F(ProgramTest, AnotherUsersSandboxIsNeitherUsedNorTouched) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first";
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's folders needs root";
    // Beside the sandbox rather than in it, which is why the test removes it itself at the end.
    const auto theirs = sandbox().parent_path() / "theirs";
    std::filesystem::create_directories(theirs / "sandbox");
    // Both levels change owner: the inner folder for the case of an existing sandbox, the outer
    // one for a sandbox still to be made in it. This comes after both were created.
    for (const auto& path : {theirs, theirs / "sandbox"})
        ASSERT_EQ(::chown(path.c_str(), 54321, 54321), 0);
    // Only named, never made, so its existence after a run would show that the program wrote
    // there.
    const auto keychain = sandbox().parent_path() / "their-keychain";
    // The user's own home, where nothing is made either (a default sandbox, a font cache).
    const auto own = sandbox().parent_path() / "own-home";
    std::filesystem::create_directories(own);
    for (const auto& home : {theirs / "sandbox", theirs / "to-be-made"}) {
        const auto outcome =
            runProgram("--home '" + home.string() + "' --headless lirvane://x/post/1",
                       "-u XDG_DATA_HOME -u LIRVANE_HOME LIRVANE_KEYCHAIN_DIR='" +
                           keychain.string() + "' HOME='" + own.string() + "'");
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.status, 1);
        // The whole output is compared, so one extra line, such as a warning or a word about the
        // URL, fails the test.
        EXPECT_EQ(outcome.output, "lirvane: the sandbox " + home.string() +
                                      " belongs to another user; nothing was started or written\n");
        // All four places are checked after each run, so a stray write is reported with the home
        // that caused it. is_empty() throws for a missing folder, so it also shows that the folder
        // is still there.
        EXPECT_TRUE(std::filesystem::is_empty(theirs / "sandbox")) << home;
        EXPECT_FALSE(std::filesystem::exists(theirs / "to-be-made")) << home;
        EXPECT_FALSE(std::filesystem::exists(keychain)) << home;
        EXPECT_TRUE(std::filesystem::is_empty(own)) << home;
    }
    std::filesystem::remove_all(theirs);
}

TEST_F(ProgramTest, AKeychainThatCannotBeWrittenEndsTheStartWithItsReason) {
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the lirvane target first";
    // A keychain folder below a plain file can never be made.
    auto blocker = sandbox() / "not-a-folder";
    // The temporary stream is closed at the end of this statement, so the file is on the disk
    // before the program starts.
    std::ofstream(blocker) << "x";
    auto outcome = runProgram("--home '" + (sandbox() / "home").string() + "' --headless",
                              "LIRVANE_KEYCHAIN_DIR='" + (blocker / "keychain").string() + "'");
    EXPECT_TRUE(outcome.exited) << "ended by a signal: " << outcome.output;
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("Lirvane cannot start"), std::string::npos) << outcome.output;
    // The system's reason for a path that runs through a plain file must reach the message, not
    // just the fact of the failure.
    EXPECT_NE(outcome.output.find("cannot be made: Not a directory"), std::string::npos)
        << outcome.output;
}

// Run without --headless, so a window is needed. SDL_VIDEODRIVER is removed along with the display
// variables, since it could choose a driver that needs no display.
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
    // finish() sends the signal and waits for the exit status. The readAll() in the message runs
    // only if the comparison fails.
    EXPECT_EQ(child.finish(SIGTERM), 0) << said << child.readAll();
}

}  // namespace
