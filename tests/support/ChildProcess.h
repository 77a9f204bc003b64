#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A file of the build the running test program belongs to: <build>/`relative` (test
// programs live one folder below the build, as <build>/tests/test_display).
std::filesystem::path buildOutput(const std::filesystem::path& relative);

// "http://127.0.0.1:<port>" on a loopback port where nothing listens: connections to it
// are refused at once.
std::string refusedURL();

// A program the test runs, its standard output and error on a pipe the test reads line by
// line (blocking reads: the test waits for what the program says, never for time).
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
                                          const Environment& environment = {});

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads lines until one contains `text` (true) or the output ends (false); every line
    // read is added to `transcript`.
    bool waitForLine(const std::string& text, std::string* transcript);
    // The rest of the output.
    std::string readAll();
    // Sends `signal` without waiting (read what it says to its end, then finish()).
    void send(int signal);
    // Sends `signal` (0: none) and waits; the exit code, or 128 + the signal that ended it.
    int finish(int signal = 0);

  private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

// A program installed on the system (in /usr/bin, /usr/local/bin or /bin): its path, or ""
// when it is not there.
std::string systemProgram(const char* name);

// Xvfb, in `server`, on a display it picks itself, with one screen of `screen` pixels and depth
// (as "1280x1400x24"): the display's name (":N"), or "" when Xvfb is not installed or cannot
// start here (what it said is then left in `server` to read).
std::string startXvfb(ChildProcess& server, const std::string& screen);

}  // namespace testsupport
