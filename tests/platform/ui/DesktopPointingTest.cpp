/*
 * Exercises how lists respond to wheel steps, drags and taps while the desktop pointer setting of
 * ScrollView is on. The fixture turns that static setting on, puts a 40-row table in a 320 by 480
 * window and lays it out, so that every test starts from offset zero. Wheel tests call
 * scrollByWheel directly on the table or on a bare scroll view; the others send touches through
 * the window and let advance() run the clock. ButtonRows serves as both data source and delegate,
 * and its records show whether a touch got through to a row or to a button.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace ui;

namespace {

// Forty rows of 44 points, each with a button; records row selections and button presses.
class ButtonRows : public TableViewDataSource, public TableViewDelegate {
  public:
    long tableViewNumberOfRowsInSection(TableView&, long) override { return 40; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& ip) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell", ip);
        // A dequeued cell may come back with its old content. The button is added only to an empty
        // one, or reused cells would collect a further button each time.
        if (cell->contentView()->subviews().empty()) {
            auto button = Button::buttonWithType(ButtonType::Custom);
            // Covers x 200 to 300 and y 4 to 40 of the row, so a tap at x 250 meets the button and
            // one at x 50 only the row.
            button->setFrame({200, 4, 100, 36});
            // The handler holds a plain pointer to this object, which must therefore outlive every
            // press; the fixture keeps it for the length of a test.
            button->addEventHandler([this](Control&) { ++pressed; }, ControlEventTouchUpInside);
            cell->contentView()->addSubview(button);
        }
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        selected.push_back(ip.row);
    }
    std::vector<long> selected;
    int pressed = 0;
};

class DesktopPointingTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The setting is static and belongs to no single view, so TearDown must switch it off
        // again or later tests in the same process would inherit it.
        ScrollView::setDesktopPointer(true);
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        table = std::make_shared<TableView>(Rect(0, 0, 320, 480), TableViewStyle::Plain);
        table->registerClass<TableViewCell>("Cell");
        rows = std::make_shared<ButtonRows>();
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->reloadData();
        View::layoutPendingViews();
    }
    void TearDown() override {
        ScrollView::setDesktopPointer(false);
        UiFixture::TearDown();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<ButtonRows> rows;
};

TEST_F(DesktopPointingTest, AWheelStepMovesByItsAmountWithNoMomentum) {
    struct Case {
        const char* name;
        Point start;
        Point delta;
        Point after;
        bool moved;
    };
    // The content is 40 * 44 = 1760 points tall, which makes 1760 - 480 = 1280 the greatest
    // offset. From 1275 a step of 40 is cut to 5 and still counts as moved.
    const std::vector<Case> cases = {
        {"one notch down", {0, 0}, {0, 40}, {0, 40}, true},
        {"one notch up", {0, 400}, {0, -40}, {0, 360}, true},
        {"a trackpad's small step", {0, 100}, {0, 7.5}, {0, 107.5}, true},
        {"up at the top moves nothing", {0, 0}, {0, -40}, {0, 0}, false},
        {"stops at the top", {0, 10}, {0, -40}, {0, 0}, true},
        {"stops at the bottom", {0, 40 * 44 - 480 - 5}, {0, 40}, {0, 40 * 44 - 480}, true},
        {"sideways on a list that does not scroll so", {0, 0}, {40, 0}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->setContentOffset(c.start);
        // The result tells whether the offset changed: a step cut short by an edge gives true, one
        // with no room at all gives false.
        EXPECT_EQ(table->scrollByWheel(c.delta), c.moved);
        EXPECT_EQ(table->contentOffset(), c.after);
        EXPECT_FALSE(table->isDecelerating());
        advance(1);
        EXPECT_EQ(table->contentOffset(), c.after) << "nothing coasts after a step";
    }
    // A pager is turned by drags, not stepped.
    table->setPagingEnabled(true);
    table->setContentOffset({0, 0});
    EXPECT_FALSE(table->scrollByWheel({0, 40}));
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
}

TEST_F(DesktopPointingTest, TheWheelMovesAListThatMovesOnlySidewaysSideways) {
    // Lists of 320 x 100 points: up and down only, sideways only (a strip of filters), both.
    struct List {
        const char* name;
        Size content;
    };
    const std::vector<List> lists = {
        {"up and down", {320, 1000}}, {"sideways", {1000, 100}}, {"both ways", {1000, 1000}}};
    struct Case {
        const char* name;
        Point turn;  // points of offset: y the plain wheel (towards the user), x a sideways one
        bool shift;
        // Keeps a plain turn from being turned sideways; with shift held the turn still goes
        // sideways.
        bool pastUpAndDown;
        Point after[3];  // offsets from {100, 100} (or the content's edge) for each list
    };
    // A list that moves only sideways takes a plain turn in x: {0, 40} takes it from {100, 0} to
    // {140, 0}. The list that moves both ways takes the same turn in y, and in x only with shift.
    // The entries of `after` follow the order of `lists`.
    const std::vector<Case> cases = {
        {"plain wheel down", {0, 40}, false, false, {{0, 140}, {140, 0}, {100, 140}}},
        {"plain wheel up", {0, -40}, false, false, {{0, 60}, {60, 0}, {100, 60}}},
        {"shift + wheel down", {0, 40}, true, false, {{0, 100}, {140, 0}, {140, 100}}},
        {"shift + wheel up", {0, -40}, true, false, {{0, 100}, {60, 0}, {60, 100}}},
        {"a horizontal wheel right", {40, 0}, false, false, {{0, 100}, {140, 0}, {140, 100}}},
        {"a horizontal wheel left", {-40, 0}, false, false, {{0, 100}, {60, 0}, {60, 100}}},
        {"a trackpad's diagonal", {10, 20}, false, false, {{0, 120}, {110, 0}, {110, 120}}},
        {"the plain wheel past a list inside that moves up and down",
         {0, 40},
         false,
         true,
         {{0, 140}, {100, 0}, {100, 140}}},
        {"shift past such a list", {0, 40}, true, true, {{0, 100}, {140, 0}, {140, 100}}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < lists.size(); ++i) {
            SCOPED_TRACE(std::string(c.name) + " over the list moving " + lists[i].name);
            auto list = std::make_shared<ScrollView>(Rect(0, 0, 320, 100));
            list->setContentSize(lists[i].content);
            // An axis starts at 100 only where the content is larger than the bounds; the other
            // has no range and stays at 0. The sideways list thus starts at {100, 0}.
            const Point start{lists[i].content.width > 320 ? 100.0 : 0.0,
                              lists[i].content.height > 100 ? 100.0 : 0.0};
            list->setContentOffset(start);
            EXPECT_EQ(list->scrollByWheel(c.turn, c.shift, c.pastUpAndDown),
                      !(c.after[i] == start));
            EXPECT_EQ(list->contentOffset(), c.after[i]);
        }
    }
    // At the edge the way the wheel turns it, a list takes nothing (the one around it may).
    auto strip = std::make_shared<ScrollView>(Rect(0, 0, 320, 100));
    strip->setContentSize({1000, 100});
    // wheelStep gives the turn as a change of offset, already fitted to the list: at x 0 a turn up
    // has no room and gives zero, a turn down comes back as {40, 0}.
    EXPECT_EQ(strip->wheelStep({0, -40}), (Point{0, 0}));
    EXPECT_FALSE(strip->scrollByWheel({0, -40}));
    EXPECT_EQ(strip->wheelStep({0, 40}), (Point{40, 0}));
    // 1000 - 320 = 680 is the greatest x offset, so a turn down finds nothing left.
    strip->setContentOffset({680, 0});
    EXPECT_FALSE(strip->scrollByWheel({0, 40}));
    // Content as wide as the bounds, or taller too, is no sideways-only list.
    for (const Size content : {Size{320, 100}, Size{321, 101}}) {
        strip->setContentSize(content);
        EXPECT_FALSE(strip->movesOnlySideways()) << graphics::toString(content);
    }
    strip->setContentSize({321, 100});
    EXPECT_TRUE(strip->movesOnlySideways());
}

TEST_F(DesktopPointingTest, ADragsCoastIsShort) {
    window->drag({100, 400}, {100, 200}, 5, 0.01);  // 4000 points per second at lift-off
    ASSERT_TRUE(table->isDecelerating());
    // Read after the drag, so that the 200 points moved by the finger are not counted as coast.
    const double liftOff = table->contentOffset().y;
    advance(0.6);
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_LT(table->contentOffset().y - liftOff, 200) << "a desktop's coast, not a fling";
    EXPECT_GT(table->contentOffset().y, liftOff);
}

TEST_F(DesktopPointingTest, ATapOnAListStillMovingStopsItAndReachesNoRow) {
    window->drag({100, 400}, {100, 200}, 5, 0.01);
    advance(0.05);
    ASSERT_TRUE(table->isDecelerating());
    // On a row, and on a button of a row: each only stops the list.
    for (Point at : {Point{50, 110}, Point{250, 110}}) {
        // The tap of the pass before has stopped the list, so each pass must set it coasting
        // again.
        window->drag({100, 400}, {100, 200}, 5, 0.01);
        advance(0.05);
        ASSERT_TRUE(table->isDecelerating());
        window->tap(at);
        EXPECT_FALSE(table->isDecelerating());
        const double stopped = table->contentOffset().y;
        advance(1);
        EXPECT_EQ(table->contentOffset().y, stopped);
        EXPECT_TRUE(rows->selected.empty());
        EXPECT_EQ(rows->pressed, 0);
    }
    // At rest, the same taps reach the row and the button (row 2 and its button).
    table->setContentOffset({0, 0});
    advance(1);
    // Row 2 covers y 88 to 132 and its button y 92 to 128, so y 110 lies inside both.
    window->tap({50, 110});
    EXPECT_EQ(rows->selected, (std::vector<long>{2}));
    advance(1);
    window->tap({250, 110});
    EXPECT_EQ(rows->pressed, 1);
}

TEST_F(DesktopPointingTest, AFingerThatStopsAListCanDragItOnAtOnce) {
    window->drag({100, 400}, {100, 200}, 5, 0.01);
    advance(0.05);
    ASSERT_TRUE(table->isDecelerating());
    const double before = table->contentOffset().y;
    // The finger goes up 50 points. A tolerance of one point leaves no room for a distance it must
    // cover before the list follows.
    window->drag({100, 300}, {100, 250}, 5);
    EXPECT_NEAR(table->contentOffset().y, before + 50, 1);
    EXPECT_TRUE(rows->selected.empty());
}

}  // namespace
