/*
 * Tests the screen on which filters are reordered and switched on or off. Twelve filters are put
 * into the shared FiltersManager and saved, the screen is presented in a window, and the tests
 * drive it through its table's move method, its cells' switches, its two buttons or raw touches.
 * The results are read in three places: the screen's own working list, the manager's list with its
 * file, and the recorded stamps. The working list reaches the manager through Done; Cancel, or
 * Done with nothing changed, must leave manager and file as they were.
 */
#include "app/filters/NewFilterOrderViewController.h"

#include <gtest/gtest.h>

#include "app/camera/EditorTestSupport.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/FiltersPorts.h"
#include "app/filters/FiltersScenes.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/NewFilterOrderViewCell.h"
#include "app/service/IncentiveDataManager.h"
#include "app/shell/FiltersPortAdapters.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "support/Screenshots.h"
#include "support/TestFixture.h"

namespace {

using editortest::FilterSpec;

// Twelve filters, the plain one fifth; two switched off, one locked, one to download.
std::vector<FilterSpec> longList() {
    auto specs = editortest::standardList();  // ids 1–7, plain at 2
    // With two filters put in front, the plain one moves from index 2 to 4 and the ids run 20, 21,
    // 1 to 7, 22, 23, 24. The tests address rows by these positions: Berry is row 1, Cloud row 9.
    specs.insert(
        specs.begin(),
        FilterSpec{
            20, "Amber", 1, false, true, false, 0, false, {"074_Fantasy_filter02_thumb.png"}});
    specs.insert(
        specs.begin() + 1,
        FilterSpec{
            21, "Berry", 1, true, true, false, 0, false, {"Ornaments_3_filter01_thumb.png"}});
    specs.push_back(
        {22, "Cloud", 1, false, true, false, 0, false, {"Ornaments_3_filter02_thumb.png"}});
    specs.push_back(
        {23, "Dune", 1, true, true, false, 0, false, {"Ornaments_3_filter03_thumb.png"}});
    specs.push_back(
        {24, "Ember", 1, true, true, false, 0, false, {"Ornaments_filter02_thumb.png"}});
    return specs;
}

class NewFilterOrderViewControllerTest : public testsupport::Fixture {
  protected:
    // The order matters: the filters are installed and saved before the screen is made, and the
    // scenes are registered before the storyboard is asked for one. Clearing the recorder lets the
    // tests expect exact stamp counts.
    void SetUp() override {
        Fixture::SetUp();
        ui::Storyboard::resetRegistry();
        ui::View::setAnimationsEnabled(false);
        kits::KitRecorder::shared().clear();
        editortest::installFilters(longList());
        FiltersManager::sharedManager().save();
        // Read after the save, so that later comparisons show whether the file was written again.
        saved = foundation::FileManager::contentsAtPath(FiltersManager::filePath());
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        FiltersScenes::registerScenes(FiltersPortAdapters::make());
        navigation = NewFilterOrderViewController::instantiateFromStoryboard();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use
        // navigation and screen without checking them; TearDown still runs.
        ASSERT_TRUE(navigation);
        root->presentViewController(navigation, false);
        screen = std::dynamic_pointer_cast<NewFilterOrderViewController>(
            navigation->topViewController());
        ASSERT_TRUE(screen);
        ui::View::layoutPendingViews();
    }
    // Animations are a static setting, so they are switched back on for whatever runs next. The
    // objects are released from the screen outwards to the window, before the registry and the
    // base fixture are reset.
    void TearDown() override {
        ui::View::setAnimationsEnabled(true);
        screen.reset();
        navigation.reset();
        root.reset();
        window.reset();
        ui::Storyboard::resetRegistry();
        Fixture::TearDown();
    }
    // Scrolls the row into view and lays the table out first, so that there is a cell to return
    // even for rows that start below the window's edge. The result is null if the cell is of
    // another class.
    std::shared_ptr<NewFilterOrderViewCell> cell(long row) {
        auto& table = *screen->tableView();
        table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<NewFilterOrderViewCell>(
            table.cellForRowAtIndexPath({0, row}));
    }
    // The order as the manager holds it, not as the screen shows it. A filter without an
    // identifier appears as -1.
    std::vector<std::int64_t> managerOrder() {
        std::vector<std::int64_t> ids;
        for (const auto& filter : FiltersManager::sharedManager().filters())
            ids.push_back(filter->identifier().value_or(-1));
        return ids;
    }
    // Calls the table's move method directly, without a gesture. As with a table's own moves, the
    // target index is the one the row has after the move.
    void move(long from, long to) {
        screen->moveTableViewMoveRowFromIndexPath(*screen->tableView(), {0, from}, {0, to});
    }
    // Changes the switch and then sends the event by hand, because the screen learns of the change
    // through the event.
    void flip(long row) {
        auto toggle = cell(row)->toggleSwitch();
        toggle->setOn(!toggle->isOn());
        toggle->sendActionsForControlEvents(ui::ControlEventValueChanged);
    }

    std::optional<std::vector<std::uint8_t>> saved;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<NewFilterOrderViewController> screen;
};

TEST_F(NewFilterOrderViewControllerTest, EveryFilterHasARowAndThePlainOneNeitherMovesNorSwitches) {
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 12);
    EXPECT_EQ(screen->indexOfNormalFilter(), 4);
    EXPECT_TRUE(cell(4)->toggleSwitch()->isHidden());
    EXPECT_EQ(cell(4)->thumbnailImageView()->image(),
              graphics::Image::named("c_edit_filter_thumb_normal.png"));
    // The plain filter refuses to be moved itself, but its neighbour may move, and so may rows
    // that cross it, which shifts the plain one's index.
    EXPECT_FALSE(screen->moveTableViewCanMoveRowAtIndexPath(*screen->tableView(), {0, 4}));
    EXPECT_TRUE(screen->moveTableViewCanMoveRowAtIndexPath(*screen->tableView(), {0, 3}));
    // Pictures: own thumbnail, present, lock; switches as stored.
    EXPECT_EQ(cell(1)->thumbnailImageView()->image(),
              graphics::Image::named("Ornaments_3_filter01_thumb.png"));
    EXPECT_EQ(cell(7)->thumbnailImageView()->image(),
              graphics::Image::named("c_edit_filter_thumb_present.png"));
    EXPECT_EQ(cell(8)->thumbnailImageView()->image(),
              graphics::Image::named("c_edit_filter_thumb_lock.png"));
    EXPECT_FALSE(cell(0)->toggleSwitch()->isOn());
    EXPECT_TRUE(cell(1)->toggleSwitch()->isOn());
    EXPECT_EQ(cell(5)->titleLabel()->text(), std::optional<std::string>("Ornaments"));
    // An unlocked reward still to download shows the present.
    IncentiveDataManager::sharedManager().permitIncentive(3, nullptr);
    // The cells must be filled again before the newly permitted filter can show another picture.
    screen->tableView()->reloadData();
    EXPECT_EQ(cell(8)->thumbnailImageView()->image(),
              graphics::Image::named("c_edit_filter_thumb_present.png"));
    // The list is a copy: nothing reaches the manager's filters yet.
    flip(1);
    EXPECT_TRUE(FiltersManager::sharedManager().filters()[1]->on());
}

// A place is the plain filter's index minus the row's index, so it is positive above the plain
// filter and negative below it. Both are taken at the same moment: before the move for
// before_place, after it for after_place.
TEST_F(NewFilterOrderViewControllerTest, MovesAreStampedWithSignedPlacesAroundThePlainFilter) {
    struct Case {
        long from, to;
        const char* before;
        const char* after;
    };
    // Plain at 4: row 2 to 5 puts it at 3 (2, −2); back again; above it; from below to top.
    const Case cases[] = {
        {2, 5, "2", "-2"}, {5, 2, "-2", "2"}, {6, 0, "-2", "5"}, {1, 4, "4", "1"}};
    // The cases build on each other, since the list is not reset between them. The third, 6 to 0,
    // pushes the plain filter to 5, so the fourth starts at 5 - 1 = 4 and ends at 5 - 4 = 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        kits::KitRecorder::shared().clear();
        const auto moved = screen->currentFilterKindList()[c.from];
        move(c.from, c.to);
        EXPECT_EQ(screen->currentFilterKindList()[c.to], moved);
        auto stamps = editortest::stamps("3424");
        ASSERT_EQ(stamps.size(), 1u);
        EXPECT_EQ(stamps[0]["filter_type"], moved->displayName().value());
        EXPECT_EQ(stamps[0]["before_place"], c.before);
        EXPECT_EQ(stamps[0]["after_place"], c.after);
    }
    EXPECT_TRUE(screen->isChanged());
}

// The move from 2 to 5 leaves rows 1 and 9 in place, so the flips still hit Berry and Cloud.
// Switching on is stamped 3422 and switching off 3423, while 6040 belongs to a Done that has
// changes to hand over.
TEST_F(NewFilterOrderViewControllerTest, DoneHandsTheArrangedListToTheManager) {
    move(2, 5);
    flip(9);  // Cloud on
    flip(1);  // Berry off
    auto stamps = editortest::stamps("3422");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]["filter_type"], "Cloud");
    EXPECT_EQ(editortest::stamps("3423").size(), 1u);
    screen->doneButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    // Id 1 has gone from index 2 to 5, and ids 2, 3 and 4 have each moved up by one.
    EXPECT_EQ(managerOrder(), (std::vector<std::int64_t>{20, 21, 2, 3, 4, 1, 5, 6, 7, 22, 23, 24}));
    EXPECT_TRUE(FiltersManager::sharedManager().filters()[9]->on());
    EXPECT_FALSE(FiltersManager::sharedManager().filters()[1]->on());
    EXPECT_TRUE(FiltersManager::sharedManager().isChanged());
    EXPECT_NE(foundation::FileManager::contentsAtPath(FiltersManager::filePath()), saved);
    EXPECT_EQ(editortest::stamps("6040").size(), 1u);
}

TEST_F(NewFilterOrderViewControllerTest, DoneWithoutChangesAndCancelLeaveEverythingAsItWas) {
    const auto before = managerOrder();
    screen->doneButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(editortest::stamps("6040").empty());
    EXPECT_FALSE(FiltersManager::sharedManager().isChanged());

    // The first screen was dismissed by Done, so Cancel is tried on a newly made one. The member
    // is replaced too, because the helpers work on it.
    navigation = NewFilterOrderViewController::instantiateFromStoryboard();
    root->presentViewController(navigation, false);
    screen =
        std::dynamic_pointer_cast<NewFilterOrderViewController>(navigation->topViewController());
    move(0, 6);
    flip(3);
    screen->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(managerOrder(), before);
    EXPECT_TRUE(FiltersManager::sharedManager().filters()[3]->on());
    EXPECT_FALSE(FiltersManager::sharedManager().isChanged());
    EXPECT_EQ(foundation::FileManager::contentsAtPath(FiltersManager::filePath()), saved);
}

// Sends the whole gesture through the window, so the recogniser, the dragging and the drop are
// covered as well as the move method.
TEST_F(NewFilterOrderViewControllerTest, ARowIsPickedUpByALongPressAndDropped) {
    auto& table = *screen->tableView();
    table.setContentOffset({0, 0});
    table.layoutIfNeeded();
    // Touches are given in window coordinates, so the table's top is converted once, with the list
    // scrolled to its start. Rows are 70 high: the middle of row 1 is at 70 + 35 = 105 below it,
    // that of row 3 at 245.
    const auto origin = table.convertPointToView({0, 0}, window.get());
    // Row 1 ("Berry") to row 3, just above the plain filter.
    window->touch(ui::TouchPhase::Began, {100, origin.y + 70 + 35});
    // The finger rests for 0.6 seconds so that the press counts as long before it moves.
    advance(0.6);
    window->touch(ui::TouchPhase::Moved, {100, origin.y + 70 * 2 + 35});
    window->touch(ui::TouchPhase::Moved, {100, origin.y + 70 * 3 + 35});
    window->touch(ui::TouchPhase::Ended, {100, origin.y + 70 * 3 + 35});
    advance(0.5);
    EXPECT_EQ(screen->currentFilterKindList()[3]->identifier(), std::optional<std::int64_t>(21));
    // Passing over row 2 on the way leaves no stamp of its own; the one stamp spans the whole
    // drag, from 4 - 1 = 3 to 4 - 3 = 1.
    auto stamps = editortest::stamps("3424");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]["before_place"], "3");
    EXPECT_EQ(stamps[0]["after_place"], "1");
}

// Nothing is scrolled or moved here, so the reference shows the screen just as it is first
// presented.
TEST_F(NewFilterOrderViewControllerTest, MidListMatchesItsReference) {
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "filters/filter_order_mid_list.png"));
}

}  // namespace
