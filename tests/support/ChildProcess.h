#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/HangGuard.h"

namespace testsupport {

// A file of the build the running test program belongs to: <build>/`relative` (test
// programs live one folder below the build, as <build>/tests/test_display).
std::filesystem::path buildOutput(const std::filesystem::path& relative);

// "http://127.0.0.1:<port>" on a loopback port where nothing listens: connections to it
// are refused at once.
std::string refusedURL();

// A program the test runs, its standard output and error on a pipe the test reads line by
// line: the test waits for what the program says, never for time. Each wait has a guard
// against a hang (a program that never says it, never ends its output or never exits):
// `guard` seconds of real time, scaled as guardSeconds() does, after which the wait fails the
// test saying what it waited for, and ends the program.
class ChildProcess {
  public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    // Starts argv[0] (a path) with `environment` added; `inheritFd` stays open in the child.
    static ChildProcess spawn(const std::vector<std::string>& argv,
                              const Environment& environment = {}, int inheritFd = -1);
    // Runs a program to its end: its output when it exits with 0.
    static std::optional<std::string> run(const std::vector<std::string>& argv,
                                          const Environment& environment = {},
                                          double guard = kHangGuardSeconds);

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads lines until one contains `text` (true) or the output ends (false); every line
    // read is added to `transcript`.
    bool waitForLine(const std::string& text, std::string* transcript,
                     double guard = kHangGuardSeconds);
    // The rest of the output, to its end.
    std::string readAll(double guard = kHangGuardSeconds);
    // Sends `signal` without waiting (read what it says to its end, then finish()).
    void send(int signal);
    // Sends `signal` (0: none) and waits for the program to exit, keeping what it still says
    // for readAll(); the exit code, or 128 + the signal that ended it.
    int finish(int signal = 0, double guard = kHangGuardSeconds);

  private:
    // Reads what has come by `deadline` (seconds on the steady clock) into `pending_`; false
    // when the output has ended or nothing came in time.
    bool readMore(double deadline);
    // A guard has expired: the test fails saying what it waited for, and the program ends.
    void hung(const std::string& waitedFor, double guard);

    pid_t pid_ = -1;
    int output_ = -1;
    std::string name_;
    std::string pending_;
};

// A program installed on the system (in /usr/bin, /usr/local/bin or /bin): its path, or ""
// when it is not there.
std::string systemProgram(const char* name);

// Xvfb, in `server`, on a display it picks itself, with one screen of `screen` pixels and depth
// (as "1280x1400x24"): the display's name (":N"), or "" when Xvfb is not installed or cannot
// start here (what it said is then left in `server` to read).
std::string startXvfb(ChildProcess& server, const std::string& screen);

}  // namespace testsupport
