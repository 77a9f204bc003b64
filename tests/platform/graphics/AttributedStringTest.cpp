/*
 * Exercises AttributedString, whose positions and ranges count UTF-16 units while its text is
 * given as UTF-8. Attributes are laid over ranges with setters, then read back one position at a
 * time, as spans, or as merged link ranges. The tests cover the conversion between units and
 * bytes, which attribute wins on overlap, clipping at the end of the text, and the shift that
 * append applies. A randomised test checks the merged links against a walk built from linkAt.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/graphics/AttributedString.h"

using namespace graphics;

TEST(AttributedStringTest, CountsInUtf16Units) {
    struct Case {
        const char* text;
        std::size_t units;
    } cases[] = {{"", 0}, {"abc", 3}, {"日本", 2}, {"😍", 2}, {"a😍b", 4}, {"🇯🇵", 4}, {"é", 1}};
    // A character outside the Basic Multilingual Plane takes two units, so "a😍b" counts 1 + 2 + 1
    // = 4, and the flag, made of two such characters, counts 4.
    for (const auto& c : cases) {
        EXPECT_EQ(AttributedString::utf16Length(c.text), c.units) << c.text;
        EXPECT_EQ(AttributedString(c.text).length(), c.units) << c.text;
    }
    // In bytes, a is at 0, the emoji at 1 to 4, b at 5 and 日 at 6 to 8, nine in all. In units they
    // start at 0, 1, 3 and 4, and the end is 5.
    std::string s = "a😍b日";
    EXPECT_EQ(AttributedString::byteOffset(s, 0), 0u);
    EXPECT_EQ(AttributedString::byteOffset(s, 1), 1u);
    EXPECT_EQ(AttributedString::byteOffset(s, 2), 1u);  // inside the pair: rounds down
    EXPECT_EQ(AttributedString::byteOffset(s, 3), 5u);
    EXPECT_EQ(AttributedString::byteOffset(s, 4), 6u);
    EXPECT_EQ(AttributedString::byteOffset(s, 99), s.size());
    EXPECT_EQ(AttributedString::utf16Offset(s, 5), 3u);
    EXPECT_EQ(AttributedString::utf16Offset(s, 9), 5u);
}

TEST(AttributedStringTest, LaterAttributesWinAndDefaultsFillTheRest) {
    AttributedString text("hello world");
    text.setColor(Color::red(), {0, 5});
    // Red covers positions 0 to 4 and blue 3 to 6, so position 4 lies in both and shows the later
    // blue, while 8 lies in neither and falls back to the default.
    text.setColor(Color::blue(), {3, 4});
    EXPECT_EQ(text.colorAt(0), Color::red());
    EXPECT_EQ(text.colorAt(4), Color::blue());
    EXPECT_EQ(text.colorAt(6), Color::blue());
    EXPECT_EQ(text.colorAt(8), AttributedString::defaultColor());
    EXPECT_EQ(text.fontAt(0), AttributedString::defaultFont());
    text.setFont(Font::boldSystemFont(12), {6, 5});
    EXPECT_TRUE(text.fontAt(10).bold());
}

TEST(AttributedStringTest, LinksAreReportedAsMaximalRanges) {
    AttributedString text("go #tag and @me now");
    text.setLink("tag-url", {3, 4});
    text.setLink("me-url", {12, 3});
    // The underline covers the same range as the first link and must not add to or split the
    // reported links.
    text.setUnderline(UnderlineStyle::Single, {3, 4});
    std::vector<AttributedString::Link> expected{{{3, 4}, "tag-url"}, {{12, 3}, "me-url"}};
    EXPECT_EQ(text.links(), expected);
    EXPECT_EQ(text.linkAt(5), "tag-url");
    EXPECT_FALSE(text.linkAt(8));
    EXPECT_EQ(text.underlineAt(3), UnderlineStyle::Single);
    text.removeLinks({0, 100});
    EXPECT_TRUE(text.links().empty());
}

// The links must read exactly as a walk over every character would: overlapping links, holes
// punched by removeLinks, neighbours with the same address and ranges past the end.
TEST(AttributedStringTest, LinksAgreeWithTheLinkAtEachCharacter) {
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t below) {
        // The seed is fixed, so a failing round fails again on the next run. The low eight bits
        // are dropped because they vary least in this kind of generator.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 200; ++round) {
        AttributedString text(std::string(1 + next(60), 'x'));
        for (int k = 0, n = int(next(8)); k < n; ++k) {
            // Texts have 1 to 60 units while starts run to 69 and lengths from 0 to 19, so some
            // ranges are empty, cross the end or begin beyond it. Braces evaluate the two calls
            // from left to right, which keeps the sequence fixed.
            TextRange range{next(70), next(20)};
            if (next(4) == 0)
                text.removeLinks(range);
            else
                text.setLink(next(2) ? "a" : "b", range);
            if (next(5) == 0)
                text.setUnderline(UnderlineStyle::Single, {next(70), next(20)});
        }
        std::vector<AttributedString::Link> walked;
        for (std::size_t i = 0; i < text.length(); ++i) {
            auto url = text.linkAt(i);
            if (!url)
                continue;
            // A run grows when it ends just where this character starts and has the same address,
            // so two touching "a" links become one range, while an unlinked character between them
            // starts a new one.
            if (!walked.empty() && walked.back().range.end() == i && walked.back().url == *url)
                ++walked.back().range.length;
            else
                walked.push_back({{i, 1}, *url});
        }
        ASSERT_EQ(text.links(), walked) << "round " << round;
    }
}

TEST(AttributedStringTest, RangesPastTheEndAreClipped) {
    AttributedString text("abc");
    text.setColor(Color::red(), {2, 10});
    text.setColor(Color::green(), {7, 2});
    // Adding this length to the start would wrap round to 0, so the clip has to compare it with
    // the two units that remain after position 1.
    text.setColor(Color::blue(), {1, static_cast<std::size_t>(-1)});
    EXPECT_EQ(text.colorAt(2), Color::blue());
    // The range starting at 7 lies wholly outside and leaves no span. The other two are kept in
    // the order they were set, cut to the text.
    ASSERT_EQ(text.spans().size(), 2u);
    EXPECT_EQ(text.spans()[0].range, (TextRange{2, 1}));
    EXPECT_EQ(text.spans()[1].range, (TextRange{1, 2}));
}

TEST(AttributedStringTest, AppendShiftsTheOtherAttributes) {
    AttributedString a("😍a", Font::systemFont(10));
    AttributedString b("bc");
    // The first string is three units long, two for the emoji and one for a, so position 1 of the
    // second string becomes 4 after append.
    b.setLink("x", {1, 1});
    a.append(b);
    EXPECT_EQ(a.string(), "😍abc");
    EXPECT_EQ(a.length(), 5u);
    EXPECT_EQ(a.linkAt(4), "x");
    EXPECT_FALSE(a.linkAt(3));
    EXPECT_EQ(a.fontAt(0), Font::systemFont(10));
}
