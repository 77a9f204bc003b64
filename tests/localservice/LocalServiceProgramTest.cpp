// The program lirvane-localservice: what its help says, and a run on a port the system
// chooses, answered and stopped.

#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LocalServiceTestSupport.h"
#include "platform/security/Digest.h"
#include "support/ChildProcess.h"

namespace {

using testsupport::ChildProcess;

// The key the service's start keeps in its folder, which the person's programs send.
std::string ownerKeyIn(const std::filesystem::path& data) {
    // Takes the file whole, a trailing newline included. A file that cannot be opened gives an
    // empty string and no error, so the tests read the key only after the service has said it is
    // listening.
    std::ifstream in(data / "owner.key");
    std::stringstream key;
    key << in.rdbuf();
    return key.str();
}

TEST(LocalServiceProgramTest, HelpSaysItIsALocalWorldAndNotTheProduct) {
    auto help = ChildProcess::run({LOCALSERVICE_PROGRAM, "--help"});
    ASSERT_TRUE(help);
    EXPECT_NE(help->find("local world for trying the Lirvane application and for its tests"),
              std::string::npos);
    EXPECT_NE(help->find("not the product's service"), std::string::npos);
    EXPECT_NE(help->find("loopback only"), std::string::npos);
    // Started without arguments the program has to end by itself, with status 2. No signal is sent
    // here, unlike the tests below, where a service that was told to stop gives 0.
    ChildProcess bare = ChildProcess::spawn({LOCALSERVICE_PROGRAM});
    bare.readAll();
    EXPECT_EQ(bare.finish(), 2);
}

TEST(LocalServiceProgramTest, PortZeroPrintsTheChosenPortAndServesUntilStopped) {
    auto data = testsupport::makeTemporaryFolder("localservice-program");
    ChildProcess service =
        ChildProcess::spawn({LOCALSERVICE_PROGRAM, "--data", data.string(), "--port", "0"});
    std::string transcript;
    ASSERT_TRUE(service.waitForLine("listening on http://127.0.0.1:", &transcript)) << transcript;
    auto at = transcript.rfind(':');
    int port = std::stoi(transcript.substr(at + 1));
    EXPECT_GT(port, 0);
    {
        // Closed before the stop, so that the stop does not wait on its idle connection.
        localservicetest::Client client(port, ownerKeyIn(data));
        auto settings = client.get("/lirvane-settings/JSON/ios/application_v2.json");
        EXPECT_EQ(settings.status, 200);
        EXPECT_TRUE(settings.json.contains("shop"));
        // The application's own list comes first; the downloads it names are served here
        // too, never fetched from the product's storage.
        auto list = client.get("/lirvane-filters/newFilters_v7.json");
        // Built from the port read above, since the system picks another on each run: the
        // addresses in the list have to carry the port actually served, not a fixed one.
        const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/lirvane-filters/";
        int downloads = 0;
        for (const auto& filter : list.json["filters"]) {
            if (foundation::json::integer(filter, "download") != 1)
                continue;
            ++downloads;
            const std::string name = foundation::json::string(filter, "name");
            // Above the shipped list's versions (0), or the application keeps its own copy.
            EXPECT_GE(foundation::json::integer(filter, "version"), 1) << name;
            for (const std::string& url : {filter["fileURL"].get<std::string>(),
                                           filter["thumbnails"]["URL"].get<std::string>()}) {
                ASSERT_EQ(url.rfind(base, 0), 0u) << name << ": " << url;
                // Turns the absolute address into a path by cutting just before
                // "/lirvane-filters/". With a port of five digits the base has 39 characters and
                // that folder 17, so the cut is at 22, right after the port.
                auto file =
                    client.get(url.substr(base.size() - std::string("/lirvane-filters/").size()));
                EXPECT_EQ(file.status, 200) << name << ": " << url;
                // The digest in the list belongs to the filter's file; the thumbnail is checked by
                // its status alone.
                if (url == filter["fileURL"]) {
                    EXPECT_EQ(security::Digest::md5Hex(file.body), filter["fileMd5"]) << name;
                }
            }
        }
        // Also keeps the loop honest: if no filter had "download" set to 1, every check above
        // would be skipped and the test would pass without fetching a file.
        EXPECT_GT(downloads, 3) << "the application's download and the world's own";
    }
    // Zero means the program handled SIGTERM and left in order; a process killed by the signal
    // would not report a normal exit.
    EXPECT_EQ(service.finish(SIGTERM), 0);
    EXPECT_TRUE(std::filesystem::exists(data / "world.sqlite"));
    std::filesystem::remove_all(data);
}

// Started under a soft limit of 1,024 open descriptors, the service raises it to the hard one:
// every connection waiting for its request holds a descriptor.
TEST(LocalServiceProgramTest, ItRaisesItsDescriptorLimitToTheHardOne) {
    // An empty path means the tool was not found, and the test is then skipped, not failed.
    const std::string prlimit = testsupport::systemProgram("prlimit");
    if (prlimit.empty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    auto data = testsupport::makeTemporaryFolder("localservice-program");
    // The pair is soft:hard, so the service begins at 1024 with 4096 as the most it can raise
    // itself to. prlimit replaces itself with the command it is given, so service.pid() is the
    // service's own process and its limits can be read under /proc.
    ChildProcess service =
        ChildProcess::spawn({prlimit, "--nofile=1024:4096", "--", LOCALSERVICE_PROGRAM, "--data",
                             data.string(), "--port", "0"});
    std::string transcript;
    ASSERT_TRUE(service.waitForLine("listening on http://127.0.0.1:", &transcript)) << transcript;
    // Read only after the listening line: earlier the soft limit could still be the 1024 it was
    // started with.
    std::ifstream limits("/proc/" + std::to_string(service.pid()) + "/limits");
    std::string line, descriptors;
    while (std::getline(limits, line)) {
        if (line.rfind("Max open files", 0) == 0)
            descriptors = line;
    }
    // What follows the label is columns padded with spaces, the soft limit and then the hard one;
    // reading with >> skips the padding.
    std::istringstream fields(descriptors.substr(std::string("Max open files").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    EXPECT_EQ(soft, "4096") << descriptors;
    EXPECT_EQ(hard, "4096") << descriptors;
    EXPECT_EQ(service.finish(SIGTERM), 0);
    std::filesystem::remove_all(data);
}

// A first start seeds the world to try, once; --empty leaves an empty folder empty.
TEST(LocalServiceProgramTest, AFirstStartSeedsTheWorldUnlessAskedForAnEmptyOne) {
    // One whole run on the folder: start, count the posts that a reader without an account is
    // shown, stop. It returns a value, which the ASSERT macros do not allow, so a failed start is
    // recorded with ADD_FAILURE and counted as 0.
    auto newestPosts = [](const std::filesystem::path& data, bool empty) -> std::size_t {
        std::vector<std::string> arguments{LOCALSERVICE_PROGRAM, "--data", data.string()};
        if (empty)
            arguments.push_back("--empty");
        // No port is given here, so the client relies on the one printed in the transcript.
        ChildProcess service = ChildProcess::spawn(arguments);
        std::string transcript;
        if (!service.waitForLine("listening on http://127.0.0.1:", &transcript)) {
            ADD_FAILURE() << transcript;
            return 0;
        }
        std::size_t count = 0;
        {
            localservicetest::Client client(std::stoi(transcript.substr(transcript.rfind(':') + 1)),
                                            ownerKeyIn(data));
            count = client.get("/trends/getNewPosts/v2r/0").json["newPosts"].size();
        }
        EXPECT_EQ(service.finish(SIGTERM), 0);
        return count;
    };
    auto seeded = testsupport::makeTemporaryFolder("localservice-seeded");
    auto empty = testsupport::makeTemporaryFolder("localservice-empty");
    const std::size_t posts = newestPosts(seeded, false);
    EXPECT_GT(posts, 0u);
    // The same folder started again has to show as many posts as before.
    EXPECT_EQ(newestPosts(seeded, false), posts);
    EXPECT_EQ(newestPosts(empty, true), 0u);
    // This start is without --empty, yet the folder was already started once, so it no longer
    // counts as a first start and nothing is seeded.
    EXPECT_EQ(newestPosts(empty, false), 0u);
    std::filesystem::remove_all(seeded);
    std::filesystem::remove_all(empty);
}

TEST(LocalServiceProgramTest, RoutesListsTheEndpoints) {
    auto routes = ChildProcess::run({LOCALSERVICE_PROGRAM, "--routes"});
    ASSERT_TRUE(routes);
    // A sample of the table, not all of it: each entry is searched for as method, space and path,
    // with the path's parameters written as :name.
    for (const char* route : {"POST /timelines/post/v2", "GET /timelines/feeds/v2/:token/:last",
                              "POST /apptoken/renew/v1", "GET /lirvane-filters/newFilters_v7.json",
                              "GET /mentions/get/v1/:token/:comment/:query"})
        EXPECT_NE(routes->find(route), std::string::npos) << route;
}

}  // namespace
