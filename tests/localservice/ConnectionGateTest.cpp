// Connections wait for their requests at the gate, not in a worker each: hundreds of slow
// clients (slow heads, slow bodies, silent connections) leave the workers free for a
// normal request; and the gate knows when a request is whole.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ConnectionGate.h"
#include "LocalServiceTestSupport.h"
#include "support/TestFixture.h"

namespace {

using localservice::ConnectionGate;

TEST(ConnectionGateTest, KnowsWhenARequestIsWhole) {
    ConnectionGate::Limits limits;
    limits.maximumHeadBytes = 64;
    limits.maximumBodyBytes = 10;
    const std::string head = "POST / HTTP/1.1\r\nHost: h\r\n";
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
        {head + "Content-Length: 10\r\n\r\nabcde", false},
        {head + "Content-Length: 11\r\n\r\n", true},
        {head + "Content-Length: x\r\n\r\n", true},
        {head + "Content-Length: \r\n\r\n", true},
        {head + "Content-Length: 99999999999999999999\r\n\r\n", true},
        // Read by the worker as it comes.
        {head + "Transfer-Encoding: chunked\r\n\r\n", true},
        {head + "Expect: 100-continue\r\nContent-Length: 5\r\n\r\n", true},
        // A head past its cap, ended or not: refused by the reader.
        {std::string(65, 'a'), true},
        {std::string(64, 'a'), false},
        {"GET /" + std::string(70, 'a') + " HTTP/1.1\r\n\r\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionGate::isComplete(c.bytes, limits), c.whole) << c.bytes;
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

TEST(ConnectionGateServiceTest, SlowClientsLeaveTheWorkersToOthers) {
    const auto directory = testsupport::makeTemporaryFolder("gate");
    {
        localservice::LocalService::Options options;
        options.dataDirectory = directory;
        // Two workers, and slow clients allowed twice the hang guard of silence: were each
        // connection to hold a worker while it is read, a request beside them would wait past
        // the guard its client keeps.
        const double guard = testsupport::guardSeconds();
        options.threads = 1;
        options.maximumConnectionWorkers = 2;
        options.readTimeoutSeconds = static_cast<int>(2 * guard);
        options.keepAliveSeconds = 60;
        localservice::LocalService service(options);
        service.start();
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

}  // namespace
