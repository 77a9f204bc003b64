#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Utf16.h"

using namespace foundation;

namespace {

std::vector<std::string> matchedTexts(const Regex& regex, const std::string& text) {
    std::vector<std::string> out;
    for (const auto& m : regex.matches(text))
        out.push_back(utf16::substring(text, m.range()));
    return out;
}

}  // namespace

TEST(RegexTest, HashtagsInJapaneseTextWithUnicodeClasses) {
    auto hashtag = Regex::make("([#＃][\\p{L}\\p{M}\\p{N}]{1,128})", {.caseInsensitive = true});
    ASSERT_TRUE(hashtag);
    std::string text = "😀今日は#カメラ と＃写真2 #a #";
    auto matches = hashtag->matches(text);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].range(), (Range{5, 4}));  // after the emoji (2 units) and 今日は
    EXPECT_EQ(matches[0].rangeAt(1), (Range{5, 4}));
    EXPECT_EQ(matchedTexts(*hashtag, text), (std::vector<std::string>{"#カメラ", "＃写真2", "#a"}));
    EXPECT_EQ(hashtag->numberOfMatches(text), 3u);
    EXPECT_EQ(hashtag->numberOfCaptureGroups(), 1u);
}

TEST(RegexTest, WordClassAndCaseInsensitivity) {
    auto mention = Regex::make("@(\\w+)");
    ASSERT_TRUE(mention);
    auto first = mention->firstMatch("hi @山田_taro!");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->range(), (Range{3, 8}));
    EXPECT_EQ(first->rangeAt(1), (Range{4, 7}));
    EXPECT_EQ(first->rangeAt(5), Range{});

    auto word = Regex::make("lirvane", {.caseInsensitive = true});
    EXPECT_TRUE(word->search("I like LIRVANE"));
    EXPECT_FALSE(Regex::make("lirvane")->search("I like LIRVANE"));
}

TEST(RegexTest, WholeStringMatch) {
    auto email = Regex::make("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,6}");
    ASSERT_TRUE(email);
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"first.last+tag@example.co", true},
        {"a@b.museum", true},
        {"a@b.c", false},
        {"a@b.abcdefg", false},
        {"no-at.example.com", false},
        {"x a@b.com", false},
        {"a@b.com ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(email->matchesWhole(c.text), c.valid) << c.text;
    EXPECT_TRUE(Regex::make("^0\\d{9,10}$")->matchesWhole("09012345678"));
    EXPECT_FALSE(Regex::make("^0\\d{9,10}$")->matchesWhole("0901234567890"));
}

TEST(RegexTest, ReplaceAndFailures) {
    auto userInfo = Regex::make(" UserInfo=0x........ ");
    EXPECT_EQ(userInfo->replacingMatches("Error Domain=x Code=1 UserInfo=0x17a4b2c0 {a=b}", ""),
              "Error Domain=x Code=1{a=b}");
    EXPECT_EQ(Regex::make("(\\d+)")->replacingMatches("a1b22", "<$1>"), "a<1>b<22>");
    EXPECT_FALSE(Regex::make("(unclosed"));
    EXPECT_FALSE(Regex::make("[z-a]"));
    int seen = 0;
    Regex::make("a")->enumerateMatches("aaaa", [&](const Regex::Match&, bool& stop) {
        if (++seen == 2)
            stop = true;
    });
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(Regex::make("x")->matches("").empty());
}
