/*
 * Long-presses and drags rows of a reorderable table, using simulated touches and a simulated
 * clock, and checks what is reported. Order is both data source and delegate and owns the list of
 * names: the table asks it for cells and whether a row may move, and tells it of the move at the
 * drop. During a drag only the table's own picture changes; the names change in the drop callback,
 * which then reloads the table.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/MoveTableView.h"
#include "platform/ui/MoveTableViewCell.h"

using namespace ui;

namespace {

class Order : public MoveTableViewDataSource, public MoveTableViewDelegate {
  public:
    std::vector<std::string> names{"a", "b", "plain", "c", "d", "e"};
    std::vector<std::pair<long, long>> moves;
    long tableViewNumberOfRowsInSection(TableView&, long) override {
        return static_cast<long>(names.size());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& ip) override {
        auto cell = std::dynamic_pointer_cast<MoveTableViewCell>(
            table.dequeueReusableCellWithIdentifier("Cell", ip));
        // The downcast holds because the fixture connects Order to a MoveTableView and nothing
        // else.
        auto& moving = static_cast<MoveTableView&>(table);
        // The held row becomes a placeholder and gets no name. With no drag the moving path is
        // empty and equals no row, so each cell gets its name.
        if (moving.movingIndexPath() == ip)
            cell->prepareForMove();
        else
            cell->textLabel()->setText(names[static_cast<std::size_t>(ip.row)]);
        return cell;
    }
    bool moveTableViewCanMoveRowAtIndexPath(MoveTableView&, const IndexPath& ip) override {
        return names[static_cast<std::size_t>(ip.row)] != "plain";
    }
    void moveTableViewMoveRowFromIndexPath(MoveTableView& table, const IndexPath& from,
                                           const IndexPath& to) override {
        moves.push_back({from.row, to.row});
        auto name = names[static_cast<std::size_t>(from.row)];
        // The target row counts in the list after the removal: moving 0 to 3 first leaves b,
        // plain, c, d, e, and inserting at 3 gives b, plain, c, a, d, e. The name is copied
        // beforehand because the erase destroys it.
        names.erase(names.begin() + from.row);
        names.insert(names.begin() + to.row, name);
        table.reloadData();
    }
};

class MoveTableViewTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        table = std::make_shared<MoveTableView>(Rect(0, 0, 320, 480), TableViewStyle::Plain);
        // Six rows of 70 fill 420 of the 480 points, so all are visible and row n has its middle
        // at 70 * n + 35.
        table->setRowHeight(70);
        table->registerClass<MoveTableViewCell>("Cell");
        order = std::make_shared<Order>();
        table->setDataSource(order);
        table->setDelegate(order);
        window->addSubview(table);
        table->layoutIfNeeded();
    }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (auto& cell : table->visibleCells())
            out.push_back(cell->textLabel()->text().value_or("-"));
        return out;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<MoveTableView> table;
    std::shared_ptr<Order> order;
};

TEST_F(MoveTableViewTest, ADraggedRowLeavesAPlaceholderAndIsReportedOnceWhenDropped) {
    window->touch(TouchPhase::Began, {100, 35});  // "a"
    // The finger must rest before the row is picked up; 0.6 seconds is long enough.
    advance(0.6);
    EXPECT_EQ(table->movingIndexPath(), (IndexPath{0, 0}));
    auto stand = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(stand);
    EXPECT_TRUE(stand->contentView()->isHidden());  // the placeholder
    window->touch(TouchPhase::Moved, {100, 120});
    // 250 / 70 is 3.57, which falls in row 3.
    window->touch(TouchPhase::Moved, {100, 250});  // over row 3
    EXPECT_EQ(table->movingIndexPath(), (IndexPath{0, 3}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"b", "plain", "c", "-", "d", "e"}));
    EXPECT_TRUE(order->moves.empty());  // nothing told while dragging
    window->touch(TouchPhase::Ended, {100, 250});
    EXPECT_FALSE(table->movingIndexPath());
    EXPECT_EQ(order->moves, (std::vector<std::pair<long, long>>{{0, 3}}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"b", "plain", "c", "a", "d", "e"}));
    for (auto& cell : table->visibleCells())
        EXPECT_FALSE(cell->contentView()->isHidden());
}

TEST_F(MoveTableViewTest, ARowThatMayNotMoveStaysAndADropInPlaceIsNoMove) {
    window->touch(TouchPhase::Began, {100, 2 * 70 + 35});  // "plain"
    advance(0.6);
    EXPECT_FALSE(table->movingIndexPath());
    window->touch(TouchPhase::Ended, {100, 2 * 70 + 35});

    window->touch(TouchPhase::Began, {100, 35});
    advance(0.6);
    // From 35 to 50 the finger stays within row 0, which ends at 70, so the drop changes nothing
    // and is not reported.
    window->touch(TouchPhase::Moved, {100, 50});
    window->touch(TouchPhase::Ended, {100, 50});
    EXPECT_TRUE(order->moves.empty());
    EXPECT_EQ(shown(), order->names);
}

}  // namespace
