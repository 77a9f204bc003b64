/*
 * Turns a picker wheel by drags, taps and calls, and checks the selected row, the views made and
 * what the delegate hears. PickerRows is data source and delegate in one: it hands out rows 40
 * points high, counts the views it had to make and records the choices. A test calls use() first
 * to connect a number of rows, and settle() runs the clock past the settling time before final
 * results are read.
 */
#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"

namespace {

// PickerRows named "row 0", "row 1", …, each made by the delegate and counted, reusing the
// view it is given.
class PickerRows : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
  public:
    explicit PickerRows(long count) : count(count) {}
    long numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    long pickerViewNumberOfRowsInComponent(ui::PickerView&, long) override { return count; }
    double pickerViewRowHeightForComponent(ui::PickerView&, long) override { return 40; }
    std::shared_ptr<ui::View> pickerViewViewForRow(
        ui::PickerView& picker, long row, long, const std::shared_ptr<ui::View>& reusing) override {
        // With no view to reuse, or one that is not a label, the cast gives null and a new label
        // is made. So the counter grows only for fresh views, and a reused one just gets new text.
        auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
        if (!label) {
            ++made;
            auto size = picker.rowSizeForComponent(0);
            label = std::make_shared<ui::Label>(ui::Rect{0, 0, size.width - 8, size.height});
        }
        label->setText("row " + std::to_string(row));
        return label;
    }
    void pickerViewDidSelectRow(ui::PickerView&, long row, long component) override {
        chosen.push_back(row);
        EXPECT_EQ(component, 0);
    }

    // Tests change this while the picker is connected and then call reloadAllComponents() to have
    // it read again.
    long count;
    int made = 0;
    std::vector<long> chosen;
};

class PickerViewTest : public uitest::PresentingFixture {
  protected:
    void SetUp() override {
        PresentingFixture::SetUp();
        picker = std::make_shared<ui::PickerView>(ui::Rect{0, 100, 320, 200});
        root->view()->addSubview(picker);
    }
    void use(long count) {
        rows = std::make_shared<PickerRows>(count);
        picker->setDataSource(rows);
        picker->setDelegate(rows);
        window->layoutIfNeeded();
    }
    // The band's centre in the window: (100 + 80 + 20).
    static constexpr double kBandY = 200;
    // A negative distance drags upwards and brings in later rows.
    void drag(double dy) { window->drag({160, kBandY}, {160, kBandY + dy}); }
    std::string textAt(long row) {
        auto label = std::dynamic_pointer_cast<ui::Label>(picker->viewForRow(row, 0));
        return label && label->text() ? *label->text() : std::string("(none)");
    }
    void settle() { foundation::RunLoop::main().advance(ui::PickerView::kSettleDuration + 0.05); }

    std::shared_ptr<ui::PickerView> picker;
    std::shared_ptr<PickerRows> rows;
};

TEST_F(PickerViewTest, RowsComeFromTheDelegateAndOnlyTheVisibleOnesExist) {
    use(30);
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 30);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(textAt(0), "row 0");
    EXPECT_EQ(textAt(2), "row 2");
    EXPECT_EQ(picker->viewForRow(10, 0), nullptr);
    // The 200-point picker has room for five rows of 40, so far fewer than 30 views are needed.
    EXPECT_LE(rows->made, 5);
    // The chosen row sits in the band.
    auto frame = picker->viewForRow(0, 0)->frame();
    // The band is centred: (200 - 40) / 2 = 80.
    EXPECT_DOUBLE_EQ(frame.y(), 80);
    EXPECT_DOUBLE_EQ(frame.height(), 40);
}

TEST_F(PickerViewTest, SelectingClampsTellsNoDelegateAndReusesViews) {
    use(30);
    picker->selectRow(20, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 20);
    EXPECT_EQ(textAt(20), "row 20");
    EXPECT_EQ(picker->viewForRow(0, 0), nullptr);
    // Taken after the first jump; the two jumps that follow must manage with the views already
    // made.
    const int made = rows->made;
    picker->selectRow(0, 0, false);
    picker->selectRow(20, 0, false);
    EXPECT_EQ(rows->made, made) << "the rows that left are reused";
    // Row 99 becomes 29, the last of 30, and -3 becomes 0. The selection is already the new row
    // while the animation still runs.
    picker->selectRow(99, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 29);
    picker->selectRow(-3, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    settle();
    EXPECT_TRUE(rows->chosen.empty());
    EXPECT_FALSE(picker->isMoving());
}

TEST_F(PickerViewTest, ADragSettlesOnTheNearestRowOnTheClock) {
    use(7);
    // Each drag starts where the last one settled. From row 0, 85 points up is 2.1 rows, so 2;
    // then 15 more gives 2.4, back to 2; 25 gives 2.6, so 3; 30 down gives 2.25, so 2. The two
    // long drags stop at the ends, 6 and 0.
    struct Case {
        double dy;
        long row;
    } cases[] = {{-85, 2}, {-15, 2}, {-25, 3}, {30, 2}, {-1000, 6}, {1000, 0}};
    long expected = 0;
    std::size_t told = 0;
    for (const auto& c : cases) {
        drag(c.dy);
        EXPECT_EQ(picker->selectedRowInComponent(0), c.row) << c.dy;
        EXPECT_TRUE(picker->isMoving()) << "settling";
        // The delegate hears of the choice only once the rows have settled.
        EXPECT_EQ(rows->chosen.size(), told);
        settle();
        EXPECT_FALSE(picker->isMoving());
        // A drag that settles back on the same row, such as the -15 one, is not reported.
        if (c.row != expected)
            ++told;
        expected = c.row;
        ASSERT_EQ(rows->chosen.size(), told) << c.dy;
        if (told) {
            EXPECT_EQ(rows->chosen.back(), c.row);
        }
        EXPECT_DOUBLE_EQ(picker->viewForRow(c.row, 0)->frame().y(), 80) << c.dy;
    }
}

TEST_F(PickerViewTest, ATapBringsTheTappedRowIn) {
    use(7);
    // One row height below the band's centre lies row 1.
    window->tap({160, kBandY + 40});
    settle();
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(rows->chosen, (std::vector<long>{1}));
    // A tap on the band changes nothing.
    window->tap({160, kBandY});
    settle();
    EXPECT_EQ(rows->chosen.size(), 1u);
}

TEST_F(PickerViewTest, ANewDragTakesOverFromSettling) {
    use(7);
    drag(-40);
    // The second drag begins while the first is still settling. Together they move two rows, and
    // the delegate hears of row 2 alone, not of row 1 on the way.
    drag(-40);
    settle();
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(rows->chosen, (std::vector<long>{2}));
}

TEST_F(PickerViewTest, NoRowsNoSelectionAndReloadKeepsTheChoiceInRange) {
    use(0);
    // An empty component has -1 as its selection, and dragging it reports nothing.
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    drag(-40);
    settle();
    EXPECT_TRUE(rows->chosen.empty());
    rows->count = 5;
    picker->reloadAllComponents();
    picker->selectRow(4, 0, false);
    // The selection was row 4; with two rows left it falls back to the last, row 1.
    rows->count = 2;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(textAt(1), "row 1");
}

}  // namespace
