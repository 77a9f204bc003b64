/*
 * Checks that the follower notification list survives a round trip through its archive file, and
 * that a file holding anything but a list is read as empty.
 */
#include "app/news/FollowerNotificationManager.h"

#include <gtest/gtest.h>

#include "app/news/Notification.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/TestFixture.h"

namespace {

class FollowerNotificationManagerTest : public testsupport::Fixture {};

TEST_F(FollowerNotificationManagerTest, ArchivedListIsReadBackAndAnythingElseStartsEmpty) {
    auto& news = FollowerNotificationManager::sharedManager();
    EXPECT_EQ(news.filePath()->filename(), "follow_notifications.dat");
    news.notifications().push_back(Notification::initWithDictionary(Json{{"action", 0}}));
    ASSERT_TRUE(news.saveArchive());
    // Dropping the data in memory makes the next notifications() call read the file; otherwise the
    // check would only see the entry added above.
    news.setManagedData(nullptr);
    ASSERT_EQ(news.notifications().size(), 1u);

    ASSERT_TRUE(foundation::KeyedArchiver::archiveRootObject(
        foundation::ArchiveValue(foundation::ArchiveValue::Dictionary{}), *news.filePath()));
    news.setManagedData(nullptr);
    EXPECT_TRUE(news.notifications().empty());
}

}  // namespace
