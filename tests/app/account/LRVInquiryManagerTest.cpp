#include "app/account/LRVInquiryManager.h"

#include "app/account/AccountPorts.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/account/LRVInquiry.h"
#include "app/account/LRVSupportMail.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/support/LRVDeviceHelper.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPClient.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Endpoint = testsupport::StandInService::Endpoint;

const char* kPath = "/storage/lirvane-settings/JSON/ios/inquiry.json";

// Mixes good and bad parts on purpose. The English list has a text between two objects, and
// "Second" has no details: the text must be skipped and "Second" kept. "xx" holds no list, so that
// language must not appear at all.
Json file(const std::string& enCategory, const std::string& frCategory = "Compte") {
    return {{"inquiryFormats",
             {{"en", Json::array({Json{{"category", enCategory}, {"details", Json::array({"a"})}},
                                  "not an entry", Json{{"category", "Second"}}})},
              {"fr", Json::array({Json{{"category", frCategory}}})},
              {"xx", "not a list"}}}};
}

std::vector<std::string> categories(const std::vector<std::shared_ptr<LRVInquiry>>& list) {
    std::vector<std::string> names;
    // A missing category shows as "?", so it stays visible in a comparison instead of shortening
    // the list.
    for (const auto& inquiry : list)
        names.push_back(inquiry->category().value_or("?"));
    return names;
}

class LRVInquiryManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        foundation::Config::shared().set("languages", Json::array({"en"}));
    }
    std::shared_ptr<LRVInquiryManager> manager() { return std::make_shared<LRVInquiryManager>(); }
    // Downloads and waits for the answer; true on success.
    bool reload(LRVInquiryManager& m) {
        bool done = false, ok = false;
        // Either callback sets `done`, but only success sets `ok`, so a failure ends the wait too
        // and gives false.
        m.reloadInquiriesWithCompletion([&] { done = ok = true; },
                                        [&](const foundation::Error&) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return ok;
    }
};

TEST_F(LRVInquiryManagerTest, WithNothingDownloadedTheResourceServesTheUsersLanguage) {
    foundation::Config::shared().set("languages", Json::array({"ja", "en"}));
    auto m = manager();
    auto list = m->inquiriesForCurrentLocale();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0]->category(), std::optional<std::string>("アプリの使い方"));
    // The same manager is asked again: the language is looked up at each call, not fixed when the
    // manager is made.
    foundation::Config::shared().set("languages", Json::array({"de"}));
    EXPECT_EQ(m->inquiriesForCurrentLocale()[0]->category(),
              std::optional<std::string>("How to use the app"))
        << "a language the file lacks gives English";
}

TEST_F(LRVInquiryManagerTest, ADownloadReplacesTheListAndItsArchiveServesANewManagerOffline) {
    service.route("GET", kPath, CannedResponse::json(file("Downloaded")));
    auto m = manager();
    EXPECT_EQ(m->HTTPClient()->baseURL(),
              service.baseURL(Endpoint::Storage) + "/lirvane-settings/JSON/ios/inquiry.json/")
        << "the client's base is the file (the client ends a base with a slash)";
    ASSERT_TRUE(reload(*m));
    EXPECT_EQ(categories(m->inquiriesForCurrentLocale()),
              (std::vector<std::string>{"Downloaded", "Second"}))
        << "entries that give no object are skipped, the order kept";
    // "xx" came with a text in place of a list and gets no entry, not even an empty one.
    EXPECT_EQ(m->inquiries().count("xx"), 0u);
    auto request = service.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_TRUE(std::filesystem::exists(foundation::Sandbox::caches() / "inquiry" / "inquiry.dat"));

    // With the service stopped, the new manager can have "Downloaded" only from the archive.
    service.stop();
    auto offline = manager();
    EXPECT_EQ(categories(offline->inquiriesForCurrentLocale()),
              (std::vector<std::string>{"Downloaded", "Second"}));
    EXPECT_FALSE(reload(*offline));
    EXPECT_EQ(categories(offline->inquiriesForCurrentLocale())[0], "Downloaded")
        << "a failed download leaves the list";
}

TEST_F(LRVInquiryManagerTest, FilesAndArchivesOfTheWrongShapeFallBackToTheNextSource) {
    service.route("GET", kPath, CannedResponse::json(Json{{"something", "else"}}));
    auto m = manager();
    // The download counts as a success although the file has the wrong shape, so success alone
    // does not mean there is a new list; the categories still come from the resource.
    EXPECT_TRUE(reload(*m));
    EXPECT_EQ(categories(m->inquiriesForCurrentLocale())[0], "How to use the app");
    EXPECT_FALSE(std::filesystem::exists(foundation::Sandbox::caches() / "inquiry" / "inquiry.dat"))
        << "nothing of that shape is archived";

    auto archive = foundation::Sandbox::caches() / "inquiry" / "inquiry.dat";
    // Nothing has been archived in this test, so the folder may not exist yet, and the stream
    // below would not create it.
    std::filesystem::create_directories(archive.parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // new manager looks for an archive.
    std::ofstream(archive) << "not an archive";
    EXPECT_EQ(categories(manager()->inquiriesForCurrentLocale())[0], "How to use the app");

    EXPECT_TRUE(LRVInquiryManager::inquiriesFromJson(Json::array({1})).empty());
    EXPECT_TRUE(LRVInquiryManager::inquiriesFromJson(Json{{"inquiryFormats", 3}}).empty());
}

TEST_F(LRVInquiryManagerTest, AnAnswerAfterTheManagerHasGoneIsDropped) {
    service.route("GET", kPath, CannedResponse::json(file("Late")));
    bool called = false;
    {
        // This pointer is the test's only one, so the manager goes at the end of the block while
        // its request is still out.
        auto m = manager();
        m->reloadInquiriesWithCompletion([&] { called = true; }, nullptr);
    }
    // A second manager's download, asked for after the first, tells when the answers are in.
    auto witness = manager();
    EXPECT_TRUE(reload(*witness));
    // The two requests run side by side: the first may reach the service after the second.
    EXPECT_TRUE(runUntil([&] { return service.requestCount() == 2u; }));
    // Both requests have reached the service; this runs what their answers have queued, so a
    // callback that was wrongly kept would show before the check.
    foundation::RunLoop::main().runPending();
    EXPECT_FALSE(called);
}

TEST_F(LRVInquiryManagerTest, TheMailBodyIsTheFilledFormatThenTheDeviceLinesThenTheAccount) {
    // This machine name must come out as "iPhone 5S" in the body, the readable name checked at the
    // end.
    foundation::Config::shared().set("device.machine", "iPhone6,1");
    accounttest::becomeMember(42);
    std::string body = LRVInquiryManager::mailBodyForInquiryCategory(
        "Problems", "The app stops", LRVSupportMail::bodyAbout(AccountPortAdapters::make()));
    std::string format =
        "Category: Problems\nDetail: The app stops\n\nPlease write your inquiry here.\n\n";
    // An ASSERT, because the offsets below are counted from the end of this text.
    ASSERT_EQ(body.substr(0, format.size()), format);
    std::string device = LRVDeviceHelper::sharedHelper().mailDefaultBody();
    EXPECT_EQ(body.substr(format.size(), device.size()), device);
    // A single space comes straight after the device lines, where the part about the account
    // begins.
    EXPECT_EQ(body[format.size() + device.size()], ' ');
    EXPECT_NE(body.find("iPhone 5S"), std::string::npos);
}

}  // namespace
