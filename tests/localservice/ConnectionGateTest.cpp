// Connections wait for their requests at the gate, not in a worker each: hundreds of slow
// clients (slow heads, slow bodies, chunked or after "Expect: 100-continue", silent
// connections) leave the workers free for a normal request; the gate knows when a request
// is whole, drops a connection only after a silence, and answers busy past the total of
// what waits.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "ConnectionGate.h"
#include "LocalServiceTestSupport.h"
#include "WaitingTotal.h"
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
    EXPECT_EQ(requests["POST /r"].request,
              "POST /r HTTP/1.1\r\nContent-Length: 99999999\r\n\r\nGET /c HTTP/1.1\r\n\r\n");
    EXPECT_EQ(requests["POST /r"].following, "");
    EXPECT_TRUE(requests["POST /r"].refused);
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

// The gate holds at most its cap of connections, waiting or served: the cap itself is taken,
// one past it is answered busy at once and closed, and a connection that closes makes room.
TEST_F(ConnectionGateFixture, AConnectionPastTheCapIsAnsweredBusyAtOnce) {
    auto limits = this->limits();
    limits.maximumConnections = 3;
    limits.busyAnswer = "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n";
    open(limits);
    const int first = connect();
    connect();
    send(connect(), "GET /served HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(until([&] { return handedCount() == 1; }));
    EXPECT_EQ(gate->connections(), 3u) << "one served, two waiting";
    EXPECT_EQ(everythingOn(connect()), "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(gate->connections(), 3u);
    // A connection that goes, waiting or served, makes room for another.
    ::shutdown(first, SHUT_WR);
    ASSERT_TRUE(until([&] { return gate->connections() == 2; }));
    connect();
    EXPECT_EQ(gate->connections(), 3u);
    {
        std::lock_guard lock(mutex);
        gate->close(handed.front().first);
        handed.clear();
    }
    EXPECT_EQ(gate->connections(), 2u);
    connect();
    EXPECT_EQ(gate->connections(), 3u);
    EXPECT_EQ(everythingOn(connect()), "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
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
// (the database, files, the verification host's), and however many clients keep theirs open
// past that cap, a new connection is answered busy at once, not left waiting for a descriptor.
TEST(ConnectionGateServiceTest, ConnectionsPastTheCapAreAnsweredBusyAtOnce) {
    EXPECT_EQ(localservice::LocalService::connectionsAllowedBy(1024), 704u);
    EXPECT_EQ(localservice::LocalService::connectionsAllowedBy(4096), 3776u);
    EXPECT_EQ(localservice::LocalService::connectionsAllowedBy(513), 193u);
    EXPECT_EQ(localservice::LocalService::connectionsAllowedBy(512), 192u);
    EXPECT_EQ(localservice::LocalService::connectionsAllowedBy(64), 16u);

    const auto directory = testsupport::makeTemporaryFolder("gate");
    {
        localservice::LocalService::Options options;
        options.dataDirectory = directory;
        options.threads = 1;
        options.readTimeoutSeconds = 600;
        options.keepAliveSeconds = 600;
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
        // The cap itself is held; the next connections are answered busy at once.
        for (int time = 0; time < 2; ++time) {
            const int past = connectTo(service.port());
            ASSERT_GE(past, 0);
            const std::string busy = everythingOn(past);
            ::close(past);
            EXPECT_EQ(busy.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << busy;
            EXPECT_NE(busy.find("\"err.503\""), std::string::npos) << busy;
        }
        // A slow client that goes makes room for a normal request (once the service has seen
        // it go: until then the request is answered busy).
        ::close(slow.back());
        slow.pop_back();
        localservicetest::Answer answer;
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (answer.status != 200 && std::chrono::steady_clock::now() < guard) {
            httplib::Client normal("127.0.0.1", service.port());
            answer = localservicetest::Client::answerOf(normal.Get("/"));
        }
        EXPECT_EQ(answer.status, 200) << answer.body;
        for (int fd : slow)
            ::close(fd);
        service.stop();
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
