/*
 * Passes one text per connection over an abstract Unix stream socket. The sending side connects,
 * writes the text, closes its writing half and waits for a one-byte answer. The listening side
 * runs a thread that sleeps on both the socket and a wake pipe, serves one connection at a time
 * and queues the text for the handler on the main queue. Its answer therefore means that the
 * message was queued, not that the handler has run.
 */
#include "platform/ui/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/foundation/Dispatch.h"

namespace ui {

namespace {

// A name in the abstract socket namespace: nothing on disk to clean up after a crash, and
// free of the length limit of socket paths. The key is hashed to keep it short; who may
// talk is decided by the peer's user, not by the name.
std::pair<sockaddr_un, socklen_t> addressFor(const std::string& key) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    int length = std::snprintf(name, sizeof name, "lirvane-instance-%016llx",
                               static_cast<unsigned long long>(hash));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    address.sun_path[0] = '\0';
    std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(length));
    // Abstract names are compared over their full given length, so the size counts just the
    // leading NUL and the 33 characters of the name. Passing the size of the whole structure would
    // make the zero padding part of the name.
    auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    return {address, size};
}

void setTimeouts(int fd, double seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    // The fraction becomes microseconds: 1.5 seconds gives 1 and 500000.
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and could
        // end the process. A send may also take only part of the data, hence the loop.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool acceptable(const std::string& message) {
    return !message.empty() && message.size() <= InstanceChannel::kMaximumMessageBytes &&
           message.find('\0') == std::string::npos;
}

}  // namespace

std::unique_ptr<InstanceChannel> InstanceChannel::listen(const std::string& key, Handler handler) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    auto [address, size] = addressFor(key);
    // Binding fails while another process holds the name, which is how a later start learns that
    // one is already running.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return nullptr;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceChannel>(
        new InstanceChannel(fd, wake[0], wake[1], std::move(handler)));
}

InstanceChannel::InstanceChannel(int socket, int wakeRead, int wakeWrite, Handler handler)
    : socket_(socket),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      handler_(std::make_shared<Handler>(std::move(handler))) {
    // Started last, once the members that serve() reads are set.
    thread_ = std::thread([this] { serve(); });
}

// The flag is set before the byte is written, so the thread wakes from its endless poll and sees
// it. The descriptors are closed only after the join, since the thread uses them until it returns.
InstanceChannel::~InstanceChannel() {
    stopping_ = true;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
    if (thread_.joinable())
        thread_.join();
    ::close(socket_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void InstanceChannel::serve() {
    while (!stopping_) {
        pollfd fds[2] = {{socket_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0 || stopping_)
            return;
        if (fds[0].revents & POLLIN) {
            int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                handleConnection(connection);
                ::close(connection);
            }
        }
    }
}

void InstanceChannel::handleConnection(int connection) {
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 ||
        peer.uid != ::geteuid())
        return;
    // A sender that stalls cannot hold the channel for long.
    setTimeouts(connection, 1.0);
    std::string message;
    char buffer[1024];
    // A message of exactly 8192 bytes needs one more read to tell its end from an overlong text,
    // so the loop also runs at the limit.
    while (message.size() <= kMaximumMessageBytes) {
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        // Zero bytes mean that the sender has shut down its writing half, which marks the end of
        // the message.
        if (n == 0)
            break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    if (!acceptable(message)) {
        writeAll(connection, "0", 1);
        return;
    }
    // The queued block holds its own reference to the handler, so it can still run after the
    // channel is destroyed.
    std::shared_ptr<Handler> handler = handler_;
    foundation::dispatch::main([handler, message] {
        if (*handler)
            (*handler)(message);
    });
    writeAll(connection, "1", 1);
}

bool InstanceChannel::send(const std::string& key, const std::string& message) {
    if (!acceptable(message))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    auto [address, size] = addressFor(key);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        setTimeouts(fd, 1.0);
        // The half-close ends the message while the answer can still come back. Without it the
        // receiver would wait for more until its timeout and answer nothing.
        if (writeAll(fd, message.data(), message.size()) && ::shutdown(fd, SHUT_WR) == 0) {
            char answer = 0;
            ssize_t n;
            do {
                n = ::recv(fd, &answer, 1, 0);
            } while (n < 0 && errno == EINTR);
            // A closed connection, a timeout and the answer "0" all count as not taken.
            ok = n == 1 && answer == '1';
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace ui
