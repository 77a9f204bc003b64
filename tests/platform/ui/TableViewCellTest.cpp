#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

using namespace ui;

namespace {

class TableViewCellTest : public uitest::UiFixture {};

TEST_F(TableViewCellTest, PartsLiveInTheContentViewAndTheAccessorySitsRight) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->textLabel()->setText("Title");
    EXPECT_EQ(cell->textLabel()->superview(), cell->contentView());
    auto toggle = std::make_shared<View>(Rect(0, 0, 51, 31));
    cell->setAccessoryView(toggle);
    cell->layoutIfNeeded();
    EXPECT_EQ(toggle->frame(), Rect(320 - 15 - 51, 6.5, 51, 31));
    EXPECT_EQ(cell->contentView()->frame().width(), 320 - 15 - 51);
    // The default style has a detail label that takes no room.
    cell->detailTextLabel()->setText("ignored");
    cell->layoutSubviews();
    EXPECT_EQ(cell->detailTextLabel()->frame().width(), 0);
}

TEST_F(TableViewCellTest, SelectionShowsABackgroundUnlessTheStyleIsNone) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "Cell");
    cell->setSelected(true, true);
    ASSERT_TRUE(cell->selectedBackgroundView());
    EXPECT_EQ(cell->selectedBackgroundView()->superviewPointer(), cell.get());
    cell->setSelected(false, false);
    EXPECT_EQ(cell->selectedBackgroundView()->superviewPointer(), nullptr);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setSelected(true, false);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(cell->selectedBackgroundView()->superviewPointer(), nullptr);
    // A background view stays at the back.
    auto back = std::make_shared<View>();
    cell->setBackgroundView(back);
    EXPECT_EQ(cell->subviews().front(), back);
}

}  // namespace
