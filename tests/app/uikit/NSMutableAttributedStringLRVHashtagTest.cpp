/*
 * Checks that hashtags in an attributed text get links or a colour. The hashtags are found in the
 * original text passed beside the attributed one, and their ranges are applied to the latter, in
 * UTF-16 units. The two texts may differ in length, so a range need not fit.
 */
#include <gtest/gtest.h>

#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/support/NSString+LRVUtilities.h"

namespace {

using Link = graphics::AttributedString::Link;

TEST(LRVHashtagAttributesTest, LinksEachHashtagToItsEncodedText) {
    graphics::AttributedString text("x #a");
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(text, "x #a");
    // In "x #a" the hashtag starts at unit 2 and is 2 long. The link has "#" as %23, since a bare
    // "#" would start a URL fragment.
    EXPECT_EQ(text.links(), (std::vector<Link>{{{2, 2}, "%23a"}}));
}

TEST(LRVHashtagAttributesTest, FullWidthHashtagLinkDecodesBack) {
    const std::string original = "😀 ＃猫 and #dog";
    graphics::AttributedString text(original);
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(text, original);
    const auto links = text.links();
    ASSERT_EQ(links.size(), 2u);
    // The emoji takes two UTF-16 units and the space one, so the hashtag starts at 3. Counting
    // characters would give 2.
    EXPECT_EQ(links[0].range, (graphics::TextRange{3, 2}));
    EXPECT_EQ(LRVUtilities::URLDecodedString(links[0].url), "＃猫");
    EXPECT_EQ(links[1].range, (graphics::TextRange{10, 4}));
    EXPECT_EQ(links[1].url, "%23dog");
}

TEST(LRVHashtagAttributesTest, ColoursHashtagRangesOnly) {
    graphics::AttributedString text("a #b c");
    const graphics::Color red = graphics::Color::red();
    NSMutableAttributedString_LRVHashtag::setHashtagTextColor(text, red, "a #b c");
    EXPECT_EQ(text.colorAt(0), graphics::AttributedString::defaultColor());
    EXPECT_EQ(text.colorAt(2), red);
    EXPECT_EQ(text.colorAt(3), red);
    EXPECT_EQ(text.colorAt(5), graphics::AttributedString::defaultColor());
}

TEST(LRVHashtagAttributesTest, ShorterReceiverIsNotOverrun) {
    graphics::AttributedString text("x");
    // The hashtag covers units 2 to 6 of the original, but the receiver has a single unit, so the
    // range must be dropped and not applied past the end.
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(text, "x #long");
    NSMutableAttributedString_LRVHashtag::setHashtagTextColor(text, graphics::Color::red(),
                                                              "x #long");
    EXPECT_TRUE(text.links().empty());
}

TEST(LRVHashtagAttributesTest, LongTextsOfManyHashtagsAreLinkedInOnePass) {
    // Each link used to convert the whole text again to read its hashtag.
    constexpr int kTags = 100000;
    std::string original;
    for (int i = 0; i < kTags; ++i)
        original += "#t" + std::to_string(i % 1000) + " ";
    graphics::AttributedString text(original);
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(text, original);
    // One span per hashtag: the spaces between them carry no attributes and add none.
    ASSERT_EQ(text.spans().size(), std::size_t(kTags));
    const auto& span = text.spans()[12345];
    // 12345 % 1000 is 345. The span starts at 12 * 5890 + 40 + 450 + 1470 = 72640, and its 5 units
    // are "#t345" without the space.
    EXPECT_EQ(span.link, "%23t345");
    // Twelve blocks of a thousand tags (5,890 characters each), then 345 more.
    EXPECT_EQ(span.range, (graphics::TextRange{12 * 5890 + 10 * 4 + 90 * 5 + 245 * 6, 5}));
}

}  // namespace
