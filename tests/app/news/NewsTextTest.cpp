// The sentences of both news lists: the form chosen by list, code, counts and is-self,
// its arguments, and the links with their targets and UTF-16 ranges.

#include <gtest/gtest.h>

#include <limits>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Utf16.h"
#include "support/TestFixture.h"

namespace {

using foundation::localizedString;

// The signed-in member has identifier 42. The sentences treat a target user with that identifier
// as the member, so cases about somebody else use the default target 2.
class NewsTextTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        accounttest::becomeMember(42);
    }
};

// A link reduced to what the tests compare: the words it covers and its target.
struct Placed {
    std::string text;
    std::string url;
};

// The words are cut out of the sentence with the link's own range, counted in UTF-16 units, so a
// misplaced range shows up as wrong text.
std::vector<Placed> placed(const graphics::AttributedString& text) {
    std::vector<Placed> result;
    for (const auto& link : text.links())
        result.push_back(
            {foundation::utf16::substring(text.string(), {link.range.location, link.range.length}),
             link.url});
    return result;
}

// The sentence's text and its links, in order, each with its text and target.
void expectSentence(const char* name, const std::optional<graphics::AttributedString>& text,
                    const std::string& expected, const std::vector<Placed>& expectedLinks) {
    // A failed ASSERT leaves only this helper, so the calling loop goes on with its next case; the
    // name tells which case failed.
    ASSERT_TRUE(text) << name;
    EXPECT_EQ(text->string(), expected) << name;
    auto links = placed(*text);
    // Equal sizes are required before the loop, which indexes both lists with one counter.
    ASSERT_EQ(links.size(), expectedLinks.size()) << name;
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].text, expectedLinks[i].text) << name;
        EXPECT_EQ(links[i].url, expectedLinks[i].url) << name;
    }
    EXPECT_EQ(text->fontAt(0).pointSize(), 12) << name;
}

// Builds an item in which Ann (17) acts on Bo, who has identifier 2 unless the case says
// otherwise. The counts and posts are JSON values, so a case can also pass null. Ann's separate
// fbName shows which sentences use it.
Json item(int action, Json others, Json posts, Json targetPosts, Json target = 2) {
    return {{"action", action},
            {"otherUsersCount", others},
            {"postsCount", posts},
            {"user", {{"identifier", 17}, {"displayName", "Ann"}, {"fbName", "Ann F"}}},
            {"targetUser", {{"identifier", target}, {"displayName", "Bo"}}},
            {"targetPosts", targetPosts}};
}

// The post and the comment have different identifiers, so a link's target tells which one it was
// built from: 100 for the post, 7 for the comment.
const Json kOnePost = Json::array({{{"identifier", 100}, {"commentIdentifier", 7}}});

TEST_F(NewsTextTest, TablesHoldTheirForms) {
    EXPECT_EQ(NotificationDataManager::notificationStrings().size(), 14u);
    // Code 9 has no fixed form because its sentence comes from the item's own description. Code 12
    // has forms by number of other users, but none of variant 3, the one for several posts.
    EXPECT_FALSE(NotificationDataManager::newsStringFromActionType(9, 0));
    EXPECT_FALSE(NotificationDataManager::newsStringFromActionType(12, 3));
    // The number in a key is not always the action code: code 11 uses the form numbered 10, and
    // codes 12 to 14 use those numbered 01 to 03.
    EXPECT_EQ(NotificationDataManager::newsStringFromActionType(11, 0),
              localizedString("NEWS_V3_TEXT_10"));
    const auto& follow = FollowerNotificationManager::notificationStrings();
    ASSERT_EQ(follow.size(), 2u);
    EXPECT_EQ(follow[0].size(), 14u);
    EXPECT_EQ(follow[1].size(), 7u);
    // The last argument tells whether the target is the member. Even then variant 3 comes from the
    // following list's own forms, while the variants by number of others use the forms of the
    // member's list.
    EXPECT_EQ(FollowerNotificationManager::newsStringFromActionType(12, 3, true),
              localizedString("FOLLOW_NEWS_V3_TEXT_01_3"));
    EXPECT_EQ(FollowerNotificationManager::newsStringFromActionType(1, 1, true),
              localizedString("NEWS_V3_TEXT_01_1"));
    EXPECT_EQ(FollowerNotificationManager::newsStringFromActionType(2, 2, false),
              localizedString("FOLLOW_NEWS_V3_TEXT_02_2"));
    EXPECT_FALSE(FollowerNotificationManager::newsStringFromActionType(13, 3, false));
    EXPECT_FALSE(FollowerNotificationManager::newsStringFromActionType(4, 0, false));
}

TEST_F(NewsTextTest, OwnListSentences) {
    const std::string some5 = foundation::format(localizedString("NEWS_V3_SOME_OTHER"), 5);
    struct Case {
        const char* name;
        Json item;
        std::string text;
        std::vector<Placed> links;
    };
    // The others count picks the form: 0 gives variant 0, 1 gives variant 1, and 5 gives variant
    // 2. In a user link the numbers are the linked user, the acting user, the target user, the
    // action, the link's role (0 actor, 1 target, 2 others), the posts count, the users count and
    // the first post. So "user:17:17:2:14:0:1:6:100" counts 5 others plus Ann as 6. A missing
    // target or posts count is written as (null), a missing post as nothing.
    const Case cases[] = {
        {"like, one post, nobody else",
         item(12, 0, 1, kOnePost),
         foundation::format(localizedString("NEWS_V3_TEXT_01_0"), "Ann"),
         {{"Ann", "user:17:17:2:12:0:1:1:100"}}},
        {"comment with one other",
         item(13, 1, 1, kOnePost),
         foundation::format(localizedString("NEWS_V3_TEXT_02_1"), "Ann"),
         {{"Ann", "user:17:17:2:13:0:1:2:100"},
          {localizedString("NEWS_V3_ONE_OTHER"), "postComment:100"}}},
        {"comment like with five others",
         item(14, 5, 1, kOnePost),
         foundation::format(localizedString("NEWS_V3_TEXT_03_2"), "Ann", 5),
         {{"Ann", "user:17:17:2:14:0:1:6:100"}, {some5, "postCommentLike:7"}}},
        {"likes of several posts: no form of variant 3, the others count decides",
         item(12, 5, 3, kOnePost),
         foundation::format(localizedString("NEWS_V3_TEXT_01_2"), "Ann", 5),
         {{"Ann", "user:17:17:2:12:0:3:6:100"}, {some5, "postLike:100:17:2:12:2:3:6:100"}}},
        {"follow without a post or counts",
         {{"action", 0}, {"user", {{"identifier", 17}, {"displayName", "Ann"}}}},
         foundation::format(localizedString("NEWS_V3_TEXT_00"), "Ann"),
         {{"Ann", "user:17:17:(null):0:0:(null):1:"}}},
        {"facebook friend",
         item(4, 0, 0, nullptr),
         foundation::format(localizedString("NEWS_V3_TEXT_04"), "Ann F", "Ann"),
         {{"Ann", "user:17:17:2:4:0:0:1:"}}},
        {"no user: (null) and no link",
         {{"action", 7}},
         foundation::format(localizedString("NEWS_V3_TEXT_07"), nullptr),
         {}},
        {"popular pick", item(8, 0, 0, kOnePost), localizedString("NEWS_V3_TEXT_08"), {}},
    };
    for (const auto& c : cases) {
        auto text =
            NotificationDataManager::newsAttributeText(*Notification::initWithDictionary(c.item));
        expectSentence(c.name, text, c.text, c.links);
    }
    // Codes 1 to 3 give no sentence in this list, although the following list has forms for them.
    // The codes 15 and 99 lie past the highest one used here and must be refused as well.
    for (int code : {1, 2, 3, 9 + 6, 99})
        EXPECT_FALSE(NotificationDataManager::newsAttributeText(
            *Notification::initWithDictionary(item(code, 0, 0, nullptr))))
            << code;
}

// The users count is the others count plus one for the actor. At the largest 64-bit number that
// addition would overflow, so the count stays at 9223372036854775807.
TEST_F(NewsTextTest, UsersCountHoldsAtTheLargestNumber) {
    auto text = NotificationDataManager::newsAttributeText(*Notification::initWithDictionary(
        item(12, std::numeric_limits<std::int64_t>::max(), 1, kOnePost)));
    ASSERT_TRUE(text);
    ASSERT_FALSE(text->links().empty());
    EXPECT_EQ(text->links()[0].url, "user:17:17:2:12:0:1:9223372036854775807:100");
}

TEST_F(NewsTextTest, NamesTwiceAndRangesInUtf16) {
    // The acting user is called like the target: each link is searched after the last.
    Json twice = item(0, 0, 0, nullptr);
    // The emoji takes two UTF-16 units and "Bo" two more, so the name is 4 units long, though it
    // has 3 characters and 6 bytes.
    twice["user"]["displayName"] = "😀Bo";
    twice["targetUser"]["displayName"] = "😀Bo";
    auto text =
        FollowerNotificationManager::newsAttributeText(*Notification::initWithDictionary(twice));
    ASSERT_TRUE(text);
    auto links = text->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].range, (graphics::TextRange{0, 4}));
    EXPECT_EQ(links[0].url, "user:17:17:2:0:0:0:1:");
    EXPECT_EQ(links[1].url, "user:2:17:2:0:1:0:1:");
    // A search from the start would find the first name again at 0. The exact position depends on
    // the localized wording, so only a place past the first name is required.
    EXPECT_GT(links[1].range.location, 4u);
    EXPECT_EQ(links[1].range.length, 4u);
}

TEST_F(NewsTextTest, FollowingListSentences) {
    const std::string some3 = foundation::format(localizedString("FOLLOW_NEWS_V3_SOME_OTHER"), 3);
    struct Case {
        const char* name;
        Json item;
        std::string text;
        std::vector<Placed> links;
    };
    // Here several posts choose variant 3 where the action has one: 3 posts give form 01_3 with no
    // others involved. Code 14 has none, so its 1 other user picks form 03_1. The target gets a
    // link only when it is not the member and there are not several posts, which is why Bo is
    // named but not linked in the last case.
    const Case cases[] = {
        {"follow of another user",
         item(0, 0, 0, nullptr),
         foundation::format(localizedString("FOLLOW_NEWS_V3_TEXT_00"), "Ann", "Bo"),
         {{"Ann", "user:17:17:2:0:0:0:1:"}, {"Bo", "user:2:17:2:0:1:0:1:"}}},
        {"follow of the member: only the actor is linked",
         item(0, 0, 0, nullptr, 42),
         foundation::format(localizedString("NEWS_V3_TEXT_00"), "Ann", "Bo"),
         {{"Ann", "user:17:17:42:0:0:0:1:"}}},
        {"likes of several posts: no target link",
         item(12, 0, 3, kOnePost),
         foundation::format(localizedString("FOLLOW_NEWS_V3_TEXT_01_3"), "Ann", 3),
         {{"Ann", "user:17:17:2:12:0:3:1:100"}}},
        {"likes of several posts of the member",
         item(12, 0, 3, kOnePost, 42),
         foundation::format(localizedString("FOLLOW_NEWS_V3_TEXT_01_3"), "Ann", 3),
         {{"Ann", "user:17:17:42:12:0:3:1:100"}}},
        {"comments by three others",
         item(13, 3, 1, kOnePost),
         foundation::format(localizedString("FOLLOW_NEWS_V3_TEXT_02_2"), "Ann", 3, "Bo"),
         {{"Ann", "user:17:17:2:13:0:1:4:100"},
          {some3, "postComment:100"},
          {"Bo", "user:2:17:2:13:1:1:4:100"}}},
        {"comment likes of several posts fall back to the others count",
         item(14, 1, 2, kOnePost),
         foundation::format(localizedString("FOLLOW_NEWS_V3_TEXT_03_1"), "Ann", "Bo"),
         {{"Ann", "user:17:17:2:14:0:2:2:100"},
          {localizedString("FOLLOW_NEWS_V3_ONE_OTHER"), "postCommentLike:7"}}},
    };
    for (const auto& c : cases) {
        auto text = FollowerNotificationManager::newsAttributeText(
            *Notification::initWithDictionary(c.item));
        expectSentence(c.name, text, c.text, c.links);
    }
    // Code 4 has a sentence in the member's own list, yet here it gives none even with a complete
    // user and target.
    for (int code : {4, 6, 9, 10})
        EXPECT_FALSE(FollowerNotificationManager::newsAttributeText(
            *Notification::initWithDictionary(item(code, 0, 0, nullptr))));
}

TEST_F(NewsTextTest, IncentiveAndCelebritySentences) {
    // The expected sentence is built from the inside out: the type's name and "Sky" fill the inner
    // part, which then goes into the outer form together with the follow wording.
    auto incentive = Notification::initWithDictionary(
        {{"action", 6},
         {"incentive", {{"identifier", 8}, {"incentiveType", 0}, {"displayName", "Sky"}}}});
    auto text = NotificationDataManager::newsAttributeText(*incentive);
    ASSERT_TRUE(text);
    const std::string part =
        foundation::format(localizedString("SNS_NOTIFICATION_ACTION_TEXT_PART_5"),
                           localizedString("SNS_NOTIFICATION_INCENTIVE_TYPE_1"), "Sky");
    EXPECT_EQ(text->string(),
              foundation::format(localizedString("NEWS_V3_TEXT_06"),
                                 localizedString("INCENTIVE_NOTIFICATION_08_FOLLOW"), part));
    EXPECT_TRUE(text->links().empty());

    // The description holds a backslash followed by the letter n, while the link string holds a
    // real line break. They match only once the description has been converted, and the range then
    // covers "Hi", the break and "Get": 2 + 1 + 3 = 6 units.
    auto celebrity = Notification::initWithDictionary({{"action", 9},
                                                       {"celebrityIncentive",
                                                        {{"identifier", 3},
                                                         {"subIdentifier", 4},
                                                         {"description", "Hi\\nGet it here"},
                                                         {"linkString", "Hi\nGet"}}}});
    text = NotificationDataManager::newsAttributeText(*celebrity);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "Hi\nGet it here");
    ASSERT_EQ(text->links().size(), 1u) << "the line break is made before the link is searched";
    EXPECT_EQ(text->links()[0].range, (graphics::TextRange{0, 6}));
    celebrity = Notification::initWithDictionary({{"action", 9},
                                                  {"celebrityIncentive",
                                                   {{"identifier", 3},
                                                    {"subIdentifier", 4},
                                                    {"description", "Hi\\nGet it here"},
                                                    {"linkString", "here"}}}});
    text = NotificationDataManager::newsAttributeText(*celebrity);
    ASSERT_EQ(text->links().size(), 1u);
    // The target joins the identifier 3 and the subIdentifier 4.
    EXPECT_EQ(text->links()[0].url, "celeb_3_4");
    // The converted line break counts as one unit, so "here" begins at 10; the unconverted two
    // characters would put it at 11.
    EXPECT_EQ(text->links()[0].range, (graphics::TextRange{10, 4}));
}

}  // namespace
