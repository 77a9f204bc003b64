// Connections wait for their requests at the gate, not in a worker each: hundreds of slow
// clients (slow heads, slow bodies, chunked or after "Expect: 100-continue", silent
// connections) leave the workers free for a normal request; the gate knows when a request
// is whole, drops a connection only after a silence, and answers busy past the total of
// what waits.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ConnectionGate.h"
#include "LocalServiceTestSupport.h"
#include "WaitingTotal.h"
#include "support/ChildProcess.h"
#include "support/TestFixture.h"

namespace {

using localservice::ConnectionGate;

// All that came on a connection until it was closed (or a minute passed).
std::string everythingOn(int fd) {
    std::string bytes;
    char chunk[1024];
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, 60000) > 0) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        bytes.append(chunk, std::size_t(n));
    }
    return bytes;
}

// What came on a connection that has ended by now, all of it; nothing while it is still open.
std::optional<std::string> endedWith(int fd) {
    std::string bytes;
    char chunk[1024];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            bytes.append(chunk, std::size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return std::nullopt;
        } else {
            return bytes;  // its end (or a reset)
        }
    }
}

TEST(ConnectionGateTest, KnowsWhenARequestIsWhole) {
    ConnectionGate::Limits limits;
    limits.maximumHeadBytes = 64;
    limits.maximumBodyBytes = 16;
    const std::string head = "POST / HTTP/1.1\r\nHost: h\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        std::string bytes;
        bool whole;
    };
    const Case cases[] = {
        {"", false},
        {"GET / HTTP/1.1\r\nHost: h\r\n", false},
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", true},
        {head + "Content-Length: 5\r\n\r\nabcd", false},
        {head + "Content-Length: 5\r\n\r\nabcde", true},
        {head + "content-length:5\r\n\r\nabcde", true},
        {head + "Content-Length: 0\r\n\r\n", true},
        // The body's cap itself waits for its bytes; past it, the reader refuses it at once.
        {head + "Content-Length: 16\r\n\r\nabcde", false},
        {head + "Content-Length: 17\r\n\r\n", true},
        {head + "Content-Length: x\r\n\r\n", true},
        {head + "Content-Length: \r\n\r\n", true},
        {head + "Content-Length: 99999999999999999999\r\n\r\n", true},
        {head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\n", true},
        // Chunks up to the last one and the blank line after it (or its trailer fields).
        {chunked, false},
        {chunked + "5\r\nabcde\r\n", false},
        {chunked + "5\r\nabcde\r\n0\r\n", false},
        {chunked + "5\r\nabcde\r\n0\r\n\r\n", true},
        {head + "transfer-encoding: Chunked\r\n\r\n0\r\n\r\n", true},
        {chunked + "0;x\r\nT:t\r\n", false},
        {chunked + "0;x\r\nT:t\r\n\r\n", true},
        // A chunk past the body's cap, a broken chunk, a body whose chunk lines take it past
        // the cap, a coding the reader does not read: refused at once.
        {chunked + "10\r\n", false},
        {chunked + "11\r\n", true},
        {chunked + "zz\r\n", true},
        {chunked + "1\r\naX", true},
        {chunked + "1\r\na\r\n1\r\nb\r\n1\r\nc", false},
        {chunked + "1\r\na\r\n1\r\nb\r\n1\r\nc\r", true},
        {head + "Transfer-Encoding: gzip, chunked\r\n\r\n", true},
        // A length beside chunks, or anything that some read as a line's end or a field and
        // others not (a bare LF or CR, a folded line, a name with a space, a line without a
        // colon): refused at once, however much of the request has come.
        {head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {head + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", true},
        {"GET / HTTP/1.1\nHost: h\n", true},
        {head + "X: y\nContent-Length: 5\r\n\r\n", true},
        {head + "X: y\rContent-Length: 5\r\n\r\n", true},
        {head + "Content-Length: 5\r\n\n", true},
        {head + "Content-Length: 5\r\n folded\r\n\r\n", true},
        {head + "Content-Length : 5\r\n\r\n", true},
        {head + " Content-Length: 5\r\n\r\n", true},
        {head + "No colon\r\nContent-Length: 5\r\n\r\n", true},
        {chunked + "5;x\nabc\r\n", true},
        {chunked + "0\r\nT: t\n\r\n", true},
        // A CR at the end of what came is judged once what follows it comes.
        {"GET / HTTP/1.1\r", false},
        {head + "Content-Length: 5\r", false},
        // A client waiting to be told to send its body: its body is waited for.
        {"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n", false},
        {"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\nabcde", true},
        // A head past its cap, ended or not: refused by the reader.
        {std::string(65, 'a'), true},
        {std::string(64, 'a'), false},
        {"GET /" + std::string(70, 'a') + " HTTP/1.1\r\n\r\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionGate::isComplete(c.bytes, limits), c.whole) << c.bytes;
}

// A body whose head declares its length is given room for all of it once the head is here,
// never for more than the body's cap: a head declaring more is refused and given none, and a
// body in chunks (or a head still coming) none.
TEST(ConnectionGateTest, RoomIsMadeForADeclaredBodyWithinItsCapOnly) {
    const std::string head = "POST / HTTP/1.1\r\nHost: h\r\n";  // 26 bytes
    struct Case {
        std::string bytes;
        std::size_t room;
        std::size_t bodyStart;
    };
    const Case cases[] = {
        {head, 0, 0},
        {head + "Content-Length: 5\r\n\r\n", 26 + 19 + 2 + 5, 47},
        {head + "Content-Length: 5\r\n\r\nab", 26 + 19 + 2 + 5, 47},
        // The cap itself, and one past it.
        {head + "Content-Length: 16\r\n\r\n", 26 + 20 + 2 + 16, 48},
        {head + "Content-Length: 17\r\n\r\n", 0, 0},
        {head + "Content-Length: 99999999999\r\n\r\n", 0, 0},
        {head + "Content-Length: 0\r\n\r\n", 47, 47},
        {head + "\r\n", 28, 28},
        {head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", 0, 0},
        // The line asking to be told to send the body is taken out of the head.
        {"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", 17 + 19 + 2 + 3,
         38},
    };
    for (const auto& c : cases) {
        localservice::RequestFraming framing({64, 16});
        std::string bytes = c.bytes;
        framing.read(bytes);
        EXPECT_EQ(framing.declaredLength(), c.room) << c.bytes;
        if (c.room > 0) {
            EXPECT_EQ(framing.bodyStart(), c.bodyStart) << c.bytes;
        }
    }
}

// A gate on a clock the test moves, its connections one end of a socket pair each.
class ConnectionGateFixture : public testsupport::Fixture {
  protected:
    void TearDown() override {
        gate.reset();
        for (const auto& [fd, bytes] : handed)
            ::close(fd);
        for (int fd : clients)
            ::close(fd);
        Fixture::TearDown();
    }
    ConnectionGate::Limits limits() {
        ConnectionGate::Limits limits;
        limits.clock = [this] {
            return ConnectionGate::Clock::time_point(std::chrono::milliseconds(elapsed.load()));
        };
        return limits;
    }
    void open(const ConnectionGate::Limits& limits) {
        gate = std::make_unique<ConnectionGate>(limits,
                                                [this](int fd, ConnectionGate::Arrived arrived) {
                                                    std::lock_guard lock(mutex);
                                                    handed.emplace_back(fd, std::move(arrived));
                                                });
    }
    void setClock(std::int64_t milliseconds) { elapsed = milliseconds; }
    // The client's end of a new connection taken by the gate.
    int connect(std::string buffered = {}) {
        int pair[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        gate->accept(pair[0], std::move(buffered));
        clients.push_back(pair[1]);
        return pair[1];
    }
    static void send(int fd, const std::string& bytes) {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::size_t handedCount() {
        std::lock_guard lock(mutex);
        return handed.size();
    }
    bool until(const std::function<bool()>& done) { return runUntil(done, 60); }

    std::atomic<std::int64_t> elapsed{0};
    std::unique_ptr<ConnectionGate> gate;
    std::mutex mutex;
    std::vector<std::pair<int, ConnectionGate::Arrived>> handed;
    std::vector<int> clients;
};

// A client that keeps sending is heard each time: its silence counts from its last bytes,
// not from when it came.
TEST_F(ConnectionGateFixture, ASilenceCountsFromTheLastBytesHeard) {
    auto limits = this->limits();
    limits.silenceSeconds = 5;
    open(limits);
    const std::string head = "POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n";
    const int client = connect(head);
    ASSERT_TRUE(until([&] { return gate->heldBytes() == head.size(); })) << "admitted at 0 s";
    setClock(4000);
    send(client, "a");
    ASSERT_TRUE(until([&] { return gate->heldBytes() == head.size() + 1; })) << "heard at 4 s";
    // 4.999 s after the last bytes, 8.999 s after it came.
    setClock(8999);
    send(client, "b");
    ASSERT_TRUE(
        until([&] { return gate->heldBytes() == head.size() + 2 || gate->waiting() == 0; }));
    // The silences are checked once what arrived is read: a byte more shows whether the
    // connection was kept.
    send(client, "c");
    ASSERT_TRUE(
        until([&] { return gate->heldBytes() == head.size() + 3 || gate->waiting() == 0; }));
    EXPECT_EQ(gate->waiting(), 1u) << "dropped while it kept sending";
    // Silent for 5 s itself.
    setClock(13999);
    ASSERT_TRUE(until([&] { return gate->waiting() == 0; })) << "kept after 5 s of silence";
    EXPECT_EQ(gate->heldBytes(), 0u);
    EXPECT_EQ(everythingOn(client), "");
    EXPECT_EQ(handedCount(), 0u);
}

// Bytes that came while the gate was busy elsewhere are not the client's silence: a
// connection is dropped only when nothing its client sent waits to be read.
TEST_F(ConnectionGateFixture, BytesTheGateHasNotReadYetAreNoSilence) {
    auto limits = this->limits();
    limits.silenceSeconds = 5;
    std::atomic<int> client{-1};
    std::atomic<bool> late{false};
    // The byte comes just as the gate looks at the silences, before it reads again.
    limits.clock = [&] {
        if (late.exchange(false))
            ::send(client, "b", 1, MSG_NOSIGNAL);
        return ConnectionGate::Clock::time_point(std::chrono::milliseconds(elapsed.load()));
    };
    open(limits);
    const std::string head = "POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n";
    client = connect(head);
    ASSERT_TRUE(until([&] { return gate->heldBytes() == head.size(); }));
    setClock(6000);
    late = true;
    ASSERT_TRUE(
        until([&] { return gate->heldBytes() == head.size() + 1 || gate->waiting() == 0; }));
    EXPECT_EQ(gate->waiting(), 1u) << "dropped with its bytes unread";
    // Silent for 5 s after them itself.
    setClock(11000);
    ASSERT_TRUE(until([&] { return gate->waiting() == 0; }));
}

// What waits at the gate counts against the total: up to it a connection is read; the one
// whose bytes would pass it is answered busy at once and closed, and the others wait on.
TEST_F(ConnectionGateFixture, BytesPastTheWaitingTotalAreAnsweredBusy) {
    localservice::WaitingTotal total(100);
    auto limits = this->limits();
    limits.total = &total;
    limits.busyAnswer = "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n";
    open(limits);
    const std::string head = "POST / HTTP/1.1\r\nContent-Length: 30\r\n\r\n";
    const int first = connect();
    send(first, head + std::string(60 - head.size(), 'a'));
    ASSERT_TRUE(until([&] { return gate->heldBytes() == 60; }));
    // The total itself.
    const int second = connect();
    send(second, std::string(40, 'b'));
    ASSERT_TRUE(until([&] { return gate->heldBytes() == 100; }));
    EXPECT_EQ(total.held(), 100u);
    // One past it.
    const int third = connect();
    send(third, "c");
    EXPECT_EQ(everythingOn(third), "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(until([&] { return gate->waiting() == 2; }));
    EXPECT_EQ(total.held(), 100u);
    // A connection that goes gives its bytes back, and so does a request gone to a worker.
    ::shutdown(second, SHUT_WR);
    ASSERT_TRUE(until([&] { return gate->waiting() == 1; }));
    EXPECT_EQ(total.held(), 60u);
    send(first, std::string(30 - (60 - head.size()), 'a'));
    ASSERT_TRUE(until([&] { return handedCount() == 1; }));
    EXPECT_EQ(total.held(), 0u);
    EXPECT_EQ(gate->heldBytes(), 0u);
}

// The gate reads chunked bodies and bodies a client sends once told to, so that a worker
// only takes whole requests; the request it hands on no longer asks to be told.
TEST_F(ConnectionGateFixture, ChunkedAndExpectingBodiesAreReadAtTheGate) {
    open(limits());
    const std::string chunked =
        "POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n";
    const int first = connect();
    send(first, chunked);
    const std::string expecting =
        "POST /e HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n";
    const int second = connect();
    send(second, expecting);
    std::string told;
    char chunk[64];
    pollfd entry{second, POLLIN, 0};
    while (told.size() < 25 && ::poll(&entry, 1, 60000) > 0) {
        const ssize_t n = ::recv(second, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        told.append(chunk, std::size_t(n));
    }
    EXPECT_EQ(told, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(until([&] { return gate->heldBytes() == chunked.size() + expecting.size(); }));
    EXPECT_EQ(handedCount(), 0u);
    send(second, "xyz");
    send(first, "0\r\n\r\n");
    ASSERT_TRUE(until([&] { return handedCount() == 2; }));
    std::lock_guard lock(mutex);
    std::map<std::string, ConnectionGate::Arrived> requests;
    for (const auto& [fd, arrived] : handed)
        requests[arrived.request.substr(0, 7)] = arrived;
    EXPECT_EQ(requests["POST /c"].request, chunked + "0\r\n\r\n");
    EXPECT_EQ(requests["POST /e"].request, "POST /e HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz");
    // Where a body of a declared length begins is handed on; chunks are left to the reader.
    EXPECT_EQ(requests["POST /e"].bodyStart, 39u);
    EXPECT_EQ(requests["POST /c"].bodyStart, 0u);
    EXPECT_EQ(requests["POST /e"].following, "");
    EXPECT_FALSE(requests["POST /e"].refused);
}

// A request sent before the answer to the one ahead of it is handed on as what follows that
// one; a refused request takes all that came with it.
TEST_F(ConnectionGateFixture, WhatFollowsARequestIsTheNextOnes) {
    open(limits());
    send(connect(), "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nabGET /b HTTP/1.1\r\n");
    send(connect(), "POST /r HTTP/1.1\r\nContent-Length: 99999999\r\n\r\nGET /c HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(until([&] { return handedCount() == 2; }));
    std::lock_guard lock(mutex);
    std::map<std::string, ConnectionGate::Arrived> requests;
    for (const auto& [fd, arrived] : handed)
        requests[arrived.request.substr(0, 7)] = arrived;
    EXPECT_EQ(requests["POST /a"].request, "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nab");
    EXPECT_EQ(requests["POST /a"].following, "GET /b HTTP/1.1\r\n");
    EXPECT_FALSE(requests["POST /a"].refused);
    EXPECT_EQ(requests["POST /a"].bodyStart, 39u);
    EXPECT_EQ(requests["POST /r"].request,
              "POST /r HTTP/1.1\r\nContent-Length: 99999999\r\n\r\nGET /c HTTP/1.1\r\n\r\n");
    EXPECT_EQ(requests["POST /r"].following, "");
    EXPECT_TRUE(requests["POST /r"].refused);
    EXPECT_EQ(requests["POST /r"].bodyStart, 0u);
}

// A request whose framing is broken or could be read two ways never reaches a reader: it is
// answered at the gate and its connection closed, and nothing sent after it is read as a
// request.
TEST_F(ConnectionGateFixture, AMalformedRequestIsAnsweredAtTheGateAndItsConnectionClosed) {
    auto limits = this->limits();
    limits.malformedAnswer = "HTTP/1.1 400 Malformed\r\nContent-Length: 0\r\n\r\n";
    open(limits);
    const std::string next = "GET /smuggled HTTP/1.1\r\n\r\n";
    const std::string malformed[] = {
        "POST /a HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "POST /a HTTP/1.1\r\nX: y\nContent-Length: 27\r\n\r\n",
        "POST /a HTTP/1.1\nContent-Length: 0\n\n",
        "POST /a HTTP/1.1\r\nContent-Length: x\r\n\r\n",
        "POST /a HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab",
        "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
    };
    std::vector<int> sent;
    for (const auto& request : malformed) {
        sent.push_back(connect());
        send(sent.back(), request + next);
    }
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(everythingOn(sent[i]), "HTTP/1.1 400 Malformed\r\nContent-Length: 0\r\n\r\n")
            << malformed[i];
    ASSERT_TRUE(until([&] { return gate->connections() == 0; }));
    EXPECT_EQ(handedCount(), 0u);
    EXPECT_EQ(gate->heldBytes(), 0u);
}

// A request's head has a deadline of its own, counted from its first byte and whole: a client
// that drips a byte now and then is never silent, but its connection ends at the deadline. A
// connection idle at first begins its head's time with its first byte, and a head whole in
// time leaves its body to the silences alone.
TEST_F(ConnectionGateFixture, AHeadMustBeWholeWithinItsDeadline) {
    auto limits = this->limits();
    limits.silenceSeconds = 5;
    limits.idleSeconds = 60;
    limits.headSeconds = 10;
    open(limits);
    const std::string begun = "POST / HTTP/1.1\r\nContent-Length: 5\r\n";
    const int dripping = connect(begun);
    const int idle = connect();
    const int whole = connect("POST / HTTP/1.1\r\n");
    std::size_t held = begun.size() + 17;
    ASSERT_TRUE(until([&] { return gate->heldBytes() == held; })) << "admitted at 0 s";
    // Sends a byte on each connection of `to`, then one more, and waits until the gate has
    // read them all: it has then looked at the deadlines after the first ones.
    auto drip = [&](std::initializer_list<int> to) {
        const std::size_t waiting = gate->waiting();
        for (int round = 0; round < 2; ++round) {
            for (int fd : to)
                send(fd, "a");
            held += to.size();
            ASSERT_TRUE(until([&] {
                return gate->heldBytes() == held || gate->waiting() < waiting;
            })) << "bytes read";
        }
    };
    // The third one sends its head a line at a time.
    auto line = [&](const std::string& text) {
        send(whole, text);
        held += text.size();
    };
    setClock(4000);
    line("X-A: 1\r\n");
    ASSERT_NO_FATAL_FAILURE(drip({dripping, idle}));  // the idle one's first byte at 4 s
    setClock(8000);
    line("X-B: 2\r\n");
    ASSERT_NO_FATAL_FAILURE(drip({dripping, idle}));
    // The third one's head is whole at 9 s: its body is waited for as any other.
    setClock(9000);
    line("Content-Length: 5\r\n\r\nab");
    ASSERT_TRUE(until([&] { return gate->heldBytes() == held; }));
    // The last moment of the dripping one's head.
    setClock(9999);
    ASSERT_NO_FATAL_FAILURE(drip({dripping, idle, whole}));
    EXPECT_EQ(gate->waiting(), 3u) << "dropped before its head's deadline";
    // Its deadline itself, though it was heard a moment ago: gone once the gate has read what
    // came after it.
    setClock(10000);
    ASSERT_NO_FATAL_FAILURE(drip({idle}));
    ASSERT_EQ(gate->waiting(), 2u) << "kept past its head's deadline";
    EXPECT_EQ(everythingOn(dripping), "");
    held -= begun.size() + 6;
    ASSERT_TRUE(until([&] { return gate->heldBytes() == held; }));
    setClock(13999);
    ASSERT_NO_FATAL_FAILURE(drip({idle}));
    EXPECT_EQ(gate->waiting(), 2u) << "the idle one's head began at 4 s";
    setClock(14000);
    ASSERT_TRUE(until([&] { return gate->waiting() == 1; }));
    EXPECT_EQ(everythingOn(idle), "");
    // The body's last byte: the request goes on.
    send(whole, "e");
    ASSERT_TRUE(until([&] { return handedCount() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(handed.front().second.request,
              "POST / HTTP/1.1\r\nX-A: 1\r\nX-B: 2\r\nContent-Length: 5\r\n\r\nabaae");
}

// At its cap, the gate makes room for a new connection by shedding the one that has waited
// longest for its request: idle connections and unfinished heads first, then unfinished bodies.
// One begun hears that the service is busy. Connections being served are never shed: with
// none waiting, the new connection is answered busy at once; one that closes makes room.
TEST_F(ConnectionGateFixture, AtTheCapANewConnectionShedsTheOneWaitingLongest) {
    auto limits = this->limits();
    limits.maximumConnections = 5;
    const std::string busy = "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n";
    limits.busyAnswer = busy;
    open(limits);
    const std::string inBody = "POST /c HTTP/1.1\r\nContent-Length: 5\r\n\r\nab";
    const std::string inHead = "GET /b HTTP/1.1\r\n";
    // In the order they come: the body is the oldest.
    const int body = connect(inBody);
    const int idle1 = connect();
    const int idle2 = connect();
    const int head = connect(inHead);
    connect("GET /d HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(until(
        [&] { return handedCount() == 1 && gate->heldBytes() == inBody.size() + inHead.size(); }));
    EXPECT_EQ(gate->connections(), 5u) << "the cap itself";
    const struct {
        const char* what;
        int shed;
        const char* heard;
    } steps[] = {
        {"the older idle one", idle1, ""},
        {"the other idle one", idle2, ""},
        {"the unfinished head, though the body came before it", head, busy.c_str()},
        {"the unfinished body, once no head waits", body, busy.c_str()},
    };
    std::size_t served = 1;
    std::vector<int> waiting = {body, idle1, idle2, head};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A normal request, whole as it comes. The gate closes the connection it sheds before
        // it reads the new one: by the time that is served, the shed one has ended, and only it.
        connect("GET /new HTTP/1.1\r\n\r\n");
        ++served;
        ASSERT_TRUE(until([&] { return handedCount() == served; })) << "the new one served";
        EXPECT_EQ(endedWith(step.shed), std::optional<std::string>(step.heard));
        std::erase(waiting, step.shed);
        for (int fd : waiting)
            EXPECT_EQ(endedWith(fd), std::nullopt) << "shed before its turn";
        EXPECT_EQ(gate->connections(), 5u);
    }
    // Every connection is being served: none is shed, the new one is answered busy.
    EXPECT_EQ(everythingOn(connect("GET /late HTTP/1.1\r\n\r\n")), busy);
    EXPECT_EQ(gate->connections(), 5u);
    for (std::size_t i = 0; i + 1 < clients.size(); ++i) {
        char byte = 0;
        const ssize_t n = ::recv(clients[i], &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        const bool shed =
            clients[i] == body || clients[i] == idle1 || clients[i] == idle2 || clients[i] == head;
        if (!shed) {
            EXPECT_TRUE(n < 0 && errno == EAGAIN) << "a served connection was touched";
        }
    }
    // A connection served and closed makes room without shedding anything.
    {
        std::lock_guard lock(mutex);
        gate->close(handed.front().first);
        handed.erase(handed.begin());
    }
    EXPECT_EQ(gate->connections(), 4u);
    connect();
    EXPECT_EQ(gate->connections(), 5u);
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A service with two workers in all, whose clients may stay silent `silenceSeconds`.
std::unique_ptr<localservice::LocalService> twoWorkerService(const std::filesystem::path& directory,
                                                             int silenceSeconds) {
    localservice::LocalService::Options options;
    options.dataDirectory = directory;
    options.threads = 1;
    options.maximumConnectionWorkers = 2;
    options.readTimeoutSeconds = silenceSeconds;
    options.keepAliveSeconds = silenceSeconds;
    auto service = std::make_unique<localservice::LocalService>(options);
    service->start();
    return service;
}

TEST(ConnectionGateServiceTest, SlowClientsLeaveTheWorkersToOthers) {
    const auto directory = testsupport::makeTemporaryFolder("gate");
    {
        // Slow clients allowed twice the hang guard of silence: were each connection to hold
        // a worker while it is read, a request beside them would wait past the guard its
        // client keeps.
        const double guard = testsupport::guardSeconds();
        auto started = twoWorkerService(directory, static_cast<int>(2 * guard));
        auto& service = *started;
        const std::string host = "Host: 127.0.0.1:" + std::to_string(service.port()) + "\r\n";
        const std::string kinds[] = {
            "",
            "POST /accounts/idCheck/v1 HTTP/1.1\r\n" + host,
            "POST /accounts/idCheck/v1 HTTP/1.1\r\n" + host +
                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\nlir",
        };
        std::vector<int> slow;
        for (int i = 0; i < 300; ++i) {
            const int fd = connectTo(service.port());
            ASSERT_GE(fd, 0);
            const std::string& sent = kinds[i % 3];
            ASSERT_EQ(::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(sent.size()));
            slow.push_back(fd);
        }
        for (int round = 0; round < 4; ++round) {
            httplib::Client client("127.0.0.1", service.port());
            client.set_default_headers({{"X-Owner-Key", service.world().standIn().ownerKey()}});
            client.set_read_timeout(static_cast<time_t>(guard));
            auto answer = localservicetest::Client::answerOf(
                client.Post("/accounts/idCheck/v1", "lirvaneId=free_name",
                            "application/x-www-form-urlencoded"));
            EXPECT_TRUE(answer.ok()) << answer.status << " " << answer.body;
        }
        // Kept alive between requests, a connection does not hold a worker either.
        localservicetest::Client kept(service.port());
        for (int request = 0; request < 4; ++request)
            EXPECT_EQ(kept.get("/").status, 200);
        for (int fd : slow)
            ::close(fd);
        service.stop();
    }
    std::filesystem::remove_all(directory);
}

// Room for `needed` descriptors in this process: the soft limit raised toward the hard one.
bool roomForDescriptors(rlim_t needed) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= needed)
        return true;
    if (limit.rlim_max < needed)
        return false;
    limit.rlim_cur = needed;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The next `count` bytes of a connection (fewer when it ends or a minute passes).
std::string bytesOn(int fd, std::size_t count) {
    std::string bytes;
    std::vector<char> chunk(count);
    pollfd entry{fd, POLLIN, 0};
    while (bytes.size() < count && ::poll(&entry, 1, 60000) > 0) {
        const ssize_t n = ::recv(fd, chunk.data(), count - bytes.size(), 0);
        if (n <= 0)
            break;
        bytes.append(chunk.data(), std::size_t(n));
    }
    return bytes;
}

// What came on a connection until a whole answer (its head and the body its length
// declares) or a minute passed.
std::string answerOn(int fd) {
    std::string answer;
    char chunk[1024];
    pollfd entry{fd, POLLIN, 0};
    for (;;) {
        const auto end = answer.find("\r\n\r\n");
        if (end != std::string::npos) {
            const auto length = answer.find("Content-Length: ");
            if (length != std::string::npos && length < end &&
                answer.size() >= end + 4 + std::stoul(answer.substr(length + 16)))
                return answer;
        }
        if (::poll(&entry, 1, 60000) <= 0)
            return answer;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return answer;
        answer.append(chunk, std::size_t(n));
    }
}

// A thousand clients whose bodies come slowly, in chunks or once they are told to send them:
// while every one of them is still incomplete, a normal request is answered beside them, with
// two workers in all; and each of them, once its body has come, is answered.
TEST(ConnectionGateServiceTest, SlowChunkedAndExpectingBodiesLeaveTheWorkersToOthers) {
    ASSERT_TRUE(roomForDescriptors(4096)) << "a thousand connections need their descriptors";
    constexpr int kSlow = 1000;
    const std::string told = "HTTP/1.1 100 Continue\r\n\r\n";
    struct Kind {
        const char* name;
        std::string head;  // after the request line and the Host
        std::string rest;
        bool toldToSend;
    };
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const Kind kinds[] = {
        {"chunked", form + "Transfer-Encoding: chunked\r\n\r\na\r\nlirvaneId=\r\n",
         "9\r\nfree_name\r\n0\r\n\r\n", false},
        {"expecting", form + "Expect: 100-continue\r\nContent-Length: 19\r\n\r\n",
         "lirvaneId=free_name", true},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto directory = testsupport::makeTemporaryFolder("gate");
        {
            // Slow clients never dropped while the test runs: were a worker to wait for a
            // body, the normal request would wait for its guard to end.
            auto started = twoWorkerService(directory, 600);
            auto& service = *started;
            const std::string begun = "POST /accounts/idCheck/v1 HTTP/1.1\r\nHost: 127.0.0.1:" +
                                      std::to_string(service.port()) +
                                      "\r\nX-Owner-Key: " + service.world().standIn().ownerKey() +
                                      "\r\n" + kind.head;
            std::vector<int> slow;
            for (int i = 0; i < kSlow; ++i) {
                const int fd = connectTo(service.port());
                ASSERT_GE(fd, 0) << i;
                slow.push_back(fd);
                ASSERT_EQ(::send(fd, begun.data(), begun.size(), MSG_NOSIGNAL),
                          static_cast<ssize_t>(begun.size()));
            }
            localservicetest::Client client(service.port(), service.world().standIn().ownerKey());
            auto answer = client.post("/accounts/idCheck/v1", {{"lirvaneId", "other_name"}});
            EXPECT_TRUE(answer.ok()) << answer.status << " " << answer.body;
            // Every slow one was at most told to send its body: none is answered or dropped.
            int waiting = 0;
            for (int fd : slow) {
                char chunk[64];
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT | MSG_PEEK);
                const std::string arrived = n > 0 ? std::string(chunk, std::size_t(n)) : "";
                if ((n < 0 && errno == EAGAIN) || (kind.toldToSend && arrived == told))
                    ++waiting;
            }
            EXPECT_EQ(waiting, kSlow);
            // Their bodies come: each is answered.
            for (int i : {0, kSlow - 1}) {
                if (kind.toldToSend) {
                    EXPECT_EQ(bytesOn(slow[i], told.size()), told);
                }
                ASSERT_EQ(::send(slow[i], kind.rest.data(), kind.rest.size(), MSG_NOSIGNAL),
                          static_cast<ssize_t>(kind.rest.size()));
                const std::string slowAnswer = answerOn(slow[i]);
                EXPECT_EQ(slowAnswer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << slowAnswer;
                EXPECT_NE(slowAnswer.find("\"status\":1"), std::string::npos) << slowAnswer;
            }
            for (int fd : slow)
                ::close(fd);
            service.stop();
        }
        std::filesystem::remove_all(directory);
    }
}

// Over the service: a request that one reader would take with a body and another without (a
// line ending in a bare LF hides its length from one of them; a length beside chunks) is
// answered 400 and its connection closed, so that what follows it is never served as a
// request of its own.
TEST(ConnectionGateServiceTest, AMalformedRequestIsRefusedAndNothingAfterItIsServed) {
    const auto directory = testsupport::makeTemporaryFolder("gate");
    {
        auto started = twoWorkerService(directory, 60);
        auto& service = *started;
        const std::string host = "Host: 127.0.0.1:" + std::to_string(service.port()) + "\r\n";
        const std::string post = "POST /accounts/idCheck/v1 HTTP/1.1\r\n" + host +
                                 "Content-Type: application/x-www-form-urlencoded\r\n";
        const std::string smuggled = "GET /smuggled HTTP/1.1\r\n" + host + "\r\n";
        const std::string length = std::to_string(smuggled.size());
        const std::string requests[] = {
            post + "X: y\nContent-Length: " + length + "\r\n\r\n" + smuggled,
            post + "Content-Length: " + length + "\nX: y\r\n\r\n" + smuggled,
            post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled,
            post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + smuggled,
            post + "Content-Length : " + length + "\r\n\r\n" + smuggled,
        };
        for (const auto& request : requests) {
            const int fd = connectTo(service.port());
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(request.size()));
            const std::string answered = everythingOn(fd);
            ::close(fd);
            EXPECT_EQ(answered.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << request;
            EXPECT_NE(answered.find("Connection: close\r\n"), std::string::npos) << request;
            EXPECT_NE(answered.find("\"err.001\""), std::string::npos) << request;
            EXPECT_EQ(answered.find("HTTP/1.1", 1), std::string::npos)
                << "one answer only: " << request << "\n"
                << answered;
        }
        service.stop();
    }
    std::filesystem::remove_all(directory);
}

// The connections the service holds at once stay below its descriptor limit by a few hundred
// (the database, files), shared by its two ports: a quarter of them the verification host's.
TEST(ConnectionGateServiceTest, TheConnectionCapsFollowTheDescriptorLimit) {
    const struct {
        std::size_t descriptors;
        std::size_t service;
        std::size_t verification;
    } limits[] = {
        {4096, 2880, 960}, {1024, 576, 192}, {513, 193, 64}, {512, 192, 64},
        {400, 150, 50},    {64, 24, 8},      {2, 1, 1},
    };
    for (const auto& limit : limits) {
        EXPECT_EQ(localservice::LocalService::connectionsAllowedBy(limit.descriptors),
                  limit.service)
            << limit.descriptors;
        EXPECT_EQ(localservice::LocalService::verificationConnectionsAllowedBy(limit.descriptors),
                  limit.verification)
            << limit.descriptors;
    }
}

// The first of `fds` on which something comes (or that ends); -1 when none has after a minute.
int firstToHear(const std::vector<int>& fds) {
    std::vector<pollfd> entries;
    for (int fd : fds)
        entries.push_back({fd, POLLIN, 0});
    const int guard = static_cast<int>(testsupport::guardSeconds() * 1000);
    if (::poll(entries.data(), entries.size(), guard) > 0) {
        for (const auto& entry : entries)
            if (entry.revents)
                return entry.fd;
    }
    return -1;
}

// However many slow clients hold the connections up to the cap, a normal request makes room by
// shedding the slow head that came first, which hears that the service is busy.
TEST(ConnectionGateServiceTest, AtTheCapANormalRequestShedsTheOldestSlowHead) {
    const auto directory = testsupport::makeTemporaryFolder("gate");
    {
        localservice::LocalService::Options options;
        options.dataDirectory = directory;
        options.threads = 1;
        options.readTimeoutSeconds = 600;
        options.keepAliveSeconds = 600;
        options.headSeconds = 600;
        options.maximumConnections = 40;
        localservice::LocalService service(options);
        service.start();
        const std::string slowHead = "POST /accounts/idCheck/v1 HTTP/1.1\r\nHost: 127.0.0.1:" +
                                     std::to_string(service.port()) + "\r\n";
        std::vector<int> slow;
        for (int i = 0; i < 40; ++i) {
            slow.push_back(connectTo(service.port()));
            ASSERT_GE(slow.back(), 0);
            ASSERT_EQ(::send(slow.back(), slowHead.data(), slowHead.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(slowHead.size()));
        }
        // Each normal client keeps its connection: the cap stays full.
        std::vector<std::unique_ptr<httplib::Client>> normal;
        for (int time = 0; time < 3; ++time) {
            normal.push_back(std::make_unique<httplib::Client>("127.0.0.1", service.port()));
            normal.back()->set_keep_alive(true);
            normal.back()->set_read_timeout(static_cast<time_t>(testsupport::guardSeconds()));
            const auto answer = localservicetest::Client::answerOf(normal.back()->Get("/"));
            EXPECT_EQ(answer.status, 200) << answer.body;
            // The first slow head not shed yet hears, before any other.
            const std::vector<int> unshed(slow.begin() + time, slow.end());
            const int first = firstToHear(unshed);
            EXPECT_EQ(first, slow[std::size_t(time)]) << "another slow head was shed";
            if (first != slow[std::size_t(time)])
                break;
            const std::string shed = everythingOn(first);
            EXPECT_EQ(shed.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << shed;
            EXPECT_NE(shed.find("\"err.503\""), std::string::npos) << shed;
        }
        for (int fd : slow)
            ::close(fd);
        normal.clear();
        service.stop();
    }
    std::filesystem::remove_all(directory);
}

// A local service in a process of its own (localservice-under-limit), whose descriptor limit is
// `descriptors`, its connections' clock one the test moves: the slow clients' descriptors are
// then the test's, and the service's are those its limit leaves it.
class LimitedService {
  public:
    LimitedService(const std::filesystem::path& directory, int descriptors)
        : clockFile_(directory / "clock") {
        const int fd = ::open(clockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, sizeof(std::int64_t)) != 0) {
            ::close(fd);
            return;
        }
        void* mapped =
            ::mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (mapped == MAP_FAILED)
            return;
        milliseconds_ = static_cast<std::int64_t*>(mapped);
        program_ = testsupport::ChildProcess::spawn(
            {LOCALSERVICE_UNDER_LIMIT_PROGRAM, (directory / "data").string(),
             std::to_string(descriptors), clockFile_.string()});
        std::string said;
        if (!program_.waitForLine("ports ", &said))
            return;
        std::sscanf(said.substr(said.rfind("ports ")).c_str(), "ports %d %d", &port_,
                    &verificationPort_);
    }
    ~LimitedService() {
        if (program_.started())
            program_.finish(SIGTERM);
        if (milliseconds_)
            ::munmap(milliseconds_, sizeof(std::int64_t));
    }
    int port() const { return port_; }
    int verificationPort() const { return verificationPort_; }
    void setClock(std::int64_t milliseconds) {
        std::atomic_ref<std::int64_t>(*milliseconds_).store(milliseconds);
    }

  private:
    std::filesystem::path clockFile_;
    std::int64_t* milliseconds_ = nullptr;
    testsupport::ChildProcess program_;
    int port_ = 0;
    int verificationPort_ = 0;
};

// Whether a connection is still open with nothing said on it.
bool openAndSilent(int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN;
}

// All that came on each connection until it was closed; those still open after a minute are
// left out.
std::map<int, std::string> everythingOnEach(const std::vector<int>& fds) {
    std::map<int, std::string> ended;
    std::map<int, std::string> open;
    for (int fd : fds)
        open[fd];
    const auto guard = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(testsupport::guardSeconds());
    while (!open.empty() && std::chrono::steady_clock::now() < guard) {
        std::vector<pollfd> entries;
        for (const auto& [fd, bytes] : open)
            entries.push_back({fd, POLLIN, 0});
        if (::poll(entries.data(), entries.size(), 1000) <= 0)
            continue;
        for (const auto& entry : entries) {
            if (!entry.revents)
                continue;
            char chunk[1024];
            const ssize_t n = ::recv(entry.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                open[entry.fd].append(chunk, std::size_t(n));
            } else if (n == 0 || errno != EAGAIN) {
                ended[entry.fd] = std::move(open[entry.fd]);
                open.erase(entry.fd);
            }
        }
    }
    return ended;
}

// Under a descriptor limit of 512, one local client floods both ports with slow heads, a byte
// now and then, as many as the caps and more: a normal request beside them is answered each
// time, and the slow heads that were not shed to make room end at their deadline, 10 s after
// their first byte.
TEST(ConnectionGateServiceTest, UnderA512LimitSlowHeadsEndAtTheirDeadlineAndOthersAreServed) {
    ASSERT_TRUE(roomForDescriptors(4096)) << "the slow clients need their descriptors";
    const auto directory = testsupport::makeTemporaryFolder("gate");
    {
        LimitedService service(directory, 512);
        ASSERT_GT(service.port(), 0) << "the service did not start under the limit";
        struct Port {
            const char* name;
            int port;
            std::size_t cap;
            std::vector<int> slow;
        };
        Port ports[] = {{"the service", service.port(), 192, {}},
                        {"the verification host", service.verificationPort(), 64, {}}};
        auto slowHead = [](const Port& port) {
            return "POST /accounts/idCheck/v1 HTTP/1.1\r\nHost: 127.0.0.1:" +
                   std::to_string(port.port) + "\r\n";
        };
        auto openSlow = [&](Port& port, std::size_t count) {
            const std::string head = slowHead(port);
            for (std::size_t i = 0; i < count; ++i) {
                const int fd = connectTo(port.port);
                ASSERT_GE(fd, 0) << port.name;
                port.slow.push_back(fd);
                ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL),
                          static_cast<ssize_t>(head.size()));
            }
        };
        // A normal request, on a connection of its own (kept alive for a second one: the
        // answer to the second shows that the gate has looked at its deadlines since the first
        // came).
        auto normal = [](const Port& port, int requests) {
            httplib::Client client("127.0.0.1", port.port);
            client.set_keep_alive(true);
            client.set_read_timeout(static_cast<time_t>(testsupport::guardSeconds()));
            for (int request = 0; request < requests; ++request) {
                const auto answer = localservicetest::Client::answerOf(client.Get("/"));
                EXPECT_NE(answer.status, 0) << port.name << ": " << answer.body;
                EXPECT_NE(answer.status, 503) << port.name << ": turned away busy";
            }
        };
        auto drip = [&] {
            for (auto& port : ports) {
                for (int fd : port.slow)
                    ::send(fd, "a", 1, MSG_NOSIGNAL);
                normal(port, 2);
            }
        };
        // The caps filled, then more slow heads beside each normal request.
        for (auto& port : ports)
            ASSERT_NO_FATAL_FAILURE(openSlow(port, port.cap));
        for (int round = 0; round < 20; ++round) {
            for (auto& port : ports) {
                SCOPED_TRACE(port.name);
                ASSERT_NO_FATAL_FAILURE(openSlow(port, 5));
                normal(port, 1);
            }
        }
        // Dripping a byte every 4 s, the slow heads are never silent for 5 s.
        for (std::int64_t at : {4000, 8000, 9999}) {
            service.setClock(at);
            drip();
        }
        // Each slow head is open still, or was shed to make room and heard why.
        std::vector<int> survivors;
        std::vector<int> shed;
        for (const auto& port : ports)
            for (int fd : port.slow)
                (openAndSilent(fd) ? survivors : shed).push_back(fd);
        EXPECT_GE(survivors.size(), 1u) << "every slow head was shed";
        for (const auto& [fd, heard] : everythingOnEach(shed))
            EXPECT_EQ(heard.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u)
                << "ended before its deadline: " << heard;
        // Their deadline.
        service.setClock(10000);
        for (auto& port : ports)
            normal(port, 2);
        const auto ended = everythingOnEach(survivors);
        EXPECT_EQ(ended.size(), survivors.size()) << "slow heads outlived their deadline";
        for (const auto& [fd, heard] : ended)
            EXPECT_EQ(heard, "");
        for (auto& port : ports) {
            normal(port, 1);
            for (int fd : port.slow)
                ::close(fd);
        }
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
