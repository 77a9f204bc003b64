#include "app/shell/LRVStartUpConnections.h"

#include <memory>

#include <gtest/gtest.h>

#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/service/APIManager.h"
#include "app/service/HTTPAPIClient.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/FakeAPIClient.h"
#include "support/TestFixture.h"

namespace {

class LRVStartUpConnectionsTest : public testsupport::Fixture {
  protected:
    static void postSettings(int alerts) {
        Json list = Json::array();
        Json celebrities = Json::array();
        for (int i = 0; i < alerts; ++i) {
            LIRVANE_GCC12_STRING_BOUNDS_BEGIN
            list.push_back({{"alertId", "a" + std::to_string(i)}});
            LIRVANE_GCC12_STRING_BOUNDS_END
            celebrities.push_back({{"displayName", i}, {"newsType", "1"}});
        }
        foundation::NotificationCenter::defaultCenter().post(
            LRVApplicationMetadata::kDidLoadSettingsNotification, nullptr,
            Json{{"alerts", {{"popularsAlerts", list}}}, {"romNoticeCelebrities", celebrities}});
    }
};

TEST_F(LRVStartUpConnectionsTest, LoadedSettingsReachTheFeaturesOnlyWhileJoined) {
    auto connections = std::make_unique<LRVStartUpConnections>();
    postSettings(2);
    ASSERT_TRUE(LRVPopularsAlertManager::popularsAlerts());
    EXPECT_EQ(LRVPopularsAlertManager::popularsAlerts()->size(), 2u);
    ASSERT_TRUE(LRVRomNoticeCelebrityManager::romNoticeCelebrities());
    EXPECT_EQ(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->size(), 2u);

    connections.reset();
    postSettings(1);
    EXPECT_EQ(LRVPopularsAlertManager::popularsAlerts()->size(), 2u);
    EXPECT_EQ(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->size(), 2u);
}

TEST_F(LRVStartUpConnectionsTest, TheServiceClientThatSpeaksHTTPIsInstalledForGood) {
    testsupport::FakeAPIClient::install();
    auto connections = std::make_unique<LRVStartUpConnections>();
    EXPECT_TRUE(std::dynamic_pointer_cast<HTTPAPIClient>(APIManager::client()));
    connections.reset();
    EXPECT_TRUE(std::dynamic_pointer_cast<HTTPAPIClient>(APIManager::client()));
}

}  // namespace
