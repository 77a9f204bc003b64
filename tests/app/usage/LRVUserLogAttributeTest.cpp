/*
 * Checks the usage counters and launch facts kept in the user defaults, and the account level that
 * goes into the log. createInstance reads the stored values into an object, setters change that
 * object, and save writes it back. The static count-up calls do the whole round trip themselves,
 * so the tests make a new object to see their result. The launch test also looks at the file on
 * disk, and the last test works on an account alone.
 */
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/shell/ShellTestSupport.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/LRVUserLogAttributeDefaults.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

namespace {

class LRVUserLogAttributeTest : public testsupport::Fixture {};

TEST_F(LRVUserLogAttributeTest, NewInstallationIsAFirstLaunchWithZeroCounters) {
    auto a = LRVUserLogAttribute::createInstance();
    EXPECT_TRUE(a.isFirstLaunch());
    EXPECT_EQ(a.startCount(), 0);
    EXPECT_FALSE(a.downloadFromCelebrityId());
    EXPECT_FALSE(a.lastStartDate());
    // The registered default is never written.
    EXPECT_FALSE(foundation::UserDefaults::standard().persistentValues().contains(
        "LRVUserLogAttribute.isFirstLaunch"));
}

TEST_F(LRVUserLogAttributeTest, KeysOfTheRecord) {
    // The stored keys cannot be derived from the property names: lastStartDate lies under a key
    // ending in LASTSTART_COUNT, and three properties use a key with the class name in front. A
    // changed key would leave values that are already stored unread.
    const std::pair<const char*, const char*> keys[] = {
        {"startCount", "USERLOGMANAGER_UDKEY_START_COUNT"},
        {"saveCount", "USERLOGMANAGER_UDKEY_SAVE_COUNT"},
        {"shareCount", "USERLOGMANAGER_UDKEY_SHARE_COUNT"},
        {"likeCount", "USERLOGMANAGER_UDKEY_LIKE_COUNT"},
        {"commentCount", "USERLOGMANAGER_UDKEY_COMMENT_COUNT"},
        {"followCount", "USERLOGMANAGER_UDKEY_FOLLOW_COUNT"},
        {"followerCount", "USERLOGMANAGER_UDKEY_FOLLOWER_COUNT"},
        {"lastStartDate", "USERLOGMANAGER_UDKEY_LASTSTART_COUNT"},
        {"followerLogType", "USERLOGMANAGER_UDKEY_FOLLOWER_ACTION"},
        {"isFirstLaunch", "LRVUserLogAttribute.isFirstLaunch"},
        {"downloadFromCelebrityId", "LRVUserLogAttribute.downloadFromCelebrityId"},
        {"downloadFromURL", "LRVUserLogAttribute.downloadFromURL"},
    };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(LRVUserLogAttribute::userDefaults().transformKey(name), key);
}

TEST_F(LRVUserLogAttributeTest, CountersBelowOneAreStoredAsZero) {
    auto a = LRVUserLogAttribute::createInstance();
    a.setLikeCount(-5);
    a.setCommentCount(0);
    a.setSaveCount(3);
    a.save();
    auto& store = foundation::UserDefaults::standard();
    // The setter was given -5. Negative numbers are raised to 0 on the way in, while 3 passes
    // unchanged.
    EXPECT_EQ(store.integerForKey("USERLOGMANAGER_UDKEY_LIKE_COUNT"), 0);
    EXPECT_EQ(store.integerForKey("USERLOGMANAGER_UDKEY_SAVE_COUNT"), 3);
    // A negative stored value also reads as 0.
    store.setInteger(-2, "USERLOGMANAGER_UDKEY_FOLLOW_COUNT");
    // The -2 was written straight to the store, past the setter, so this shows that reading has
    // its own lower limit.
    EXPECT_EQ(LRVUserLogAttribute::createInstance().followCount(), 0);
}

TEST_F(LRVUserLogAttributeTest, CountUpKeepsEveryOtherValue) {
    auto a = LRVUserLogAttribute::createInstance();
    // Fills fields that the count-up calls must carry along. Each call rewrites the record, so a
    // field it failed to load would be lost here.
    a.setCommentCount(7);
    a.setDownloadFromCelebrityId("123");
    a.setDownloadFromURL("q=1");
    a.setIsFirstLaunch(false);
    a.setLastStartDate(1234.5);
    a.save();
    LRVUserLogAttribute::countUpLike();
    LRVUserLogAttribute::countUpLike();
    LRVUserLogAttribute::countUpStartCount();
    LRVUserLogAttribute::countUpSave();
    LRVUserLogAttribute::countUpComment();
    LRVUserLogAttribute::countUpShare();
    LRVUserLogAttribute::followerActionLogComplete();
    auto b = LRVUserLogAttribute::createInstance();
    EXPECT_EQ(b.likeCount(), 2);
    EXPECT_EQ(b.startCount(), 1);
    EXPECT_EQ(b.saveCount(), 1);
    // The seeded 7 plus one countUpComment gives 8, so counting continues from the stored value
    // and does not start again at 0.
    EXPECT_EQ(b.commentCount(), 8);
    EXPECT_EQ(b.shareCount(), 1);
    // followerActionLogComplete stores the fixed value 3 and is no counter.
    EXPECT_EQ(b.followerLogType(), 3);
    EXPECT_EQ(b.downloadFromCelebrityId(), "123");
    EXPECT_EQ(b.downloadFromURL(), "q=1");
    EXPECT_FALSE(b.isFirstLaunch());
    EXPECT_EQ(b.lastStartDate(), 1234.5);
}

TEST_F(LRVUserLogAttributeTest, AtLaunchTheCountIsInTheFileBeforeTheFirstFrame) {
    // Has to come before the count, because the hold is what delays the flush under test.
    foundation::FirstFrame::holdUntilDrawn();
    LRVUserLogAttribute::countUpStartCount();
    // What another process would read now: the flush alone waits for the frame.
    const auto read = [] {
        // Opens the file through a second UserDefaults object. The standard one could answer from
        // memory and would prove nothing about the disk.
        std::vector<std::filesystem::path> documents;
        for (const auto& entry :
             std::filesystem::directory_iterator(foundation::Sandbox::preferences()))
            documents.push_back(entry.path());
        EXPECT_EQ(documents.size(), 1u);
        // The size check above does not stop the function, so an empty directory still has to be
        // handled before front() is used.
        return documents.empty() ? 0
                                 : foundation::UserDefaults(documents.front())
                                       .integerForKey("USERLOGMANAGER_UDKEY_START_COUNT");
    };
    EXPECT_EQ(read(), 1);
    foundation::FirstFrame::drawn();
    // Drawing the frame lets the held flush run. The count stays 1, so the delayed work does not
    // apply the increment twice.
    EXPECT_EQ(read(), 1);
    EXPECT_EQ(LRVUserLogAttribute::createInstance().startCount(), 1);
}

TEST_F(LRVUserLogAttributeTest, AccountLevelForUserLog) {
    struct Case {
        bool member;
        Json verified;
        Json surveyed;
        int level;
    };
    // Level 2 needs a member with both flags true; one flag alone leaves level 1. A null flag
    // counts as not set, and without membership the level is 0 even when the address is verified.
    const Case cases[] = {
        {false, nullptr, nullptr, 0}, {false, true, false, 0}, {true, nullptr, nullptr, 1},
        {true, true, false, 1},       {true, false, true, 1},  {true, true, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << c.verified << c.surveyed);
        LRVUserAccount account;
        account.setValue(c.member ? 1 : 0, "level");
        // A member is set up with level 1 and an identifier together; the other rows get level 0
        // and no identifier.
        if (c.member)
            account.setValue(5, "SNSIdentifier");
        account.setValue(c.verified, "SNSIsEmailAddressVerified");
        account.setValue(c.surveyed, "SNSIsGRIDSurveyCompleted");
        EXPECT_EQ(LRVUserLog::accountLevelForUserLog(account), c.level);
    }
}

}  // namespace
