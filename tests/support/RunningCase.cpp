// Linked into every test program: when the process dies in the middle of a case (a sanitizer
// report, an assert), the last line it writes names that case. A CTest entry runs the cases
// of many suites in one process and shows only what failed, so a crash would otherwise leave
// the case unnamed.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

// Present in the builds with a sanitizer.
extern "C" [[gnu::weak]] void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

// Written before each case starts, read from a signal handler: a fixed buffer.
char runningCaseLine[512];

void writeRunningCase() {
    const std::size_t length = std::strlen(runningCaseLine);
    if (length > 0) {
        [[maybe_unused]] auto written = ::write(STDERR_FILENO, runningCaseLine, length);
    }
}

void endNamingTheCase(int signal) {
    writeRunningCase();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

class RunningCaseListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        const std::string line = std::string("\n[  ENDED  ] ") + info.test_suite_name() + "." +
                                 info.name() + ": the process died in this case\n";
        std::strncpy(runningCaseLine, line.c_str(), sizeof runningCaseLine - 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { runningCaseLine[0] = '\0'; }
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningCaseListener);
    // The sanitizers handle SIGSEGV, SIGBUS and SIGFPE themselves and end through the death
    // callback; SIGABRT (an assert, std::terminate) ends here.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(writeRunningCase);
    struct sigaction action {};
    action.sa_handler = endNamingTheCase;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, nullptr);
    return true;
}();

}  // namespace
