/*
 * Checks how hashtags are found in plain text: all of them, the last one, one that ends the text
 * and the one that ends at a cursor. A hashtag is an ASCII or full-width number sign followed by
 * letters, marks or digits, and it keeps the sign it was written with. Text goes in as UTF-8,
 * while ranges and cursors count UTF-16 units, so several inputs put an emoji or accented letter
 * before the tag.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/support/NSString+LRVHastag.h"

namespace {

struct HashtagCase {
    const char* text;
    std::vector<std::string> hashtags;
};

class HastagsTest : public ::testing::TestWithParam<HashtagCase> {};

TEST_P(HastagsTest, FindsHashtagsInTextOrder) {
    EXPECT_EQ(LRVHastag::hastags(GetParam().text), GetParam().hashtags);
}

// In "##x" the first sign has no letter after it, so the match starts at the second. A new sign
// ends the tag before it, and a tag may start in the middle of a word, as in "x#tag".
INSTANTIATE_TEST_SUITE_P(
    Texts, HastagsTest,
    ::testing::Values(HashtagCase{"a #cat and ＃猫 #dog!", {"#cat", "＃猫", "#dog"}},
                      HashtagCase{"##x", {"#x"}}, HashtagCase{"# alone", {}}, HashtagCase{"", {}},
                      HashtagCase{"#Café_x", {"#Café"}},  // "_" is no letter
                      HashtagCase{"#ĉe\xCC\x81x #١٢٣",
                                  {"#ĉe\xCC\x81x", "#١٢٣"}},  // marks, Arabic digits
                      HashtagCase{"#a#b", {"#a", "#b"}}, HashtagCase{"x#tag", {"#tag"}}));

TEST(HastagTest, LengthLimitCutsAtOneHundredTwentyEightCharacters) {
    const std::string run(130, 'a');
    // The two letters beyond the limit are dropped, not turned into a second hashtag, as they have
    // no sign of their own.
    const auto found = LRVHastag::hastags("#" + run);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "#" + std::string(128, 'a'));

    // Counted in characters, not bytes or UTF-16 units.
    std::string wide;
    // Each of these characters takes three bytes in UTF-8, so a limit of 128 bytes would stop
    // after 42 of them.
    for (int i = 0; i < 128; ++i)
        wide += "猫";
    EXPECT_EQ(LRVHastag::hastags("＃" + wide + "猫"), std::vector<std::string>{"＃" + wide});
}

TEST(HastagTest, MatchRangesAreInUtf16Units) {
    const auto matches = LRVHastag::hastagTextCheckingResult("😀 #猫");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].range(), (foundation::Range{3, 2}));
}

TEST(HastagTest, LastHashtag) {
    // Text may follow the last hashtag here. lastHashtagComponent, below, wants the hashtag to end
    // the text.
    EXPECT_EQ(LRVHastag::lastHashtag("#a b #c d"), "#c");
    EXPECT_EQ(LRVHastag::lastHashtag("none"), std::nullopt);
}

TEST(HastagTest, CreateHashtagIfNeeded) {
    // The tag is made from the start of the text up to the first character that cannot be in one:
    // "cat dog" gives "#cat", while the leading spaces of "  cat" leave a bare "#".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"cat dog", "#cat"}, {"", "#"},      {"#", "#"}, {"＃猫 x", "＃猫"},
        {"#tag", "#tag"},    {"  cat", "#"}, {"!?", "#"}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(LRVHastag::createHashtagIfNeeded(text), expected) << text;
    }
}

TEST(HastagTest, LastHashtagComponent) {
    EXPECT_EQ(LRVHastag::lastHashtagComponent("hi #cat"), "#cat");
    EXPECT_EQ(LRVHastag::lastHashtagComponent("hi #cat "), std::nullopt);
    // A sign on its own counts here, unlike in hastags(), because it is a hashtag just begun.
    EXPECT_EQ(LRVHastag::lastHashtagComponent("hi #"), "#");
    EXPECT_EQ(LRVHastag::lastHashtagComponent("hi ＃"), "＃");
    EXPECT_EQ(LRVHastag::lastHashtagComponent(""), std::nullopt);
}

struct CursorCase {
    const char* text;
    // Counted in UTF-16 units from the start of the text; the test passes it as an empty range.
    std::size_t cursor;
    std::optional<std::string> expected;
};

class HashtagAtRangeTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(HashtagAtRangeTest, FindsTheHashtagBeingTyped) {
    const auto& c = GetParam();
    EXPECT_EQ(LRVHastag::hashtagAtRange(c.text, {c.cursor, 0}), c.expected)
        << c.text << " @" << c.cursor;
}

// A hashtag is found only if it ends at the cursor. In "hi #cat", 7 gives the whole tag and 6
// gives nothing, but 4, right after the sign, gives "#". In "😀＃猫" the end is 2 + 1 + 1 = 4.
INSTANTIATE_TEST_SUITE_P(
    Cursors, HashtagAtRangeTest,
    ::testing::Values(CursorCase{"hi #cat", 7, "#cat"}, CursorCase{"hi #cat", 4, "#"},
                      CursorCase{"hi #cat", 6, std::nullopt},
                      CursorCase{"hi #cat", 0, std::nullopt},
                      CursorCase{"#a x #a", 2, "#a"},  // the earlier occurrence ends at the cursor
                      CursorCase{"😀＃猫", 4, "＃猫"}, CursorCase{"😀＃", 3, "＃"},
                      CursorCase{"hi #cat", 99, "#cat"},  // past the end: the end
                      CursorCase{"#b #ab", 6, "#ab"},     // a tag that only ends the same way
                      CursorCase{"#a #ab", 6, "#ab"},
                      CursorCase{"#😀", 2, std::nullopt},  // inside a surrogate pair
                      CursorCase{"", 0, std::nullopt}));

TEST(HastagTest, LongTextsOfManyHashtagsTakeOnePass) {
    // Each match used to convert the whole text again: minutes for this many.
    constexpr int kTags = 100000;
    std::string text;
    for (int i = 0; i < kTags; ++i)
        text += "é#t" + std::to_string(i % 1000) + " ";
    text += "#end";
    const auto tags = LRVHastag::hastags(text);
    ASSERT_EQ(tags.size(), std::size_t(kTags) + 1);
    EXPECT_EQ(tags[12345], "#t345");
    EXPECT_EQ(tags.back(), "#end");
    EXPECT_EQ(LRVHastag::hashtagAtRange(text, {foundation::utf16::length(text), 0}), "#end");
    // One unit before the end lies inside "#end", so no hashtag ends there.
    EXPECT_EQ(LRVHastag::hashtagAtRange(text, {foundation::utf16::length(text) - 1, 0}),
              std::nullopt);
    EXPECT_EQ(LRVHastag::lastHashtagComponent(text), "#end");
}

}  // namespace
