// A start joins a world another start runs only at addresses where the service has answered as
// this world: a fresh challenge signed, with the address it serves, under the world's secret.
// Another world's service, a listener that hands the question on to the real service, and one
// that signs with anything but the secret are not joined; nor is an address file that is not
// the owner's own. However a listener at an address answers, the join has one deadline.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "WorldJoin.h"
#include "support/ChildProcess.h"
#include "support/HangGuard.h"

namespace {

namespace fs = std::filesystem;
using localservice::StandInSecret;
using localservice::WorldJoin;
using testsupport::ChildProcess;

// A listener of its own on a loopback port, answering the proof route with `answer(challenge)`.
class Listener {
  public:
    explicit Listener(std::function<std::string(const std::string&)> answer) {
        server_.Get(WorldJoin::kProofPath, [answer = std::move(answer)](
                                               const httplib::Request& request,
                                               httplib::Response& response) {
            response.set_content(answer(request.get_param_value("challenge")), "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~Listener() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// The joining start's clock, moved by the test: each look at it is counted.
class JoinClock {
  public:
    double look() {
        std::lock_guard lock(mutex_);
        ++looks_;
        changed_.notify_all();
        return seconds_;
    }
    double seconds() {
        std::lock_guard lock(mutex_);
        return seconds_;
    }
    std::uint64_t looks() {
        std::lock_guard lock(mutex_);
        return looks_;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        seconds_ += seconds;
    }
    // Waits until the clock has been looked at again since `looks` (false after a minute).
    bool lookedAtSince(std::uint64_t looks) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(testsupport::guardSeconds()),
                                 [&] { return looks_ > looks; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    double seconds_ = 0;
    std::uint64_t looks_ = 0;
};

// Another program's listener on a loopback port that answers each connection a byte at a time:
// the head of an answer that never ends. Before each byte it moves the joining start's clock a
// second on, and it sends the next once the start has looked at the clock again, so that each
// byte is read at its moment. It gives up a connection after `most` bytes, and calls
// `atSecond` once the clock has reached it. Given `answer` (what to answer a challenge), it is a
// slow service instead: `most` bytes of that answer a second each, then the rest at once.
class DrippingListener {
  public:
    using Answer = std::function<std::string(const std::string& challenge)>;
    DrippingListener(JoinClock& clock, int most, double at, std::function<void()> atSecond,
                     Answer answer = {})
        : clock_(clock),
          most_(most),
          at_(at),
          atSecond_(std::move(atSecond)),
          answer_(std::move(answer)) {
        listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listening_, 8);
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~DrippingListener() {
        ::shutdown(listening_, SHUT_RDWR);
        thread_.join();
        ::close(listening_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int connections() const { return connections_; }

  private:
    void run() {
        for (;;) {
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            ++connections_;
            drip(fd);
            ::close(fd);
        }
    }
    // The challenge of the request on `fd`.
    static std::string challengeOf(int fd) {
        std::string request;
        char chunk[1024];
        ssize_t n = 0;
        while (request.find("\r\n\r\n") == std::string::npos &&
               (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            request.append(chunk, std::size_t(n));
        const auto from = request.find("challenge=");
        if (from == std::string::npos)
            return {};
        return request.substr(from + 10, request.find(' ', from) - from - 10);
    }
    void drip(int fd) {
        const std::string answer =
            answer_ ? answer_(challengeOf(fd))
                    : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Drip: ";
        for (int sent = 0; sent < most_; ++sent) {
            const std::uint64_t looks = clock_.looks();
            clock_.advance(1);
            if (atSecond_ && clock_.seconds() >= at_)
                std::exchange(atSecond_, nullptr)();
            const char byte = std::size_t(sent) < answer.size() ? answer[std::size_t(sent)] : 'a';
            if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1 || !clock_.lookedAtSince(looks))
                return;
            // The start has given the connection up.
            pollfd entry{fd, POLLRDHUP, 0};
            if (::poll(&entry, 1, 0) > 0)
                return;
        }
        if (answer_ && answer.size() > std::size_t(most_))
            ::send(fd, answer.data() + most_, answer.size() - std::size_t(most_), MSG_NOSIGNAL);
    }

    JoinClock& clock_;
    const int most_;
    const double at_;
    std::function<void()> atSecond_;
    const Answer answer_;
    int listening_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

class WorldJoinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = testsupport::makeTemporaryFolder("world-join");
        data = folder / "world";
        fs::create_directories(data.string() + ".run");
        ::chmod((data.string() + ".run").c_str(), 0700);
        world = std::make_unique<localservicetest::Harness>(data);
        other = std::make_unique<localservicetest::Harness>(folder / "another-world");
    }
    void TearDown() override {
        world.reset();
        other.reset();
        fs::remove_all(folder);
    }
    const StandInSecret& secret() const { return world->service->world().standIn(); }
    fs::path addressFile() const { return data.string() + ".run/world"; }
    void writeAddresses(const std::string& text, mode_t mode = 0600) const {
        fs::remove(addressFile());
        std::ofstream(addressFile()) << text;
        ::chmod(addressFile().c_str(), mode);
    }
    static std::string addressesOf(const localservice::LocalService& service) {
        return service.baseURL() + "\n" + service.verificationBaseURL() + "\n";
    }
    // A few seconds are plenty for a loopback answer; a loaded machine may take longer.
    static double patience() { return testsupport::guardSeconds(60); }

    fs::path folder;
    fs::path data;
    std::unique_ptr<localservicetest::Harness> world;
    std::unique_ptr<localservicetest::Harness> other;
};

TEST_F(WorldJoinTest, TheWorldsOwnServiceAnswersAsItAtBothItsAddresses) {
    EXPECT_TRUE(WorldJoin::answersAsWorld(world->service->baseURL(), secret(), patience()));
    EXPECT_TRUE(
        WorldJoin::answersAsWorld(world->service->verificationBaseURL(), secret(), patience()));
}

// Holding the secret is what counts: a listener that signs the challenge with it, for its own
// address, answers as the world; one digit off, or another world's secret, or the signature
// the real service gives for its own address, does not.
TEST_F(WorldJoinTest, OnlyASignatureOfThisAddressUnderThisWorldsSecretAnswersAsIt) {
    const std::string realURL = world->service->baseURL();
    const StandInSecret& own = secret();
    const StandInSecret& another = other->service->world().standIn();
    std::string listenerURL;
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> answer;
        bool answersAsWorld;
    } cases[] = {
        {"signed with the secret, for its own address",
         [&](const std::string& challenge) {
             return Json{{"proof", own.sign(WorldJoin::proofMessage(listenerURL, challenge))}}
                 .dump();
         },
         true},
        {"the same, one digit off",
         [&](const std::string& challenge) {
             std::string proof = own.sign(WorldJoin::proofMessage(listenerURL, challenge));
             proof.back() = proof.back() == '0' ? '1' : '0';
             return Json{{"proof", proof}}.dump();
         },
         false},
        {"signed with another world's secret",
         [&](const std::string& challenge) {
             return Json{{"proof", another.sign(WorldJoin::proofMessage(listenerURL, challenge))}}
                 .dump();
         },
         false},
        {"the real service's answer, handed on",
         [&](const std::string& challenge) {
             httplib::Client real("127.0.0.1", world->service->port());
             auto answer = real.Get(std::string(WorldJoin::kProofPath) + "?challenge=" + challenge);
             return answer ? answer->body : std::string();
         },
         false},
        {"signed with the secret, for the real service's address",
         [&](const std::string& challenge) {
             return Json{{"proof", own.sign(WorldJoin::proofMessage(realURL, challenge))}}.dump();
         },
         false},
        {"the secret itself",
         [&](const std::string&) {
             return Json{{"proof", own.text()}}.dump();
         },
         false},
        {"no proof", [](const std::string&) { return std::string("{}"); }, false},
        {"not JSON", [](const std::string&) { return std::string("proof"); }, false},
    };
    for (const auto& c : cases) {
        Listener listener(c.answer);
        listenerURL = listener.url();
        EXPECT_EQ(WorldJoin::answersAsWorld(listener.url(), own, patience()), c.answersAsWorld)
            << c.what;
    }
    EXPECT_FALSE(WorldJoin::answersAsWorld(other->service->baseURL(), own, patience()))
        << "another world's service";
}

TEST_F(WorldJoinTest, TheServiceSignsOnlyAChallengeOfHexadecimalDigits) {
    const struct {
        std::string challenge;
        int status;
    } cases[] = {
        {std::string(32, 'a'), 200},
        {std::string(128, 'f'), 200},
        {std::string(31, 'a'), 400},
        {std::string(129, 'a'), 400},
        {std::string(32, 'A'), 400},
        {std::string(31, 'a') + "g", 400},
        {"", 400},
    };
    for (const auto& c : cases) {
        auto answer = world->get(std::string(WorldJoin::kProofPath) + "?challenge=" + c.challenge);
        EXPECT_EQ(answer.status, c.status) << c.challenge;
        if (c.status == 200) {
            EXPECT_EQ(
                answer.json["proof"],
                secret().sign("world-proof " + world->service->baseURL() + " " + c.challenge));
        }
    }
}

// The address file names the world only when it is the owner's own, whole, and of loopback
// addresses; one being written is not read yet.
TEST_F(WorldJoinTest, TheAddressFileIsTakenOnlyWhenTheOwnersOwnWholeAndOfLoopbackAddresses) {
    const std::string both = "http://127.0.0.1:1\nhttp://127.0.0.1:65535\n";
    const struct {
        const char* what;
        std::string text;
        mode_t mode;
        bool taken;
        std::string refusal;
    } cases[] = {
        {"as a start writes it", both, 0600, true, ""},
        {"readable by others", both, 0644, true, ""},
        {"writable by the group", both, 0620, false, "may be written by other users (mode 620)"},
        {"writable by all", both, 0602, false, "may be written by other users (mode 602)"},
        {"empty, being written", "", 0600, false, ""},
        {"one line, being written", "http://127.0.0.1:1\n", 0600, false, ""},
        {"the second line not ended", "http://127.0.0.1:1\nhttp://127.0.0.1:2", 0600, false, ""},
        {"another machine", "http://10.0.0.1:1\nhttp://127.0.0.1:2\n", 0600, false,
         "does not name a local world on this machine"},
        {"a port past the last", "http://127.0.0.1:1\nhttp://127.0.0.1:65536\n", 0600, false,
         "does not name a local world on this machine"},
        {"port 0", "http://127.0.0.1:0\nhttp://127.0.0.1:2\n", 0600, false,
         "does not name a local world on this machine"},
        {"a path after the port", "http://127.0.0.1:1/x\nhttp://127.0.0.1:2\n", 0600, false,
         "does not name a local world on this machine"},
    };
    for (const auto& c : cases) {
        writeAddresses(c.text, c.mode);
        std::string refusal;
        auto addresses = WorldJoin::readAddressFile(addressFile(), &refusal);
        EXPECT_EQ(addresses.has_value(), c.taken) << c.what;
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "") << c.what;
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
        if (addresses) {
            EXPECT_EQ(addresses->service, "http://127.0.0.1:1");
            EXPECT_EQ(addresses->verification, "http://127.0.0.1:65535");
        }
    }
    std::string refusal;
    fs::remove(addressFile());
    EXPECT_FALSE(WorldJoin::readAddressFile(addressFile(), &refusal));
    EXPECT_EQ(refusal, "") << "absent: not written yet";
    std::ofstream(folder / "elsewhere") << both;
    fs::create_symlink(folder / "elsewhere", addressFile());
    EXPECT_FALSE(WorldJoin::readAddressFile(addressFile(), &refusal));
    EXPECT_NE(refusal.find("is a link"), std::string::npos) << refusal;
    fs::remove(addressFile());
    fs::create_directory(addressFile());
    refusal.clear();
    EXPECT_FALSE(WorldJoin::readAddressFile(addressFile(), &refusal));
    EXPECT_NE(refusal.find("is not a plain file"), std::string::npos) << refusal;
    fs::remove(addressFile());
    if (::geteuid() == 0) {
        writeAddresses(both);
        ASSERT_EQ(::chown(addressFile().c_str(), 65534, 65534), 0);
        refusal.clear();
        EXPECT_FALSE(WorldJoin::readAddressFile(addressFile(), &refusal));
        EXPECT_NE(refusal.find("belongs to another user (uid 65534)"), std::string::npos)
            << refusal;
    }
}

// The file a start left names ports another world's service holds now: not joined, and joined
// once it names the world's own.
TEST_F(WorldJoinTest, AStaleAddressIsNotJoinedTheWorldsOwnIs) {
    writeAddresses(addressesOf(*other->service));
    std::string why;
    EXPECT_FALSE(WorldJoin::join(data, 0, &why, patience()));
    EXPECT_NE(why.find("no service of this world answered"), std::string::npos) << why;
    // Its service at the first address, another's at the second: not joined either.
    writeAddresses(world->service->baseURL() + "\n" + other->service->verificationBaseURL() + "\n");
    EXPECT_FALSE(WorldJoin::join(data, 0, &why, patience()));
    writeAddresses(addressesOf(*world->service));
    auto joined = WorldJoin::join(data, 0, &why, patience());
    ASSERT_TRUE(joined) << why;
    EXPECT_EQ(joined->service, world->service->baseURL());
    EXPECT_EQ(joined->verification, world->service->verificationBaseURL());
}

// A start joining while the file still names a stale port waits until the start that runs the
// world writes the new addresses.
TEST_F(WorldJoinTest, AJoiningStartWaitsForTheAddressesOfTheWorldsService) {
    writeAddresses(addressesOf(*other->service));
    std::optional<WorldJoin::Addresses> joined;
    std::string why;
    std::thread joining([&] { joined = WorldJoin::join(data, patience(), &why, patience()); });
    // The start running the world writes its addresses as scripts/run does.
    {
        std::ofstream file(addressFile(), std::ios::trunc);
        file << addressesOf(*world->service);
    }
    joining.join();
    ASSERT_TRUE(joined) << why;
    EXPECT_EQ(joined->service, world->service->baseURL());
}

// A listener on the stale port that answers a byte a second, never whole, is given up 5 s
// after it was asked, though it never falls silent, and the join looks at the file again: a
// start that writes the world's own addresses meanwhile is joined. Listening on alone, it
// holds the join no longer than its deadline, 30 s of looking and 5 s for the last answer, and
// the line that ends it says what the address did.
TEST_F(WorldJoinTest, AListenerThatDripsItsAnswerHoldsTheJoinNoLongerThanItsDeadline) {
    // The listener may move the clock a second more as a connection is given up, before it
    // sees that it was.
    const struct {
        const char* what;
        double worldWrittenAt;  // 0: never
        bool joined;
        double endsFrom;
        double endsBy;
        int connections;  // at least
    } cases[] = {
        {"the world's start writes its addresses at 3 s", 3, true, 5, 6, 1},
        {"the listener alone", 0, false, 30, 35, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JoinClock clock;
        std::function<void()> worldWritten;
        if (c.worldWrittenAt > 0) {
            worldWritten = [&] {
                std::ofstream file(addressFile(), std::ios::trunc);
                file << addressesOf(*world->service);
            };
        }
        DrippingListener listener(clock, 100, c.worldWrittenAt, worldWritten);
        writeAddresses(listener.url() + "\n" + listener.url() + "\n");
        std::string why;
        const auto joined = WorldJoin::join(data, 30, &why, 5, [&] { return clock.look(); });
        EXPECT_EQ(joined.has_value(), c.joined) << why;
        if (joined) {
            EXPECT_EQ(joined->service, world->service->baseURL());
            EXPECT_EQ(joined->verification, world->service->verificationBaseURL());
        } else {
            EXPECT_NE(why.find("(the service's port, " + listener.url().substr(17) +
                               ", did not answer in time: another program may hold it now)"),
                      std::string::npos)
                << why;
            EXPECT_NE(why.find("no service of this world answered in 3"), std::string::npos) << why;
            EXPECT_NE(why.find(" s at the addresses in " + addressFile().string()),
                      std::string::npos)
                << why;
        }
        EXPECT_GE(clock.seconds(), c.endsFrom);
        EXPECT_LE(clock.seconds(), c.endsBy);
        EXPECT_GE(listener.connections(), c.connections) << "asked again after each 5 s";
    }
}

// The two addresses share the answer's deadline: a service address that answers as the world
// but takes 3 s leaves the verification address 2 s, not a fresh 5. With 2 s of looking, a
// verification address that drips ends the join at 5 s, and the line names that address.
TEST_F(WorldJoinTest, TheVerificationAddressHasWhatIsLeftOfTheJoinsDeadline) {
    JoinClock clock;
    std::string slowURL;
    DrippingListener slow(clock, 3, 0, nullptr, [&](const std::string& challenge) {
        const std::string body =
            Json{{"proof", secret().sign(WorldJoin::proofMessage(slowURL, challenge))}}.dump();
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
               body;
    });
    slowURL = slow.url();
    DrippingListener dripping(clock, 100, 0, nullptr);
    writeAddresses(slow.url() + "\n" + dripping.url() + "\n");
    std::string why;
    EXPECT_FALSE(WorldJoin::join(data, 2, &why, 5, [&] { return clock.look(); }));
    EXPECT_NE(why.find("(the verification host's port, " + dripping.url().substr(17) +
                       ", did not answer in time: another program may hold it now)"),
              std::string::npos)
        << why;
    // The dripping listener may move the clock a second more before it sees it was given up.
    EXPECT_GE(clock.seconds(), 5);
    EXPECT_LE(clock.seconds(), 6);
    EXPECT_EQ(slow.connections(), 1);
    EXPECT_EQ(dripping.connections(), 1);
}

TEST_F(WorldJoinTest, TheProgramPrintsTheAddressesOnlyOfTheWorldsOwnService) {
    const std::string wait = std::to_string(int(patience()));
    writeAddresses(addressesOf(*other->service));
    ChildProcess stale = ChildProcess::spawn(
        {LOCALSERVICE_PROGRAM, "--data", data.string(), "--join", "--wait", "0"});
    const std::string refused = stale.readAll();
    EXPECT_EQ(stale.finish(), 1);
    EXPECT_EQ(refused.find("127.0.0.1"), std::string::npos) << refused;

    writeAddresses(addressesOf(*world->service));
    ChildProcess joining = ChildProcess::spawn(
        {LOCALSERVICE_PROGRAM, "--data", data.string(), "--join", "--wait", wait});
    const std::string printed = joining.readAll();
    EXPECT_EQ(joining.finish(), 0);
    EXPECT_EQ(printed, addressesOf(*world->service));
}

}  // namespace
