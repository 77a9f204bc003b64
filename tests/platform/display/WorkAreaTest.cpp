// The part of a monitor left to windows: less the bands the panels reserve on it, within the
// work area the window manager announces.

#include "platform/display/WorkArea.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using display::WorkArea;

// The twelve values run left, right, top, bottom, then a start and end pair for each edge in the
// same order. Index 3 is therefore the bottom band of 30, and indexes 10 and 11 are its span, 100
// to 699.
TEST(WorkArea, AStrutIsReadFromEitherProperty) {
    const ui::Size screen{1366, 768};
    const auto partial =
        WorkArea::Strut::fromProperty({0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 100, 699}, screen);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->bottom, 30);
    EXPECT_EQ(partial->bottomStart, 100);
    EXPECT_EQ(partial->bottomEnd, 699);
    // The older property reserves each edge whole.
    const auto whole = WorkArea::Strut::fromProperty({24, 0, 0, 0}, screen);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->left, 24);
    EXPECT_EQ(whole->leftStart, 0);
    // Ends are inclusive, so a whole left edge on a screen 768 high runs from 0 to 767.
    EXPECT_EQ(whole->leftEnd, 767);
    // Another count of values is no strut; values beyond the screen are cut to it.
    EXPECT_FALSE(WorkArea::Strut::fromProperty({}, screen));
    EXPECT_FALSE(WorkArea::Strut::fromProperty({1, 2, 3}, screen));
    EXPECT_FALSE(WorkArea::Strut::fromProperty(std::vector<unsigned long>(13, 1), screen));
    // 2^40 narrowed to 32 bits would turn into 0 and the band would vanish, so the cut to the
    // screen height has to come before any narrowing.
    const auto huge = WorkArea::Strut::fromProperty({0, 0, 1UL << 40, 0}, screen);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->top, 768);
}

TEST(WorkArea, TheMonitorLessThePanelsOnItWithinTheAnnouncedArea) {
    const ui::Size screen{1366, 768};
    const ui::Rect whole(0, 0, 1366, 768);
    // The result is dereferenced unchecked, so a row must pass exactly four or twelve values.
    const auto strut = [&](std::vector<unsigned long> values) {
        return *WorkArea::Strut::fromProperty(values, screen);
    };
    // Two monitors side by side on a wider screen: 1920 × 1080, then 1280 × 1024 at its right.
    const ui::Size wide{3200, 1080};
    // The right monitor ends at row 1024 while the screen goes on to 1080, which leaves 56 rows
    // below it that belong to no monitor.
    const ui::Rect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
    const auto wideStrut = [&](std::vector<unsigned long> values) {
        return *WorkArea::Strut::fromProperty(values, wide);
    };
    // Struts are measured from the edges of the screen and not of the monitor, so a row gives
    // both.
    struct Case {
        const char* what;
        ui::Rect monitor;
        ui::Size screen;
        std::vector<WorkArea::Strut> struts;
        std::optional<ui::Rect> announced;
        ui::Rect area;
    };
    // With 10, 20, 30 and 40 reserved, the area starts at (10, 30) and measures 1366 - 30 = 1336
    // by 768 - 70 = 698. The 86 rows under the right monitor start at 1080 - 86 = 994, so it loses
    // only 30 of its own 1024. A span of 0 to 1919 stops just short of that monitor's first
    // column, 1920. Bands of 500 and 300 exceed the height of 768, so the whole monitor comes back
    // instead of an empty area.
    const Case cases[] = {
        {"nothing reserved, nothing announced", whole, screen, {}, std::nullopt, whole},
        {"a toolbar the window manager counts itself",
         whole,
         screen,
         {},
         ui::Rect(0, 0, 1366, 748),
         {0, 0, 1366, 748}},
        {"a panel along the bottom",
         whole,
         screen,
         {strut({0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1365})},
         std::nullopt,
         {0, 0, 1366, 738}},
        {"panels on every edge, the older property",
         whole,
         screen,
         {strut({10, 20, 30, 40})},
         std::nullopt,
         {10, 30, 1336, 698}},
        {"a panel and an announced area: within both",
         whole,
         screen,
         {strut({48, 0, 0, 0, 0, 767, 0, 0, 0, 0, 0, 0})},
         ui::Rect(0, 24, 1366, 744),
         {48, 24, 1318, 744}},
        {"a dock over part of an edge still takes its whole band",
         whole,
         screen,
         {strut({0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 500, 865})},
         std::nullopt,
         {0, 0, 1366, 704}},
        {"a panel at the bottom of the left monitor, on the left monitor",
         left,
         wide,
         {wideStrut({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919})},
         std::nullopt,
         {0, 0, 1920, 1040}},
        {"a panel at the bottom of the left monitor, on the right one",
         right,
         wide,
         {wideStrut({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919})},
         std::nullopt,
         right},
        {"a panel at the bottom of the lower right monitor, on it",
         right,
         wide,
         {wideStrut({0, 0, 0, 86, 0, 0, 0, 0, 0, 0, 1920, 3199})},
         std::nullopt,
         {1920, 0, 1280, 994}},
        {"a panel along the left edge of the screen, on the right monitor",
         right,
         wide,
         {wideStrut({60, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0})},
         std::nullopt,
         right},
        {"reservations that leave nothing are not counted",
         whole,
         screen,
         {strut({0, 0, 500, 300})},
         std::nullopt,
         whole},
        {"an announced area beside the monitor is not counted",
         right,
         wide,
         {},
         ui::Rect(0, 0, 1900, 1080),
         right},
    };
    for (const auto& c : cases) {
        // The row's description goes into the failure message, since the compared rectangles alone
        // don't tell which case failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WorkArea::of(c.monitor, c.screen, c.struts, c.announced), c.area);
    }
}

}  // namespace
