#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "RequestFraming.h"

namespace localservice {

class WaitingTotal;

// Where a connection waits for its next request without holding a worker: one thread
// reads every waiting connection as its bytes arrive, and a connection goes to a worker
// only once a whole request is here (its head, and its body: the length it declares, or its
// chunks up to the last; a client that waits to be told to send its body is told here).
// A slow or stalled client then costs a buffer, not a thread that others wait for; and however
// many connections such clients keep open, one that comes with its request whole is served.
class ConnectionGate {
  public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        // A connection silent this long in the middle of a request is dropped.
        int silenceSeconds = 5;
        // A connection with no request begun is dropped after this long.
        int idleSeconds = 5;
        // A request's head must be whole this long after its first byte came, however its bytes
        // are spread out: a client that sends a byte now and then is never silent, and would
        // otherwise keep its connection for as long as a head may grow.
        int headSeconds = 10;
        // Past these, the request goes to a worker as it is (whose reader refuses it).
        std::size_t maximumHeadBytes = 64 * 1024;
        std::size_t maximumBodyBytes = 12 * 1024 * 1024;
        // What the bytes waiting at the gate count against, beside what else waits (none:
        // only each connection's own limits hold). A connection whose bytes would pass it
        // is answered `busyAnswer` (a whole HTTP response) at once and closed.
        WaitingTotal* total = nullptr;
        std::string busyAnswer;
        // What a malformed request (RequestFraming) is answered at once, a whole HTTP response,
        // before its connection is closed: no reader sees it.
        std::string malformedAnswer =
            "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // The most connections open at once, waiting here or served (0: no cap), so that however
        // many clients keep theirs open, the process keeps descriptors for the others' answers.
        // A connection past it makes room by shedding the one that has waited longest for its
        // request here (idle ones and unfinished heads first, then unfinished bodies; one begun
        // is answered `busyAnswer`), so that slow clients, however many, cannot keep a normal
        // request out. A connection being served is never shed: when none waits here (or a few
        // are being shed already), the new one is answered `busyAnswer` at once and closed.
        std::size_t maximumConnections = 0;
        // The clock the silences and deadlines are measured on (none: the steady clock).
        std::function<Clock::time_point()> clock;
    };
    // A request whole at the gate: its bytes, and those read after it (the next request's,
    // sent before its answer). A refused one (past a limit) holds all that was read: its
    // reader refuses it, and the connection ends with the answer.
    struct Arrived {
        std::string request;
        std::string following;
        bool refused = false;
        // Where the body begins in `request` when its head declared its length (it then runs to
        // the end); 0 when it came in chunks (its reader takes them apart) or was refused.
        std::size_t bodyStart = 0;
    };
    // Serves a connection whose request is here; called on a thread of the gate's own, it
    // hands the work on and returns at once.
    using Ready = std::function<void(int fd, Arrived arrived)>;

    ConnectionGate(Limits limits, Ready ready);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Takes a new connection (counted against maximumConnections until it is closed), with
    // the bytes of its first request read already.
    void accept(int fd, std::string buffered = {});
    // Takes a connection back (the gate closes it when it is dropped), with the bytes of its
    // next request read already.
    void admit(int fd, std::string buffered = {});
    // Closes a connection handed over, which is then no longer counted.
    void close(int fd);
    // Closes every connection waiting and ends the thread; later ones are closed at once.
    void stop();

    // How many connections wait, how many are open in all, and the bytes they hold.
    std::size_t waiting() const;
    std::size_t connections() const;
    std::size_t heldBytes() const;

    // Whether `buffered` holds a whole request (or one its reader will refuse, so that it
    // need not wait for more).
    static bool isComplete(const std::string& buffered, const Limits& limits);

  private:
    // Which waiting connection is shed first to make room: its rank (idle or in its head 0, in
    // its body 1), then its order of arrival here, then its descriptor.
    using ShedOrder = std::tuple<int, std::uint64_t, int>;
    struct Waiting {
        explicit Waiting(RequestFraming::Limits limits) : framing(limits) {}
        std::string buffered;
        RequestFraming framing;
        Clock::time_point lastHeard;
        Clock::time_point headBegan;  // when the request's first byte came
        std::size_t held = 0;         // counted in (what was read; a line taken out stays counted)
        ShedOrder order;
    };
    void run();
    Clock::time_point now() const;
    void take(int fd, std::string buffered);
    // Reads what arrived; false when the connection ended or was refused.
    bool readFrom(int fd, Waiting& waiting);
    // Gives a body whose length its head declared room for all of it at once.
    void makeRoom(Waiting& waiting);
    // Frames what was read: true when the connection left the gate (its request handed
    // over, or refused and dropped).
    bool readRequest(int fd, Waiting& waiting);
    // Counts bytes a connection holds in (false, counting nothing, past the total) and out.
    bool hold(std::size_t bytes);
    void release(std::size_t bytes);
    // Answers `answer` and drops the connection.
    void refuseWith(int fd, const std::string& answer);
    // Drops the connections silent too long, and those whose head is not whole in time.
    void dropExpired();
    void drop(int fd);
    void handOver(int fd);
    // Under the lock: chooses the connection to shed for a new one; false when none may be.
    bool chooseToShed();
    // Closes the connections chosen to be shed.
    void shedChosen();
    // Takes the connection out of those that may be shed; false when it was chosen to be.
    bool unlist(const Waiting& waiting);
    // Moves a connection whose head is whole among the bodies (unless it was chosen already).
    void listAsBody(Waiting& waiting);

    const Limits limits_;
    const Ready ready_;
    int epoll_ = -1;
    int wake_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::string>> admitted_;
    // Admitted and not yet taken by the gate's thread (not yet among those that may be shed);
    // `taken_` tells when they have been.
    std::size_t untaken_ = 0;
    std::condition_variable taken_;
    bool stopping_ = false;
    std::map<int, Waiting> waiting_;  // the gate's thread only
    std::uint64_t arrivals_ = 0;      // the gate's thread only
    std::set<ShedOrder> sheddable_;   // the connections waiting here, in the order they are shed
    std::vector<int> chosen_;         // chosen to be shed, for the gate's thread to close
    std::size_t waitingCount_ = 0;
    std::size_t connectionCount_ = 0;
    std::size_t heldBytes_ = 0;
    std::thread thread_;
};

}  // namespace localservice
