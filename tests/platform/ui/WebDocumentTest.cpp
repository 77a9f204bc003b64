/*
 * Checks how WebDocument turns HTML into blocks and links, lays them out and finds the link at a
 * point, how HTMLNestingLimiter cuts nesting down to a limit, and what GumboLibrary reports when
 * loading fails. The page tests build their HTML, often by repeating a small piece thousands of
 * times, parse it and read the result back as text, links and frames. Frames and link rectangles
 * are read only after layout() has been given a width. The limiter is tested on its own, from a
 * table of input, limit and exact output.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/GumboLibrary.h"
#include "platform/ui/HTMLNestingLimiter.h"
#include "platform/ui/WebDocument.h"

namespace {

using ui::HTMLNestingLimiter;
using ui::WebDocument;

// Reserving the full size first keeps the many appends from reallocating. A count of 0 gives an
// empty string; a negative one would wrap to a huge size in the cast, so it must not be passed.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * std::size_t(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The search resumes one character after the last match began, so overlapping matches count: "aa"
// occurs twice in "aaa".
std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// Each block ends with a newline, so a search for words joined by a space succeeds only when they
// stand in the same block.
std::string allText(const WebDocument& document) {
    std::string text;
    for (const auto& block : document.blocks())
        text += block.text.string() + "\n";
    return text;
}

TEST(WebDocumentTest, PagesNestedThousandsDeepAreShownWithTheirText) {
    // 7,000 and 20,000 unclosed elements (35 KB and 100 KB): the walk used to recurse once
    // per level, and the parser's error records to grow with the square of the depth.
    for (int depth : {7000, 20000}) {
        SCOPED_TRACE(depth);
        // One link stands outside the nesting and one at its bottom, so the same page shows that
        // the shallow link is kept while the deep one loses its tag.
        const std::string html = "<p>top <a href=\"/x\">link</a></p>" + repeated("<div>", depth) +
                                 "deep <a href=\"/y\">down</a>";
        const WebDocument document = WebDocument::parse(html);
        const std::string text = allText(document);
        EXPECT_NE(text.find("top link"), std::string::npos);
        // The text of elements nested too deeply stays; their tags do not.
        EXPECT_NE(text.find("deep down"), std::string::npos);
        // Only the link to /x is left. The size is asserted because the next line indexes into the
        // list.
        ASSERT_EQ(document.links().size(), 1u);
        EXPECT_EQ(document.links()[0].text, "link");
    }
    // Formatting elements and lists, which the parser reopens and nests by other rules.
    for (const std::string& piece : {std::string("<b><i>"), std::string("<ul><li>"),
                                     std::string("<table><tr><td>"), std::string("<font x=1>")}) {
        SCOPED_TRACE(piece);
        // The letter t follows each of the 5,000 pieces. Tag names such as table do not disturb
        // the count, because allText() holds only the text that is shown.
        const WebDocument document = WebDocument::parse(repeated(piece + "t", 5000));
        EXPECT_EQ(count(allText(document), "t"), 5000u);
    }
}

TEST(WebDocumentTest, PagesOfManyLinksAreLaidOutAndHitTestedInLinearTime) {
    // 10,000 links in one paragraph: offsets used to be counted from the start of the
    // text for each link, each attribute run and each point tried.
    constexpr int kLinks = 10000;
    std::string html = "<p>";
    for (int i = 0; i < kLinks; ++i)
        html += "<a href=\"/l" + std::to_string(i) + "\">w" + std::to_string(i) + "</a> ";
    html += "</p>";
    WebDocument document = WebDocument::parse(html);
    ASSERT_EQ(document.links().size(), std::size_t(kLinks));
    EXPECT_EQ(document.links()[1234].text, "w1234");
    EXPECT_EQ(document.links()[1234].href, "/l1234");
    EXPECT_GT(document.layout(320), 1000);
    // The paragraph goes on in blocks of at most 200 links, which the text library can
    // draw without walking every earlier link for each one.
    EXPECT_EQ(document.blocks().size(), std::size_t(kLinks / 200));
    // Links 0 to 199 fill block 0, so link 200 opens block 1, and the space between w199 and w200
    // becomes the newline that allText() puts between blocks.
    EXPECT_EQ(document.links()[200].block, 1u);
    EXPECT_EQ(allText(document).find("w199 w200"), std::string::npos);
    EXPECT_NE(allText(document).find("w199\nw200"), std::string::npos);
    // The first, a middle and the last link: the centre of each link's rectangle must lead back to
    // the same index, which ties linkRect() and linkAt() together across blocks.
    for (std::size_t index : {std::size_t{0}, std::size_t{4321}, std::size_t{kLinks - 1}}) {
        SCOPED_TRACE(index);
        auto rect = document.linkRect(index);
        ASSERT_TRUE(rect);
        EXPECT_EQ(document.linkAt({rect->x() + rect->width() / 2, rect->y() + rect->height() / 2}),
                  index);
    }
    // A point far below the last line belongs to no link and gives an empty result, not the
    // nearest link.
    EXPECT_FALSE(document.linkAt({2, 1e9}));
}

TEST(WebDocumentTest, DeeplyNestedListsKeepHalfThePageForTheirText) {
    // Each list indents by 24 points: 200 of them used to leave a column one point wide,
    // a line per character.
    WebDocument document = WebDocument::parse(repeated("<ul><li>item ", 200));
    document.layout(320);
    // The page has a margin of 8 on both sides, so the body is 304 wide and no block may be
    // narrower than 152. Full indents of 24 fit only six times (144), so the deeper levels cannot
    // all add one.
    const double body = 320 - 2 * 8;
    for (const auto& block : document.blocks()) {
        EXPECT_GE(block.frame.width(), body / 2);
        // The right edge must stay inside the margin, at 312; the tiny allowance absorbs
        // floating-point rounding.
        EXPECT_LE(block.frame.x() + block.frame.width(), 320 - 8 + 1e-9);
    }
    // The first level still gets its whole indent: 8 of margin and 24 of list make 32.
    EXPECT_EQ(document.blocks().front().frame.x(), 8 + 24);
}

TEST(WebDocumentTest, LinksAreFoundInTheirOwnBlocks) {
    WebDocument document = WebDocument::parse(
        "<h1>Title</h1><p>one <a href=\"/a\">alpha</a></p><p>plain</p>"
        "<p>two <a href=\"/b\">bravo</a> and <a href=\"/c\">charlie</a></p>");
    document.layout(320);
    ASSERT_EQ(document.links().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto rect = document.linkRect(i);
        ASSERT_TRUE(rect) << i;
        EXPECT_EQ(document.linkAt({rect->x() + 1, rect->y() + rect->height() / 2}), i);
    }
    // Block 0 is the heading, which holds no link, so a point just inside its corner must find
    // none.
    auto title = document.blocks()[0].frame;
    EXPECT_FALSE(document.linkAt({title.x() + 2, title.y() + 2}));
}

// A notice's body sets its text size inline; units relative to the text around follow it.
TEST(WebDocumentTest, InlineFontSizesAreShown) {
    struct Case {
        const char* html;
        double size;  // of the first character
    };
    // Relative sizes multiply the parent's: 1.5em of 20 is 30, and 50% of 20 is 10. A number in px
    // or pt is taken as it is. The keyword, the negative size and the huge one all end at 16, the
    // size of plain text, and an inline size wins over the heading's own.
    const Case cases[] = {
        {"<span style=font-size:14px;color:#333333>Notice</span>", 14},
        {"<p style=\"color: red; FONT-SIZE : 20pt\">Notice</p>", 20},
        {"<div style=\"font-size:20px\"><span style=\"font-size:1.5em\">x</span></div>", 30},
        {"<div style=\"font-size:20px\"><b style=\"font-size:50%\">x</b></div>", 10},
        {"<span style=\"font-size:large\">x</span>", 16},
        {"<span style=\"font-size:-3px\">x</span>", 16},
        {"<span style=\"font-size:9000px\">x</span>", 16},
        {"<h1 style=\"font-size:12px\">x</h1>", 12},
    };
    for (const Case& c : cases) {
        WebDocument document = WebDocument::parse(c.html);
        ASSERT_FALSE(document.blocks().empty()) << c.html;
        EXPECT_DOUBLE_EQ(document.blocks()[0].text.fontAt(0).pointSize(), c.size) << c.html;
    }
    // The size ends with its element.
    WebDocument document = WebDocument::parse("<p><span style=font-size:14px>a</span>b</p>");
    // Both letters share one block, so index 1 is the b after the span, back at 16.
    ASSERT_EQ(document.blocks().size(), 1u);
    EXPECT_DOUBLE_EQ(document.blocks()[0].text.fontAt(1).pointSize(), 16);
}

struct LimitCase {
    const char* name;
    std::string html;
    std::size_t limit;
    std::string expected;
};

class HTMLNestingLimiterTest : public ::testing::TestWithParam<LimitCase> {};

// The whole string is compared, so tags that stay must come through unchanged, down to their
// quotes and attributes.
TEST_P(HTMLNestingLimiterTest, LeavesOutOnlyWhatNestsTooDeeply) {
    EXPECT_EQ(HTMLNestingLimiter::limited(GetParam().html, GetParam().limit), GetParam().expected);
}

// The limit is on elements open at once, not on tags in total. With limit 2, the third div and its
// end tag go, and x and y join inside the second. In the formatting case b outlives its div: b and
// the next div make 2, so i is left out, and once that div closes there is room for the last one.
INSTANTIATE_TEST_SUITE_P(
    Pages, HTMLNestingLimiterTest,
    ::testing::Values(
        LimitCase{"within the limit", "<div><p>a<b>b</b></p></div>", 3,
                  "<div><p>a<b>b</b></p></div>"},
        LimitCase{"too deep: start and end tags go, text stays",
                  "<div><div><div>x</div>y</div></div>", 2, "<div><div>xy</div></div>"},
        LimitCase{"closed elements make room again", "<div><div></div><div>z</div></div>", 2,
                  "<div><div></div><div>z</div></div>"},
        LimitCase{"void and text-only elements open nothing",
                  "<div><br><img src=x><script><div><div></script>s</div>", 1,
                  "<div><br><img src=x><script><div><div></script>s</div>"},
        LimitCase{"implied ends of paragraphs, items and cells",
                  "<p>a<p>b<ul><li>1<li>2</ul><table><tr><td>x<td>y<tr><td>z</table>", 4,
                  "<p>a<p>b<ul><li>1<li>2</ul><table><tr><td>x<td>y<tr><td>z</table>"},
        LimitCase{"an end tag out of scope closes nothing",
                  "<div><table><td></div><div><table><td></div><div>", 5,
                  "<div><table><td></div><div><table></div>"},
        LimitCase{"formatting elements count until their own end tag",
                  "<div><b></div><div><i></div><div>x</div>", 2,
                  "<div><b></div><div></div><div>x</div>"},
        LimitCase{"a table's end tag closes its cells", "<table><tr><td>a</table><div>b</div>", 3,
                  "<table><tr><td>a</table><div>b</div>"},
        LimitCase{"tags inside comments and quoted attributes",
                  "<!-- <div><div> --><a title=\"<div>\" href='>'>l</a>", 1,
                  "<!-- <div><div> --><a title=\"<div>\" href='>'>l</a>"},
        LimitCase{"an unfinished tag ends the page", "<div><div", 1, "<div><div"}));

}  // namespace

namespace {

TEST(GumboLibraryTest, AMissingLibraryGivesTheReason) {
    ui::GumboLibrary library;
    std::string error;
    // No library of this name is expected to exist, so opening it fails and the message must carry
    // the name.
    EXPECT_FALSE(ui::GumboLibrary::load("liblirvane-absent.so.1", &library, &error));
    EXPECT_NE(error.find("gumbo cannot be loaded: liblirvane-absent.so.1"), std::string::npos)
        << error;
    // The C library does open but exports no gumbo_ functions, so this failure comes from the
    // later step that looks them up.
    EXPECT_FALSE(ui::GumboLibrary::load("libc.so.6", &library, &error));
    EXPECT_NE(error.find("libc.so.6 has no gumbo_"), std::string::npos) << error;
}

}  // namespace
