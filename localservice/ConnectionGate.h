#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace localservice {

// Where a connection waits for its next request without holding a worker: one thread
// reads every waiting connection as its bytes arrive, and a connection goes to a worker
// only once a whole request is here (its head, and the body its Content-Length declares).
// A slow or stalled client then costs a buffer, not a thread that others wait for.
class ConnectionGate {
  public:
    struct Limits {
        // A connection silent this long in the middle of a request is dropped.
        int silenceSeconds = 5;
        // A connection with no request begun is dropped after this long.
        int idleSeconds = 5;
        // Past these, the request goes to a worker as it is (whose reader refuses it).
        std::size_t maximumHeadBytes = 64 * 1024;
        std::size_t maximumBodyBytes = 12 * 1024 * 1024;
    };
    // Serves a connection whose request is here (`buffered` holds what was read of it);
    // called on a thread of the gate's own, it hands the work on and returns at once.
    using Ready = std::function<void(int fd, std::string buffered)>;

    ConnectionGate(Limits limits, Ready ready);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Takes a connection (the gate closes it when it is dropped), with the bytes of its
    // next request read already.
    void admit(int fd, std::string buffered = {});
    // Closes every connection waiting and ends the thread; later ones are closed at once.
    void stop();

    // How many connections wait.
    std::size_t waiting() const;

    // Whether `buffered` holds a whole request (or one its reader will refuse, so that it
    // need not wait for more).
    static bool isComplete(const std::string& buffered, const Limits& limits);

  private:
    struct Waiting {
        std::string buffered;
        std::chrono::steady_clock::time_point lastHeard;
    };
    void run();
    void take(int fd, std::string buffered);
    // Reads what arrived; false when the connection ended.
    bool readFrom(int fd, Waiting& waiting);
    void drop(int fd);
    void handOver(int fd);

    const Limits limits_;
    const Ready ready_;
    int epoll_ = -1;
    int wake_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::string>> admitted_;
    bool stopping_ = false;
    std::map<int, Waiting> waiting_;  // the gate's thread only
    std::size_t waitingCount_ = 0;
    std::thread thread_;
};

}  // namespace localservice
