#include "app/timeline/TimelineDataManager.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/Post.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/TestFixture.h"

namespace {

class TimelineDataManagerTest : public testsupport::Fixture {};

TEST_F(TimelineDataManagerTest, ArchivedPostsAreReadBackAndAnythingElseStartsEmpty) {
    auto& timeline = TimelineDataManager::sharedManager();
    EXPECT_EQ(timeline.filePath()->filename(), "timeline.dat");
    timeline.timeLineItems().push_back(Post::initWithDictionary(Json{{"identifier", 7}}));
    ASSERT_TRUE(timeline.saveArchive());
    timeline.setManagedData(nullptr);
    ASSERT_EQ(timeline.timeLineItems().size(), 1u);
    EXPECT_EQ(timeline.timeLineItems()[0]->identifier(), std::optional<std::int64_t>(7));

    ASSERT_TRUE(foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue("text"),
                                                             *timeline.filePath()));
    timeline.setManagedData(nullptr);
    EXPECT_TRUE(timeline.timeLineItems().empty());
}

}  // namespace
