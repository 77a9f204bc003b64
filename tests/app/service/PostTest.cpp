/*
 * Checks how a post and its comments are read from service JSON, what becomes of null or mistyped
 * entries, and how a post survives archiving. Most tests start from one full sample post and
 * either read it, break a single key or send it through an archive and compare. The last part
 * covers the length limit on comment text.
 */
#include "app/service/Post.h"

#include <gtest/gtest.h>

#include "app/service/Comment.h"
#include "app/service/LRVAccountTestSupport.h"
#include "support/TestFixture.h"

namespace {

class PostTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        accounttest::storeMember(123);
    }

    // Archives the post to bytes and reads it back. A failed read is reported with the error's
    // domain and code and gives null, so callers check the result before using it.
    static std::shared_ptr<Post> roundTrip(const std::shared_ptr<Post>& post) {
        auto data = foundation::KeyedArchiver::archivedDataWithRootObject(post);
        foundation::Error error;
        auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(data, &error);
        EXPECT_TRUE(back.has_value()) << error.domain << " " << error.code;
        return back ? back->objectAs<Post>() : nullptr;
    }
};

// Some entries are bad on purpose: a null among the mentioned users and the photos, a text among
// the comments, a comment whose text is null. Tests count on these, so changing one changes the
// expected sizes. The post's myLike is a number and the comment's is a boolean, to cover both
// forms.
Json fullPost() {
    return Json{
        {"identifier", 9001},
        {"text", "hi @Ann #cat"},
        {"mentionText", "hi <-{{->id5<-}}-> #cat"},
        {"mentionUsers", Json::array({Json{{"identifier", 5}, {"displayName", "Ann"}}, nullptr})},
        {"commentsCount", 2},
        {"comments", Json::array({Json{{"identifier", 1},
                                       {"comment", "nice"},
                                       {"likeCount", 3},
                                       {"created", "2026-01-02 03:04:05"},
                                       {"myLike", true},
                                       {"user", Json{{"identifier", 6}, {"displayName", "Bo"}}}},
                                  "not a comment", Json{{"identifier", 2}, {"comment", nullptr}}})},
        {"created", "2026-01-02 03:04:05.5"},
        {"likeCount", 7},
        {"viewCount", 8},
        {"photos", Json::array({"http://p/1", nullptr})},
        {"shareURL", "http://share/9001"},
        {"user", Json{{"identifier", 4}, {"displayName", "Cy"}}},
        {"myLike", 1}};
}

constexpr double kJan2 = 1767323045;  // 2026-01-02 03:04:05 GMT

TEST_F(PostTest, ReadsEveryKey) {
    auto post = Post::initWithDictionary(fullPost());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->identifier(), 9001);
    EXPECT_EQ(post->text(), "hi @Ann #cat");
    EXPECT_EQ(post->mentionText(), "hi <-{{->id5<-}}-> #cat");
    ASSERT_TRUE(post->mentionUsers().has_value());
    // The raw list keeps its null entry, so it has two items while the list of parsed users has
    // one.
    EXPECT_EQ(post->mentionUsers()->size(), 2u);
    ASSERT_EQ(post->mentionedUsers().size(), 1u);  // the null entry gives no user
    EXPECT_EQ(post->mentionedUsers()[0]->displayName(), "Ann");
    EXPECT_EQ(post->commentsCount(), 2);
    ASSERT_TRUE(post->comments().has_value());
    // Of three entries the plain text is dropped, but the comment with null text stays and has no
    // text.
    ASSERT_EQ(post->comments()->size(), 2u);
    const auto& first = *post->comments()->at(0);
    EXPECT_EQ(first.identifier(), 1);
    EXPECT_EQ(first.comment(), "nice");
    EXPECT_EQ(first.likeCount(), 3);
    EXPECT_EQ(first.created(), kJan2);
    EXPECT_TRUE(first.liked());
    ASSERT_NE(first.user(), nullptr);
    EXPECT_EQ(first.user()->displayName(), "Bo");
    EXPECT_EQ(post->comments()->at(1)->comment(), std::nullopt);
    // The sample date ends in .5, which is cut off, so it equals the whole second.
    EXPECT_EQ(post->created(), kJan2);
    EXPECT_EQ(post->likeCount(), 7);
    EXPECT_EQ(post->viewCount(), 8);
    ASSERT_TRUE(post->photos().has_value());
    // Unlike comments, a null photo keeps its place in the list as an empty value, so the
    // positions still match the service's.
    EXPECT_EQ(*post->photos(), (Post::Photos{"http://p/1", std::nullopt}));
    EXPECT_EQ(post->shareURL(), "http://share/9001");
    ASSERT_NE(post->user(), nullptr);
    EXPECT_EQ(post->user()->identifier(), 4);
    EXPECT_TRUE(post->liked());
    EXPECT_TRUE(post->useMention());
}

TEST_F(PostTest, AbsentAndNullKeys) {
    // Null comments and a null myLike read like absent keys, and a user that is not a dictionary
    // gives no user. A wrong type inside the post does not stop the post from being made; a wrong
    // type for the whole input does.
    auto post =
        Post::initWithDictionary(Json{{"comments", nullptr}, {"myLike", nullptr}, {"user", "x"}});
    ASSERT_NE(post, nullptr);
    EXPECT_FALSE(post->comments().has_value());
    EXPECT_FALSE(post->liked());
    EXPECT_EQ(post->user(), nullptr);
    EXPECT_FALSE(post->useMention());
    EXPECT_EQ(Post::initWithDictionary(Json::array()), nullptr);
    EXPECT_EQ(Comment::initWithDictionary(Json(5)), nullptr);
}

TEST_F(PostTest, UseMentionNeedsTextAndAUserDictionary) {
    // Each of the three variants breaks one thing in a post that otherwise qualifies: the text is
    // missing, the user list is empty, or the user list is not a list.
    Json noText = fullPost();
    noText.erase("mentionText");
    EXPECT_FALSE(Post::initWithDictionary(noText)->useMention());
    Json noUsers = fullPost();
    noUsers["mentionUsers"] = Json::array();
    EXPECT_FALSE(Post::initWithDictionary(noUsers)->useMention());
    Json usersNotAList = fullPost();
    usersNotAList["mentionUsers"] = "5";
    EXPECT_FALSE(Post::initWithDictionary(usersNotAList)->useMention());
}

TEST_F(PostTest, ArchiveRoundTripKeepsCommentsUsersAndLiked) {
    auto post = Post::initWithDictionary(fullPost());
    auto copy = roundTrip(post);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->identifier(), 9001);
    EXPECT_TRUE(copy->liked());
    EXPECT_EQ(copy->created(), kJan2);
    EXPECT_EQ(copy->mentionText(), post->mentionText());
    // The raw list has to come back unchanged, null entry included, next to the parsed users.
    EXPECT_EQ(copy->mentionUsers(), post->mentionUsers());
    ASSERT_EQ(copy->mentionedUsers().size(), 1u);
    EXPECT_EQ(copy->mentionedUsers()[0]->identifier(), 5);
    ASSERT_TRUE(copy->comments().has_value());
    ASSERT_EQ(copy->comments()->size(), 2u);
    EXPECT_TRUE(copy->comments()->at(0)->liked());
    // The second comment had no myLike key, so its false must come through the archive as well.
    EXPECT_FALSE(copy->comments()->at(1)->liked());
    ASSERT_NE(copy->comments()->at(0)->user(), nullptr);
    EXPECT_EQ(copy->comments()->at(0)->user()->displayName(), "Bo");
    EXPECT_EQ(copy->photos(), post->photos());
    ASSERT_NE(copy->user(), nullptr);
    EXPECT_EQ(copy->user()->displayName(), "Cy");
    EXPECT_TRUE(copy->useMention());

    // A post without comments stays without them.
    auto bare = roundTrip(Post::initWithDictionary(Json{{"identifier", 1}}));
    ASSERT_NE(bare, nullptr);
    // Absent and empty are different states here; an archive that turned a missing list into an
    // empty one would fail.
    EXPECT_FALSE(bare->comments().has_value());
    EXPECT_FALSE(bare->liked());
    EXPECT_FALSE(bare->photos().has_value());
}

TEST_F(PostTest, CommentsListCanBeAddedTo) {
    auto post = Post::initWithDictionary(fullPost());
    // This works only while comments() hands out the stored list itself. With a copy the new
    // comment would be lost and the size would stay 2.
    post->comments()->push_back(Comment::initWithDictionary(Json{{"comment", "new"}}));
    EXPECT_EQ(post->comments()->size(), 3u);
}

TEST_F(PostTest, ArchivedWithTheKeysOfTheTable) {
    auto post = Post::initWithDictionary(fullPost());
    foundation::KeyedArchiver archiver;
    // Encoding straight into the archiver puts the keys at its top level, where the reader can
    // look them up by name. Renaming one would leave archives already written without a match.
    post->encodeWithCoder(archiver);
    auto reader = foundation::KeyedUnarchiver::forReadingFromData(archiver.encodedData());
    ASSERT_NE(reader, nullptr);
    for (const char* key : {"identifier", "text", "mentionText", "mentionUsers", "commentsCount",
                            "comments", "created", "likeCount", "viewCount", "photos", "shareURL",
                            "user", "liked", "mentionedUsers"}) {
        EXPECT_TRUE(reader->containsValueForKey(key)) << key;
    }
    // The service calls the flag myLike, but the archive stores it as liked, so the two forms
    // cannot be read with the same key.
    EXPECT_FALSE(reader->containsValueForKey("myLike"));
}

}  // namespace

namespace {

TEST(CommentLengthTest, ACommentLongerThanAnyMemberCanSendIsCut) {
    // Exactly 3000 units pass untouched, and one more is cut back to 3000.
    const std::string limit(3000, 'a');
    EXPECT_EQ(Comment::initWithDictionary(Json{{"comment", limit}})->comment(), limit);
    EXPECT_EQ(Comment::initWithDictionary(Json{{"comment", limit + "b"}})->comment(), limit);
    // Counted in UTF-16 units, never cutting a character.
    const std::string almost(2999, 'a');
    // The emoji takes two UTF-16 units, so 2999 + 2 = 3001 is over the limit. Cutting at 3000
    // would split it, so the whole character goes and 2999 units remain.
    EXPECT_EQ(Comment::initWithDictionary(Json{{"comment", almost + "😀"}})->comment(), almost);
    EXPECT_EQ(Comment::initWithDictionary(Json{{"comment", std::string(1 << 20, 'x')}})
                  ->comment()
                  ->size(),
              3000u);
}

}  // namespace
