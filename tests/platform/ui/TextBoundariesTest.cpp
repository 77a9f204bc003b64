/*
 * Checks how text is split into characters and words for caret movement and double-clicks. The
 * cases are tables of UTF-8 strings, converted to UTF-16 before use, and every position is an
 * offset in UTF-16 units, not in characters. Character steps are walked through the whole text in
 * both directions, while word functions are asked once per case. The last test covers ranges that
 * cut a surrogate pair in half.
 */
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Utf16.h"
#include "platform/ui/TextBoundaries.h"

namespace {

using foundation::Range;
namespace utf16 = foundation::utf16;
namespace boundaries = ui::TextBoundaries;

// Every place a caret may stand in `text` stepping one character at a time, forwards and
// backwards alike.
TEST(TextBoundaries, ACharacterIsWhatAPersonSeesAsOne) {
    struct Case {
        const char* name;
        std::string text;
        // Offsets in order, including 0 and the text's length.
        std::vector<std::size_t> stops;
    };
    // In the family, three emoji of two units and two joiners of one make 8 units, so the stops go
    // from 1 straight to 9. In the two flags, each pair of regional indicators makes one flag of 4
    // units.
    const std::vector<Case> cases = {
        {"plain letters", "ab", {0, 1, 2}},
        {"a surrogate pair", "a\U0001F600", {0, 1, 3}},
        {"a family joined by ZWJ", "a\U0001F468\u200D\U0001F469\u200D\U0001F467b", {0, 1, 9, 10}},
        {"a rainbow flag (ZWJ and a variation selector)",
         "\U0001F3F3\uFE0F\u200D\U0001F308x",
         {0, 6, 7}},
        {"a skin tone modifier", "\U0001F44D\U0001F3FD!", {0, 4, 5}},
        {"two flags side by side", "\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", {0, 4, 8}},
        {"a subdivision flag's tag sequence",
         "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007Fa",
         {0, 14, 15}},
        {"a keycap", "1\uFE0F\u20E32", {0, 3, 4}},
        {"a letter with two combining marks", "e\u0301\u0323x", {0, 3, 4}},
        {"a devanagari syllable with its vowel sign", "\u0928\u093F\u0915", {0, 2, 3}},
        {"hangul jamo that make one syllable", "\u1100\u1161\u11A8a", {0, 3, 4}},
        {"kana with a voicing mark", "\u304B\u3099\u3042", {0, 2, 3}},
        {"CR LF", "a\r\nb", {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string units = utf16::fromUtf8(c.text);
        // Checks the table itself: a miscounted case stops here and not in a confusing mismatch
        // below.
        ASSERT_EQ(c.stops.back(), units.size());
        std::vector<std::size_t> forward{0};
        // The bound on the list's size ends the loop even if a step fails to advance, so such an
        // error shows as a failed comparison and not as a hang.
        while (forward.back() < units.size() && forward.size() <= units.size())
            forward.push_back(boundaries::nextCharacterEnd(units, forward.back()));
        EXPECT_EQ(forward, c.stops);
        std::vector<std::size_t> backward{units.size()};
        while (backward.front() > 0 && backward.size() <= units.size())
            backward.insert(backward.begin(),
                            boundaries::previousCharacterStart(units, backward.front()));
        EXPECT_EQ(backward, c.stops);
    }
}

TEST(TextBoundaries, CharacterStepsStopAtTheTextsEnds) {
    const std::u16string units = utf16::fromUtf8("ab");
    EXPECT_EQ(boundaries::nextCharacterEnd(units, 2), 2u);
    // A position past the end counts as the end, so 9 gives 2.
    EXPECT_EQ(boundaries::nextCharacterEnd(units, 9), 2u);
    EXPECT_EQ(boundaries::previousCharacterStart(units, 0), 0u);
    EXPECT_EQ(boundaries::previousCharacterStart(u"", 0), 0u);
    EXPECT_EQ(boundaries::nextCharacterEnd(u"", 0), 0u);
}

TEST(TextBoundaries, WordsFollowTheUnicodeRules) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t from;
        std::size_t previousStart;  // Ctrl+Left
        std::size_t nextEnd;        // Ctrl+Right
        // A start and a length, so {4, 3} covers units 4 to 7.
        Range around;               // a double-click
    };
    // Moving by words skips blanks, punctuation and emoji: from 3 in the thumbs-up case, the next
    // end is 13, behind "there". A double-click does take such a run, here {3, 4}. Right behind a
    // word it takes that word and not the blank, so position 7 in "one two three" gives {4, 3}.
    const std::vector<Case> cases = {
        {"inside a word", "one two three", 5, 4, 7, {4, 3}},
        {"behind a word", "one two three", 7, 4, 13, {4, 3}},
        {"before a word", "one two three", 4, 0, 7, {4, 3}},
        {"at the text's end", "one two three", 13, 8, 13, {8, 5}},
        {"at the text's start", "one two", 0, 0, 3, {0, 3}},
        {"a run of blanks", "a   b", 2, 0, 5, {1, 3}},
        {"a newline is a step of its own", "a \nb", 2, 0, 4, {2, 1}},
        {"punctuation is passed over", "#tag, word", 6, 1, 10, {6, 4}},
        {"a hash sign is no part of the word", "#sunset", 1, 0, 7, {1, 6}},
        {"underscores join a word", "foo_bar baz", 2, 0, 7, {0, 7}},
        {"a number with its point", "pi 3.14 ok", 5, 3, 7, {3, 4}},
        {"an emoji is no word", "hi \U0001F44D\U0001F3FD there", 3, 0, 13, {3, 4}},
        {"a ZWJ emoji is taken whole",
         "a \U0001F468\u200D\U0001F469\u200D\U0001F467 b",
         2,
         0,
         12,
         {2, 8}},
        {"a letter with marks stays in its word", "cafe\u0301 ok", 2, 0, 5, {0, 5}},
        {"chinese words by dictionary", "我们喜欢北京", 3, 2, 4, {2, 2}},
        {"japanese words by dictionary", "東京都に", 1, 0, 2, {0, 2}},
        {"thai words by dictionary", "สวัสดีครับ", 7, 6, 10, {6, 4}},
        {"a position past the end", "ab cd", 99, 3, 5, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string units = utf16::fromUtf8(c.text);
        EXPECT_EQ(boundaries::previousWordStart(units, c.from), c.previousStart);
        EXPECT_EQ(boundaries::nextWordEnd(units, c.from), c.nextEnd);
        EXPECT_EQ(boundaries::wordAround(units, c.from), c.around);
    }
}

TEST(TextBoundaries, AnEmptyTextHasNoWord) {
    EXPECT_EQ(boundaries::previousWordStart(u"", 0), 0u);
    EXPECT_EQ(boundaries::nextWordEnd(u"", 0), 0u);
    EXPECT_EQ(boundaries::wordAround(u"", 0), (Range{0, 0}));
    // Only blanks: the words' ends are the text's ends.
    EXPECT_EQ(boundaries::previousWordStart(u"   ", 2), 0u);
    // With no word to stop at, the search runs on to the text's end at 3.
    EXPECT_EQ(boundaries::nextWordEnd(u"   ", 1), 3u);
}

TEST(TextBoundaries, SurrogatePairsAreNeverSplit) {
    const std::u16string units = utf16::fromUtf8("a\U0001F600b");
    EXPECT_FALSE(boundaries::splitsPair(units, 1));
    // The pair occupies units 1 and 2, so offset 2 falls between its halves, while offset 1 lies
    // in front of it.
    EXPECT_TRUE(boundaries::splitsPair(units, 2));
    // A start inside the pair moves back to 1 and an end inside it moves on to 3. An empty range
    // stays empty, and {2, 9} is also cut at the text's end, 4, which gives {1, 3}.
    EXPECT_EQ(boundaries::wholeCodePoints(units, {2, 0}), (Range{1, 0}));
    EXPECT_EQ(boundaries::wholeCodePoints(units, {0, 2}), (Range{0, 3}));
    EXPECT_EQ(boundaries::wholeCodePoints(units, {2, 9}), (Range{1, 3}));
}

}  // namespace
