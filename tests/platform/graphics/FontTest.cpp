#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"

using graphics::Font;

TEST(FontTest, UsesOnlyTheProjectFontFiles) {
    auto& engine = graphics::TextEngine::shared();
    EXPECT_TRUE(engine.missingFontFiles().empty());
    EXPECT_EQ(engine.fontFiles().size(), 6u);
}

TEST(FontTest, SystemFontsBySize) {
    Font regular = Font::systemFont(14);
    Font bold = Font::boldSystemFont(14);
    EXPECT_DOUBLE_EQ(regular.pointSize(), 14);
    EXPECT_FALSE(regular.bold());
    EXPECT_TRUE(bold.bold());
    EXPECT_NE(regular, bold);
    EXPECT_EQ(regular, Font::systemFont(14));
    EXPECT_EQ(regular.withSize(10), Font::systemFont(10));
    EXPECT_EQ(Font().pointSize(), Font::labelFontSize());
}

TEST(FontTest, NamedFontsKeepTheirWeight) {
    EXPECT_TRUE(Font::fontWithName("Arial-BoldMT", 12).bold());
    EXPECT_FALSE(Font::fontWithName("HelveticaNeue", 12).bold());
    EXPECT_TRUE(Font::fontWithName("HiraKakuProN-W6", 12).bold());
    EXPECT_TRUE(Font::fontWithName("Helvetica-Oblique", 12).italic());
    EXPECT_EQ(Font::fontWithName("NoSuchFont", 12), Font::systemFont(12));
}

TEST(FontTest, MetricsComeFromTheFontAndScaleWithSize) {
    Font f = Font::systemFont(10);
    // DejaVu Sans: ascent 0.928, descent 0.236 of the em.
    EXPECT_NEAR(f.ascender(), 9.28, 0.05);
    EXPECT_NEAR(f.descender(), -2.36, 0.05);
    EXPECT_DOUBLE_EQ(f.lineHeight(), f.ascender() - f.descender());
    EXPECT_NEAR(Font::systemFont(20).lineHeight(), 2 * f.lineHeight(), 0.02);
    EXPECT_GT(f.capHeight(), f.xHeight());
    EXPECT_GT(f.xHeight(), 0);
    EXPECT_LT(f.capHeight(), f.ascender());
}
