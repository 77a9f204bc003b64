/*
 * Checks how celebrity notices get from settings JSON into typed records, then into an archive
 * file and back out through the manager's static functions. The tests hand settings to
 * makeRomNoticeCelebrities, whose result tells whether they carried a usable list, and read the
 * outcome with romNoticeCelebrities. Storing a list also starts image downloads on a shared queue,
 * so the tests that give image URLs drain that queue before they end. The last test covers the
 * follower notification list, which has a file of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/LRVRomNoticeCelebrity.h"
#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/news/Notification.h"
#include "app/service/ImageCacheManager.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

class LRVRomNoticeCelebrityManagerTest : public testsupport::Fixture {};

TEST_F(LRVRomNoticeCelebrityManagerTest, NewsTypes) {
    // The type may arrive as a number or as numeric text, so "1" reads as 1. Numbers outside the
    // known types (3, 7, -1) and values that are no number at all read as 0 instead of failing.
    const std::pair<Json, unsigned> cases[] = {
        {2, 2}, {"1", 1}, {3, 0}, {7, 0}, {-1, 0}, {"abc", 0}, {nullptr, 0}, {Json::array(), 0},
    };
    for (const auto& [value, type] : cases) {
        Json parameters = {{"newsType", value}};
        EXPECT_EQ(LRVRomNoticeCelebrity::initWithParameters(parameters)->newsType(), type) << value;
    }
    // Text fields are converted one by one: the number 123 becomes the text "123", while an array
    // cannot become a URL and leaves that field absent without spoiling the others.
    auto record = LRVRomNoticeCelebrity::initWithParameters(
        {{"displayName", 123}, {"userImageURL", Json::array()}, {"postImageURL", "p"}});
    EXPECT_EQ(record->displayName(), "123");
    EXPECT_FALSE(record->userImageURL());
    EXPECT_EQ(record->postImageURL(), "p");
}

TEST_F(LRVRomNoticeCelebrityManagerTest, ListIsReplacedOnlyBySettingsThatCarryOne) {
    // The bare string between the two objects is dropped, so three entries give two records.
    Json settings = {{"romNoticeCelebrities",
                      {{{"displayName", "A"}, {"newsType", 1}}, "skip", {{"displayName", "B"}}}}};
    // Before the first store there is no list at all, which differs from the stored but empty list
    // at the end of this test.
    EXPECT_FALSE(LRVRomNoticeCelebrityManager::romNoticeCelebrities());
    EXPECT_TRUE(LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(settings));
    auto stored = LRVRomNoticeCelebrityManager::romNoticeCelebrities();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0]->displayName(), "A");
    EXPECT_EQ((*stored)[0]->newsType(), 1u);
    // Settings without the key must leave the two stored records alone; an empty array, in
    // contrast, counts as a list and replaces them.
    EXPECT_FALSE(LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(Json::object()));
    EXPECT_EQ(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->size(), 2u);
    EXPECT_TRUE(LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(
        {{"romNoticeCelebrities", Json::array()}}));
    EXPECT_TRUE(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->empty());
}

TEST_F(LRVRomNoticeCelebrityManagerTest, PreloadSkipsMissingURLs) {
    testsupport::StandInService service;
    // The 404 is enough here, because only the request matters and not the image.
    service.route("GET", "/*", CannedResponse::text("x", "text/plain", 404));
    Json settings = {{"romNoticeCelebrities", {{{"postImageURL", service.url("/photo.jpg")}}}}};
    // The very first list is prefetched too: the prefetch reads the list just stored.
    LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(settings);
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    EXPECT_EQ(service.lastRequest()->path, "/photo.jpg");
    // The queue belongs to a shared instance that outlives this test, so the download has to end
    // before the local service goes away.
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
}

TEST_F(LRVRomNoticeCelebrityManagerTest, AnUnreadableArchiveIsDeletedAndReadsAsNothing) {
    auto path = LRVRomNoticeCelebrityManager::directoryPath() / "rom_notice_celebrities.dat";
    std::ofstream(path) << "not an archive";
    EXPECT_FALSE(LRVRomNoticeCelebrityManager::romNoticeCelebrities());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Settings whose list is not a list store nothing.
    EXPECT_FALSE(LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(
        {{"romNoticeCelebrities", {{"displayName", "A"}}}}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LRVRomNoticeCelebrityManagerTest, RecordsSurviveTheArchive) {
    Json settings = {{"romNoticeCelebrities",
                      {{{"displayName", "Hana"},
                        {"userImageURL", "http://127.0.0.1:9/u.png"},
                        {"postImageURL", "http://127.0.0.1:9/p.jpg"},
                        {"newsType", 2}},
                       {{"newsType", 1}}}}};
    ASSERT_TRUE(LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(settings));
    auto stored = LRVRomNoticeCelebrityManager::romNoticeCelebrities();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0]->displayName(), "Hana");
    EXPECT_EQ((*stored)[0]->userImageURL(), "http://127.0.0.1:9/u.png");
    EXPECT_EQ((*stored)[0]->postImageURL(), "http://127.0.0.1:9/p.jpg");
    EXPECT_EQ((*stored)[0]->newsType(), 2u);
    // A field missing from the settings is still absent after the round trip and does not turn
    // into empty text.
    EXPECT_FALSE((*stored)[1]->displayName());
    EXPECT_EQ((*stored)[1]->newsType(), 1u);
    // The downloads themselves are of no interest here; cancelling first keeps the wait short.
    ImageCacheManager::sharedInstance().downloadQueue().cancelAllOperations();
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
}

TEST_F(LRVRomNoticeCelebrityManagerTest, FollowerNotificationsAreAPerMemberList) {
    auto& manager = FollowerNotificationManager::sharedManager();
    EXPECT_TRUE(manager.notifications().empty());
    // notifications() hands out the manager's own list by reference, so this push is what
    // saveArchive() writes.
    manager.notifications().push_back(Notification::initWithDictionary(Json{{"action", 0}}));
    EXPECT_TRUE(manager.saveArchive());
    EXPECT_EQ(manager.filePath()->filename(), "follow_notifications.dat");
    // Dropping the data held in memory makes the next call read the file, which proves that the
    // entry was really saved.
    manager.setManagedData(nullptr);
    EXPECT_EQ(manager.notifications().size(), 1u);
}

}  // namespace
