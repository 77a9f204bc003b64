#pragma once

#include <functional>
#include <memory>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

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

// What both wallpaper pagers' tables answer alike: one page a row, the first page in the last
// row (the quarter turn shows it leftmost), a tap saves the page shown, and the page shown is
// read again when the paging stops.
class WallpaperPagerTable : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    long pageIndex() const { return pageIndex_; }
    void setPageIndex(long index) { pageIndex_ = index; }

  protected:
    // Scrolls `table` to `page` at once.
    void showPage(ui::TableView& table, long page) const;
    // The pages the table shows.
    virtual long pageCount() const = 0;
    virtual void saveShownPage() = 0;

    long pageIndex_ = 0;
};
