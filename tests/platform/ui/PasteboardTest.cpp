/*
 * Checks that the shared pasteboard holds a text or an image but not both, counts its writes, and
 * is emptied between tests.
 */
#include "platform/ui/Pasteboard.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace {

class PasteboardTest : public uitest::UiFixture {};

TEST_F(PasteboardTest, HoldsOneItemAtATime) {
    auto& board = ui::Pasteboard::generalPasteboard();
    EXPECT_FALSE(board.name().empty());
    EXPECT_FALSE(board.string().has_value());
    // Counts are compared with this start, so only the two writes below matter, not the reads.
    const long start = board.changeCount();

    board.setString("hello");
    EXPECT_EQ(board.string(), std::optional<std::string>("hello"));
    board.setImage(graphics::Image(4, 3));
    ASSERT_TRUE(board.image().has_value());
    EXPECT_EQ(board.image()->width(), 4);
    EXPECT_FALSE(board.string().has_value());  // the image replaced the text
    EXPECT_EQ(board.changeCount(), start + 2);
}

TEST_F(PasteboardTest, StartsEmptyInEveryTest) {
    EXPECT_FALSE(ui::Pasteboard::generalPasteboard().image().has_value());
    ui::Pasteboard::generalPasteboard().setImage(graphics::Image(1, 1));
    // Stepping to the next test here keeps the check independent of the order in which tests run.
    startNextTest();
    EXPECT_FALSE(ui::Pasteboard::generalPasteboard().image().has_value());
}

}  // namespace
