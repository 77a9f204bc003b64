#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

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
    : pid_(std::exchange(other.pid_, -1)), output_(std::exchange(other.output_, nullptr)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        finish(SIGKILL);
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, nullptr);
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
    child.output_ = ::fdopen(pipeFds[0], "r");
    return child;
}

std::optional<std::string> ChildProcess::run(const std::vector<std::string>& argv,
                                             const Environment& environment) {
    ChildProcess child = spawn(argv, environment);
    if (!child.started())
        return std::nullopt;
    std::string out = child.readAll();
    return child.finish() == 0 ? std::optional<std::string>(out) : std::nullopt;
}

bool ChildProcess::waitForLine(const std::string& text, std::string* transcript) {
    char line[4096];
    while (output_ && std::fgets(line, sizeof line, output_)) {
        if (transcript)
            *transcript += line;
        if (std::string(line).find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string ChildProcess::readAll() {
    std::string out;
    char buffer[4096];
    std::size_t n = 0;
    while (output_ && (n = std::fread(buffer, 1, sizeof buffer, output_)) > 0)
        out.append(buffer, n);
    return out;
}

void ChildProcess::send(int signal) {
    if (pid_ > 0)
        ::kill(pid_, signal);
}

int ChildProcess::finish(int signal) {
    if (pid_ <= 0)
        return -1;
    if (signal)
        ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (output_)
        std::fclose(output_);
    output_ = nullptr;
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
    // Xvfb writes the number of the display it took on the pipe once it listens.
    server = ChildProcess::spawn({xvfb, "-displayfd", std::to_string(displayPipe[1]), "-screen",
                                  "0", screen, "-nolisten", "tcp", "-noreset"},
                                 {}, displayPipe[1]);
    ::close(displayPipe[1]);
    std::string number;
    char c;
    while (::read(displayPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(displayPipe[0]);
    return number.empty() ? std::string() : ":" + number;
}

}  // namespace testsupport
