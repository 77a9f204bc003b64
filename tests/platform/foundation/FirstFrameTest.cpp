/*
 * Checks the queue that puts work off until the first frame is drawn. Without a hold, work runs as
 * it is handed over; under a hold it is kept in order until drawn() runs it and ends the hold.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/FirstFrame.h"
#include "support/TestFixture.h"

using namespace foundation;

class FirstFrameTest : public testsupport::Fixture {};

TEST_F(FirstFrameTest, WithoutAHoldWorkRunsWhenHandedOver) {
    int runs = 0;
    FirstFrame::afterDrawn([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    FirstFrame::drawn();
    EXPECT_EQ(runs, 1);
}

TEST_F(FirstFrameTest, HeldWorkWaitsForTheFrameAndRunsOnceInOrder) {
    std::vector<int> order;
    FirstFrame::holdUntilDrawn();
    // `i` is captured by value because the work runs after the loop, when the variable is gone.
    for (int i = 0; i < 3; ++i)
        FirstFrame::afterDrawn([&, i] { order.push_back(i); });
    EXPECT_TRUE(FirstFrame::isHeld());
    EXPECT_TRUE(order.empty());
    FirstFrame::drawn();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(FirstFrame::isHeld());
    // The queue was emptied by the first call, so a second frame runs nothing again.
    FirstFrame::drawn();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(FirstFrameTest, WorkHandedOverByHeldWorkRunsAfterTheRest) {
    std::vector<std::string> order;
    FirstFrame::holdUntilDrawn();
    FirstFrame::afterDrawn([&] {
        order.push_back("first");
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        FirstFrame::afterDrawn([&] { order.push_back("handed over by first"); });
        LIRVANE_GCC12_STRING_BOUNDS_END
        // A frame drawn again while the work runs starts nothing twice.
        FirstFrame::drawn();
    });
    FirstFrame::afterDrawn([&] { order.push_back("second"); });
    FirstFrame::drawn();
    // "first" queues its own work while "second" is already waiting, so that work goes to the
    // back; the nested drawn() must not pull it forward.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "handed over by first"}));
}

TEST_F(FirstFrameTest, WorkAfterTheFrameRunsAtOnce) {
    FirstFrame::holdUntilDrawn();
    FirstFrame::drawn();
    int runs = 0;
    FirstFrame::afterDrawn([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}
