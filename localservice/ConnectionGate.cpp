#include "ConnectionGate.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/foundation/Text.h"

namespace localservice {
namespace {

void setBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

}  // namespace

bool ConnectionGate::isComplete(const std::string& buffered, const Limits& limits) {
    const auto end = buffered.find("\r\n\r\n");
    if (end == std::string::npos)
        return buffered.size() > limits.maximumHeadBytes;
    if (end > limits.maximumHeadBytes)
        return true;
    const std::string_view head(buffered.data(), end);
    std::size_t declared = 0;
    for (std::size_t start = head.find("\r\n"); start != std::string_view::npos;) {
        start += 2;
        const auto stop = std::min(head.find("\r\n", start), head.size());
        const std::string_view line = head.substr(start, stop - start);
        start = stop < head.size() ? stop : std::string_view::npos;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string name = foundation::text::trimmedSpacesAndTabs(line.substr(0, colon));
        const std::string value = foundation::text::trimmedSpacesAndTabs(line.substr(colon + 1));
        // A chunked body, or a client waiting to be told to send its body: its reader
        // takes it from here.
        if (foundation::text::equalsCaseInsensitive(name, "transfer-encoding") ||
            foundation::text::equalsCaseInsensitive(name, "expect"))
            return true;
        if (foundation::text::equalsCaseInsensitive(name, "content-length")) {
            if (value.empty() || value.size() > 12 ||
                !std::all_of(value.begin(), value.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return true;
            declared = std::strtoull(value.c_str(), nullptr, 10);
            if (declared > limits.maximumBodyBytes)
                return true;
        }
    }
    return buffered.size() >= end + 4 + declared;
}

ConnectionGate::ConnectionGate(Limits limits, Ready ready)
    : limits_(limits), ready_(std::move(ready)) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0)
        throw std::runtime_error("the connection gate cannot start");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    thread_ = std::thread([this] { run(); });
}

ConnectionGate::~ConnectionGate() {
    stop();
    ::close(wake_);
    ::close(epoll_);
}

void ConnectionGate::admit(int fd, std::string buffered) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            admitted_.emplace_back(fd, std::move(buffered));
            ++waitingCount_;
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
            return;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void ConnectionGate::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
}

std::size_t ConnectionGate::waiting() const {
    std::lock_guard lock(mutex_);
    return waitingCount_;
}

void ConnectionGate::run() {
    using Clock = std::chrono::steady_clock;
    epoll_event events[64];
    for (;;) {
        // Deadlines are checked a few times a second: a second's precision is all they need.
        const int count = ::epoll_wait(epoll_, events, 64, 250);
        std::vector<std::pair<int, std::string>> admitted;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            admitted.swap(admitted_);
            stopping = stopping_;
        }
        for (auto& [fd, buffered] : admitted)
            take(fd, std::move(buffered));
        if (stopping) {
            while (!waiting_.empty())
                drop(waiting_.begin()->first);
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wake_) {
                std::uint64_t value = 0;
                [[maybe_unused]] auto read = ::read(wake_, &value, sizeof value);
                continue;
            }
            auto found = waiting_.find(fd);
            if (found == waiting_.end())
                continue;
            const bool open = readFrom(fd, found->second);
            // A client may end its side once its request is sent.
            if (isComplete(found->second.buffered, limits_) && !found->second.buffered.empty())
                handOver(fd);
            else if (!open)
                drop(fd);
        }
        const auto now = Clock::now();
        std::vector<int> expired;
        for (const auto& [fd, waiting] : waiting_) {
            const int allowed =
                waiting.buffered.empty() ? limits_.idleSeconds : limits_.silenceSeconds;
            if (now - waiting.lastHeard >= std::chrono::seconds(allowed))
                expired.push_back(fd);
        }
        for (int fd : expired)
            drop(fd);
    }
}

void ConnectionGate::take(int fd, std::string buffered) {
    setBlocking(fd, false);
    Waiting& waiting = waiting_[fd];
    waiting.buffered = std::move(buffered);
    waiting.lastHeard = std::chrono::steady_clock::now();
    // A request read ahead whole (pipelined after the last one) goes on at once.
    if (!waiting.buffered.empty() && isComplete(waiting.buffered, limits_)) {
        handOver(fd);
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0)
        drop(fd);
}

bool ConnectionGate::readFrom(int fd, Waiting& waiting) {
    // Past the limits the request is complete (refused by its reader): nothing more is read.
    const std::size_t most = limits_.maximumHeadBytes + limits_.maximumBodyBytes + 4;
    char chunk[16 * 1024];
    for (;;) {
        if (waiting.buffered.size() >= most)
            return true;
        const ssize_t n =
            ::recv(fd, chunk, std::min(sizeof chunk, most - waiting.buffered.size()), 0);
        if (n > 0) {
            waiting.buffered.append(chunk, std::size_t(n));
            waiting.lastHeard = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void ConnectionGate::drop(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    waiting_.erase(fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    std::lock_guard lock(mutex_);
    --waitingCount_;
}

void ConnectionGate::handOver(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    std::string buffered = std::move(waiting_[fd].buffered);
    waiting_.erase(fd);
    {
        std::lock_guard lock(mutex_);
        --waitingCount_;
    }
    setBlocking(fd, true);
    ready_(fd, std::move(buffered));
}

}  // namespace localservice
