// The local service under hostile use: its files are the owner's alone, requests that
// arrive together spend points once, uploads and clients are bounded, forms of any size get
// the service's own answer, and the schema carries its version and keys.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <latch>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "LocalServiceTestSupport.h"
#include "PrintedLines.h"
#include "ServiceFixture.h"
#include "platform/security/Base64.h"
#include "support/PhotoFixtures.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

class LocalServiceSafetyTest : public localservicetest::ServiceFixture {
  protected:
    std::int64_t points(const Member& member) {
        return world->service->world()
            .db()
            .integer("SELECT points FROM members WHERE id = ?", {member.identifier})
            .value_or(-1);
    }
    // `count` copies of one request sent at the same instant, each on a connection of its
    // own; the answers.
    std::vector<Answer> together(int count, const std::string& path, const Json& form) {
        std::vector<Answer> answers(static_cast<std::size_t>(count));
        std::vector<std::unique_ptr<Harness::Client>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(
                std::make_unique<Harness::Client>(world->service->port(), world->ownerKey()));
            // Connected before the start, so that the requests meet at the service.
            clients.back()->get("/no/such/path");
        }
        std::latch start(count);
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                answers[static_cast<std::size_t>(i)] =
                    clients[static_cast<std::size_t>(i)]->post(path, form);
            });
        }
        for (auto& thread : threads)
            thread.join();
        return answers;
    }
    // A connection to the service that has sent the head of a request and part of its body,
    // and then goes silent; -1 when it cannot be made.
    int stalledConnection() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(world->service->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string half =
            "POST /accounts/idCheck/v1 HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nlir";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::send(fd, half.data(), half.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(half.size())) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static int succeeded(const std::vector<Answer>& answers, const char* key = nullptr) {
        int count = 0;
        for (const auto& answer : answers) {
            if (answer.ok() && (!key || foundation::json::integer(answer.json, key) == 1))
                ++count;
        }
        return count;
    }
};

TEST_F(LocalServiceSafetyTest, TheDataFolderAndItsFilesAreTheOwnersAloneWhateverTheUmask) {
    world.reset();
    std::filesystem::remove_all(directory_);
    const mode_t previous = ::umask(022);
    world = std::make_unique<Harness>(directory_);
    Member a = world->signUp("Alice");
    ASSERT_TRUE(world->postPhoto(a, "private", R"({"mentionUsers":[]})").ok());
    ASSERT_TRUE(world->post("/verifyEmails/resetPassword/v1", {{"email", "x@example.com"}}).ok());
    ASSERT_TRUE(
        world->verification->post("/sms/send", {{"number", "+819012345678"}}).json["status"] ==
        "1");
    ::umask(previous);
    auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    std::size_t files = 0;
    EXPECT_EQ(mode(directory_), 0700u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_)) {
        if (entry.is_directory()) {
            EXPECT_EQ(mode(entry.path()), 0700u) << entry.path();
        } else {
            EXPECT_EQ(mode(entry.path()), 0600u) << entry.path();
            ++files;
        }
    }
    EXPECT_GE(files, 4u) << "the database, its journal, the photo and the SMS at least";
}

// The folders made on the way to the data folder, and to the desktop's applications folder
// where the store installs an application, are the owner's alone too (the XDG base directory
// rule): whoever may write in one of them may swap what is below it.
TEST_F(LocalServiceSafetyTest, FoldersMadeOnTheWayAreTheOwnersAloneUnderAnOpenUmask) {
    world.reset();
    const auto data = directory_ / "above" / "world";
    const mode_t previous = ::umask(0);
    world = std::make_unique<Harness>(data);
    // The store's address, as the offers' list gives it to a member.
    const Member reader = world->signUp("Reader");
    std::string store;
    const auto offers = world->get("/rewards/getPointGrantItemList/v1/" + reader.token + "/" +
                                   reader.uuid + "/en/1/1");
    for (const auto& offer : offers.json["pointItems"])
        if (foundation::json::string(offer, "pointGrantId") == "game-install")
            store = foundation::json::string(offer, "url");
    ASSERT_NE(store.find("/offers/game-install/store?proof="), std::string::npos) << store;
    auto page = world->get(store.substr(world->service->baseURL().size()));
    const std::string marker = "name=\"ticket\" value=\"";
    const auto at = page.body.find(marker);
    std::string ticket;
    if (at != std::string::npos) {
        const auto start = at + marker.size();
        ticket = page.body.substr(start, page.body.find('"', start) - start);
    }
    const auto installed = world->post("/offers/game-install/install", {{"ticket", ticket}});
    ::umask(previous);
    ASSERT_EQ(installed.status, 200) << page.body << installed.body;
    auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    for (const auto& folder : {directory_ / "above", data, data / "desktop", world->applications})
        EXPECT_EQ(mode(folder), 0700u) << folder;
    EXPECT_TRUE(std::filesystem::exists(world->applications / "lirvane-puzzle.desktop"));
}

// A fault is printed with the request's route, never with the values in its path or its
// parameters: a token, a password or a code among them would end in the log of whoever
// started the service.
TEST_F(LocalServiceSafetyTest, AFaultIsPrintedWithoutTheValuesOfTheRequest) {
    Member a = world->signUp("Alice");
    // Tables gone from under the routes: their next requests fault.
    world->service->world().db().script("DROP TABLE network_sessions; DROP TABLE posts;");
    struct Case {
        const char* what;
        std::string target;
        const char* says;
    } cases[] = {
        {"a token in the path", "/timelines/feeds/v2/" + a.token + "/0?password=hunter2",
         "lirvane-localservice: GET /timelines/feeds/v2/:token/:last: "},
        {"a token in the query", "/facebook/me?access_token=EAAB5ec7e7&state=f00dcafe",
         "lirvane-localservice: GET /facebook/me: "},
    };
    std::string printed;
    {
        localservicetest::PrintedLines recorder(directory_ / "printed.txt");
        for (const auto& c : cases)
            EXPECT_EQ(world->get(c.target).status, 500) << c.what;
        printed = recorder.stop();
    }
    for (const auto& c : cases)
        EXPECT_NE(printed.find(c.says), std::string::npos) << c.what << ": " << printed;
    localservicetest::expectNoSecretPrinted({{"the local world", printed}},
                                            {{"the member's token", a.token},
                                             {"password", "hunter2"},
                                             {"access_token", "EAAB5ec7e7"},
                                             {"state", "f00dcafe"}});
}

TEST_F(LocalServiceSafetyTest, RequestsArrivingTogetherGrantAndSpendPointsOnce) {
    Member a = world->signUp("Alice");
    Member shop = world->signUp("Shop");
    constexpr int kTogether = 16;
    auto grants = together(kTogether, "/rewards/grantPoint/v1",
                           {{"token", a.token}, {"uuid", a.uuid}, {"pointGrantId", "welcome"}});
    EXPECT_EQ(succeeded(grants), 1) << "the welcome offer is collected once";
    EXPECT_EQ(points(a), 200);

    const std::string lottery = std::to_string(shop.identifier) + "-lottery";
    auto entries = together(
        kTogether, "/rewards/subscribe/v1",
        {{"token", a.token}, {"uuid", a.uuid}, {"productId", lottery}, {"subscribeCount", 1}});
    EXPECT_EQ(succeeded(entries, "subscribeStatus"), 2) << "two entries of 100 for 200 points";
    EXPECT_EQ(points(a), 0);

    world->service->world().db().run("UPDATE members SET points = 50 WHERE id = ?", {a.identifier});
    const std::string wallpaper = std::to_string(shop.identifier) + "-wallpaper";
    auto purchases = together(kTogether, "/rewards/purchase/v1",
                              {{"token", a.token}, {"uuid", a.uuid}, {"productId", wallpaper}});
    int charged = 0;
    for (const auto& answer : purchases)
        charged += answer.json.contains("consumedPoint") ? 1 : 0;
    EXPECT_EQ(charged, 1) << "one wallpaper is charged once";
    EXPECT_EQ(points(a), 0);

    // Whatever statement tries, a balance does not go below zero.
    EXPECT_THROW(world->service->world().db().run(
                     "UPDATE members SET points = points - 1 WHERE id = ?", {a.identifier}),
                 std::exception);
    EXPECT_EQ(points(a), 0);
}

// A small file may declare a huge picture: it is refused from its header, undecoded.
TEST_F(LocalServiceSafetyTest, APictureDeclaringMoreThanTheLimitIsRefusedBeforeDecoding) {
    Member a = world->signUp("Alice");
    std::string picture = Harness::jpeg(16, 16);
    std::size_t frame = std::string::npos;
    for (std::size_t i = 0; i + 8 < picture.size(); ++i) {
        auto marker = static_cast<unsigned char>(picture[i + 1]);
        if (static_cast<unsigned char>(picture[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            frame = i;
            break;
        }
    }
    ASSERT_NE(frame, std::string::npos);
    // Height and width: 8192 × 8192.
    for (std::size_t at : {frame + 5, frame + 7}) {
        picture[at] = static_cast<char>(0x20);
        picture[at + 1] = static_cast<char>(0x00);
    }
    Answer refused = world->multipart(
        "/timelines/post/v2", {{"token", a.token}, {"mentionUserIds", R"({"mentionUsers":[]})"}},
        "photo", picture);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.errorCode(), "err.077");
    EXPECT_NE(foundation::json::string(refused.json["error"], "message").find("too large"),
              std::string::npos)
        << refused.json;
}

// A JPEG of more scans than the limit (thousands of scans of a few bytes, each costing a pass
// over the picture) is refused at the upload's check, saying why, and nothing is stored; one at
// the limit is taken as any photo.
TEST_F(LocalServiceSafetyTest, AJpegOfTooManyScansIsRefusedSayingWhy) {
    Member a = world->signUp("Alice");
    const struct {
        int scans;
        bool taken;
    } cases[] = {{10, true}, {100, true}, {101, false}, {10000, false}};
    const auto photos = world->service->world().photoDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scans) + " scans");
        const auto bytes = testsupport::photos::jpegOfScans(c.scans);
        ASSERT_FALSE(bytes.empty());
        const auto stored = std::distance(std::filesystem::directory_iterator(photos),
                                          std::filesystem::directory_iterator());
        Answer answer =
            world->multipart("/timelines/post/v2",
                             {{"token", a.token}, {"mentionUserIds", R"({"mentionUsers":[]})"}},
                             "photo", std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(answer.ok(), c.taken) << answer.body;
        const auto after = std::distance(std::filesystem::directory_iterator(photos),
                                         std::filesystem::directory_iterator());
        EXPECT_EQ(after - stored, c.taken ? 1 : 0);
        if (c.taken)
            continue;
        EXPECT_EQ(answer.errorCode(), "err.077");
        EXPECT_EQ(foundation::json::string(answer.json["error"], "message"),
                  "the picture is made of more than 100 scans");
    }
}

// Connections that send half a request and stall hold no worker the others need.
TEST_F(LocalServiceSafetyTest, StalledConnectionsDoNotKeepOthersWaiting) {
    std::vector<int> stalled;
    for (int i = 0; i < 64; ++i) {
        int fd = stalledConnection();
        ASSERT_GE(fd, 0);
        stalled.push_back(fd);
    }
    // A client that does not wait long: the stalled ones would hold every worker for their
    // whole read time-out.
    httplib::Client patient("127.0.0.1", world->service->port());
    patient.set_default_headers({{"X-Owner-Key", world->ownerKey()}});
    patient.set_read_timeout(10);
    Answer answer = Harness::answerOf(patient.Post("/accounts/idCheck/v1", "lirvaneId=free_name",
                                                   "application/x-www-form-urlencoded"));
    EXPECT_TRUE(answer.ok()) << answer.status << " " << answer.body;
    for (int fd : stalled)
        ::close(fd);
}

// A connection silent for 5 s in the middle of a request is dropped: not sooner, so that a slow
// client on a busy machine is served, and not much later, so that stalled ones do not pile up.
// The test waits for it on the socket, with the service's default time-out.
TEST_F(LocalServiceSafetyTest, AConnectionSilentForFiveSecondsMidRequestIsDropped) {
    const auto sent = std::chrono::steady_clock::now();
    int fd = stalledConnection();
    ASSERT_GE(fd, 0);
    timeval patience{};
    patience.tv_sec = 30;  // a service that never drops it must not hang the test
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience), 0);
    // Whatever the service says on leaving, the connection ends.
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
    }
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    ::close(fd);
    EXPECT_EQ(got, 0) << "the connection was not closed within 30 s";
    EXPECT_GE(waited, 4.5);
    EXPECT_LT(waited, 15.0);
}

TEST_F(LocalServiceSafetyTest, FormsOverEightKilobytesGetTheServicesOwnAnswer) {
    Member a = world->signUp("Alice");
    // A contacts upload of 300 digests is a form of about 20 KB.
    std::string digests;
    for (int i = 0; i < 300; ++i)
        digests += (i ? "," : "") + std::string(64, static_cast<char>('a' + i % 6));
    Answer upload =
        world->post("/friends/add/v1", {{"myPhoneNumber", ""}, {"friendsPhoneNumber", digests}},
                    {{"UUID", a.uuid}});
    EXPECT_TRUE(upload.ok()) << upload.status << " " << upload.body;
    // Past the service's own limits: its envelope, from its own checks.
    Answer name = world->post("/accounts/idCheck/v1", {{"lirvaneId", std::string(9000, 'a')}});
    EXPECT_EQ(name.status, 200) << name.body;
    EXPECT_EQ(name.errorCode(), "err.001");
    Answer huge =
        world->post("/accounts/idCheck/v1", {{"lirvaneId", std::string(300 * 1024, 'a')}});
    EXPECT_EQ(huge.status, 400) << huge.body;
    EXPECT_EQ(huge.errorCode(), "err.001");
}

TEST_F(LocalServiceSafetyTest, AClosedPublicIDIsNotFoundBySearch) {
    Member a = world->signUp("Alice");
    Member b = world->signUp("Bob");
    ASSERT_TRUE(
        world
            ->post("/settings/update/v2",
                   {{"token", b.token}, {"lirvaneId", "bob_hidden"}, {"openLirvaneIdType", 0}})
            .ok());
    auto foundByID = [&] {
        Answer found = world->post("/friends/findByDisplayName/v1",
                                   {{"token", a.token}, {"displayName", "bob_hidden"}});
        EXPECT_TRUE(found.ok()) << found.json;
        Answer unsigned_ =
            world->post("/friends/findByDisplayName/v1r", {{"displayName", "bob_hidden"}});
        Answer mention = world->get("/mentions/get/v1/" + a.token + "/0/" +
                                    security::Base64::encodeURLSafe(std::string_view("bob_hid")));
        return std::tuple{found.json["friends"].size(), unsigned_.json["friends"].size(),
                          mention.json["mentionUserDtoList"].size()};
    };
    EXPECT_EQ(foundByID(), (std::tuple{std::size_t(0), std::size_t(0), std::size_t(0)}));
    ASSERT_TRUE(
        world->post("/settings/update/v2", {{"token", b.token}, {"openLirvaneIdType", 1}}).ok());
    EXPECT_EQ(foundByID(), (std::tuple{std::size_t(1), std::size_t(1), std::size_t(1)}));
}

TEST_F(LocalServiceSafetyTest, AnAccountResetLeavesCountsThatMatchTheRows) {
    Member a = world->signUp("Alice");
    Member b = world->signUp("Bob");
    auto post = foundation::json::integer(
        world->postPhoto(a, "sunset", R"({"mentionUsers":[]})").json, "photo_id");
    ASSERT_GT(post, 0);
    auto comment = [&](const Member& who, const std::string& text) {
        Answer added =
            world->post("/comments/add/v2", {{"token", who.token},
                                             {"postIdentifier", post},
                                             {"comment", text},
                                             {"mentionUserIds", R"({"mentionUsers":[]})"}});
        EXPECT_TRUE(added.ok()) << added.json;
        return foundation::json::integer(added.json, "commentIdentifier");
    };
    auto own = comment(a, "mine");
    comment(b, "one");
    comment(b, "two");
    comment(b, "three");
    ASSERT_TRUE(world->post("/likes/add/v1", {{"token", b.token}, {"postIdentifier", post}}).ok());
    ASSERT_TRUE(world
                    ->post("/likes/add/v1",
                           {{"token", b.token}, {"postIdentifier", 0}, {"commentIdentifier", own}})
                    .ok());
    ASSERT_TRUE(world
                    ->post("/likes/add/v1",
                           {{"token", a.token}, {"postIdentifier", 0}, {"commentIdentifier", own}})
                    .ok());

    Answer reset = world->del("/accounts/reflesh/v1", {{"token", b.token}, {"reason", 1}});
    ASSERT_TRUE(reset.ok()) << reset.json;
    auto& db = world->service->world().db();
    EXPECT_EQ(db.integer("SELECT comment_count FROM posts WHERE id = ?", {post}), 1);
    EXPECT_EQ(db.integer("SELECT like_count FROM posts WHERE id = ?", {post}), 0);
    EXPECT_EQ(db.integer("SELECT like_count FROM comments WHERE id = ?", {own}), 1)
        << "Alice's own like of her comment stays, Bob's goes";
}

}  // namespace
