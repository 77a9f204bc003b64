/*
 * These tests check how remote alerts are read from the settings, archived, and handed out one at
 * a time. An alert goes through makePopularAlerts into an archive, and currentPopularAlert then
 * picks from that archive by date window, lowest app version and the identifiers already shown.
 * Those identifiers are kept in the user defaults, apart from the archive, so they outlast a new
 * list. Tests that try several alerts in a row must therefore give each case its own identifier.
 * The last test covers the choice of message by language without using the archive.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/service/ImageCacheManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "app/timeline/LRVRemoteAlertMessage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class LRVPopularsAlertManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    // Wraps the list in the nesting the manager reads: alerts, then popularsAlerts.
    Json settingsWith(const Json& alerts) { return Json{{"alerts", {{"popularsAlerts", alerts}}}}; }

    // Read while the fixture is constructed, before a test can change the path. The main bundle is
    // shared by the process, so TearDown has to put it back or later tests would see the sandbox
    // version.
    std::filesystem::path originalResources = foundation::Bundle::main().resourcePath();
    void TearDown() override {
        foundation::Bundle::main().setResourcePath(originalResources);
        testsupport::Fixture::TearDown();
    }
    void setAppVersion(const std::string& version) {
        auto folder = sandbox() / "bundle";
        std::filesystem::create_directories(folder);
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before the bundle is pointed at the folder.
        std::ofstream(folder / "Info.json") << Json{{"CFBundleShortVersionString", version}}.dump();
        foundation::Bundle::main().setResourcePath(folder);
    }
    // The device's local time `seconds` from now, as alerts write it.
    static std::string localTime(double seconds) {
        // The time zone is set to the device's because alert dates carry no zone. The format stops
        // at whole seconds, so one second is the smallest step a case can use.
        auto formatter = foundation::DateFormatter::gregorian();
        formatter.setTimeZone(foundation::TimeZone::current());
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        return formatter.stringFromDate(foundation::Clock::current().now() + seconds);
    }
    // The identifier of the alert handed out now ("" for none).
    static std::string current() {
        // Asking has a side effect: an alert handed out counts as shown, and a second call moves
        // on to the next one. An alert without an identifier would read as "?", which keeps it
        // apart from no alert at all.
        auto alert = LRVPopularsAlertManager::currentPopularAlert();
        return alert ? alert->alertId().value_or("?") : "";
    }
};

TEST_F(LRVPopularsAlertManagerTest, AlertsAreReadFromTheSettingsAndStored) {
    // Mixes good and bad entries on purpose. Of the three alerts the string is dropped, while the
    // object with a null identifier is kept, which gives two. Of the four messages null and "x"
    // are dropped, which gives two again. The unreadable end date becomes a missing date and the
    // alert survives.
    Json alerts = Json::array({{{"alertId", "a1"},
                                {"startDate", "2026-01-01 09:00:00"},
                                {"endDate", "bad date"},
                                {"fromVer", "1.2"},
                                {"imageurl", service.url("/a1.png")},
                                {"messages",
                                 {{{"locale", "ja"}, {"title", "T"}, {"message", "M"}},
                                  nullptr,
                                  "x",
                                  {{"locale", "en"}}}}},
                               "not an alert",
                               {{"alertId", nullptr}}});
    EXPECT_FALSE(LRVPopularsAlertManager::popularsAlerts());
    EXPECT_TRUE(LRVPopularsAlertManager::makePopularAlerts(settingsWith(alerts)));
    auto stored = LRVPopularsAlertManager::popularsAlerts();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    const auto& first = *(*stored)[0];
    EXPECT_EQ(first.alertId(), "a1");
    EXPECT_TRUE(first.startDate());
    EXPECT_FALSE(first.endDate());
    EXPECT_EQ(first.fromVer(), "1.2");
    ASSERT_EQ(first.messages().size(), 2u);
    EXPECT_EQ(first.messages()[0]->title(), "T");
    EXPECT_FALSE(first.messages()[1]->title());
    EXPECT_FALSE((*stored)[1]->alertId());
    EXPECT_TRUE((*stored)[1]->messages().empty());
}

TEST_F(LRVPopularsAlertManagerTest, ImagesOfThePreviouslyStoredListArePreloaded) {
    // A 404 is enough here, since the test looks at which image is requested and not at the
    // picture.
    service.route("GET", "/*", CannedResponse::text("x", "text/plain", 404));
    Json alerts = Json::array({{{"alertId", "a1"}, {"imageurl", service.url("/a1.png")}}});
    LRVPopularsAlertManager::makePopularAlerts(settingsWith(alerts));
    runUntilQuiet();
    EXPECT_EQ(service.requestCount(), 0u) << "nothing stored before the first settings";
    // These settings hold no alerts, so the request for a1.png can come only from the list stored
    // by the first call. Preloading works on the list that was there before the new one replaces
    // it.
    LRVPopularsAlertManager::makePopularAlerts(Json::object());
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    EXPECT_EQ(service.lastRequest()->path, "/a1.png");
    // Settings without alerts store an empty list.
    EXPECT_TRUE(LRVPopularsAlertManager::popularsAlerts()->empty());
    // Lets the image operation finish before the fixture and its server are torn down.
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
}

TEST_F(LRVPopularsAlertManagerTest, UnreadableArchiveReadsAsNoAlerts) {
    auto path = LRVPopularsAlertManager::directoryPath() / "alerts.dat";
    ASSERT_TRUE(foundation::FileManager::writeToFile(std::string_view("junk"), path, true));
    EXPECT_FALSE(LRVPopularsAlertManager::popularsAlerts());
    // Reading has a side effect: an archive that can't be decoded is deleted, so the next read
    // starts with no file.
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(path));
}

TEST_F(LRVPopularsAlertManagerTest, TheWindowIncludesItsBoundsInDeviceTime) {
    // Both ends belong to the window: a start or an end equal to now still counts, and one second
    // beyond either doesn't. A missing or unreadable date leaves that side open, which is why "bad
    // dates" is current.
    struct Case {
        const char* name;
        Json start;
        Json end;
        bool current;
    } cases[] = {
        {"open", nullptr, nullptr, true},
        {"started", localTime(-60), nullptr, true},
        {"starts now", localTime(0), nullptr, true},
        {"not yet", localTime(1), nullptr, false},
        {"ends now", nullptr, localTime(0), true},
        {"ended", nullptr, localTime(-1), false},
        {"inside", localTime(-5), localTime(5), true},
        {"bad dates", "soon", "2026/01/01", true},
    };
    for (const auto& c : cases) {
        // The case name serves as the identifier, so an alert shown for one case can't suppress
        // the next.
        LRVPopularsAlertManager::makePopularAlerts(settingsWith(
            Json::array({{{"alertId", c.name}, {"startDate", c.start}, {"endDate", c.end}}})));
        EXPECT_EQ(current(), c.current ? c.name : "") << c.name;
    }
}

TEST_F(LRVPopularsAlertManagerTest, TheLowestVersionComparesPartByPart) {
    // Parts compare as numbers, so 2.10 is above 2.9 because 10 is above 9. When one version runs
    // out of parts the longer one is higher: 3 is met by 3.0, but 3.0 is not met by 3.
    struct Case {
        const char* fromVer;
        const char* app;
        bool current;
    } cases[] = {
        {"2.10", "2.9", false}, {"2.9", "2.10", true},    {"3", "3.0", true},
        {"3.0", "3", false},    {"1.0.0", "1.0.0", true}, {"1.0.1", "1.0.0", false},
    };
    // Gives the cases the identifiers v0 to v5, since an identifier already shown would not be
    // handed out again.
    int n = 0;
    for (const auto& c : cases) {
        setAppVersion(c.app);
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        const std::string id = "v" + std::to_string(n++);
        LIRVANE_GCC12_STRING_BOUNDS_END
        LRVPopularsAlertManager::makePopularAlerts(
            settingsWith(Json::array({{{"alertId", id}, {"fromVer", c.fromVer}}})));
        EXPECT_EQ(current(), c.current ? id : "") << c.fromVer << " on " << c.app;
    }
}

TEST_F(LRVPopularsAlertManagerTest, EachAlertIsHandedOutOnceInTheServersOrder) {
    Json alerts = Json::array({{{"alertId", "A"}}, {{"alertId", "B"}}, {{"imageurl", "x"}}});
    LRVPopularsAlertManager::makePopularAlerts(settingsWith(alerts));
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(current(), "B");
    EXPECT_EQ(current(), "") << "an alert without an identifier is never handed out";
    // Sent again with new dates, a shown alert stays shown.
    LRVPopularsAlertManager::makePopularAlerts(
        settingsWith(Json::array({{{"alertId", "A"}, {"endDate", localTime(3600)}}})));
    EXPECT_EQ(current(), "");
    // The record holds A once, although A was sent twice, and keeps B, although the newest list no
    // longer has it.
    EXPECT_EQ(*foundation::UserDefaults::standard().arrayForKey(
                  LRVPopularsAlertManager::kCheckIdentifiersKey),
              Json::array({"A", "B"}));
}

TEST_F(LRVPopularsAlertManagerTest, NoArchiveNoAlertAndNothingRecorded) {
    EXPECT_EQ(current(), "");
    // Asking without an archive must not even create an empty list under the key.
    EXPECT_FALSE(foundation::UserDefaults::standard().arrayForKey(
        LRVPopularsAlertManager::kCheckIdentifiersKey));
}

TEST_F(LRVPopularsAlertManagerTest, TheMessageIsTheOneOfTheFirstLanguageExactly) {
    auto alert = LRVRemoteAlert::initWithDictionary(
        {{"alertId", "m"},
         {"messages",
          {{{"locale", "en"}, {"title", "Hello"}},
           {{"locale", "ja-JP"}, {"title", "日本"}},
           {{"locale", "' or 1=1 or '"}, {"title", "injected"}}}}});
    // The locale must equal the first preferred language as a whole. With ja before en the result
    // is empty, as there is no fall back to the second language, and neither en-GB nor ja is
    // shortened or extended to find a match. Quotes in a locale are compared as ordinary text.
    struct Case {
        Json languages;
        const char* title;
    } cases[] = {
        {Json::array({"en", "ja"}), "Hello"}, {Json::array({"ja", "en"}), ""},
        {Json::array({"ja-JP"}), "日本"},     {Json::array({"' or 1=1 or '"}), "injected"},
        {Json::array({"en-GB"}), ""},
    };
    for (const auto& c : cases) {
        foundation::Config::shared().set("languages", c.languages);
        auto message = alert->messageForLocale();
        // A missing message and a message without a title both read as "" here.
        EXPECT_EQ(message ? message->title().value_or("") : "", c.title) << c.languages.dump();
    }
}

}  // namespace
