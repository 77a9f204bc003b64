#include "GatedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <httplib.h>

#include "ElasticPool.h"

namespace localservice {
namespace {

// The accepting thread hands each new connection to the gate itself: that is all the
// server asks of its queue.
class AdmitAtOnce : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override {}
};

bool waitFor(int fd, short events, int seconds) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int n = ::poll(&entry, 1, seconds * 1000);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// A connection whose request the gate read whole: the request is read from those bytes
// alone, never from the socket, so that a worker never waits for a client (a request the
// gate took as complete but its reader would read on from ends where the bytes end).
class BufferedStream : public httplib::Stream {
  public:
    BufferedStream(int fd, std::string buffered, int writeSeconds)
        : fd_(fd), buffered_(std::move(buffered)), writeSeconds_(writeSeconds) {}

    std::string_view bytesFrom(std::size_t offset) const {
        return std::string_view(buffered_).substr(offset);
    }

    bool is_readable() const override { return offset_ < buffered_.size(); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, writeSeconds_); }

    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, buffered_.size() - offset_);
        std::memcpy(ptr, buffered_.data() + offset_, n);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, ip, port);
    }
    ::socket_t socket() const override { return fd_; }

  private:
    const int fd_;
    const std::string buffered_;
    std::size_t offset_ = 0;
    const int writeSeconds_;
};

// The body of the request a worker serves, where the gate read it whole as it travelled.
thread_local const std::string_view* tBodyServed = nullptr;

}  // namespace

class GatedServer::Behind : public httplib::Server {
  public:
    explicit Behind(const GatedServer::Options& options)
        : options_(options),
          pool_(std::max(1, options.minimumWorkers),
                std::max(options.minimumWorkers, options.maximumWorkers)),
          gate_(options.limits, [this](int fd, ConnectionGate::Arrived arrived) {
              pool_.enqueue([this, fd, arrived = std::move(arrived)]() mutable {
                  serve(fd, std::move(arrived));
              });
          }) {
        new_task_queue = [] { return new AdmitAtOnce; };
    }
    ~Behind() override { finish(); }

    void finish() {
        // Connections handed back from now on are closed; the workers end what they serve.
        gate_.stop();
        pool_.shutdown();
    }

  private:
    bool process_and_close_socket(::socket_t sock) override {
        gate_.accept(sock);
        return true;
    }

    void serve(int fd, ConnectionGate::Arrived arrived) {
        BufferedStream stream(fd, std::move(arrived.request), options_.writeTimeoutSeconds);
        const std::string_view body =
            arrived.bodyStart > 0 ? stream.bytesFrom(arrived.bodyStart) : std::string_view();
        tBodyServed = arrived.bodyStart > 0 ? &body : nullptr;
        bool closed = false;
        const bool served = process_request(stream, false, closed, nullptr);
        tBodyServed = nullptr;
        // The next request begins where this one ends, however much of it was read (a
        // request refused before its body was read leaves the body unread); a refused one ends
        // the connection.
        if (served && !closed && !arrived.refused) {
            gate_.admit(fd, std::move(arrived.following));
            return;
        }
        gate_.close(fd);
    }

    const GatedServer::Options options_;
    ElasticPool pool_;
    ConnectionGate gate_;
};

GatedServer::GatedServer(const Options& options) : server_(std::make_unique<Behind>(options)) {}

GatedServer::~GatedServer() = default;

void GatedServer::serveAll(Handler handler) {
    auto shared = std::make_shared<Handler>(std::move(handler));
    // The other methods take their bodies here rather than have the server copy them.
    const auto withBody = [shared](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
        if (tBodyServed) {
            (*shared)(req, res, *tBodyServed);
            return;
        }
        // Chunks (or a request the gate refused, which its reader refuses as it reads).
        std::string body;
        if (!reader([&](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            })) {
            if (res.status < 400)
                res.status = 400;
            return;
        }
        (*shared)(req, res, body);
    };
    const auto withoutBody = [shared](const httplib::Request& req, httplib::Response& res) {
        (*shared)(req, res, req.body);
    };
    server_->Get(".*", withoutBody);
    // Without a body (a DELETE may declare none), the server calls the plain handler.
    server_->Post(".*", withBody).Post(".*", withoutBody);
    server_->Put(".*", withBody).Put(".*", withoutBody);
    server_->Delete(".*", withBody).Delete(".*", withoutBody);
}

httplib::Server& GatedServer::http() {
    return *server_;
}

void GatedServer::finish() {
    server_->finish();
}

}  // namespace localservice
