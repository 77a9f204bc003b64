/*
 * Checks how a table cell arranges its parts, draws its standard accessory and shows selection.
 * The tests set state on a cell, run a layout pass, then read frames and superviews back. The two
 * helpers work together: one finds the accessory among the cell's subviews by ruling out the views
 * the cell exposes, the other renders it off screen so that its colours can be counted.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/graphics/Context.h"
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
    // A 15 point margin on the right gives x = 320 - 15 - 51 = 254, and centring gives y = (44 -
    // 31) / 2 = 6.5. The content view ends where the accessory begins.
    EXPECT_EQ(toggle->frame(), Rect(320 - 15 - 51, 6.5, 51, 31));
    EXPECT_EQ(cell->contentView()->frame().width(), 320 - 15 - 51);
    // The default style has a detail label that takes no room.
    cell->detailTextLabel()->setText("ignored");
    // Called directly, so the pass runs whether or not the new text marked the cell as needing
    // layout.
    cell->layoutSubviews();
    EXPECT_EQ(cell->detailTextLabel()->frame().width(), 0);
}

// The cell's subview that draws its standard accessory (none when absent).
std::shared_ptr<View> standardAccessory(TableViewCell& cell) {
    for (const auto& view : cell.subviews()) {
        if (view != cell.contentView() && view != cell.accessoryView() &&
            view != cell.selectedBackgroundView() && view != cell.backgroundView())
            return view;
    }
    return nullptr;
}

// Counts the pixels the view draws that are mostly grey and mostly blue.
std::pair<int, int> greyAndBluePixels(View& view) {
    // Drawn at scale 2, so the counts are in pixels, four to each square point.
    graphics::Context context(view.bounds().size, false, 2);
    // drawRect paints into the current context, so this one has to be on the stack during the call
    // and off it afterwards.
    graphics::Context::push(context);
    view.drawRect(view.bounds());
    graphics::Context::pop();
    const auto image = context.makeImage();
    int grey = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // Pixels less than half opaque are left out, which drops the empty background and
            // faint edges.
            if (p[3] < 128)
                continue;
            if (p[2] > 200 && p[0] < 80)
                ++blue;
            else if (std::abs(int(p[0]) - int(p[2])) < 20 && p[0] > 120 && p[0] < 230)
                ++grey;
        }
    }
    return {grey, blue};
}

TEST_F(TableViewCellTest, StandardAccessoriesAreDrawnAtTheRightUnlessAViewReplacesThem) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->layoutIfNeeded();
    EXPECT_EQ(standardAccessory(*cell), nullptr);

    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->layoutIfNeeded();
    auto chevron = standardAccessory(*cell);
    ASSERT_NE(chevron, nullptr);
    EXPECT_GE(chevron->frame().x(), cell->contentView()->frame().maxX());
    EXPECT_LE(chevron->frame().maxX(), 320 - 8);
    EXPECT_FALSE(chevron->isUserInteractionEnabled()) << "a tap on it selects the row";
    auto [grey, blue] = greyAndBluePixels(*chevron);
    EXPECT_GT(grey, 20);
    EXPECT_EQ(blue, 0);

    cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    cell->layoutIfNeeded();
    auto check = standardAccessory(*cell);
    ASSERT_NE(check, nullptr);
    // The local pointer keeps the old chevron alive, so its missing superview shows that it was
    // taken out of the cell.
    EXPECT_EQ(chevron->superviewPointer(), nullptr);
    EXPECT_GT(greyAndBluePixels(*check).second, 20);

    cell->setAccessoryView(std::make_shared<View>(Rect(0, 0, 51, 31)));
    cell->layoutIfNeeded();
    EXPECT_EQ(standardAccessory(*cell), nullptr) << "a custom view replaces the drawn one";

    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(TableViewCellAccessoryType::None);
    cell->layoutIfNeeded();
    EXPECT_EQ(standardAccessory(*cell), nullptr);
}

TEST_F(TableViewCellTest, SelectionShowsABackgroundUnlessTheStyleIsNone) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "Cell");
    cell->setSelected(true, true);
    ASSERT_TRUE(cell->selectedBackgroundView());
    EXPECT_EQ(cell->selectedBackgroundView()->superviewPointer(), cell.get());
    cell->setSelected(false, false);
    // The background view still exists after deselection and is only detached.
    EXPECT_EQ(cell->selectedBackgroundView()->superviewPointer(), nullptr);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setSelected(true, false);
    // The None style suppresses the background, not the selected state itself.
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(cell->selectedBackgroundView()->superviewPointer(), nullptr);
    // A background view stays at the back.
    auto back = std::make_shared<View>();
    cell->setBackgroundView(back);
    // Subviews are ordered back to front, so the first one lies behind the others.
    EXPECT_EQ(cell->subviews().front(), back);
}

}  // namespace
