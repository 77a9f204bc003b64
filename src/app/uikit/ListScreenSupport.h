#pragma once

#include <memory>

namespace graphics {
class Color;
}
namespace ui {
class RefreshTableHeaderDelegate;
class RefreshTableHeaderView;
class TableView;
class View;
class ViewController;
}  // namespace ui

// What the list screens share: their table under the bar, the pull-to-refresh header above
// its content and the end of a load.
namespace ListScreenSupport {

// A plain table filling `root` from `top` down, growing with it; not yet added.
std::shared_ptr<ui::TableView> makeTable(const ui::View& root, double top);
// The same with no separators, on `ground`.
std::shared_ptr<ui::TableView> makeTable(const ui::View& root, double top,
                                         const graphics::Color& ground);

// Adds the grey-arrow refresh header, `width` wide, just above `table`'s content.
std::shared_ptr<ui::RefreshTableHeaderView> addRefreshHeader(
    ui::TableView& table, double width,
    const std::shared_ptr<ui::RefreshTableHeaderDelegate>& delegate);

// A load ended: the header (when there is one) lets go and the last rows clear the tab bar.
void finishLoading(ui::TableView& table, ui::RefreshTableHeaderView* header);

// Pops back to the first screen of `screen`'s navigation when `screen` is that first screen.
void popToRootFromRoot(const std::shared_ptr<ui::ViewController>& screen);

}  // namespace ListScreenSupport
