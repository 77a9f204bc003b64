/*
 * Checks how TextEngine turns text into a list of start fonts and back. Each line holds a size, a
 * bold flag and an italic flag; a line that breaks a rule is dropped by itself, while the good
 * lines around it keep their order. The table feeds text to the reader, and the last test joins
 * writer and reader in a round trip.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"

using namespace graphics;

namespace {

Font boldItalic(double size) {
    return Font::fontWithName("BoldOblique", size);
}

struct StartFontsCase {
    const char* name;
    std::string text;
    std::vector<Font> expected;
};

std::string lines(int count, const char* line) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

}  // namespace

TEST(StartFontsTest, ReadsOnlyWellFormedLinesWithinTheLimits) {
    // Sizes from 1 to 200 count, both ends included, which 0.99 and 200.01 probe from outside. The
    // overlong line has three fields that would pass by themselves, so its 45 characters are what
    // rules it out.
    const StartFontsCase cases[] = {
        {"two fonts", "15 1 0\n12 0 0\n", {Font::boldSystemFont(15), Font::systemFont(12)}},
        {"no last line break", "15 0 1", {Font::italicSystemFont(15)}},
        {"bold and italic", "9.5 1 1\n", {boldItalic(9.5)}},
        {"empty", "", {}},
        {"empty lines", "\n\n13 0 0\n\n", {Font::systemFont(13)}},
        {"the smallest size", "1 0 0\n", {Font::systemFont(1)}},
        {"below it", "0.99 0 0\n", {}},
        {"the largest size", "200 0 0\n", {Font::systemFont(200)}},
        {"above it", "200.01 0 0\n", {}},
        {"no number", "nan 0 0\ninf 0 0\nabc\n", {}},
        {"a flag out of range", "15 2 0\n15 0 -1\n", {}},
        {"a field missing", "15 1\n", {}},
        {"a field too many", "15 1 0 0\n15 1 0 x\n", {}},
        {"a line too long", "15" + std::string(40, ' ') + "1 0\n", {}},
        {"a bad line among good ones",
         "12 0 0\n12 x 0\n14 1 0\n",
         {Font::systemFont(12), Font::boldSystemFont(14)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextEngine::startFontsFromText(c.text), c.expected);
    }
}

TEST(StartFontsTest, KeepsAtMostItsCount) {
    // Forty lines must be no fewer than kMaxStartFonts, or the size could not reach it; raise the
    // number if that limit grows beyond it.
    const auto fonts = TextEngine::startFontsFromText(lines(40, "11 0 0\n"));
    EXPECT_EQ(fonts.size(), TextEngine::kMaxStartFonts);
    EXPECT_EQ(
        TextEngine::startFontsFromText(lines(int(TextEngine::kMaxStartFonts), "11 0 0\n")).size(),
        TextEngine::kMaxStartFonts);
}

TEST(StartFontsTest, WrittenFontsReadBackTheSame) {
    // The list has each pairing of the two flags and a fractional size, 14.25, which the written
    // text must not round.
    const std::vector<Font> fonts = {Font::boldSystemFont(15), Font::systemFont(14.25),
                                     Font::italicSystemFont(11), boldItalic(10)};
    const std::string text = TextEngine::startFontsText(fonts);
    EXPECT_EQ(TextEngine::startFontsFromText(text), fonts);
    EXPECT_EQ(TextEngine::startFontsText(TextEngine::startFontsFromText(text)), text);
}
