/*
 * Checks fonts from their construction to measured text: which font files the shared engine holds,
 * how sizes and names turn into weight and slant, and whether metrics agree with Pango's own. The
 * tests use one engine for the whole process, so code that works on its Pango context directly
 * takes the engine's lock first. The last test measures text while a worker prepares that same
 * engine, then waits for the worker to finish.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLayout.h"

using graphics::Font;

TEST(FontTest, UsesOnlyTheProjectFontFiles) {
    auto& engine = graphics::TextEngine::shared();
    EXPECT_TRUE(engine.missingFontFiles().empty());
    // The count is exact, so adding or removing a project font file means changing it here too.
    EXPECT_EQ(engine.fontFiles().size(), 7u);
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
    // Weight is also read from a "W6" suffix, not just from the word "Bold".
    EXPECT_TRUE(Font::fontWithName("HiraKakuProN-W6", 12).bold());
    EXPECT_TRUE(Font::fontWithName("Helvetica-Oblique", 12).italic());
    // An unknown name falls back to the regular system font at the size asked for, so callers
    // still get a usable font.
    EXPECT_EQ(Font::fontWithName("NoSuchFont", 12), Font::systemFont(12));
}

TEST(FontTest, MetricsComeFromTheFontAndScaleWithSize) {
    Font f = Font::systemFont(10);
    // DejaVu Sans: ascent 0.928, descent 0.236 of the em.
    EXPECT_NEAR(f.ascender(), 9.28, 0.05);
    // Descent is negative, being below the baseline, so the line height subtracts it: 9.28 + 2.36
    // = 11.64 at size 10.
    EXPECT_NEAR(f.descender(), -2.36, 0.05);
    EXPECT_DOUBLE_EQ(f.lineHeight(), f.ascender() - f.descender());
    EXPECT_NEAR(Font::systemFont(20).lineHeight(), 2 * f.lineHeight(), 0.02);
    EXPECT_GT(f.capHeight(), f.xHeight());
    EXPECT_GT(f.xHeight(), 0);
    EXPECT_LT(f.capHeight(), f.ascender());
}

// The ascent and descent are the font's own, exactly as its full metrics give them, for every
// size, weight and slant.
TEST(FontTest, MetricsAreThoseOfTheFullFontMetrics) {
    auto& engine = graphics::TextEngine::shared();
    for (double size : {8.0, 10.0, 10.5, 11.0, 12.0, 13.0, 14.0, 15.0, 17.0, 20.0, 33.3}) {
        for (bool bold : {false, true}) {
            for (bool italic : {false, true}) {
                Font font = bold ? Font::boldSystemFont(size) : Font::systemFont(size);
                // The system font calls offer no slant, so italics are reached through the
                // Helvetica names.
                if (italic)
                    font = Font::fontWithName(bold ? "Helvetica-BoldOblique" : "Helvetica-Oblique",
                                              size);
                // Without these two checks, a name that fell back to the regular face would still
                // pass, comparing that face with itself.
                ASSERT_EQ(font.bold(), bold);
                ASSERT_EQ(font.italic(), italic);
                // Held to the end of each round, since the context and the fonts loaded from it
                // are shared with other threads.
                auto lock = engine.lock();
                const graphics::FontMetrics ours = engine.metrics(font);
                PangoFont* loaded =
                    pango_context_load_font(engine.context(), engine.description(font));
                ASSERT_NE(loaded, nullptr);
                PangoFontMetrics* full =
                    pango_font_get_metrics(loaded, pango_context_get_language(engine.context()));
                const std::string what =
                    std::to_string(size) + (bold ? " bold" : "") + (italic ? " italic" : "");
                // Pango counts in units of 1/1024 point. Dividing by a power of two loses nothing
                // in a double, so exact equality can be asked for.
                EXPECT_EQ(ours.ascender, double(pango_font_metrics_get_ascent(full)) / PANGO_SCALE)
                    << what;
                // Pango gives the descent as a positive distance, hence the sign change.
                EXPECT_EQ(ours.descender,
                          -double(pango_font_metrics_get_descent(full)) / PANGO_SCALE)
                    << what;
                pango_font_metrics_unref(full);
                g_object_unref(loaded);
            }
        }
    }
}

// The start readies the engine and the system faces on a worker while the main thread already
// measures: both use the engine at once (the sanitizer builds check that they may).
TEST(FontTest, PreparingInTheBackgroundWhileTextIsMeasured) {
    graphics::TextEngine::prepareInBackground();
    double previousWidth = 0;
    // Sizes rise, so each width must exceed the last; starting from 0 makes the first round reject
    // an empty measurement.
    for (double size : {11.0, 15.0, 17.0, 21.0}) {
        const auto measured =
            graphics::TextLayout::measure("Timeline 12", Font::boldSystemFont(size), {320, 1000});
        EXPECT_GT(measured.size.width, previousWidth) << size;
        EXPECT_GT(measured.size.height, size) << size;
        previousWidth = measured.size.width;
    }
    // Keeps the background work from running on into later tests or the end of the process.
    foundation::dispatch::waitForGlobalIdle();
}
