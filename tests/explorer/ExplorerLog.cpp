/*
 * Points descriptor 2 at an unlinked temporary file, so that output can be collected after each
 * step and also copied to the real standard error. `start` and `stop` bracket the diversion and
 * share the saved descriptor with the crash handlers, which print the last recorded path there.
 */
#include "ExplorerLog.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Written before each step, read by the crash handlers (no allocation there).
char gPath[4096] = "(starting)";
// Follows the saved descriptor while descriptor 2 leads to the file.
int gRealError = 2;

void tellPath() {
    const char* head = "\nexplorer: the process dies after the taps ";
    [[maybe_unused]] auto a = ::write(gRealError, head, std::strlen(head));
    [[maybe_unused]] auto b = ::write(gRealError, gPath, std::strlen(gPath));
    [[maybe_unused]] auto c = ::write(gRealError, "\n", 1);
}

void onFatalSignal(int signal) {
    // The default action is then restored and the signal raised again, so the process still dies
    // of it.
    tellPath();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void explorerCurrentPath(const std::string& path) {
    // A longer path is cut to 4095 bytes and stays terminated.
    std::snprintf(gPath, sizeof gPath, "%s", path.c_str());
}

void ExplorerLog::start() {
    if (file_ >= 0)
        return;
    char name[] = "/tmp/explorer-log-XXXXXX";
    file_ = ::mkstemp(name);
    if (file_ < 0)
        return;
    // A reader of its own: the writer's offset moves with every line written.
    reader_ = ::open(name, O_RDONLY | O_CLOEXEC);
    ::unlink(name);
    // Text buffered so far still belongs to the old destination.
    std::fflush(stderr);
    saved_ = ::dup(2);
    gRealError = saved_;
    ::dup2(file_, 2);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<long>(saved_)));
    __sanitizer_set_death_callback(tellPath);
#endif
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        ::signal(signal, onFatalSignal);
}

void ExplorerLog::stop() {
    if (file_ < 0)
        return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(2L));
    __sanitizer_set_death_callback(nullptr);
#endif
    gRealError = 2;
    ::close(saved_);
    ::close(file_);
    ::close(reader_);
    // Makes a second `stop`, such as the destructor's, do nothing.
    saved_ = file_ = reader_ = -1;
}

std::vector<std::string> ExplorerLog::newLines() {
    std::vector<std::string> lines;
    if (reader_ < 0)
        return lines;
    std::fflush(stderr);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(reader_, buffer, sizeof buffer)) > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
        // What the program says is shown as well.
        [[maybe_unused]] auto shown = ::write(saved_, buffer, static_cast<std::size_t>(n));
    }
    // An unfinished line waits for its end: "ab\ncd" returns "ab" and keeps "cd".
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        lines.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return lines;
}
