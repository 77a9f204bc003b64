/*
 * Checks how a `Notification` is read from the service's dictionary and how it survives the keyed
 * archive. `fullItem()` supplies one item with every kind of value the reader has to cope with,
 * and both the reading and the archive test start from it. Between them, a smaller table covers
 * target posts that are missing or of the wrong type. The distinction between an absent list and
 * an empty one runs through all of it, and it has to hold in the archive too.
 */
#include "app/news/Notification.h"

#include <gtest/gtest.h>

#include "app/news/NotificationUser.h"
#include "app/service/CelebrityIncentive.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/TestFixture.h"

namespace {

class NotificationTest : public testsupport::Fixture {};

// Several values have the wrong type on purpose: a count and an identifier sent as text, a name
// sent as a number, a date with text behind it, a null incentive, and a bare 5 among the posts.
Json fullItem() {
    return {
        {"notificationIdentifier", 9001},
        {"action", 12},
        {"created", "2026-03-04 05:06:07 extra"},
        {"otherUsersCount", 3},
        {"postsCount", "2"},
        {"user",
         {{"identifier", "17"},
          {"displayName", 42},
          {"lirvaneId", "pub17"},
          {"fbName", "F"},
          {"twName", "T"},
          {"targetFile", "http://x/u.jpg"},
          {"follow", true},
          {"incentiveType", 0},
          {"fbId", "fb1"},
          {"twId", "tw1"},
          {"phone", "+81 90"},
          {"commentIdentifier", 5}}},
        {"targetUser", {{"identifier", 2}}},
        {"incentive", nullptr},
        {"targetPosts",
         {{{"identifier", 100}, {"commentIdentifier", 7}}, 5, {{"identifier", 101}}}},
        {"celebrityIncentive", {{"identifier", 3}, {"subIdentifier", 4}, {"linkString", "here"}}}};
}

TEST_F(NotificationTest, ReadsEveryKeyLeniently) {
    auto item = Notification::initWithDictionary(fullItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->notificationIdentifier(), 9001);
    EXPECT_EQ(item->action(), 12);
    ASSERT_TRUE(item->created());
    // Only the date and time at the front are read, so the result equals that of the same text
    // without " extra".
    EXPECT_DOUBLE_EQ(*item->created(), *ModelObject::dateFromString("2026-03-04 05:06:07"));
    EXPECT_EQ(item->otherUsersCount(), 3);
    EXPECT_EQ(item->postsCount(), 2) << "a number sent as text";
    ASSERT_TRUE(item->user());
    const auto& user = *item->user();
    EXPECT_EQ(user.identifier(), 17);
    EXPECT_EQ(user.displayName(), "42") << "a number where text is expected";
    EXPECT_EQ(user.lirvaneId(), "pub17");
    EXPECT_EQ(user.follow(), 1);
    EXPECT_EQ(user.phone(), "+81 90");
    EXPECT_EQ(user.commentIdentifier(), 5);
    // The dictionary has no such value: -1 is what the field holds until something sets it, which
    // keeps it apart from a valid 0.
    EXPECT_EQ(user.accountSegmentTypeForUserLog(), -1);
    EXPECT_FALSE(item->incentive()) << "null is absent";
    ASSERT_TRUE(item->targetPosts());
    ASSERT_EQ(item->targetPosts()->size(), 2u) << "a non-object entry is skipped";
    EXPECT_EQ(item->firstTargetPost()->commentIdentifier(), 7);
    ASSERT_TRUE(item->celebrityIncentive());
    EXPECT_EQ(item->celebrityIncentive()->subIdentifier(), 4);
    EXPECT_FALSE(item->read());
}

TEST_F(NotificationTest, TargetPostsAbsentNullEmptyOrNotAList) {
    struct Case {
        Json posts;
        bool present;
    };
    // Null and a text both count as no list, while an empty array stays a list with nothing in it.
    // `firstTargetPost()` has to cope with all three and returns nothing.
    const Case cases[] = {{nullptr, false}, {Json::array(), true}, {"x", false}};
    for (const auto& c : cases) {
        auto item = Notification::initWithDictionary({{"action", 0}, {"targetPosts", c.posts}});
        EXPECT_EQ(item->targetPosts().has_value(), c.present) << c.posts.dump();
        EXPECT_FALSE(item->firstTargetPost());
    }
    EXPECT_FALSE(Notification::initWithDictionary({{"action", 0}})->targetPosts());
    // A wrong type is fatal only at the top level: an array instead of a dictionary gives no item.
    // A wrong `user` or an unreadable date merely leaves that field empty.
    EXPECT_FALSE(Notification::initWithDictionary(Json::array()));
    EXPECT_FALSE(Notification::initWithDictionary({{"user", "someone"}})->user());
    EXPECT_FALSE(Notification::initWithDictionary({{"created", "yesterday"}})->created());
}

TEST_F(NotificationTest, ArchiveGivesBackEveryField) {
    auto item = Notification::initWithDictionary(fullItem());
    // A new item starts as unread, so only a value of true can show that the flag really passes
    // through the archive.
    item->setRead(true);
    auto bytes = foundation::KeyedArchiver::archivedDataWithRootObject(
        foundation::ArchiveValue(std::vector<std::shared_ptr<Notification>>{item}));
    auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(bytes);
    ASSERT_TRUE(back);
    auto list = back->objectsAs<Notification>();
    ASSERT_EQ(list.size(), 1u);
    const auto& copy = *list[0];
    EXPECT_EQ(copy.notificationIdentifier(), 9001);
    EXPECT_EQ(copy.created(), item->created());
    EXPECT_EQ(copy.postsCount(), 2);
    EXPECT_TRUE(copy.read());
    EXPECT_EQ(copy.user()->twId(), "tw1");
    EXPECT_EQ(copy.user()->lirvaneId(), "pub17");
    EXPECT_EQ(copy.targetUser()->identifier(), 2);
    ASSERT_TRUE(copy.targetPosts());
    // Two, not three: the entry that was no object had been dropped on reading, before the archive
    // was written.
    EXPECT_EQ(copy.targetPosts()->size(), 2u);
    EXPECT_EQ(copy.celebrityIncentive()->linkString(), "here");
    EXPECT_FALSE(copy.incentive());

    // No target posts stays no target posts.
    auto bare = Notification::initWithDictionary({{"action", 0}});
    // The cast to `Coding` hands over a single object, where the first half of the test archived a
    // vector. It is therefore read back with `objectAs` instead of `objectsAs`.
    auto bareBytes = foundation::KeyedArchiver::archivedDataWithRootObject(
        foundation::ArchiveValue(std::static_pointer_cast<foundation::Coding>(bare)));
    auto bareBack = foundation::KeyedUnarchiver::unarchiveObjectWithData(bareBytes);
    ASSERT_TRUE(bareBack);
    EXPECT_FALSE(bareBack->objectAs<Notification>()->targetPosts());
    EXPECT_FALSE(bareBack->objectAs<Notification>()->read());
}

}  // namespace
