// A bounded burst of concurrent requests from 16 clients, with 64 stalled connections open
// beside them: every answer is well-formed, no write is lost, and the counts are exact
// afterwards.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "LocalServiceTestSupport.h"
#include "platform/foundation/CompilerWarnings.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

// Sixteen threads, each with its own member and connection, send 625 requests about one shared
// post, cycling through commenting, liking, unliking and two kinds of reading. Each thread writes
// only to its own slot of the tallies, which are read after the joins, so no lock is needed. The
// totals are then checked twice, in the service's answer and directly in its database.
TEST(LocalServiceBurstTest, SixteenClientsTenThousandRequests) {
    auto directory = testsupport::makeTemporaryFolder("localservice-burst");
    {
        // Kept-alive connections, as the clients of a busy service keep them.
        Harness world(directory, 5);
        constexpr int kClients = 16;
        // This must stay a multiple of 5, the number of request kinds: 625 / 5 gives each client
        // exactly 125 comments, and each like its unlike.
        constexpr int kRequestsEach = 625;  // 10,000 in all
        std::vector<localservicetest::Member> members;
        for (int i = 0; i < kClients; ++i)
            members.push_back(world.signUp("Member" + std::to_string(i)));
        Answer posted = world.postPhoto(members[0], "burst", R"({"mentionUsers":[]})");
        auto post = foundation::json::integer(posted.json, "photo_id");
        ASSERT_GT(post, 0);

        // Half-sent requests that never go on, as slow or hostile clients leave them.
        std::vector<int> stalled;
        for (int i = 0; i < 64; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(world.service->port()));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            // The text stops inside the Host header, without the blank line that ends an HTTP
            // request, so the service has to keep waiting for the rest.
            const std::string half = "GET /timelines/feed/v2r/1 HTTP/1.1\r\nHost:";
            ASSERT_GT(::send(fd, half.data(), half.size(), MSG_NOSIGNAL), 0);
            stalled.push_back(fd);
        }

        // Sized before the threads start, so no slot moves while another thread is writing to its
        // own.
        std::vector<int> malformed(kClients, 0);
        std::vector<int> comments(kClients, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i) {
            // The index is copied because the loop goes on changing it; the rest is captured by
            // reference and outlives the threads, which are joined in this block.
            threads.emplace_back([&, i] {
                Harness::Client client(world.service->port(), world.ownerKey());
                const auto& me = members[i];
                Json like{{"token", me.token}, {"postIdentifier", post}, {"commentIdentifier", 0}};
                for (int j = 0; j < kRequestsEach; ++j) {
                    Answer answer;
                    // The last value of j is 624, and 624 % 5 is 4, so the final round is complete
                    // and no like is left without its unlike.
                    switch (j % 5) {
                        case 0:
                            LIRVANE_GCC12_STRING_BOUNDS_BEGIN
                            answer = client.post("/comments/add/v2",
                                                 {{"token", me.token},
                                                  {"postIdentifier", post},
                                                  {"comment", "c" + std::to_string(j)},
                                                  {"mentionUserIds", R"({"mentionUsers":[]})"}});
                            LIRVANE_GCC12_STRING_BOUNDS_END
                            if (answer.ok())
                                ++comments[i];
                            break;
                        case 1:
                            answer = client.post("/likes/add/v1", like);
                            break;
                        case 2:
                            answer = client.del("/likes/delete/v1", like);
                            break;
                        case 3:
                            answer = client.get("/timelines/feeds/v2/" + me.token + "/0");
                            break;
                        default:
                            answer = client.get("/comments/get/v2/" + me.token + "/" +
                                                std::to_string(post) + "/0");
                    }
                    // A failure is recorded without ending the thread, so the client still sends
                    // the rest of its requests.
                    if (!answer.ok()) {
                        ++malformed[i];
                        ADD_FAILURE() << answer.status << " " << answer.body;
                    }
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        // Closed only after the joins, so the stalled connections stay open for the whole burst.
        for (int fd : stalled)
            ::close(fd);
        for (int i = 0; i < kClients; ++i) {
            EXPECT_EQ(malformed[i], 0) << "client " << i;
            EXPECT_EQ(comments[i], kRequestsEach / 5) << "client " << i;
        }
        // On a connection of its own: the harness's kept one has idled through the burst, and
        // the service may be closing it for idleness just as it is reused.
        Harness::Client after(world.service->port(), world.ownerKey());
        Answer single = after.get("/timelines/feed/v2r/" + std::to_string(post));
        ASSERT_TRUE(single.ok());
        // 16 * 625 / 5 is 2,000 comments.
        EXPECT_EQ(single.json["posts"][0]["commentsCount"], kClients * kRequestsEach / 5);
        EXPECT_EQ(single.json["posts"][0]["likeCount"], 0);
        auto& db = world.service->world().db();
        EXPECT_EQ(db.integer("SELECT COUNT(*) FROM comments WHERE post_id = ?", {post}),
                  kClients * kRequestsEach / 5);
        // The whole table is counted, so a like left on any post would show.
        EXPECT_EQ(db.integer("SELECT COUNT(*) FROM likes"), 0);
    }
    // The harness ended with the block above, so its folder is removed only once nothing there
    // uses it.
    std::filesystem::remove_all(directory);
}

}  // namespace
