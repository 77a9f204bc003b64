#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"

using namespace foundation;

namespace {
// "a😀日本" : 'a' (1 unit), U+1F600 (2 units), 日 and 本 (1 unit each)
const std::string kMixed = "a\xF0\x9F\x98\x80\xE6\x97\xA5\xE6\x9C\xAC";
const std::string kFlagJP = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";  // two regional indicators
}  // namespace

TEST(Utf16Test, LengthsCountCodeUnits) {
    struct Case {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},     {"abc", 3},   {"日本語", 3},
        {kMixed, 5}, {kFlagJP, 4}, {"e\xCC\x81", 2},  // e + combining acute
        {"\xFF", 1},                                  // invalid byte reads as one U+FFFD
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16::length(c.text), c.units) << c.text;
}

TEST(Utf16Test, SubstringsByUnitRanges) {
    EXPECT_EQ(utf16::substring(kMixed, {1, 2}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16::substring(kMixed, {3, 2}), "日本");
    EXPECT_EQ(utf16::substringFrom(kMixed, 3), "日本");
    EXPECT_EQ(utf16::substringTo(kMixed, 3), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16::substring(kMixed, {4, 100}), "本");  // clamped
    EXPECT_EQ(utf16::substring(kMixed, {9, 1}), "");
    // Cutting a surrogate pair leaves a replacement character, never broken UTF-8.
    EXPECT_EQ(utf16::substring(kMixed, {0, 2}), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf16::characterAt(kMixed, 1), 0xD83D);
    EXPECT_EQ(utf16::characterAt(kMixed, 3), u'日');
    EXPECT_EQ(utf16::characterAt(kMixed, 99), 0);
    EXPECT_EQ(utf16::replacing(kMixed, {1, 2}, "-"), "a-日本");
    EXPECT_EQ(utf16::toUtf8(utf16::fromUtf8(kMixed)), kMixed);
}

TEST(Utf16Test, SearchGivesUnitRanges) {
    EXPECT_EQ(utf16::rangeOf(kMixed, "本"), (Range{4, 1}));
    EXPECT_EQ(utf16::rangeOf(kMixed, "x"), Range{});
    EXPECT_FALSE(utf16::rangeOf(kMixed, "").found());
    EXPECT_EQ(utf16::rangeOf("abcabc", "bc", {.backwards = true}), (Range{4, 2}));
    EXPECT_EQ(utf16::rangeOf("abcabc", "bc", {}, {2, 4}), (Range{4, 2}));
    EXPECT_EQ(utf16::rangeOf("Hello World", "WORLD", {.caseInsensitive = true}), (Range{6, 5}));
    EXPECT_EQ(utf16::rangeOf("ÄRGER", "är", {.caseInsensitive = true}), (Range{0, 2}));
    EXPECT_FALSE(utf16::rangeOf("abc", "bc", {.anchored = true}).found());
    EXPECT_TRUE(utf16::rangeOf("abc", "bc", {.backwards = true, .anchored = true}).found());
    EXPECT_EQ(NotFound, Range{}.location);
}

TEST(TextTest, Trimming) {
    EXPECT_EQ(text::trimmed("  \t\n hi there \r\n\xE3\x80\x80"), "hi there");  // ideographic space
    EXPECT_EQ(text::trimmedSpacesAndTabs(" \t\nhi\n \t"), "\nhi\n");
    EXPECT_EQ(text::trimmed(""), "");
    EXPECT_EQ(text::trimmed("   "), "");
    EXPECT_EQ(text::trimmed("日本"), "日本");
}

TEST(TextTest, XmlEscapedWritesTheFourMarkupCharactersAsEntities) {
    EXPECT_EQ(text::xmlEscaped("a<b>&\"c\" 'd' é"), "a&lt;b&gt;&amp;&quot;c&quot; 'd' é");
    EXPECT_EQ(text::xmlEscaped(""), "");
}

TEST(TextTest, BlankTest) {
    EXPECT_TRUE(text::isBlank(std::optional<std::string>()));
    EXPECT_TRUE(text::isBlank(""));
    EXPECT_TRUE(text::isBlank(std::string(" \n\t ")));
    EXPECT_FALSE(text::isBlank(" a "));
    EXPECT_FALSE(text::isBlank(std::optional<std::string>("x")));
}

TEST(TextTest, CaseInsensitiveOperations) {
    EXPECT_TRUE(text::containsCaseInsensitive("Lirvane Camera", "CAMERA"));
    EXPECT_FALSE(text::containsCaseInsensitive("Lirvane", "cam"));
    EXPECT_FALSE(text::containsCaseInsensitive("Lirvane", ""));
    EXPECT_TRUE(text::hasPrefixCaseInsensitive("Tanaka", "tan"));
    EXPECT_EQ(text::replacingAll("a-A-b", "a", "x", true), "x-x-b");
    EXPECT_EQ(text::replacingAll("日本A日本a", "a", "!", true), "日本!日本!");
    EXPECT_EQ(text::replacingAll("a-A-b", "a", "x"), "x-A-b");
    EXPECT_EQ(text::replacingAll("aaa", "aa", "a"), "aa");
    EXPECT_EQ(text::replacingAll("abc", "", "x"), "abc");
    EXPECT_EQ(text::replacingAll("\xEF\xBC\xA0name", "\xEF\xBC\xA0", "@"), "@name");  // ＠
    EXPECT_EQ(text::compareCaseInsensitive("apple", "APPLE"), 0);
    EXPECT_LT(text::compareCaseInsensitive("apple", "Banana"), 0);
    EXPECT_GT(text::compareCaseInsensitive("b", "A"), 0);
    EXPECT_TRUE(text::equalsCaseInsensitive("STRASSE", "strasse"));
    EXPECT_EQ(text::lowercased("ÀB"), "àb");
    EXPECT_EQ(text::uppercased("àb"), "ÀB");
}

TEST(TextTest, SplitPrefixSuffixAscii) {
    using V = std::vector<std::string>;
    EXPECT_EQ(text::split("a:b::c", ":"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(text::split("", ":"), (V{""}));
    EXPECT_EQ(text::split("a_b", "_"), (V{"a", "b"}));
    EXPECT_EQ(text::split("x--y", "--"), (V{"x", "y"}));
    EXPECT_EQ(text::split("abc", ""), (V{"abc"}));
    EXPECT_EQ(text::join({"a", "b"}, "&"), "a&b");
    EXPECT_TRUE(text::hasPrefix("lirvane://x", "lirvane:"));
    EXPECT_FALSE(text::hasPrefix("abc", ""));
    EXPECT_TRUE(text::hasSuffix("photo.jpg", ".jpg"));
    EXPECT_FALSE(text::hasSuffix("jpg", "photo.jpg"));
    EXPECT_TRUE(text::isLosslessAscii("user.name+tag@example.com"));
    EXPECT_FALSE(text::isLosslessAscii("usér@example.com"));
    EXPECT_EQ(text::decimalDigits("+81 (090) 1234-５６７８"), "810901234５６７８");
    EXPECT_EQ(text::decimalDigits("none"), "");
    EXPECT_TRUE(text::isValidUtf8(kMixed));
    EXPECT_FALSE(text::isValidUtf8("\xC3"));
    // Well-formed UTF-8 only: no overlong forms, surrogates, values past U+10FFFF or cut
    // sequences (the keychain refuses such text as attributes).
    EXPECT_TRUE(text::isValidUtf8(std::string_view("\0\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 9)));
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xE3\x81", "\x80", "\xFF", "a\xF0\x9F\x98"}) {
        EXPECT_FALSE(text::isValidUtf8(bad)) << bad;
    }
}

// A prefix never ends inside a character: one the limit cuts is left out whole, one that ends
// at the limit is kept, whatever its length.
TEST(TextTest, AUtf8PrefixEndsBetweenCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string prefix;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abc", 5, "abc"},
        {"abcd", 3, "abc"},
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},               // é ends at the limit
        {"ab\xC3\xA9", 3, "ab"},                       // é cut after its first byte
        {"a\xE2\x82\xAC!", 4, "a\xE2\x82\xAC"},        // € ends at the limit
        {"a\xE2\x82\xAC!", 3, "a"},                    // € cut after two bytes
        {"a\xE2\x82\xAC!", 2, "a"},                    // € cut after one byte
        {"\xF0\x9F\x99\x82x", 4, "\xF0\x9F\x99\x82"},  // 🙂 ends at the limit
        {"\xF0\x9F\x99\x82x", 3, ""},
        {"abc", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::utf8Prefix(c.text, c.limit), c.prefix) << c.text << " at " << c.limit;
}

TEST(Utf16Test, DiacriticInsensitiveSearch) {
    const utf16::SearchOptions accents{.diacriticInsensitive = true};
    struct Case {
        std::string text;
        std::string needle;
        Range expected;
    } cases[] = {
        {"café", "cafe", {0, 4}},
        {"cafe\xCC\x81!", "cafe", {0, 5}},  // decomposed accent belongs to the match
        {"résumé", "resume", {0, 6}},
        {"resume", "résumé", {0, 6}},
        {"Café", "cafe", Range{}},      // case still counts
        {"ｃａｆｅ", "cafe", Range{}},  // width still counts
        {"が", "か", {0, 1}},           // dakuten is a non-spacing mark
        {"각", "가", Range{}},          // whole characters only
        {"x😀y", "😀", {1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16::rangeOf(c.text, c.needle, accents), c.expected)
            << c.text << " / " << c.needle;
    }
    utf16::SearchOptions both{.caseInsensitive = true, .diacriticInsensitive = true};
    EXPECT_EQ(utf16::rangeOf("CAFÉ café", "cafe", both), (Range{0, 4}));
    both.backwards = true;
    EXPECT_EQ(utf16::rangeOf("CAFÉ café", "cafe", both), (Range{5, 4}));
}
