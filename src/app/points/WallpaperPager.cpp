/*
 * Lays out a square vertical table that is turned a quarter to page sideways, adds a save button,
 * and answers the table's questions about its pages. The clockwise turn puts the first row at the
 * right, so rows run in reverse: the last row is page 0. showPage converts a page to a row, and
 * scrollViewDidEndDecelerating converts the resting offset back into pageIndex_.
 */
#include "app/points/WallpaperPager.h"

#include <algorithm>
#include <numbers>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"

WallpaperPager WallpaperPager::addTo(ui::View& root) {
    WallpaperPager pager;
    pager.holder = std::make_shared<ui::View>(ui::Rect{0, kPagerTop, kPageSide, kPageSide});
    pager.table = std::make_shared<ui::TableView>();
    pager.table->setFrame({0, 0, kPageSide, kPageSide});
    pager.table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    pager.table->setShowsVerticalScrollIndicator(false);
    pager.table->setBackgroundColor(graphics::Color(240 / 255.0, 240 / 255.0, 240 / 255.0));
    pager.holder->addSubview(pager.table);
    pager.saveButton = std::make_shared<ui::Button>(ui::Rect{60, 410, 200, 44});
    pager.saveButton->setBackgroundImage(graphics::Image::named("btn_save_wallpaper.png"),
                                         ui::ControlStateNormal);
    pager.saveButton->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    pager.saveButton->titleLabel()->setFont(graphics::Font::boldSystemFont(16));
    root.addSubview(pager.holder);
    root.addSubview(pager.saveButton);
    return pager;
}

// Setting the transform can change the frame, so the old one is read first and put back. The
// holder made by addTo is square, so it covers the same area after the turn.
void WallpaperPager::turn(ui::View& holder) {
    ui::Rect frame = holder.frame();
    holder.setTransform(ui::AffineTransform::makeRotation(std::numbers::pi / 2));
    holder.setFrame(frame);
}

void WallpaperPager::placeSaveButton(ui::Button& button, double screenHeight, bool tabBarShown) {
    constexpr double kTallScreen = 568;
    constexpr double kTallScreenDrop = 88;
    constexpr double kMargin = 8;
    ui::Rect frame = button.frame();
    // Moves the button from its current place: 410 becomes 498 on a 568 screen. A second call
    // would start from 498, so call it once per button.
    if (screenHeight == kTallScreen)
        frame.origin.y += kTallScreenDrop;
    // Half under the tab bar, the button could be neither read nor pressed: it rises above
    // the bar where there is room below the pager (a short screen keeps the drawn place).
    const double bottom = screenHeight - (tabBarShown ? ui::TabBar::kHeight : 0) - kMargin;
    const double pagerBottom = kPagerTop + kPageSide;
    if (bottom - frame.height() >= pagerBottom)
        frame.origin.y = std::min(frame.origin.y, bottom - frame.height());
    button.setFrame(frame);
}

// The strip lies over whatever root already holds, so add it after the pager. The callback must
// not be empty, and since the handler keeps it, it should hold its screen weakly.
void WallpaperPager::addEdgeSwipe(ui::View& root, std::function<void()> back) {
    constexpr double kEdgeWidth = 16;
    const ui::Rect bounds = root.bounds();
    auto edge = std::make_shared<ui::View>(ui::Rect{0, 0, kEdgeWidth, bounds.height()});
    edge->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(ui::SwipeGestureRecognizerDirectionRight);
    swipe->addHandler([back = std::move(back)](ui::GestureRecognizer&) { back(); });
    edge->addGestureRecognizer(swipe);
    root.addSubview(edge);
}

long WallpaperPagerTable::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return pageCount();
}

double WallpaperPagerTable::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return WallpaperPager::kPageSide;
}

void WallpaperPagerTable::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    saveShownPage();
}

// Of 5 pages, page 0 is row 4. The page must lie from 0 to pageCount() - 1, and pageIndex_ is not
// updated here.
void WallpaperPagerTable::showPage(ui::TableView& table, long page) const {
    table.scrollToRowAtIndexPath(ui::IndexPath::indexPathForRow(pageCount() - 1 - page, 0),
                                 ui::TableViewScrollPosition::Top, false);
}

void WallpaperPagerTable::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const long row = static_cast<long>(scrollView.contentOffset().y / WallpaperPager::kPageSide);
    // Resting at 3 page sides among 5 pages gives row 3 and page 5 - 3 - 1 = 1. The clamp catches
    // offsets past either end, and the inner max keeps the upper bound at 0 when there are no
    // pages.
    pageIndex_ = std::clamp(pageCount() - row - 1, 0L, std::max(0L, pageCount() - 1));
}
