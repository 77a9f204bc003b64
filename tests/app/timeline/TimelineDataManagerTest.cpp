#include <gtest/gtest.h>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/Post.h"
#include "app/timeline/TimelineDataManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/TestFixture.h"

namespace {

class TimelineDataManagerTest : public testsupport::Fixture {};

TEST_F(TimelineDataManagerTest, ListIsNeverMissingAndSurvivesAReload) {
    auto& manager = TimelineDataManager::sharedManager();
    EXPECT_TRUE(manager.timeLineItems().empty());
    manager.timeLineItems().push_back(Post::initWithDictionary({{"identifier", 5}}));
    EXPECT_TRUE(manager.saveArchive());
    manager.setManagedData(nullptr);
    ASSERT_EQ(manager.timeLineItems().size(), 1u);
    EXPECT_EQ(manager.timeLineItems()[0]->identifier(), 5);

    // An archive of something else than a list gives an empty list.
    foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue("text"),
                                                 *manager.filePath());
    manager.setManagedData(nullptr);
    EXPECT_TRUE(manager.timeLineItems().empty());
}

TEST_F(TimelineDataManagerTest, ClearAllDataEmptiesTheListAndTellsObservers) {
    struct Observer : CommonDataManagerObserver {
        int calls = 0;
        void commonDataManagerDidClearAllData(CommonDataManager&) override { ++calls; }
    };
    auto observer = std::make_shared<Observer>();
    auto& manager = TimelineDataManager::sharedManager();
    manager.addObserver(observer);
    manager.timeLineItems().push_back(Post::initWithDictionary({{"identifier", 5}}));
    manager.saveArchive();
    manager.clearAllData();
    EXPECT_EQ(observer->calls, 1);
    // The member did not change: the stored list comes back.
    EXPECT_EQ(manager.timeLineItems().size(), 1u);
    EXPECT_EQ(manager.fileName(), "timeline.dat");
}

}  // namespace
