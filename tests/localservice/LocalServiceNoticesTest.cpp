// The local world's official notices: keyed like the application's other keyed requests,
// 20 a page, newest first.

#include <fstream>

#include <gtest/gtest.h>

#include "LocalService.h"
#include "LocalServiceTestSupport.h"
#include "NoticeEndpoints.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

class LocalServiceNoticesTest : public ::testing::Test {
  protected:
    void SetUp() override { directory_ = testsupport::makeTemporaryFolder("localservice"); }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // Writes the English list with the highest sortKey first, from count down to 1.
    void publish(int count) {
        Json list = Json::array();
        for (int i = count; i >= 1; --i)
            list.push_back({{"sortKey", i},
                            {"title", "Notice " + std::to_string(i)},
                            {"timestamp", "2026-01-01 09:00:00.000"},
                            {"content", "<p>Notice.</p>"}});
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a service reads it.
        std::ofstream(directory_ / "notices.json") << Json{{"en", list}}.dump();
    }

    std::filesystem::path directory_;
};

TEST_F(LocalServiceNoticesTest, AKeyIsNeededAndPagesComeTwentyAtATime) {
    publish(45);
    Harness world(directory_);
    Answer refused = world.get("/notices/get/v1/en/0");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.errorCode(), "err.401");
    // An empty key counts as no key.
    EXPECT_EQ(world.get("/notices/get/v1/en/0", {{"API-KEY", ""}}).status, 401);

    const httplib::Headers keyed{{"API-KEY", "any-key"}};
    struct Case {
        int page;
        std::size_t size;
        std::int64_t firstKey;
    };
    // Page p starts at key 45 - 20p, so the pages start at 45, 25 and 5, and the third holds the
    // last five. Page 3 lies past the end: it still succeeds, is empty and reports the full count
    // of 45.
    for (const Case& c : {Case{0, 20, 45}, Case{1, 20, 25}, Case{2, 5, 5}, Case{3, 0, 0}}) {
        SCOPED_TRACE(c.page);
        Answer answer = world.get("/notices/get/v1/en/" + std::to_string(c.page), keyed);
        ASSERT_TRUE(answer.ok());
        EXPECT_EQ(foundation::json::integer(answer.json, "count"), 45);
        const Json& notices = answer.json["notices"];
        ASSERT_EQ(notices.size(), c.size);
        if (c.size > 0) {
            EXPECT_EQ(foundation::json::integer(notices[0], "sortKey"), c.firstKey);
        }
    }
}

TEST_F(LocalServiceNoticesTest, AServiceGivenTheKeyTakesOnlyThatKey) {
    // The first argument is the key sent, null if there was none; the second is the key the
    // service was given. With none given, any key passes except a missing or empty one.
    EXPECT_FALSE(localservice::NoticeEndpoints::acceptsKey(nullptr, ""));
    const std::string empty;
    EXPECT_FALSE(localservice::NoticeEndpoints::acceptsKey(&empty, ""));
    const std::string right = "s3cret", wrong = "guess";
    EXPECT_TRUE(localservice::NoticeEndpoints::acceptsKey(&wrong, ""));
    EXPECT_FALSE(localservice::NoticeEndpoints::acceptsKey(&wrong, right));
    EXPECT_TRUE(localservice::NoticeEndpoints::acceptsKey(&right, right));

    localservice::LocalService::Options options;
    options.dataDirectory = directory_;
    options.apiKey = right;
    localservice::LocalService service(options);
    // Both requests below carry the owner key, so the API key alone decides between 401 and 200.
    const std::string owner = service.world().standIn().ownerKey();
    EXPECT_EQ(
        service
            .handle("GET", "/notices/get/v1/en/0", {{"API-KEY", wrong}, {"X-Owner-Key", owner}}, "")
            .status,
        401);
    // The header names are in lower case here, so they have to be matched whatever their case.
    auto answer = service.handle("GET", "/notices/get/v1/en/0",
                                 {{"api-key", right}, {"x-owner-key", owner}}, "");
    EXPECT_EQ(answer.status, 200);
    // Without published notices the world has its own two.
    auto parsed = foundation::json::parse(answer.body);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(foundation::json::integer(*parsed, "count"), 2);
}

TEST_F(LocalServiceNoticesTest, TheBuiltInNoticesLinkToAHowToPageOfTheSite) {
    Harness world(directory_);
    Answer answer = world.get("/notices/get/v1/en/0", {{"API-KEY", "any-key"}});
    ASSERT_TRUE(answer.ok());
    // The notices were asked for in English, and the link carries that locale on to the page.
    const std::string link = world.service->baseURL() + "/howto/filters.html?locale=en";
    // One notice with the link is enough; which of them has it does not matter.
    bool linked = false;
    for (const auto& notice : answer.json["notices"])
        linked =
            linked || foundation::json::string(notice, "content").find(link) != std::string::npos;
    EXPECT_TRUE(linked);
    Answer page = world.get("/howto/filters.html?locale=en");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("New filters"), std::string::npos);
    // A page name the site does not have is answered with 404, not with some default page.
    EXPECT_EQ(world.get("/howto/other.html").status, 404);
}

}  // namespace
