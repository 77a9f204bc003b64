#include <cmath>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/CircularProgressView.h"

using namespace ui;

namespace {

class CircularProgressViewTest : public uitest::UiFixture {};

TEST_F(CircularProgressViewTest, ProgressIsClampedAndFillsTheRingFromTheTop) {
    auto view = std::make_shared<CircularProgressView>(Rect(0, 0, 62, 62));
    view->setRoundedCorners(false);
    EXPECT_FALSE(view->roundedCorners());
    struct Case {
        double set;
        double expected;
    };
    for (Case c : {Case{-1, 0}, Case{0.25, 0.25}, Case{2, 1}}) {
        view->setProgress(c.set);
        EXPECT_EQ(view->progress(), c.expected);
        auto arc = view->progressArc();
        EXPECT_EQ(arc.center, (Point{31, 31}));
        EXPECT_EQ(arc.outerRadius, 31);
        EXPECT_NEAR(arc.endAngle - arc.startAngle, 2 * M_PI * c.expected, 1e-9);
    }
}

TEST_F(CircularProgressViewTest, AnimatedProgressMovesOnTheClock) {
    auto view = std::make_shared<CircularProgressView>(Rect(0, 0, 62, 62));
    view->setProgress(0.5, true);
    EXPECT_EQ(view->progress(), 0.5);
    EXPECT_EQ(view->displayedProgress(), 0);
    advance(CircularProgressView::kAnimationDuration / 2);
    EXPECT_NEAR(view->displayedProgress(), 0.25, 1e-4);
    advance(1);
    EXPECT_EQ(view->displayedProgress(), 0.5);
}

}  // namespace
