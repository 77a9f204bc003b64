/*
 * Checks measuring, line bands, hit testing and drawing of text against fixed numbers, against the
 * font's own line height, or by reading the pixels of pictures drawn in memory. The later tests
 * compare whole pictures: pictureOf runs a Drawing, made by plainText or attributedText, in a new
 * context, so what one picture leaves for the next is the layouts TextLayout keeps. Those are
 * shared between tests and threads, which is why a test that must start from nothing calls
 * clearCache first.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

using namespace graphics;

namespace {

constexpr const char* kLatin =
    "The light this morning was perfect, so I went down to the river with the old film camera and "
    "shot a whole roll.";
constexpr const char* kJapanese =
    "今日は朝から晴れていたので、川沿いを散歩しながら写真をたくさん撮りました。夕方の光がとてもきれ"
    "いでした。";
constexpr const char* kMixed = "New filter テスト中！ #lirvane #写真 @tomo_k thanks for the tips";
constexpr const char* kEmoji = "Sunset 🌅🔥 again 😍";
constexpr const char* kLongWord =
    "https://example.com/a/very/long/path/without/any/spaces/at/all/to/break/it/anywhere";

// One text measured at a width with no height limit. The sizes are unrounded: three Latin lines of
// 16.2969 make 48.8906, while lines with Japanese come out taller, as 60.8174 for three shows.
struct MeasureCase {
    const char* name;
    const char* text;
    Font font;
    double width;
    LineBreakMode mode;
    double expectedWidth;
    double expectedHeight;
    // An empty text measures as 0 lines and no size, although lineBands gives it one band.
    int expectedLines;
};

// The fonts are the project's own, so these numbers hold on every machine.
const MeasureCase kCases[] = {
    {"one word", "Lirvane", Font::systemFont(14), 300, LineBreakMode::WordWrap, 51.7959, 16.2969,
     1},
    {"latin", kLatin, Font::systemFont(14), 300, LineBreakMode::WordWrap, 277.4980, 48.8906, 3},
    {"japanese", kJapanese, Font::systemFont(14), 300, LineBreakMode::WordWrap, 294.0000, 60.8174,
     3},
    {"mixed", kMixed, Font::systemFont(14), 300, LineBreakMode::WordWrap, 250.2500, 36.5693, 2},
    {"emoji", kEmoji, Font::systemFont(14), 300, LineBreakMode::WordWrap, 152.4824, 16.4131, 1},
    {"empty", "", Font::systemFont(14), 300, LineBreakMode::WordWrap, 0, 0, 0},
    {"long word", kLongWord, Font::systemFont(14), 120, LineBreakMode::CharWrap, 119.6289, 97.7812,
     6},
    {"bold latin", kLatin, Font::boldSystemFont(15), 300, LineBreakMode::WordWrap, 298.2354,
     69.8438, 4},
    {"bold japanese", kJapanese, Font::boldSystemFont(15), 300, LineBreakMode::WordWrap, 300.0000,
     65.1621, 3},
    {"bold long word", kLongWord, Font::boldSystemFont(15), 120, LineBreakMode::CharWrap, 119.5264,
     122.2266, 7},
};

}  // namespace

TEST(TextLayoutTest, MeasuresTheSameOnEveryRun) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 2; ++run) {
            // Clearing inside the loop makes both runs lay the text out anew; the measurement
            // after the loop is the one that may use what the second run left.
            TextLayout::clearCache();
            auto m = TextLayout::measure(c.text, c.font, {c.width, TextLayout::unlimited}, c.mode);
            EXPECT_NEAR(m.size.width, c.expectedWidth, 1e-3);
            EXPECT_NEAR(m.size.height, c.expectedHeight, 1e-3);
            EXPECT_EQ(m.lineCount, c.expectedLines);
            EXPECT_LE(m.size.width, c.width + 1e-9);
        }
        // A cached answer is the same answer.
        auto again = TextLayout::measure(c.text, c.font, {c.width, TextLayout::unlimited}, c.mode);
        EXPECT_NEAR(again.size.height, c.expectedHeight, 1e-3);
    }
}

// Each line's band, from the first line down, one right under the other: together as tall as
// the text measures; an empty text has one line, and a text that ends in a line break an empty
// one after it.
TEST(TextLayoutTest, LineBandsStackFromTheTopAsTallAsTheText) {
    const Font font = Font::systemFont(14);
    const struct {
        const char* name;
        const char* text;
        std::size_t lines;
        double height;
    } cases[] = {
        {"latin, wrapped", kLatin, 3, 48.8906},
        {"emoji, a taller line", kEmoji, 1, 16.4131},
        {"two lines", "one\ntwo", 2, 2 * 16.2969},
        // An empty line is as tall as the font's own lines, without a fallback font's.
        {"a line break at the end", "one\n", 2, 16.2969 + 13.9688},
        {"empty", "", 1, 13.9688},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bands =
            TextLayout::lineBands(AttributedString(c.text, font, Color::black()), 300);
        // A wrong count ends the test here, since comparing bands one by one would then say
        // little.
        ASSERT_EQ(bands.size(), c.lines);
        // Each band must begin where the previous one ended, so after the last band this holds the
        // total height. For "one\n" that is 16.2969 + 13.9688 = 30.2657.
        double top = 0;
        for (const Rect& band : bands) {
            EXPECT_NEAR(band.y(), top, 1e-3);
            EXPECT_GT(band.height(), 0);
            // A band spans the full layout width of 300, not the width of the line's text.
            EXPECT_EQ(band.width(), 300);
            top = band.maxY();
        }
        EXPECT_NEAR(top, c.height, 1e-3);
    }
}

TEST(TextLayoutTest, LatinLinesAreOneLineHeightEach) {
    Font font = Font::systemFont(14);
    auto m = TextLayout::measure(kLatin, font, {300, TextLayout::unlimited});
    EXPECT_NEAR(m.size.height, m.lineCount * font.lineHeight(), 1e-3);
    EXPECT_NEAR(TextLayout::measure("x", font, {300, 1000}).size.height, font.lineHeight(), 1e-3);
}

TEST(TextLayoutTest, SingleLineSizeIsRoundedUpAndDoesNotWrap) {
    Font font = Font::systemFont(14);
    Size line = TextLayout::sizeOfLine(kLatin, font);
    EXPECT_EQ(line.height, std::ceil(font.lineHeight()));
    // The text needs three lines at a width of 300, so on a single line it must be wider than two
    // of them.
    EXPECT_GT(line.width, 600);
    EXPECT_EQ(line.width, std::ceil(line.width));
    // Empty text gives no height either, not the height of an empty line.
    EXPECT_EQ(TextLayout::sizeOfLine("", font), (Size{0, 0}));
}

TEST(TextLayoutTest, HeightLimitKeepsOnlyWholeLines) {
    Font font = Font::systemFont(14);  // lines of 16.2969
    // Two lines need 32.5938, so a limit of 32.6 holds both and 32.5 only one. A limit of 5 is
    // less than a single line, yet the first line is still kept.
    struct Case {
        double heightLimit;
        int lines;
    } cases[] = {{35, 2}, {32.6, 2}, {32.5, 1}, {16.3, 1}, {5, 1}, {1000, 3}};
    for (const auto& c : cases) {
        auto m = TextLayout::measure(kLatin, font, {300, c.heightLimit});
        EXPECT_EQ(m.lineCount, c.lines) << c.heightLimit;
        // totalLines ignores the height limit: it tells how many lines the whole text has at this
        // width, even when lineCount is smaller.
        EXPECT_EQ(m.totalLines, 3);
        EXPECT_NEAR(m.size.height, c.lines * font.lineHeight(), 1e-3);
    }
    // The platform's box size of 200 × 35 with clipping: two whole lines, rounded up.
    Size box = TextLayout::sizeOfText(kLatin, font, {200, 35}, LineBreakMode::Clip);
    EXPECT_EQ(box.height, 33);
    EXPECT_LE(box.width, 200);
}

TEST(TextLayoutTest, NumberOfLinesLimitsTheHeight) {
    Font font = Font::systemFont(14);
    auto two = TextLayout::measure(kLatin, font, {300, TextLayout::unlimited},
                                   LineBreakMode::TruncateTail, 2);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_NEAR(two.size.height, 2 * font.lineHeight(), 1e-3);
}

TEST(TextLayoutTest, WordWrapKeepsWordsAndBreaksOnlyWordsTooLong) {
    Font font = Font::systemFont(14);
    // "cdefghij" fits a line alone but not after "ab ": word wrapping moves it whole,
    // character wrapping fills the first line.
    double wordWidth = TextLayout::measure("cdefghij", font, {1000, 100}).size.width;
    // Two points of slack let the long word fit by itself but leave no room for "ab " before it.
    Size box{wordWidth + 2, TextLayout::unlimited};
    auto word = TextLayout::measure("ab cdefghij", font, box, LineBreakMode::WordWrap);
    auto chars = TextLayout::measure("ab cdefghij", font, box, LineBreakMode::CharWrap);
    EXPECT_EQ(word.lineCount, 2);
    // The wider of the two lines is the word by itself, so the measured width is the word's.
    EXPECT_NEAR(word.size.width, wordWidth, 1e-3);
    EXPECT_EQ(chars.lineCount, 2);
    // The first line must hold at least "ab cde", and the next check shows that the widest line is
    // not the whole word, as it would be had the word moved down intact.
    EXPECT_GT(chars.size.width, TextLayout::measure("ab cde", font, {1000, 100}).size.width - 1e-3);
    EXPECT_GT(std::abs(chars.size.width - wordWidth), 0.5);
    // A word longer than the width is broken at characters in both modes.
    auto longWord =
        TextLayout::measure(kLongWord, font, {120, TextLayout::unlimited}, LineBreakMode::WordWrap);
    EXPECT_LE(longWord.size.width, 120);
    EXPECT_GT(longWord.lineCount, 1);
}

TEST(TextLayoutTest, AWordBrokenAcrossLinesGetsNoHyphen) {
    // A line exactly as wide as "MPL" holds the whole of it; a hyphen added at the break
    // would not fit after it, and would push the "L" down.
    Font font = Font::boldSystemFont(10);
    const double width = TextLayout::measure("MPL", font, {1000, 100}).size.width;
    for (LineBreakMode mode : {LineBreakMode::CharWrap, LineBreakMode::WordWrap}) {
        SCOPED_TRACE(int(mode));
        AttributedString text("MPLMPL", font);
        // The style holds the alignment, the break mode and the extra space between lines, here
        // none.
        text.setParagraphStyle({TextAlignment::Left, mode, 0});
        // Half a point of slack keeps rounding from pushing the "L" down, yet is too little for
        // another letter.
        auto first = TextLayout::characterRect(text, width + 0.5, 0);
        auto third = TextLayout::characterRect(text, width + 0.5, 2);
        auto fourth = TextLayout::characterRect(text, width + 0.5, 3);
        // A character without a rectangle gives an empty result, so all three must be present
        // before they are dereferenced.
        ASSERT_TRUE(first && third && fourth);
        EXPECT_EQ(third->y(), first->y()) << "the L stays on the first line";
        EXPECT_GT(fourth->y(), first->y());
        EXPECT_EQ(TextLayout::measure("MPLMPL", font, {width + 0.5, TextLayout::unlimited}, mode)
                      .lineCount,
                  2);
    }
}

TEST(TextLayoutTest, LineBreaksInTheTextStartNewLines) {
    Font font = Font::systemFont(12);
    EXPECT_EQ(TextLayout::measure("a\nb", font, {300, TextLayout::unlimited}).lineCount, 2);
    // A break at the very end opens a further, empty line, so two breaks make three lines.
    EXPECT_EQ(TextLayout::measure("a\nb\n", font, {300, TextLayout::unlimited}).lineCount, 3);
}

TEST(TextLayoutTest, InvalidUtf8IsMeasuredNotRejected) {
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // split, "c" and "d" would become part of the escape after \xfe.
    auto m = TextLayout::measure(std::string("ab\xff\xfe"
                                             "cd"),
                                 Font::systemFont(12), {300, TextLayout::unlimited});
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_GT(m.size.width, 0);
}

TEST(TextLayoutTest, AttributedFontsApplyOverUtf16Ranges) {
    // "😍" is two UTF-16 units: the bold range 3..8 covers "bold " exactly.
    AttributedString text("😍 bold rest", Font::systemFont(14));
    auto plain = TextLayout::measure(text, {1000, TextLayout::unlimited});
    // A range is a start and a length in UTF-16 units: the emoji takes units 0 and 1, the space
    // unit 2, and the four letters of "bold" units 3 to 6.
    text.setFont(Font::boldSystemFont(30), {3, 4});
    auto big = TextLayout::measure(text, {1000, TextLayout::unlimited});
    // The largest font on a line sets its height, so the 30 point word decides it for the 14 point
    // text around it.
    EXPECT_NEAR(big.size.height, Font::boldSystemFont(30).lineHeight(), 1e-3);
    EXPECT_GT(big.size.width, plain.size.width);
    // Colours and links do not change the layout.
    AttributedString coloured("😍 bold rest", Font::systemFont(14));
    coloured.setColor(Color::red(), {0, 4});
    coloured.setLink("id123", {3, 4});
    EXPECT_EQ(TextLayout::measure(coloured, {1000, TextLayout::unlimited}).size, plain.size);
}

TEST(TextLayoutTest, AttributedTextWrapsAsItsParagraphStyleSays) {
    AttributedString text(kLongWord, Font::systemFont(14));
    text.setParagraphStyle({TextAlignment::Left, LineBreakMode::CharWrap, 0});
    auto m = TextLayout::measure(text, {120, TextLayout::unlimited});
    EXPECT_NEAR(m.size.height, 97.7812, 1e-3);
    // Spacing goes between lines and not after the last: six lines have five gaps, so the height
    // grows by 5 × 4 = 20, from 97.7812 to 117.7812.
    text.setParagraphStyle({TextAlignment::Left, LineBreakMode::CharWrap, 4});
    EXPECT_NEAR(TextLayout::measure(text, {120, TextLayout::unlimited}).size.height,
                97.7812 + 5 * 4, 1e-3);
}

TEST(TextLayoutTest, IndexAtPointFindsTheLinkUnderATap) {
    AttributedString text("see #photo now", Font::systemFont(14));
    text.setLink("lirvane://hashtag/photo", {4, 6});
    Font font = Font::systemFont(14);
    // The two widths mark where "#" begins and where "#pho" ends. Their midpoint lies inside the
    // link whatever the exact glyph widths, and a height of 8 is about the middle of the line.
    double before = TextLayout::measure("see ", font, {1000, 100}).size.width;
    double through = TextLayout::measure("see #pho", font, {1000, 100}).size.width;
    auto index = TextLayout::indexAtPoint(text, 300, {(before + through) / 2, 8});
    ASSERT_TRUE(index);
    // The index counts UTF-16 units, as linkAt expects, so it can be passed on unchanged.
    EXPECT_EQ(text.linkAt(*index), "lirvane://hashtag/photo");
    auto onSee = TextLayout::indexAtPoint(text, 300, {2, 8});
    ASSERT_TRUE(onSee);
    EXPECT_EQ(*onSee, 0u);
    // The text is one line of about 16 points, so a point at height 40 is below it and gives no
    // index, rather than the nearest character.
    EXPECT_FALSE(TextLayout::indexAtPoint(text, 300, {2, 40}));
}

TEST(TextLayoutTest, DrawsTextInItsColourWithinTheRect) {
    Context context(Size{120, 40}, false, 1);
    // A white ground lets ink be told by the green channel, which is 255 there and falls wherever
    // red text covers it, even at faint edges.
    context.setFillColor(Color::white());
    context.fillRect(Rect(0, 0, 120, 40));
    Size drawn =
        TextLayout::draw(context, "Lirvane lirvane lirvane", Rect(10, 5, 100, 20),
                         Font::boldSystemFont(14), Color::red(), LineBreakMode::TruncateTail);
    EXPECT_NEAR(drawn.height, Font::boldSystemFont(14).lineHeight(), 1e-3);
    Image image = context.makeImage();
    int redPixels = 0, outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            const auto* p = image.pixel(x, y);
            bool inked = p[1] < 250;
            if (!inked)
                continue;
            // The rect covers columns 10 to 109 and rows 5 to 24. The three words are too long for
            // its 100 points, so text that was not cut would be counted here.
            if (x < 10 || x >= 110 || y < 5 || y >= 25)
                ++outside;
            if (p[0] > 200 && p[1] < 60 && p[2] < 60)
                ++redPixels;
        }
    }
    EXPECT_GT(redPixels, 20);
    EXPECT_EQ(outside, 0);
}

TEST(TextLayoutTest, TruncatedTailStaysInsideAndCentredTextIsCentred) {
    // Finds the first and last column with any ink. It reads alpha, so it needs a context with no
    // background painted; a picture without ink gives its width and -1.
    auto inkColumns = [](const Image& image) {
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y)[3] > 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair(first, last);
    };
    Context centred(Size{200, 20}, false, 1);
    TextLayout::draw(centred, "ab", Rect(0, 0, 200, 20), Font::systemFont(14), Color::black(),
                     LineBreakMode::WordWrap, TextAlignment::Center);
    auto [first, last] = inkColumns(centred.makeImage());
    // The middle of the ink should be the middle of the 200 wide rect; the tolerance of 2 allows
    // for the space at the sides of the glyphs.
    EXPECT_NEAR((first + last) / 2.0, 100, 2);

    Context truncated(Size{200, 20}, false, 1);
    TextLayout::draw(truncated, kLatin, Rect(0, 0, 100, 20), Font::systemFont(14), Color::black(),
                     LineBreakMode::TruncateTail, TextAlignment::Left, 1);
    auto [tf, tl] = inkColumns(truncated.makeImage());
    // The picture is 200 wide but the rect 100, so ink that ran past the rect would still be seen.
    EXPECT_LT(tl, 100);
    EXPECT_GT(tl, 60);  // filled up to the ellipsis, not cut at a word
}

// Emoji come from the colour emoji face and keep their colours whatever the text's colour: a
// character that asks to be a picture (a heart with its picture selector) is one, a plain heart
// stays a letter of the text's font and colour.
TEST(TextLayoutTest, EmojiAreDrawnInTheirOwnColours) {
    struct Case {
        const char* name;
        const char* text;
        double width;  // at 17 points
        bool colour;
    };
    const Case cases[] = {
        {"a smiling face", "\xF0\x9F\x99\x82", 21.1670, true},
        {"a heart shown as a picture", "\xE2\x9D\xA4\xEF\xB8\x8F", 21.1670, true},
        {"a plain heart", "\xE2\x9D\xA4", 14.2441, false},
        {"a letter", "W", 16.8098, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Font font = Font::systemFont(17);
        const auto m =
            TextLayout::measure(c.text, font, {TextLayout::unlimited, TextLayout::unlimited});
        EXPECT_NEAR(m.size.width, c.width, 1e-3);
        Context context(Size{40, 30}, false, 2);
        TextLayout::draw(context, c.text, Point{2, 2}, font, Color::black());
        const Image image = context.makeImage();
        int coloured = 0, inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const std::uint8_t* p = image.pixel(x, y);
                // Pixels less than half opaque are skipped, so that soft edges count neither as
                // ink nor as colour.
                if (p[3] < 128)
                    continue;
                ++inked;
                // The comparison adds 1 when the strongest and weakest channels lie more than 80
                // apart. Black text has equal channels and adds nothing, however it is smoothed.
                coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80;
            }
        EXPECT_GT(inked, 100);
        // More than a quarter of the ink must be coloured for a picture, and no more than that for
        // a letter, so a few stray pixels cannot decide it.
        EXPECT_EQ(coloured > inked / 4, c.colour) << coloured << " of " << inked;
    }
}

TEST(TextLayoutTest, MeasuringFromSeveralThreadsAgrees) {
    TextLayout::clearCache();
    const std::string texts[] = {kLatin, kJapanese, kMixed, kEmoji};
    std::vector<double> expected;
    // The answers are taken on one thread before the others start, and serve all of them as the
    // reference.
    for (const auto& t : texts)
        expected.push_back(TextLayout::measure(t, Font::systemFont(13), {200, 1e9}).size.height);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int i = 0; i < 4; ++i) {
        // The thread number is captured by value, because the loop goes on changing its variable
        // while the threads run; the rest is shared by reference and outlives them, as they are
        // joined below.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                // One thread empties the cache in rounds 0, 5, 10 and 15 while the others may be
                // measuring, so a layout in use must survive being dropped.
                if (round % 5 == 0 && i == 0)
                    TextLayout::clearCache();
                for (std::size_t k = 0; k < 4; ++k) {
                    double h =
                        TextLayout::measure(texts[k], Font::systemFont(13), {200, 1e9}).size.height;
                    // Compared exactly, not within a tolerance: the same input must give the same
                    // number whether it was kept or laid out anew. The counter is atomic because
                    // all the threads add to it.
                    if (h != expected[k])
                        ++mismatches;
                }
                // The result is not needed. The call makes the threads ask for the metrics of
                // fonts from 10 to 29 points in the midst of the measuring.
                Font::boldSystemFont(10 + round).lineHeight();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(TextLayoutTest, TruncationKeepsTheLinesThatFitTheRect) {
    Font font = Font::systemFont(14);
    double line = font.lineHeight();
    // Room for two and a half lines: two are drawn, the second ending in an ellipsis.
    Context context(Size{120, 80}, false, 1);
    Size drawn = TextLayout::draw(context, kLatin, Rect(0, 0, 120, line * 2.5), font,
                                  Color::black(), LineBreakMode::TruncateTail);
    EXPECT_NEAR(drawn.height, 2 * line, 1e-3);
    Image image = context.makeImage();
    // Rows are scanned from the top, so the last assignment leaves the lowest row with ink.
    int lastInkRow = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y)[3] > 0)
                lastInkRow = y;
    // With lines of 16.2969 the last ink must be below row 16 and above row 33: the second line is
    // drawn, and no part of a third, though the rect has room for half of it.
    EXPECT_GT(lastInkRow, int(line));
    EXPECT_LT(lastInkRow, int(std::ceil(2 * line)));
    // Two lines by count give the same picture.
    Context counted(Size{120, 80}, false, 1);
    TextLayout::draw(counted, kLatin, Rect(0, 0, 120, 80), font, Color::black(),
                     LineBreakMode::TruncateTail, TextAlignment::Left, 2);
    EXPECT_EQ(counted.makeImage().pixels(), image.pixels());
}

TEST(TextLayoutTest, TextHonoursAnImageMaskClip) {
    Image maskSource(2, 1);
    for (int x = 0; x < 2; ++x)
        maskSource.pixel(x, 0)[3] = 255;          // black left …
    std::fill_n(maskSource.pixel(1, 0), 3, 255);  // … white right
    Context context(Size{100, 20}, false, 1);
    // The mask is two pixels stretched over 100 points. Without interpolation its edge is sharp at
    // column 50; smoothing would let some text through on the right.
    context.setInterpolationQuality(InterpolationQuality::None);
    context.clipToMask(Rect(0, 0, 100, 20), Image::imageMask(maskSource));
    TextLayout::draw(context, "WWWWWWWWWWWWWWWWWWWW", Rect(0, 0, 100, 20), Font::boldSystemFont(14),
                     Color::black(), LineBreakMode::Clip);
    Image image = context.makeImage();
    int left = 0, right = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.pixel(x, y)[3] > 0)
                ++(x < 50 ? left : right);
    // Black in the mask lets the text through and white holds it back. The left half is checked
    // too, since a clip that blocked everything would also leave the right half empty.
    EXPECT_GT(left, 100);
    EXPECT_EQ(right, 0);
}

namespace {

using Drawing = std::function<void(Context&)>;

// Every picture gets a new context of the same size and ground, so two of them can be compared
// byte for byte. The light grey ground lets both dark and translucent text show.
Image pictureOf(const Drawing& draw) {
    Context context(Size{220, 90}, false, 2);
    context.setFillColor(Color::white(0.9));
    context.fillRect(Rect(0, 0, 220, 90));
    draw(context);
    return context.makeImage();
}

Drawing plainText(const char* text, Rect rect, Font font, Color color,
                  LineBreakMode mode = LineBreakMode::WordWrap,
                  TextAlignment alignment = TextAlignment::Left, int lines = 0, double alpha = 1) {
    // Captures by value, so the Drawing can run after this function has returned. For the text
    // that copies only the pointer, so the characters must live as long as the Drawing; literals
    // do.
    return [=](Context& context) {
        // Set here, after pictureOf has filled the ground, so that it fades the text alone.
        context.setAlpha(alpha);
        TextLayout::draw(context, text, rect, font, color, mode, alignment, lines);
    };
}

Drawing attributedText(AttributedString text, Rect rect, int lines = 0) {
    return [=](Context& context) { TextLayout::draw(context, text, rect, lines); };
}

AttributedString linked(Color link) {
    AttributedString text(kMixed, Font::systemFont(13), Color::darkGray());
    // Units 13 to 21 run from the Japanese word into "#lirv", so the colour and the underline
    // cross a change of script.
    text.setColor(link, {13, 9});
    text.setUnderline(UnderlineStyle::Single, {13, 9});
    return text;
}

AttributedString paragraph(TextAlignment alignment, LineBreakMode mode) {
    AttributedString text(kLatin, Font::systemFont(12), Color::rgb255(30, 120, 220));
    // Units 4 to 9 are "light ", which puts a second font inside the first line.
    text.setFont(Font::boldSystemFont(12), {4, 6});
    text.setParagraphStyle({alignment, mode, 0});
    return text;
}

struct KeptLayoutCase {
    const char* name;
    Drawing first;   // drawn first, leaving its layout behind
    Drawing second;  // must come out as drawn with nothing kept
};

}  // namespace

// A layout kept from one drawing never stands in for another that differs in anything.
TEST(TextLayoutTest, AKeptLayoutIsNeverDrawnForAnotherText) {
    const Font font = Font::systemFont(14);
    // 80 points have room for four whole lines of 16.2969 and the 40 of "fewer lines fit" for two,
    // so there the height alone changes what is drawn.
    const Rect box(4, 4, 200, 80);
    // Each pair is alike but for what its name says. When a layout comes to depend on something
    // more, add a pair that differs in it, or a kept layout could be reused wrongly without a test
    // failing.
    const KeptLayoutCase cases[] = {
        {"narrower", plainText(kLatin, box, font, Color::black()),
         plainText(kLatin, Rect(4, 4, 90, 80), font, Color::black())},
        {"another colour", plainText(kLatin, box, font, Color::black()),
         plainText(kLatin, box, font, Color::red())},
        {"a translucent colour", plainText(kLatin, box, font, Color::blue()),
         plainText(kLatin, box, font, Color::blue().withAlpha(0.4))},
        {"a faded context", plainText(kLatin, box, font, Color::black()),
         plainText(kLatin, box, font, Color::black(), LineBreakMode::WordWrap, TextAlignment::Left,
                   0, 0.5)},
        {"fewer lines fit",
         plainText(kLatin, box, font, Color::black(), LineBreakMode::TruncateTail),
         plainText(kLatin, Rect(4, 4, 200, 40), font, Color::black(), LineBreakMode::TruncateTail)},
        {"fewer lines counted",
         plainText(kLatin, box, font, Color::black(), LineBreakMode::TruncateTail),
         plainText(kLatin, box, font, Color::black(), LineBreakMode::TruncateTail,
                   TextAlignment::Left, 1)},
        {"truncated elsewhere",
         plainText(kLatin, box, font, Color::black(), LineBreakMode::TruncateTail,
                   TextAlignment::Left, 1),
         plainText(kLatin, box, font, Color::black(), LineBreakMode::TruncateHead,
                   TextAlignment::Left, 1)},
        {"centred", plainText(kLatin, box, font, Color::black()),
         plainText(kLatin, box, font, Color::black(), LineBreakMode::WordWrap,
                   TextAlignment::Center)},
        {"a little larger", plainText(kLatin, box, font, Color::black()),
         plainText(kLatin, box, Font::systemFont(14.5), Color::black())},
        {"bold", plainText(kLatin, box, font, Color::black()),
         plainText(kLatin, box, Font::boldSystemFont(14), Color::black())},
        {"another text", plainText("Lirvane", box, font, Color::black()),
         plainText("Lirvane!", box, font, Color::black())},
        {"links of another colour", attributedText(linked(Color::blue()), box),
         attributedText(linked(Color::red()), box)},
        {"attributed, right-aligned",
         attributedText(paragraph(TextAlignment::Left, LineBreakMode::WordWrap), box),
         attributedText(paragraph(TextAlignment::Right, LineBreakMode::WordWrap), box)},
        {"measured at another width",
         [&](Context&) {
             // Draws nothing, so the first picture is bare ground; what matters is the layout left
             // behind, wrapped at 90 where the drawing needs 200.
             TextLayout::measure(kLatin, font, {90, 80}, LineBreakMode::WordWrap);
         },
         plainText(kLatin, box, font, Color::black())},
        {"measured, then drawn centred",
         [&](Context&) {
             // Text, style and size are the same as in the drawing, so the drawing must come out
             // centred even if it takes up the measured layout.
             TextLayout::measure(paragraph(TextAlignment::Center, LineBreakMode::WordWrap),
                                 box.size);
         },
         attributedText(paragraph(TextAlignment::Center, LineBreakMode::WordWrap), box)},
        {"attributed, truncated in the middle",
         attributedText(paragraph(TextAlignment::Left, LineBreakMode::TruncateTail), box, 1),
         attributedText(paragraph(TextAlignment::Left, LineBreakMode::TruncateMiddle), box, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout::clearCache();
        // The reference for the second drawing, made with nothing kept. The cache is then cleared
        // again, so that the first drawing's layout is the one the second meets.
        const Image alone = pictureOf(c.second);
        TextLayout::clearCache();
        const Image first = pictureOf(c.first);
        // If the two pictures were equal, a wrongly reused layout would go unnoticed and the case
        // would prove nothing.
        ASSERT_NE(first.pixels(), alone.pixels());  // the case tells the two apart
        EXPECT_EQ(pictureOf(c.second).pixels(), alone.pixels());
        // And the first again, now with the second's layout kept as well.
        EXPECT_EQ(pictureOf(c.first).pixels(), first.pixels());
    }
}

TEST(TextLayoutTest, DrawingAfterMeasuringOrClearingDrawsTheSame) {
    AttributedString centred = paragraph(TextAlignment::Center, LineBreakMode::TruncateTail);
    const Rect box(4, 4, 150, 50);
    TextLayout::clearCache();
    const Image alone = pictureOf(attributedText(centred, box, 2));
    TextLayout::clearCache();
    TextLayout::measure(centred, box.size, 2);
    // The same characters, box, mode and line count as the centred text, but in one font and
    // without its attributes; this layout must not be taken for the other.
    TextLayout::measure(kLatin, Font::systemFont(12), box.size, LineBreakMode::TruncateTail, 2);
    EXPECT_EQ(pictureOf(attributedText(centred, box, 2)).pixels(), alone.pixels());
    TextLayout::clearCache();
    EXPECT_EQ(pictureOf(attributedText(centred, box, 2)).pixels(), alone.pixels());
}

// A text in one colour is drawn with that colour as its source, without colour attributes in
// its layout; it must come out exactly as with them.
TEST(TextLayoutTest, OneColourTextDrawsAsWithColourAttributes) {
    // Opaque and translucent colours, and one so faint that its alpha is below a single step of
    // eight bits: 0.001 × 255 = 0.255.
    const Color colours[] = {Color::black(), Color::rgb255(30, 120, 220),
                             Color::rgb(0.3, 0.5, 0.7, 0.5), Color::white(0.4, 0.8),
                             Color::red().withAlpha(0.001)};
    for (const Color& colour : colours) {
        // The sum merely tells the colours apart in a failure message: black gives 0 + 1 = 1 and
        // the third colour 0.3 + 0.5 = 0.8.
        SCOPED_TRACE(colour.redComponent() + colour.alpha());
        AttributedString plain(kMixed, Font::systemFont(13), colour);
        // Copied before the underline is set, so the two texts differ in that mark alone.
        AttributedString marked = plain;
        // An underline of no style marks nothing, but asks for the colours as attributes.
        marked.setUnderline(UnderlineStyle::None, {0, marked.length()});
        const Rect box(4, 4, 200, 60);
        const Image byAttributes = pictureOf(attributedText(marked, box));
        // Both ways of drawing one colour are compared with the same reference: an attributed text
        // without marks, and a plain string with its font and colour.
        EXPECT_EQ(pictureOf(attributedText(plain, box)).pixels(), byAttributes.pixels());
        EXPECT_EQ(pictureOf(plainText(kMixed, box, Font::systemFont(13), colour)).pixels(),
                  byAttributes.pixels());
    }
}
