#include "ConnectionGate.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string_view>

#include "WaitingTotal.h"

namespace localservice {
namespace {

void setBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

RequestFraming::Limits framingLimits(const ConnectionGate::Limits& limits) {
    return {limits.maximumHeadBytes, limits.maximumBodyBytes};
}

// Sends all of a short text on a connection that is not waited on; false when it could not.
bool sendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

// At most this many connections are being shed at once: each stays open until the gate's
// thread closes it, beside the one let in for it.
std::size_t mostBeingShed(std::size_t maximumConnections) {
    return std::max<std::size_t>(1, maximumConnections / 4);
}

}  // namespace

bool ConnectionGate::isComplete(const std::string& buffered, const Limits& limits) {
    std::string copy = buffered;
    RequestFraming framing(framingLimits(limits));
    framing.read(copy);
    return framing.complete();
}

ConnectionGate::ConnectionGate(Limits limits, Ready ready)
    : limits_(std::move(limits)), ready_(std::move(ready)) {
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

void ConnectionGate::accept(int fd, std::string buffered) {
    bool room = false;
    {
        std::unique_lock lock(mutex_);
        auto makeRoom = [&] {
            return limits_.maximumConnections == 0 ||
                   connectionCount_ < limits_.maximumConnections || chooseToShed();
        };
        room = makeRoom();
        // The connections accepted just before this one may not have reached the gate's thread
        // yet (a burst of them): once they have, the one waiting longest can be shed.
        if (!room && untaken_ > 0) {
            taken_.wait_for(lock, std::chrono::seconds(1),
                            [&] { return untaken_ == 0 || stopping_; });
            room = makeRoom();
        }
        if (room)
            ++connectionCount_;
    }
    if (room) {
        admit(fd, std::move(buffered));
        return;
    }
    // Past the cap with nothing to shed: answered busy at once. What the client sent is read
    // first, so that the close does not reset the connection before the answer is read.
    char chunk[16 * 1024];
    for (int reads = 0; reads < 64 && ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0; ++reads) {
    }
    sendAll(fd, limits_.busyAnswer);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void ConnectionGate::admit(int fd, std::string buffered) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            admitted_.emplace_back(fd, std::move(buffered));
            ++waitingCount_;
            ++untaken_;
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
            return;
        }
    }
    close(fd);
}

void ConnectionGate::close(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    std::lock_guard lock(mutex_);
    --connectionCount_;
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
    taken_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::size_t ConnectionGate::waiting() const {
    std::lock_guard lock(mutex_);
    return waitingCount_;
}

std::size_t ConnectionGate::connections() const {
    std::lock_guard lock(mutex_);
    return connectionCount_;
}

std::size_t ConnectionGate::heldBytes() const {
    std::lock_guard lock(mutex_);
    return heldBytes_;
}

ConnectionGate::Clock::time_point ConnectionGate::now() const {
    return limits_.clock ? limits_.clock() : Clock::now();
}

void ConnectionGate::run() {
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
        // The connections chosen to make room go before the new ones are read.
        shedChosen();
        for (auto& [fd, buffered] : admitted)
            take(fd, std::move(buffered));
        if (!admitted.empty()) {
            {
                std::lock_guard lock(mutex_);
                untaken_ -= admitted.size();
            }
            taken_.notify_all();
        }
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
            Waiting& waiting = found->second;
            const bool open = readFrom(fd, waiting);
            if (waiting_.find(fd) == waiting_.end())
                continue;  // refused as busy
            // A client may end its side once its request is sent.
            if (!readRequest(fd, waiting) && !open)
                drop(fd);
        }
        // After what arrived is read: a request that comes as the silence ends is heard.
        dropExpired();
    }
}

void ConnectionGate::take(int fd, std::string buffered) {
    setBlocking(fd, false);
    Waiting& waiting = waiting_.try_emplace(fd, framingLimits(limits_)).first->second;
    waiting.lastHeard = now();
    waiting.headBegan = waiting.lastHeard;
    waiting.order = {0, ++arrivals_, fd};
    {
        std::lock_guard lock(mutex_);
        sheddable_.insert(waiting.order);
    }
    if (!hold(buffered.size())) {
        refuseWith(fd, limits_.busyAnswer);
        return;
    }
    waiting.held = buffered.size();
    waiting.buffered = std::move(buffered);
    // A request read ahead whole (pipelined after the last one) goes on at once.
    if (readRequest(fd, waiting))
        return;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0)
        drop(fd);
}

bool ConnectionGate::readRequest(int fd, Waiting& waiting) {
    waiting.framing.read(waiting.buffered);
    makeRoom(waiting);
    if (waiting.framing.malformed()) {
        refuseWith(fd, limits_.malformedAnswer);
        return true;
    }
    if (waiting.framing.takeContinue() && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) {
        drop(fd);
        return true;
    }
    if (waiting.framing.complete()) {
        handOver(fd);
        return true;
    }
    if (waiting.framing.headRead())
        listAsBody(waiting);
    return false;
}

bool ConnectionGate::readFrom(int fd, Waiting& waiting) {
    // Past the limits the request is complete (refused by its reader): nothing more is read.
    const std::size_t most = limits_.maximumHeadBytes + 4 + limits_.maximumBodyBytes + 1;
    char chunk[16 * 1024];
    for (;;) {
        // Nor past a request whole: what follows is the next one's, read once it is served (so
        // that a body given room for its declared length never grows again).
        if ((waiting.framing.complete() && !waiting.framing.refused()) ||
            waiting.buffered.size() >= most)
            return true;
        std::size_t wanted = std::min(sizeof chunk, most - waiting.buffered.size());
        if (const std::size_t length = waiting.framing.declaredLength();
            length > waiting.buffered.size())
            wanted = std::min(wanted, length - waiting.buffered.size());
        const ssize_t n = ::recv(fd, chunk, wanted, 0);
        if (n > 0) {
            if (!hold(std::size_t(n))) {
                refuseWith(fd, limits_.busyAnswer);
                return false;
            }
            waiting.held += std::size_t(n);
            waiting.lastHeard = now();
            if (waiting.buffered.empty())
                waiting.headBegan = waiting.lastHeard;
            waiting.buffered.append(chunk, std::size_t(n));
            // Framed as it comes, so that a body's room is made once its head is here.
            waiting.framing.read(waiting.buffered);
            makeRoom(waiting);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void ConnectionGate::makeRoom(Waiting& waiting) {
    if (waiting.framing.complete() ||
        waiting.buffered.capacity() >= waiting.framing.declaredLength())
        return;
    // The length declared is at most the limits' (a longer one is refused before this), and a
    // buffer this large is mapped afresh: its pages become resident only as the bytes come,
    // which the waiting total counts. Made room for once, the body is never copied as it grows.
    try {
        waiting.buffered.reserve(waiting.framing.declaredLength());
    } catch (const std::bad_alloc&) {
        // It grows as the bytes come instead.
    }
}

bool ConnectionGate::hold(std::size_t bytes) {
    if (limits_.total && !limits_.total->add(bytes))
        return false;
    std::lock_guard lock(mutex_);
    heldBytes_ += bytes;
    return true;
}

void ConnectionGate::release(std::size_t bytes) {
    if (limits_.total)
        limits_.total->remove(bytes);
    std::lock_guard lock(mutex_);
    heldBytes_ -= bytes;
}

void ConnectionGate::refuseWith(int fd, const std::string& answer) {
    // What the client sent on is read first: a connection closed with bytes unread is reset,
    // and the reset may overtake the answer.
    char chunk[16 * 1024];
    for (int reads = 0; reads < 64 && ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0; ++reads) {
    }
    sendAll(fd, answer);
    drop(fd);
}

void ConnectionGate::dropExpired() {
    const auto time = now();
    std::vector<int> expired;
    for (auto& [fd, waiting] : waiting_) {
        // The head's deadline is whole: bytes still coming do not lengthen it.
        if (!waiting.buffered.empty() && !waiting.framing.headRead() &&
            time - waiting.headBegan >= std::chrono::seconds(limits_.headSeconds)) {
            expired.push_back(fd);
            continue;
        }
        const int allowed = waiting.buffered.empty() ? limits_.idleSeconds : limits_.silenceSeconds;
        if (time - waiting.lastHeard < std::chrono::seconds(allowed))
            continue;
        // Bytes that came while this thread was busy elsewhere are the gate's lateness, not
        // the client's silence: they are read on the next round.
        int pending = 0;
        if (::ioctl(fd, FIONREAD, &pending) == 0 && pending > 0) {
            waiting.lastHeard = time;
            continue;
        }
        expired.push_back(fd);
    }
    for (int fd : expired)
        drop(fd);
}

void ConnectionGate::drop(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    if (auto found = waiting_.find(fd); found != waiting_.end()) {
        unlist(found->second);
        release(found->second.held);
        waiting_.erase(found);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    std::lock_guard lock(mutex_);
    --waitingCount_;
    --connectionCount_;
}

void ConnectionGate::handOver(int fd) {
    auto found = waiting_.find(fd);
    if (!unlist(found->second)) {
        // Chosen to make room as its last bytes came: the new connection was let in for it.
        sendAll(fd, limits_.busyAnswer);
        drop(fd);
        return;
    }
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    Arrived arrived;
    arrived.request = std::move(found->second.buffered);
    arrived.refused = found->second.framing.refused();
    if (!arrived.refused) {
        const RequestFraming& framing = found->second.framing;
        arrived.following = arrived.request.substr(framing.length());
        arrived.request.resize(framing.length());
        if (framing.declaredLength() == framing.length())
            arrived.bodyStart = framing.bodyStart();
    }
    release(found->second.held);
    waiting_.erase(found);
    {
        std::lock_guard lock(mutex_);
        --waitingCount_;
    }
    setBlocking(fd, true);
    ready_(fd, std::move(arrived));
}

bool ConnectionGate::chooseToShed() {
    if (sheddable_.empty() || chosen_.size() >= mostBeingShed(limits_.maximumConnections))
        return false;
    chosen_.push_back(std::get<2>(*sheddable_.begin()));
    sheddable_.erase(sheddable_.begin());
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    return true;
}

void ConnectionGate::shedChosen() {
    std::vector<int> chosen;
    {
        std::lock_guard lock(mutex_);
        chosen.swap(chosen_);
    }
    for (int fd : chosen) {
        auto found = waiting_.find(fd);
        if (found == waiting_.end())
            continue;
        // A client in the middle of a request (read here or not yet) hears why; an idle one is
        // closed, as idle connections may be.
        int pending = 0;
        if (!found->second.buffered.empty() ||
            (::ioctl(fd, FIONREAD, &pending) == 0 && pending > 0))
            refuseWith(fd, limits_.busyAnswer);
        else
            drop(fd);
    }
}

bool ConnectionGate::unlist(const Waiting& waiting) {
    std::lock_guard lock(mutex_);
    if (sheddable_.erase(waiting.order) > 0)
        return true;
    std::erase(chosen_, std::get<2>(waiting.order));
    return false;
}

void ConnectionGate::listAsBody(Waiting& waiting) {
    if (std::get<0>(waiting.order) == 1)
        return;
    std::lock_guard lock(mutex_);
    if (sheddable_.erase(waiting.order) == 0)
        return;  // chosen already
    std::get<0>(waiting.order) = 1;
    sheddable_.insert(waiting.order);
}

}  // namespace localservice
