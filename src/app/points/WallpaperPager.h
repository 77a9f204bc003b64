#pragma once

#include <functional>
#include <memory>

namespace ui {
class Button;
class TableView;
class View;
}  // namespace ui

// The layout both wallpaper pagers share: a square holder with a vertically paging table
// of 320-point rows, turned a quarter so that it pages sideways, and a save button below.
class WallpaperPager {
  public:
    static constexpr double kPageSide = 320;
    static constexpr double kPagerTop = 74;

    std::shared_ptr<ui::View> holder;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> saveButton;

    // Builds the three views into `root`, not turned yet.
    static WallpaperPager addTo(ui::View& root);
    // Turns the holder a quarter, keeping the frame it had.
    static void turn(ui::View& holder);
    // Places the save button for a screen `screenHeight` points tall: lower on a tall screen,
    // but always whole above the tab bar when the tab bar shows.
    static void placeSaveButton(ui::Button& button, double screenHeight, bool tabBarShown);
    // A strip along the left edge, over the pager, where a drag to the right calls `back`:
    // the pager itself takes sideways drags for its pages.
    static void addEdgeSwipe(ui::View& root, std::function<void()> back);
};
