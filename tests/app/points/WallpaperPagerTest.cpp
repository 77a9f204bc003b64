#include <gtest/gtest.h>

#include "app/points/WallpaperPager.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace {

// Where the save button goes: lower on a tall screen, never under the tab bar.
TEST(WallpaperPagerTest, TheSaveButtonStaysWholeAboveTheTabBar) {
    struct Case {
        double screenHeight;
        bool tabBarShown;
        double y;
    };
    const Case cases[] = {
        {480, true, 410},        // no room below the pager: the short screen keeps the drawn place
        {568, false, 410 + 88},  // a tall screen without the tab bar: lower
        {568, true, 568 - 49 - 8 - 44},  // with it: whole above the bar
    };
    for (const auto& each : cases) {
        ui::View root(ui::Rect{0, 0, 320, each.screenHeight});
        auto pager = WallpaperPager::addTo(root);
        WallpaperPager::placeSaveButton(*pager.saveButton, each.screenHeight, each.tabBarShown);
        const ui::Rect frame = pager.saveButton->frame();
        EXPECT_EQ(frame.y(), each.y) << each.screenHeight << " " << each.tabBarShown;
        EXPECT_GE(frame.y(), pager.holder->frame().maxY()) << "below the pager";
        if (each.tabBarShown && each.screenHeight == 568) {
            EXPECT_LE(frame.maxY(), each.screenHeight - 49);
        }
    }
}

}  // namespace
