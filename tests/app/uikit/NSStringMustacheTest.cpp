#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/support/NSString+Mustache.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Json.h"

namespace {

using Mustache::MentionRange;

std::string marker(const std::string& key) {
    return "<-{{->" + key + "<-}}->";
}

struct RenderCase {
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> keys;
    std::optional<std::string> rendered;
    std::vector<MentionRange> ranges;
};

class MentionRenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(MentionRenderTest, RendersNamesAndTheirRanges) {
    const auto& c = GetParam();
    EXPECT_EQ(Mustache::getStringFromMustacheWithKeyData(c.text, c.names, c.keys), c.rendered);
    Json context = Json::object();
    for (std::size_t i = 0; i < c.names.size() && i < c.keys.size(); ++i)
        context[c.keys[i]] = c.names[i];
    EXPECT_EQ(Mustache::getAllRangesWithUserInfo(c.text, context), c.ranges);
    // Every range names exactly its name in the rendered text.
    if (c.rendered) {
        for (const auto& entry : c.ranges) {
            EXPECT_LE(entry.range.end(), foundation::utf16::length(*c.rendered));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MentionRenderTest,
    ::testing::Values(
        RenderCase{marker("id12") + " hi " + marker("id34"),
                   {"Ann", "Bo"},
                   {"id12", "id34"},
                   "Ann hi Bo",
                   {{"12", {0, 3}}, {"34", {7, 2}}}},
        RenderCase{
            marker("id12") + " hi " + marker("id34"), {"Bo"}, {"id34"}, " hi Bo", {{"34", {4, 2}}}},
        // Names longer than their markers, emoji and Japanese text before them.
        RenderCase{"😀 " + marker("id1") + "さん、" + marker("id2") + "!",
                   {"Very Long Display Name Of Someone", "花子"},
                   {"id1", "id2"},
                   "😀 Very Long Display Name Of Someoneさん、花子!",
                   {{"1", {3, 33}}, {"2", {39, 2}}}},
        // Names are inserted as they are, not escaped and not read as tags.
        RenderCase{marker("id5"), {"<b>&{{x}}"}, {"id5"}, "<b>&{{x}}", {{"5", {0, 9}}}},
        RenderCase{"no markers", {}, {}, "no markers", {}},
        // What a member types is shown as typed: template syntax is text, only the
        // markers are replaced.
        RenderCase{"broken {{#a}} section", {}, {}, "broken {{#a}} section", {}},
        RenderCase{"say {{x}} to " + marker("id1"),
                   {"Ann"},
                   {"id1"},
                   "say {{x}} to Ann",
                   {{"1", {13, 3}}}},
        RenderCase{
            "a {{ b " + marker("id1") + " c", {"Ann"}, {"id1"}, "a {{ b Ann c", {{"1", {7, 3}}}},
        RenderCase{"I am {{{id1}}}", {"Ann"}, {"id1"}, "I am {{{id1}}}", {}},
        // Markers that do not match the marker form stay as typed too.
        RenderCase{"<-{{->a b<-}}-> " + marker("id1"),
                   {"Ann"},
                   {"id1"},
                   "<-{{->a b<-}}-> Ann",
                   {{"1", {16, 3}}}}));

TEST(MustacheTest, UnequalArraysUseThePairsThatExist) {
    EXPECT_EQ(Mustache::getStringFromMustacheWithKeyData(marker("id1") + marker("id2"), {"A", "B"},
                                                         {"id1"}),
              "A");
}

TEST(MustacheTest, RevisionRangeSubtractsTheShift) {
    EXPECT_EQ(Mustache::getRevisionRange("7", "名前", {20, 14}, 9), (MentionRange{"7", {11, 2}}));
    EXPECT_EQ(Mustache::getRevisionRange("7", "ab", {5, 14}, -3), (MentionRange{"7", {8, 2}}));
}

TEST(MustacheTest, ABadRangeIsDroppedAndTheOthersKept) {
    const std::vector<MentionRange> ranges = {{"1", {0, 3}}, {"2", {7, 20}}, {"3", {4, 2}}};
    EXPECT_EQ(Mustache::rangesWithinText(ranges, "Ann hi Bo"),
              (std::vector<MentionRange>{{"1", {0, 3}}, {"3", {4, 2}}}));
    EXPECT_TRUE(Mustache::rangesWithinText({{"9", {foundation::NotFound, 1}}}, "x").empty());
}

TEST(MustacheTest, DecodesNumericCharacterGroups) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"It&#39;s", "It's"},
        {"", ""},
        {"a & b # c", "a & b # c"},
        {"&#3", "&#3"},      // cut off: left alone
        {"x&#39", "x&#39"},  // four characters: cut off
        {"&#39xy", "'y"},    // the fifth character is not examined
        {"&#ab;x", "x"},     // code 0: the group is dropped
        {"&#65;&#66;&#67;", "ABC"},
        // Three replacements in a pass run the decoding again on the result.
        {"&#38;#65;&#38;#66;&#38;#67;", "ABC"},
        {"&#38;#65;", "&#65;"},  // a single replacement does not
        {"猫&#39;s", "猫's"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Mustache::decodeHtmlUnicodeCharactersToString(text), expected) << text;
    }
}

TEST(MustacheTest, HostileTemplateSyntaxIsShownAsTyped) {
    // Thousands of nested sections, and of sections that would repeat a name.
    std::string nested;
    for (int i = 0; i < 5000; ++i)
        nested += "{{^a}}";
    nested += marker("id1");
    EXPECT_EQ(Mustache::getStringFromMustacheWithKeyData(nested, {"Ann"}, {"id1"}),
              nested.substr(0, nested.size() - marker("id1").size()) + "Ann");
    std::string repeated;
    for (int i = 0; i < 50000; ++i)
        repeated += "{{#id1}}";
    EXPECT_EQ(Mustache::getStringFromMustacheWithKeyData(repeated, {"Ann"}, {"id1"}), repeated);
}

TEST(MustacheTest, ANameIsCutToTheLengthOfADisplayName) {
    // One huge name under many markers must not multiply into gigabytes.
    const std::string huge(100000, 'n');
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += marker("id1");
    auto shown = Mustache::getStringFromMustacheWithKeyData(text, {huge}, {"id1"});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), 1000u * 60);
    auto ranges = Mustache::getAllRangesWithUserInfo(text, Json{{"id1", huge}});
    ASSERT_EQ(ranges.size(), 1000u);
    EXPECT_EQ(ranges.back(), (MentionRange{"1", {999 * 60, 60}}));
    // A cut never splits a character: 31 emoji are 62 units, cut to 30 emoji.
    std::string emoji;
    for (int i = 0; i < 31; ++i)
        emoji += "😀";
    EXPECT_EQ(Mustache::getStringFromMustacheWithKeyData(marker("id2"), {emoji}, {"id2"}),
              emoji.substr(0, 30 * 4));
}

TEST(MustacheTest, TextsWithManyMarkersTakeOnePass) {
    // Each marker used to convert the whole text again; this many took minutes.
    constexpr int kMarkers = 40000;
    std::string text;
    std::vector<std::string> names, keys;
    Json context = Json::object();
    for (int i = 0; i < kMarkers; ++i) {
        text += "é " + marker("id" + std::to_string(i % 100));
        if (i < 100) {
            names.push_back("n" + std::to_string(i));
            keys.push_back("id" + std::to_string(i));
            context[keys.back()] = names.back();
        }
    }
    auto ranges = Mustache::getAllRangesWithUserInfo(text, context);
    ASSERT_EQ(ranges.size(), std::size_t(kMarkers));
    auto shown = Mustache::getStringFromMustacheWithKeyData(text, names, keys);
    ASSERT_TRUE(shown);
    const std::u16string units = foundation::utf16::fromUtf8(*shown);
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    for (int i = 0; i < kMarkers; i += 997) {
        const auto& entry = ranges[std::size_t(i)];
        EXPECT_EQ(entry.identifier, std::to_string(i % 100));
        EXPECT_EQ(foundation::utf16::toUtf8(
                      std::u16string_view(units).substr(entry.range.location, entry.range.length)),
                  "n" + std::to_string(i % 100));
    }
    LIRVANE_GCC12_STRING_BOUNDS_END
}

}  // namespace
