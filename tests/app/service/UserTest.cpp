/*
 * Covers the user model: reading it from a service dictionary, refreshing it, archiving it, and
 * the side effect that parsing a followed user stores a record for mention suggestions. The
 * fixture stores a member first, since a user is compared with that member to decide whether it is
 * the member himself. Most tests start from one full dictionary and change a few keys, then look
 * at the accessors or at the record store. Fields are optional, and the tests keep absent apart
 * from false, 0 and the empty string.
 */
#include "app/service/User.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUser.h"
#include "support/TestFixture.h"

namespace {

constexpr std::int64_t kMember = 123;

class UserTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // Has to be in place before a user is parsed, because parsing the member's own dictionary
        // must not leave a candidate record.
        accounttest::storeMember(kMember);
    }
};

// The values differ from one another, so two fields swapped by mistake would show. Some keys
// differ from their accessors: followerCount fills followersCount(), and description fills
// displayDescription(). With follow at 1 and an identifier other than the member's, parsing this
// as it stands also writes an LRVUser record under "77".
Json fullUser() {
    return Json{{"identifier", 77},
                {"userID", "u77"},
                {"displayName", "Ann"},
                {"lirvaneId", "ann_l"},
                {"follow", 1},
                {"followerCount", 10},
                {"followsCount", 11},
                {"photosCount", 12},
                {"description", "hello"},
                {"iconFile", "http://i/icon"},
                {"likePhotosCount", 13},
                {"bannerImage", "http://i/banner"},
                {"bannerUrl", "http://b"},
                {"userType", 2},
                {"iconFileFullsize", "http://i/full"},
                {"mutualFriendsCount", 14},
                {"block", 0},
                {"backgroundImage", "http://i/bg"},
                {"shopPremiumsUrl", "http://shop"}};
}

TEST_F(UserTest, ReadsEveryKey) {
    auto user = User::initWithDictionary(fullUser());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->identifier(), 77);
    EXPECT_EQ(user->userID(), "u77");
    EXPECT_EQ(user->displayName(), "Ann");
    EXPECT_EQ(user->lirvaneId(), "ann_l");
    EXPECT_EQ(user->follow(), true);
    EXPECT_EQ(user->followersCount(), 10);
    EXPECT_EQ(user->followsCount(), 11);
    EXPECT_EQ(user->photosCount(), 12);
    EXPECT_EQ(user->displayDescription(), "hello");
    EXPECT_EQ(user->iconFile(), "http://i/icon");
    EXPECT_EQ(user->likePhotosCount(), 13);
    EXPECT_EQ(user->bannerImage(), "http://i/banner");
    EXPECT_EQ(user->bannerUrl(), "http://b");
    EXPECT_EQ(user->userType(), 2);
    EXPECT_EQ(user->iconFileFullsize(), "http://i/full");
    EXPECT_EQ(user->mutualFriendsCount(), 14);
    EXPECT_EQ(user->block(), false);
    EXPECT_EQ(user->backgroundImage(), "http://i/bg");
    EXPECT_EQ(user->shopPremiumsUrl(), "http://shop");
    // The dictionary has no key for this one; other tests set it by hand.
    EXPECT_EQ(user->localCachePath(), std::nullopt);
    EXPECT_TRUE(user->isFollow());
    EXPECT_TRUE(user->hasBanner());
    EXPECT_TRUE(user->hasLirvaneId());
}

TEST_F(UserTest, EmptyDictionaryGivesAnAbsentUserAndNonDictionariesNothing) {
    auto user = User::initWithDictionary(Json::object());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->identifier(), std::nullopt);
    EXPECT_EQ(user->displayName(), std::nullopt);
    EXPECT_FALSE(user->isFollow());
    // With no type and no seller's identifier, the segment is -1 and not 0, which is the segment
    // of type 0.
    EXPECT_EQ(user->accountSegmentTypeForUserLog(), -1);
    // An array is refused even though its one element would be a valid user.
    EXPECT_EQ(User::initWithDictionary(Json::array({fullUser()})), nullptr);
    EXPECT_EQ(User::initWithDictionary("text"), nullptr);
}

// Values of an unexpected JSON type are converted where they can be: "88" gives 88, "12abc" gives
// its leading 12, the number 5 gives "5" and true gives "1". Null, arrays and objects read as
// absent, and so does "yes" for a flag.
TEST_F(UserTest, WrongTypesConvertOrReadAsAbsent) {
    auto user = User::initWithDictionary(Json{{"identifier", "88"},
                                              {"displayName", nullptr},
                                              {"userID", 5},
                                              {"lirvaneId", Json::array({1})},
                                              {"followerCount", "12abc"},
                                              {"photosCount", Json::object()},
                                              {"follow", "yes"},
                                              {"userType", 1e300},
                                              {"description", true}});
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->identifier(), 88);
    EXPECT_EQ(user->displayName(), std::nullopt);
    EXPECT_EQ(user->userID(), "5");
    EXPECT_EQ(user->lirvaneId(), std::nullopt);
    EXPECT_EQ(user->followersCount(), 12);
    EXPECT_EQ(user->photosCount(), std::nullopt);
    EXPECT_EQ(user->follow(), std::nullopt);
    // 1e300 fits no integer type, so this checks that such a number ends as type 0 and not as some
    // wrapped value.
    EXPECT_EQ(user->snsUserType(), 0u);
    EXPECT_EQ(user->displayDescription(), "1");
}

TEST_F(UserTest, FollowedUsersOtherThanTheMemberBecomeMentionCandidates) {
    auto user = User::initWithDictionary(fullUser());
    ASSERT_NE(user, nullptr);
    // Parsing alone has written the record, with no separate save. The key is the identifier as
    // text.
    auto record = LRVUser::objectForPrimaryKey("77");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->lirvaneId, "ann_l");
    EXPECT_EQ(record->displayName, "Ann");
    EXPECT_EQ(record->displayDiscription, "hello");
    EXPECT_EQ(record->iconFile, "http://i/icon");
    EXPECT_EQ(record->iconFileFullsize, "http://i/full");
    EXPECT_EQ(record->bannerUrl, "http://b");

    // The member himself is never followed.
    Json me = fullUser();
    // The dictionary still says follow 1, so what the next checks see comes from the identifier
    // matching the stored member.
    me["identifier"] = kMember;
    auto self = User::initWithDictionary(me);
    EXPECT_TRUE(self->isMySelf());
    EXPECT_FALSE(self->isFollow());
    EXPECT_FALSE(LRVUser::objectForPrimaryKey("123").has_value());

    // Not followed: not recorded.
    Json other = fullUser();
    other["identifier"] = 78;
    other["follow"] = false;
    // The returned user is dropped, since the point is whether parsing touched the record store.
    User::initWithDictionary(other);
    EXPECT_FALSE(LRVUser::objectForPrimaryKey("78").has_value());
}

TEST_F(UserTest, CandidateRecordUpdatesAndComesBackAsAUser) {
    User::initWithDictionary(fullUser());
    Json changed = fullUser();
    changed["displayName"] = "Anna";
    changed.erase("bannerUrl");
    User::initWithDictionary(changed);
    auto record = LRVUser::objectForPrimaryKey("77");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->displayName, "Anna");
    EXPECT_EQ(record->bannerUrl, "");

    auto user = User::newWithLRVUser(*record);
    EXPECT_EQ(user->identifier(), 77);
    EXPECT_EQ(user->displayName(), "Anna");
    EXPECT_EQ(user->displayDescription(), "hello");
    EXPECT_EQ(user->iconFileFullsize(), "http://i/full");
    // A user made from a record has no follow state and no type, and these come back as absent
    // instead of false or 0.
    EXPECT_EQ(user->follow(), std::nullopt);
    EXPECT_EQ(user->userType(), std::nullopt);

    LRVUser::deleteWithUser(*user);
    EXPECT_FALSE(LRVUser::objectForPrimaryKey("77").has_value());
}

// One row holds the raw type, whether the identifier is a seller's, and the two expected results.
// Being a seller decides the segment first and gives 2 even without a type. Otherwise no type
// gives -1, type 2 gives 1, and the other types tried give 0. The SNS type passes 1 and 2 through
// and is 0 for the rest, negative ones included.
struct TypeCase {
    std::optional<std::int64_t> userType;
    bool seller;
    unsigned snsUserType;
    int segment;
};

TEST_F(UserTest, UserTypesAndSegments) {
    // Replaces the shared test for seller identifiers, so 500 is a seller here and 1 is not.
    LRVSNSUserIdentityProtocol::setSellerUserIDTest([](std::int64_t id) { return id == 500; });
    const TypeCase cases[] = {{std::nullopt, false, 0, -1},
                              {0, false, 0, 0},
                              {1, false, 1, 0},
                              {2, false, 2, 1},
                              {3, false, 0, 0},
                              {-4, false, 0, 0},
                              {3, true, 0, 2},
                              {std::nullopt, true, 0, 2}};
    for (const auto& c : cases) {
        User user;
        user.setIdentifier(c.seller ? 500 : 1);
        user.setUserType(c.userType);
        EXPECT_EQ(user.isSeller(), c.seller);
        EXPECT_EQ(user.snsUserType(), c.snsUserType) << c.userType.value_or(-99);
        EXPECT_EQ(user.accountSegmentTypeForUserLog(), c.segment) << c.userType.value_or(-99);
    }
}

// A banner needs both type 2 and an image that isn't empty. Changing the type to 1 hides it
// although the image "b" is still set.
TEST_F(UserTest, Banner) {
    User user;
    user.setUserType(2);
    user.setBannerImage("");
    EXPECT_FALSE(user.hasBanner());
    user.setBannerImage("b");
    EXPECT_TRUE(user.hasBanner());
    user.setUserType(1);
    EXPECT_FALSE(user.hasBanner());
}

TEST_F(UserTest, SetPropertiesOnlyForTheSameIdentifier) {
    Json start = fullUser();
    // Not followed at first, so the initial parse writes no record, and one found at the end could
    // come only from the refresh.
    start["follow"] = 0;
    auto user = User::initWithDictionary(start);
    user->setLocalCachePath("/cache/77");
    user->setIsLirvaneUser(true);

    // The identifier 99 is not the user's 77, so the whole dictionary is ignored, the name
    // included.
    user->setPropertiesFromDictionary(Json{{"identifier", 99}, {"displayName", "Other"}});
    EXPECT_EQ(user->displayName(), "Ann");
    user->setPropertiesFromDictionary(Json::array());
    EXPECT_EQ(user->displayName(), "Ann");

    // The identifier is text this time and still matches 77, so the two are compared after
    // conversion.
    user->setPropertiesFromDictionary(
        Json{{"identifier", "77"}, {"displayName", "Ann B"}, {"follow", 1}});
    EXPECT_EQ(user->displayName(), "Ann B");
    EXPECT_EQ(user->lirvaneId(), std::nullopt);  // missing keys clear
    // The cache path and the flag below were set by hand, not read from a dictionary, so a refresh
    // that clears missing keys leaves them alone.
    EXPECT_EQ(user->localCachePath(), "/cache/77");
    EXPECT_TRUE(user->isLirvaneUser());
    EXPECT_FALSE(LRVUser::objectForPrimaryKey("77").has_value());  // refresh writes no record
}

TEST_F(UserTest, ArchiveRoundTripKeepsEveryArchivedField) {
    Json start = fullUser();
    start["follow"] = 0;
    auto user = User::initWithDictionary(start);
    user->setLocalCachePath("/cache/77");
    user->setIsLirvaneUser(true);

    // This first archive is built by hand under a named key, to see that a user is stored as an
    // object. The one decoded and compared below comes from the root-object helper.
    foundation::KeyedArchiver archiver;
    archiver.encodeObject(user, "root");
    auto reader = foundation::KeyedUnarchiver::forReadingFromData(archiver.encodedData());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->decodeObject("root").kind(), foundation::ArchiveValue::Kind::Object);

    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(user);
    auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(data);
    ASSERT_TRUE(back.has_value());
    auto copy = back->objectAs<User>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->identifier(), 77);
    EXPECT_EQ(copy->followersCount(), 10);
    // An archived false comes back as false, not as absent.
    EXPECT_EQ(copy->follow(), false);
    EXPECT_EQ(copy->displayDescription(), "hello");
    EXPECT_EQ(copy->localCachePath(), "/cache/77");
    EXPECT_EQ(copy->shopPremiumsUrl(), "http://shop");
    EXPECT_EQ(copy->mutualFriendsCount(), 14);
    // The flag was true before archiving. It isn't part of the archive, so the copy has it off.
    EXPECT_FALSE(copy->isLirvaneUser());
}

// The archive's key is followersCount, while the service dictionary says followerCount. Using one
// name for both would leave counts in existing archives unread.
TEST_F(UserTest, FollowersCountIsArchivedUnderItsOwnKey) {
    User user;
    user.setFollowersCount(5);
    foundation::KeyedArchiver archiver;
    // Encoding straight into the archiver, without a root object, puts the fields at the top
    // level, where the reader can ask for them by key.
    user.encodeWithCoder(archiver);
    auto reader = foundation::KeyedUnarchiver::forReadingFromData(archiver.encodedData());
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->containsValueForKey("followersCount"));
    EXPECT_FALSE(reader->containsValueForKey("followerCount"));
    EXPECT_FALSE(reader->containsValueForKey("displayName"));  // absent stays absent
}

}  // namespace
