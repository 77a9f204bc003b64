/*
 * Exercises the table view against a small in-memory data source: cell reuse, scrolling,
 * selection, edits, headers and reordering. Each test calls build, which puts a 440 point high
 * table in a window and lays it out, so ten default rows of 44 points fill it exactly. Rows serves
 * as data source and delegate at once, and records the callbacks it gets. For edits, a test
 * changes the strings in Rows first and then tells the table, because the table compares what it
 * was told with what the data source reports.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewHeaderFooterView.h"

using namespace ui;

namespace {

// Counts wake-ups and reuses, so that a test can tell a fresh cell from a recycled one.
class NumberCell : public TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    int awoken = 0;
    int reused = 0;
    void awakeFromNib() override { ++awoken; }
    void prepareForReuse() override { ++reused; }
};

// Rows named "s.r", in sections of the given sizes.
class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::optional<std::string>> titles;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deselected;
    std::vector<long> headersShown;
    // Heights for single rows. A path without an entry gets the delegate's default height.
    std::map<IndexPath, double> heights;
    bool movable = false;

    explicit Rows(std::vector<long> sizes) {
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            std::vector<std::string> rows;
            for (long r = 0; r < sizes[s]; ++r)
                rows.push_back(std::to_string(s) + "." + std::to_string(r));
            sections.push_back(rows);
        }
    }
    long numberOfSectionsInTableView(TableView&) override {
        return static_cast<long>(sections.size());
    }
    long tableViewNumberOfRowsInSection(TableView&, long section) override {
        return static_cast<long>(sections[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& ip) override {
        // The overload that takes a path returns a cell even for an unknown identifier, so the
        // result is used without a null check.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell", ip);
        // Set on every request, since a recycled cell may still hold the text of the row it showed
        // before.
        cell->textLabel()->setText(
            sections[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long section) override {
        // The list of titles may be shorter than the list of sections. A section beyond its end
        // has no title, just like one with an empty optional.
        return static_cast<std::size_t>(section) < titles.size()
                   ? titles[static_cast<std::size_t>(section)]
                   : std::nullopt;
    }
    double tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        auto it = heights.find(ip);
        return it == heights.end() ? TableViewDelegate::tableViewHeightForRowAtIndexPath(table, ip)
                                   : it->second;
    }
    void tableViewWillDisplayHeaderView(TableView&, View& view, long section) override {
        headersShown.push_back(section);
        if (auto header = dynamic_cast<TableViewHeaderFooterView*>(&view))
            header->textLabel()->setTextColor(graphics::Color::white());
    }
    void tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& ip) override {
        selected.push_back(ip);
        // Deselecting inside the callback means that no row is left selected once a tap has been
        // handled, while the selected list still keeps the tap.
        table.deselectRowAtIndexPath(ip, true);
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        deselected.push_back(ip);
    }
    bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath&) override { return movable; }
    void tableViewMoveRowAtIndexPath(TableView&, const IndexPath& from,
                                     const IndexPath& to) override {
        auto& rows = sections[static_cast<std::size_t>(from.section)];
        auto text = rows[static_cast<std::size_t>(from.row)];
        // The row is erased before it is inserted, so to.row counts positions in the shortened
        // list. Moving 0 to 3 in a, b, c, d, e gives b, c, d, a, e.
        rows.erase(rows.begin() + from.row);
        rows.insert(rows.begin() + to.row, text);
    }
};

class TableViewTest : public uitest::UiFixture {
  protected:
    // The prototype, data source and delegate are in place before the first layout, because that
    // layout already asks for cells.
    void build(std::vector<long> sizes, TableViewStyle style = TableViewStyle::Plain) {
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        table = std::make_shared<TableView>(Rect(0, 0, 320, 440), style);
        made = std::make_shared<int>(0);
        // The factory captures its own shared pointer to the counter, not the fixture, so it stays
        // valid for as long as the table keeps the factory.
        auto count = made;
        table->registerPrototype("Cell", [count] {
            ++*count;
            return std::make_shared<NumberCell>(TableViewCellStyle::Default, "ignored");
        });
        rows = std::make_shared<Rows>(std::move(sizes));
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->layoutIfNeeded();
    }
    // Every visible cell must have a text, because the optional is dereferenced unchecked.
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        for (auto& cell : table->visibleCells())
            out.push_back(*cell->textLabel()->text());
        return out;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows;
    std::shared_ptr<int> made;
};

TEST_F(TableViewTest, OnlyTheVisibleRowsHaveCellsAndScrolledOffCellsAreReused) {
    build({1000});
    EXPECT_EQ(table->contentSize(), (Size{320, 44000}));
    EXPECT_EQ(table->visibleCells().size(), 10u);  // 440 / 44
    EXPECT_EQ(*made, 10);
    // A step of 37 doesn't divide 44, so most stops cut through rows. At y = 37 the view covers 37
    // to 477 and shows rows 0 to 10, eleven rather than ten.
    for (double y = 0; y <= table->maximumContentOffset().y; y += 37) {
        table->setContentOffset({0, y});
        auto paths = table->indexPathsForVisibleRows();
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.front().row, static_cast<long>(y / 44));
        EXPECT_EQ(table->cellForRowAtIndexPath(paths.front())->textLabel()->text(),
                  "0." + std::to_string(paths.front().row));
        EXPECT_EQ(table->cellForRowAtIndexPath(paths.front())->frame().y(),
                  paths.front().row * 44.0);
    }
    // Eleven rows can show at once, so the bound of 12 leaves room for one spare cell over the
    // whole scroll.
    EXPECT_LE(*made, 12);
    EXPECT_LE(table->numberOfLiveCells(), 12u);
    // The last stop is y = 1177 * 37 = 43549. The view then reaches down to 43989, past the top of
    // row 999 at 43956.
    EXPECT_EQ(visibleTexts().back(), "0.999");
    // A cell handed out again was prepared for reuse and keeps its prototype's identifier.
    auto cell = std::dynamic_pointer_cast<NumberCell>(table->visibleCells().front());
    EXPECT_GT(cell->reused, 0);
    // Waking happens once, when the cell is made. Later trips through the pool only prepare it for
    // reuse.
    EXPECT_EQ(cell->awoken, 1);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
}

TEST_F(TableViewTest, DraggingScrollsTheRows) {
    build({1000});
    window->drag({160, 400}, {160, 100}, 10);
    // The finger moves up by 300 points and the offset grows by the same amount. The first visible
    // row is then 6, as 300 / 44 is 6.8.
    EXPECT_EQ(table->contentOffset().y, 300);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 6}));
    EXPECT_LE(*made, 12);
}

TEST_F(TableViewTest, ATapOnARowSelectsItAndTheDelegateDeselects) {
    build({20});
    table->setContentOffset({0, 88});
    // In content coordinates the tap is at y = 88 + 54 = 142, inside row 3, which spans 132 to
    // 176.
    window->tap({100, 10 + 44});  // the second visible row: row 3
    ASSERT_EQ(rows->selected, std::vector<IndexPath>{(IndexPath{0, 3})});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    // With selection off nothing happens.
    table->setAllowsSelection(false);
    window->tap({100, 10});
    EXPECT_EQ(rows->selected.size(), 1u);
}

TEST_F(TableViewTest, SelectingAnotherRowDeselectsTheFirst) {
    build({20});
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    // A selected row keeps its look when its cell comes back on screen.
    table->setContentOffset({0, 400});
    table->setContentOffset({0, 0});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    table->deselectRowAtIndexPath({0, 1}, false);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
}

TEST_F(TableViewTest, DeletingAndInsertingRowsMovesTheOthers) {
    build({5});
    // The data source changes before the table is told, so that five rows less one matches the
    // four it now reports.
    rows->sections[0].erase(rows->sections[0].begin() + 1);
    table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"0.0", "0.2", "0.3", "0.4"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame().y(), 44);
    EXPECT_EQ(table->contentSize().height, 4 * 44);
    advance(0.5);  // the faded row has joined the pool
    // Four cells on screen and one in the pool. The count is taken after the fade, when the
    // removed row's cell is back in the pool.
    EXPECT_EQ(table->numberOfLiveCells(), 5u);

    rows->sections[0].insert(rows->sections[0].begin(), "new");
    rows->sections[0].push_back("last");
    table->beginUpdates();
    // Both paths refer to the list as it is after the update: four old rows and two new ones, with
    // the new ones at 0 and 5.
    table->insertRowsAtIndexPaths({{0, 0}, {0, 5}}, TableViewRowAnimation::None);
    table->endUpdates();
    EXPECT_EQ(visibleTexts(),
              (std::vector<std::string>{"new", "0.0", "0.2", "0.3", "0.4", "last"}));
}

TEST_F(TableViewTest, AnUpdateThatDoesNotMatchTheDataSourceReloadsInstead) {
    build({5});
    rows->sections[0].pop_back();
    rows->sections[0].pop_back();
    // Five rows less one makes four, but the data source reports three. The mismatch leads to a
    // full reload, which shows the true rows.
    table->deleteRowsAtIndexPaths({{0, 4}}, TableViewRowAnimation::Fade);  // two went, one told
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"0.0", "0.1", "0.2"}));
    table->deleteRowsAtIndexPaths({{0, 9}}, TableViewRowAnimation::None);  // no such row
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
}

TEST_F(TableViewTest, ScrollToRowPlacesItAtThePosition) {
    build({100});
    table->setContentInset({0, 0, 49, 0});
    struct Case {
        TableViewScrollPosition position;
        long row;
        double offset;
    };
    // The bottom inset hides 49 points, leaving 391. The Middle and Bottom positions are measured
    // against that height, not the full 440.
    const double visible = 440 - 49;
    // Row 10 spans 440 to 484, so Top gives 440, Middle 462 - 195.5 = 266.5 and Bottom 484 - 391 =
    // 93. Row 0 at Bottom would need a negative offset and is held at 0. Row 99 at Top would need
    // 4356 and is held at 4009.
    for (Case c : {Case{TableViewScrollPosition::Top, 10, 440},
                   Case{TableViewScrollPosition::Middle, 10, 440 + 22 - visible / 2},
                   Case{TableViewScrollPosition::Bottom, 10, 484 - visible},
                   Case{TableViewScrollPosition::Top, 0, 0},
                   Case{TableViewScrollPosition::Top, 99, 4400 + 49 - 440},  // clamped at the end
                   Case{TableViewScrollPosition::Bottom, 0, 0}}) {
        // None of the expected offsets is 200, so a scroll that did nothing would fail in each
        // case.
        table->setContentOffset({0, 200});
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.row;
    }
    // None moves only as far as needed.
    table->setContentOffset({0, 0});
    table->scrollToRowAtIndexPath({0, 2}, TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 0);
    // Row 20 ends at 21 * 44 = 924, below the visible part. The table moves just until that edge
    // shows, to 924 - 391 = 533.
    table->scrollToRowAtIndexPath({0, 20}, TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 21 * 44 - visible);
    // Animated, it arrives on the clock.
    table->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::Top, true);
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 50 * 44);
}

TEST_F(TableViewTest, SectionTitlesHeadersAndHeights) {
    build({3, 2});
    rows->titles = {std::string("User"), std::nullopt};
    rows->heights[{0, 1}] = 100;
    // The first layout used default heights and no titles, so the new values need a reload to take
    // effect.
    table->reloadData();
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect(0, 0, 320, 22));
    // The 22 point header and row 0 come first, so row 1 starts at 66. With its height of 100 and
    // row 2 after it, section 1 starts at 210.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), Rect(0, 66, 320, 100));
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 22 + 44 + 100 + 44);
    auto header =
        std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "User");
    EXPECT_EQ(header->textLabel()->textColor(), graphics::Color::white());
    // Only section 0 is reported, because a section without a title has no header to display.
    EXPECT_EQ(rows->headersShown, std::vector<long>{0});
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 70}), (IndexPath{0, 1}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 5}));  // the header
}

TEST_F(TableViewTest, GroupedSectionsLeaveGaps) {
    build({1, 1}, TableViewStyle::Grouped);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 10);
    // Each section has a 10 point gap above and below it, so two gaps separate the rows: 10 + 44 +
    // 10 + 10 = 74.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 10 + 44 + 10 + 10);
}

TEST_F(TableViewTest, TheTableHeaderViewTakesItsNewHeightWhenSetAgain) {
    build({3});
    auto header = std::make_shared<View>(Rect(0, 0, 100, 50));
    table->setTableHeaderView(header);
    // The table stretches the header to its own width and keeps the height the view came with.
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 50));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 50);
    header->setFrame(Rect(0, 0, 320, 80));
    // Passing the same view again must not be skipped as no change, since this is how the table
    // learns the new height.
    table->setTableHeaderView(header);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 80);
    EXPECT_EQ(table->contentSize().height, 80 + 3 * 44);
}

TEST_F(TableViewTest, ReloadingASectionKeepsTheScrollPosition) {
    build({100, 5});
    // Row 7 spans 308 to 352, so it is on screen here and has a cell to look up after the reload.
    table->setContentOffset({0, 300});
    rows->sections[0][7] = "changed";
    table->reloadSections({0}, TableViewRowAnimation::None);
    EXPECT_EQ(table->contentOffset().y, 300);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 7})->textLabel()->text(), "changed");
}

TEST_F(TableViewTest, DequeueByClassNibOrNothing) {
    build({1});
    table->registerClass<NumberCell>("ByClass");
    auto byClass =
        std::dynamic_pointer_cast<NumberCell>(table->dequeueReusableCellWithIdentifier("ByClass"));
    ASSERT_TRUE(byClass);
    EXPECT_EQ(byClass->reuseIdentifier(), "ByClass");
    // A cell made from its class never went through a nib, so it isn't woken. The one from the nib
    // below is woken once.
    EXPECT_EQ(byClass->awoken, 0);
    Nib::registerNib("NumberCell", [] {
        auto cell = std::make_shared<NumberCell>(TableViewCellStyle::Default, "");
        return std::vector<std::shared_ptr<Object>>{cell};
    });
    table->registerNib(Nib::nibWithName("NumberCell"), "ForUser");
    auto byNib =
        std::dynamic_pointer_cast<NumberCell>(table->dequeueReusableCellWithIdentifier("ForUser"));
    ASSERT_TRUE(byNib);
    EXPECT_EQ(byNib->awoken, 1);
    EXPECT_EQ(byNib->reuseIdentifier(), "ForUser");
    // Without a path, an unknown identifier gives null. With a path, the caller still gets a cell.
    EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("Nothing"));
    EXPECT_TRUE(table->dequeueReusableCellWithIdentifier("Nothing", IndexPath{0, 0}));
}

TEST_F(TableViewTest, ALongPressMovesARowThroughAPlaceholder) {
    build({6});
    rows->movable = true;
    table->setAllowsLongPressReordering(true);
    window->touch(TouchPhase::Began, {100, 22});  // row 0
    // The finger rests for 0.6 seconds on the test's clock, long enough to count as a long press
    // and lift the row.
    advance(0.6);
    ASSERT_TRUE(table->movingRowView());
    EXPECT_EQ(table->placeholderIndexPath(), (IndexPath{0, 0}));
    // While the row is being dragged, a placeholder stands at its path, so no cell is found there.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0}));
    window->touch(TouchPhase::Moved, {100, 70});
    window->touch(TouchPhase::Moved, {100, 150});  // over row 3
    // 150 / 44 is 3.4, so the finger is over row 3 and the placeholder has followed it there.
    EXPECT_EQ(table->placeholderIndexPath(), (IndexPath{0, 3}));
    window->touch(TouchPhase::Ended, {100, 150});
    EXPECT_FALSE(table->movingRowView());
    // The data source is told of the move on release, and both its list and the visible cells end
    // up in the new order.
    EXPECT_EQ(rows->sections[0],
              (std::vector<std::string>{"0.1", "0.2", "0.3", "0.0", "0.4", "0.5"}));
    EXPECT_EQ(visibleTexts(), rows->sections[0]);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame().y(), 3 * 44);
}

TEST_F(TableViewTest, ReloadingRowsAsksForNewCellsAndSectionChangesRebuild) {
    build({5});
    auto before = table->cellForRowAtIndexPath({0, 2});
    rows->sections[0][2] = "again";
    table->reloadRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::Automatic);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->textLabel()->text(), "again");
    // Still five: the replaced cell isn't counted next to its successor.
    EXPECT_EQ(visibleTexts().size(), 5u);
    rows->sections.push_back({"1.0"});
    table->insertSections({1}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(visibleTexts().back(), "1.0");
}

TEST_F(TableViewTest, PlainHeadersStayPinnedWhileTheirSectionScrolls) {
    build({20, 20});
    rows->titles = {std::string("First"), std::string("Second")};
    table->reloadData();
    table->setContentOffset({0, 300});
    // The header's own place is at 0, but it is held at the top edge of the view, so its y equals
    // the offset.
    EXPECT_EQ(table->headerViewForSection(0)->frame().y(), 300);
    // Pushed up by the end of its section.
    double secondHeader = table->rectForHeaderInSection(1).y();
    // The second header lies at 22 + 20 * 44 = 902, and the offset becomes 892. Pinned there, the
    // first header would overlap the second by 12 points, so it is pushed up to 902 - 22 = 880.
    table->setContentOffset({0, secondHeader - 10});
    EXPECT_EQ(table->headerViewForSection(0)->frame().y(), secondHeader - 22);
    EXPECT_EQ(table->headerViewForSection(1)->frame().y(), secondHeader);
}

TEST_F(TableViewTest, AButtonInACellTakesItsTapWithoutSelectingTheRow) {
    build({5});
    auto cell = table->cellForRowAtIndexPath({0, 1});
    auto button = std::make_shared<Button>(Rect(250, 5, 60, 34));
    int presses = 0;
    button->addEventHandler([&](Control&) { ++presses; }, ControlEventTouchUpInside);
    cell->contentView()->addSubview(button);
    // The button covers 250 to 310 across and 5 to 39 down in its cell, so this point hits it. The
    // later tap at x = 100 misses it and reaches the row.
    window->tap({280, 44 + 20});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(rows->selected.empty());
    window->tap({100, 44 + 20});
    EXPECT_EQ(rows->selected, std::vector<IndexPath>{(IndexPath{0, 1})});
}

}  // namespace
