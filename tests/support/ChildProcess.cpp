#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <poll.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace testsupport {

std::filesystem::path buildOutput(const std::filesystem::path& relative) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return self.parent_path().parent_path() / relative;
}

std::string refusedURL() {
    // A port the kernel hands out and takes back: nothing listens there.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      name_(std::move(other.name_)),
      pending_(std::move(other.pending_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        finish(SIGKILL);
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
        name_ = std::move(other.name_);
        pending_ = std::move(other.pending_);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    finish(SIGKILL);
}

ChildProcess ChildProcess::spawn(const std::vector<std::string>& argv,
                                 const Environment& environment, int inheritFd) {
    ChildProcess child;
    int pipeFds[2];
    if (argv.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return child;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child's environment is made before the fork: between fork and exec the child of a
    // process with threads may only make async-signal-safe calls. setenv allocates, and
    // another thread may hold the allocator's lock at the fork, which the child then waits
    // for forever.
    std::vector<std::string> entries;
    auto overridden = [&environment](std::string_view entry) {
        const auto name = entry.substr(0, entry.find('='));
        return std::any_of(environment.begin(), environment.end(),
                           [&](const auto& pair) { return pair.first == name; });
    };
    for (char** at = environ; at && *at; ++at)
        if (!overridden(*at))
            entries.emplace_back(*at);
    for (std::size_t i = 0; i < environment.size(); ++i) {
        // As with setenv one after the other: the last value given for a name holds.
        const auto& name = environment[i].first;
        const bool givenAgain =
            std::any_of(environment.begin() + static_cast<std::ptrdiff_t>(i) + 1, environment.end(),
                        [&](const auto& pair) { return pair.first == name; });
        if (!givenAgain)
            entries.push_back(name + "=" + environment[i].second);
    }
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    child.pid_ = ::fork();
    if (child.pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        if (inheritFd >= 0)
            ::fcntl(inheritFd, F_SETFD, 0);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (child.pid_ < 0) {
        ::close(pipeFds[0]);
        return child;
    }
    child.output_ = pipeFds[0];
    child.name_ = std::filesystem::path(argv[0]).filename().string();
    return child;
}

std::optional<std::string> ChildProcess::run(const std::vector<std::string>& argv,
                                             const Environment& environment, double guard) {
    ChildProcess child = spawn(argv, environment);
    if (!child.started())
        return std::nullopt;
    std::string out = child.readAll(guard);
    return child.finish(0, guard) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

namespace {

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until `fd` can be read (or has ended) or `deadline` has passed; false on the deadline.
// A deadline already past still looks once.
bool readableBy(int fd, double deadline) {
    for (;;) {
        const double left = std::max(0.0, deadline - steadyNow());
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::ceil(left * 1000)));
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;  // the read says which
        if (ready == 0 && left <= 0)
            return false;
    }
}

}  // namespace

bool ChildProcess::readMore(double deadline) {
    if (output_ < 0 || !readableBy(output_, deadline))
        return false;
    char buffer[4096];
    ssize_t n;
    do {
        n = ::read(output_, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        ::close(output_);
        output_ = -1;
        return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

void ChildProcess::hung(const std::string& waitedFor, double guard) {
    ADD_FAILURE() << "a hang: " << name_ << " (process " << pid_ << ") " << waitedFor << " after "
                  << guard << " s of real time; it is ended now";
    send(SIGKILL);
}

bool ChildProcess::waitForLine(const std::string& text, std::string* transcript, double guard) {
    guard = guardSeconds(guard);
    const double deadline = steadyNow() + guard;
    for (;;) {
        // Whole lines first; what is left when the output ends is a line too.
        std::size_t end = pending_.find('\n');
        if (end == std::string::npos && output_ < 0 && !pending_.empty())
            end = pending_.size() - 1;
        if (end != std::string::npos) {
            const std::string line = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            if (transcript)
                *transcript += line;
            if (line.find(text) != std::string::npos)
                return true;
            continue;
        }
        if (output_ < 0)
            return false;
        if (!readMore(deadline) && output_ >= 0) {
            hung("has said no line with \"" + text + "\"", guard);
            return false;
        }
    }
}

std::string ChildProcess::readAll(double guard) {
    guard = guardSeconds(guard);
    const double deadline = steadyNow() + guard;
    while (output_ >= 0) {
        if (!readMore(deadline) && output_ >= 0) {
            hung("has not ended its output", guard);
            break;
        }
    }
    return std::exchange(pending_, {});
}

void ChildProcess::send(int signal) {
    if (pid_ > 0)
        ::kill(pid_, signal);
}

int ChildProcess::finish(int signal, double guard) {
    if (pid_ <= 0)
        return -1;
    if (signal)
        ::kill(pid_, signal);
    guard = guardSeconds(guard);
    const double deadline = steadyNow() + guard;
    // The program may have more to say before it exits, and would wait for the pipe to take
    // it: what it says is kept meanwhile. Its exit is seen on a descriptor of the process.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    bool ended = false;
    while (!ended && exited >= 0) {
        const double left = deadline - steadyNow();
        if (left <= 0) {
            hung(signal ? "has not exited on signal " + std::to_string(signal)
                        : std::string("has not exited"),
                 guard);
            break;
        }
        pollfd watched[2] = {{exited, POLLIN, 0}, {output_, POLLIN, 0}};
        const int ready =
            ::poll(watched, output_ >= 0 ? 2 : 1, static_cast<int>(std::ceil(left * 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)))
            readMore(deadline);
        ended = ready > 0 && (watched[0].revents & POLLIN);
    }
    if (exited >= 0)
        ::close(exited);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // What it wrote before it exited; a child of its own that kept the pipe open is not
    // waited for.
    while (readMore(steadyNow())) {
    }
    if (output_ >= 0)
        ::close(output_);
    output_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string systemProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string startXvfb(ChildProcess& server, const std::string& screen) {
    const std::string xvfb = systemProgram("Xvfb");
    int displayPipe[2];
    if (xvfb.empty() || ::pipe2(displayPipe, O_CLOEXEC) != 0)
        return {};
    server = ChildProcess::spawn({xvfb, "-displayfd", std::to_string(displayPipe[1]), "-screen",
                                  "0", screen, "-nolisten", "tcp", "-noreset"},
                                 {}, displayPipe[1]);
    ::close(displayPipe[1]);
    // Xvfb writes the number of the display it took on the pipe once it listens, or exits.
    std::string number;
    const double guard = guardSeconds();
    const double deadline = steadyNow() + guard;
    char c;
    while (readableBy(displayPipe[0], deadline) && ::read(displayPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    const bool late = number.empty() && steadyNow() >= deadline;
    ::close(displayPipe[0]);
    if (late)
        ADD_FAILURE() << "a hang: Xvfb has not said which display it serves after " << guard
                      << " s of real time";
    if (number.empty()) {
        // What it said stays in `server` for the caller to read.
        server.send(SIGKILL);
        return {};
    }
    return ":" + number;
}

}  // namespace testsupport
