/*
 * Checks the layout of a new image cell: thumbnail and pipeline view share one 320-point square,
 * with the thumbnail on top.
 */
#include <gtest/gtest.h>

#include "app/points/ImageCell.h"
#include "platform/ui/GPUImageView.h"
#include "platform/ui/ImageView.h"

namespace {

TEST(ImageCellTest, TheThumbnailCoversThePipelinesViewOverTheWholeSquare) {
    ImageCell cell(ui::TableViewCellStyle::Default, "ImageCell");
    const ui::Rect square{0, 0, 320, 320};
    EXPECT_EQ(cell.thumbnailView()->frame(), square);
    EXPECT_EQ(cell.gpuImageView()->frame(), square);
    const auto& subviews = cell.contentView()->subviews();
    ASSERT_EQ(subviews.size(), 2u);
    // Subviews are drawn in order, so the later one covers the earlier.
    EXPECT_EQ(subviews[0], cell.gpuImageView());
    EXPECT_EQ(subviews[1], cell.thumbnailView()) << "in front";
}

}  // namespace
