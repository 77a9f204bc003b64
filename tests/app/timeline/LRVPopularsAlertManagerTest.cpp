#include <gtest/gtest.h>

#include "app/service/ImageCacheManager.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "app/timeline/LRVRemoteAlertMessage.h"
#include "platform/foundation/FileManager.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class LRVPopularsAlertManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    Json settingsWith(const Json& alerts) { return Json{{"alerts", {{"popularsAlerts", alerts}}}}; }
};

TEST_F(LRVPopularsAlertManagerTest, AlertsAreReadFromTheSettingsAndStored) {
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
    service.route("GET", "/*", CannedResponse::text("x", "text/plain", 404));
    Json alerts = Json::array({{{"alertId", "a1"}, {"imageurl", service.url("/a1.png")}}});
    LRVPopularsAlertManager::makePopularAlerts(settingsWith(alerts));
    runUntil([] { return false; }, 0.05);
    EXPECT_EQ(service.requestCount(), 0u) << "nothing stored before the first settings";
    LRVPopularsAlertManager::makePopularAlerts(Json::object());
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    EXPECT_EQ(service.lastRequest()->path, "/a1.png");
    // Settings without alerts store an empty list.
    EXPECT_TRUE(LRVPopularsAlertManager::popularsAlerts()->empty());
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
}

TEST_F(LRVPopularsAlertManagerTest, UnreadableArchiveReadsAsNoAlerts) {
    auto path = LRVPopularsAlertManager::directoryPath() / "alerts.dat";
    ASSERT_TRUE(foundation::FileManager::writeToFile(std::string_view("junk"), path, true));
    EXPECT_FALSE(LRVPopularsAlertManager::popularsAlerts());
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(path));
}

}  // namespace
