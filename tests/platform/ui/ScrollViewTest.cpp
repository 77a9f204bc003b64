/*
 * Puts a scroll view in a 320 by 480 window and checks its offset, the range it rests in, and how
 * it drags, slows down, pages and zooms. Drags enter through the window, so the tests also cover
 * which view or gesture recognizer gets a touch. A recording delegate keeps the scroll view's
 * calls as strings in the order they came, and a separate count of offset changes. Movement after
 * lift-off and animated changes run on the test clock, so a test must advance it before it reads a
 * settled offset.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"

using namespace ui;

namespace {

class Recorder : public ScrollViewDelegate {
  public:
    std::vector<std::string> calls;
    // Counted apart from calls, so that the exact lists the tests compare are not filled with one
    // entry for each step of a move.
    int scrolls = 0;
    // Handed out by viewForZoomingInScrollView. It stays null until a test sets it, so the other
    // tests offer the scroll view nothing to zoom.
    std::shared_ptr<View> zoomView;
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    void scrollViewWillBeginDragging(ScrollView& s) override {
        // The sign is the flag as it stood during the call: "+" shows that isDragging() was
        // already true when the delegate was told.
        calls.push_back(std::string("willBeginDragging") + (s.isDragging() ? "+" : "-"));
    }
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
        calls.push_back(willDecelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView& s) override {
        calls.push_back(std::string("willBeginDecelerating") + (s.isDecelerating() ? "+" : "-"));
    }
    void scrollViewDidEndDecelerating(ScrollView&) override {
        calls.push_back("didEndDecelerating");
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        calls.push_back("didEndScrollingAnimation");
    }
    LIRVANE_GCC12_STRING_BOUNDS_END
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewDidEndZooming(ScrollView&, View*, double atScale) override {
        // Cuts the text rather than rounding it: 1.0 becomes "1.000000" and then "1.0", and 2.96
        // would be kept as "2.9".
        calls.push_back("didEndZooming " + std::to_string(atScale).substr(0, 3));
    }
};

class ScrollViewTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        // As wide as the view and 2000 high, so it rests between y 0 and 2000 - 480 = 1520 and has
        // no room sideways.
        scroll->setContentSize({320, 2000});
        window->addSubview(scroll);
        recorder = std::make_shared<Recorder>();
        // Set last, so that nothing the setup itself causes can reach the recorder.
        scroll->setDelegate(recorder);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, TheOffsetIsTheBoundsOriginAndReportsEachChange) {
    scroll->setContentOffset({0, 150});
    EXPECT_EQ(scroll->bounds().origin, (Point{0, 150}));
    EXPECT_EQ(recorder->scrolls, 1);
    scroll->setContentOffset({0, 150});
    EXPECT_EQ(recorder->scrolls, 1);  // no move, no report
    // A subview at content y 200 shows at window y 50.
    auto child = std::make_shared<View>(Rect(0, 200, 10, 10));
    scroll->addSubview(child);
    EXPECT_EQ(child->convertPointToView(Point{0, 0}, nullptr), (Point{0, 50}));
}

TEST_F(ScrollViewTest, AnimatedOffsetStepsOnTheClockAndEndsWithTheScrollingAnimation) {
    scroll->setContentOffset({0, 300}, true);
    // The animated call returns before anything has moved; the first step waits for the clock.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(0.1);
    double mid = scroll->contentOffset().y;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 300);
    // 0.4 seconds in all, by which time the animation has ended on exactly 300 and reported its
    // end once.
    advance(0.3);
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"didEndScrollingAnimation"});
}

TEST_F(ScrollViewTest, InsetsWidenTheRestingRange) {
    // The insets run top, left, bottom, right. The top one lets the content rest 64 points lower,
    // at -64, and the bottom one adds 49 to the far end: 2000 + 49 - 480 = 1569.
    scroll->setContentInset({64, 0, 49, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, -64}));
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 2000 + 49 - 480}));
    scroll->setContentSize({320, 100});
    // Short content would give 100 + 49 - 480 = -331, which is below the minimum. The maximum is
    // held at the minimum, so the range is one single offset and never turns inside out.
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, -64}));
}

TEST_F(ScrollViewTest, ASlowDragMovesTheContentAndStopsWithoutDecelerating) {
    window->drag({100, 400}, {100, 200}, 5);
    // The content follows the finger point for point: 400 - 200 = 200.
    EXPECT_EQ(scroll->contentOffset().y, 200);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willBeginDragging+", "didEndDragging"}));
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, AFlingDeceleratesOnTheClock) {
    window->drag({100, 400}, {100, 200}, 5, 0.01);  // 4000 points per second at lift-off
    // The delegate hears of the slowing down after the drag's end, and isDecelerating() is already
    // true by then.
    EXPECT_EQ(recorder->calls.back(), "willBeginDecelerating+");
    EXPECT_TRUE(scroll->isDecelerating());
    double start = scroll->contentOffset().y;
    advance(0.5);
    double later = scroll->contentOffset().y;
    EXPECT_GT(later, start);
    // Far longer than the slowing down takes. The checks then bound the resting place between the
    // earlier offset and the maximum, without fixing the curve to one value.
    advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    EXPECT_GE(scroll->contentOffset().y, later);
    EXPECT_LE(scroll->contentOffset().y, scroll->maximumContentOffset().y);
}

TEST_F(ScrollViewTest, PullingPastTheTopGivesWayHalfAndSpringsBack) {
    window->drag({100, 100}, {100, 300}, 5);  // 200 points down at the top edge
    // Past the edge the content moves half as far as the finger, so 200 points give -100.
    EXPECT_EQ(scroll->contentOffset().y, -100);
    // Entry 0 is the start of the drag. The spring back counts as decelerating, so the drag's end
    // announces it.
    EXPECT_EQ(recorder->calls[1], "didEndDragging(decelerate)");
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    // Without bouncing the content stays at the edge.
    scroll->setBounces(false);
    window->drag({100, 100}, {100, 300}, 5);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, DisabledScrollingIgnoresDrags) {
    scroll->setScrollEnabled(false);
    window->drag({100, 400}, {100, 200}, 5);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // Not even the beginning of a drag is reported.
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ScrollViewTest, ContentThatFitsLeavesTheDragToTheViewsBelow) {
    // Exactly the size of the view, so the minimum and maximum offsets are equal and there is
    // nowhere to scroll.
    scroll->setContentSize({320, 480});
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    int swiped = 0;
    swipe->addHandler([&swiped](GestureRecognizer&) { ++swiped; });
    window->addGestureRecognizer(swipe);
    window->drag({20, 300}, {200, 300}, 6, 0.02);
    EXPECT_EQ(swiped, 1);
    EXPECT_TRUE(recorder->calls.empty()) << "no drag began";
    // Once it may bounce, it takes a drag along the way it scrolls, and still leaves one
    // plainly across it to the views below.
    scroll->setAlwaysBounceVertical(true);
    // An up-and-down drag now belongs to the scroll view although the content still fits, so the
    // swipe count stays at 1.
    window->drag({100, 100}, {100, 300}, 6, 0.02);
    EXPECT_EQ(swiped, 1);
    EXPECT_FALSE(recorder->calls.empty());
    recorder->calls.clear();
    window->drag({20, 300}, {200, 300}, 6, 0.02);
    EXPECT_EQ(swiped, 2);
    EXPECT_TRUE(recorder->calls.empty()) << "no drag began";
}

// A list that scrolls up and down leaves a sideways drag to the swipe around it (going back
// from a screen that is all list), and keeps its own up-and-down drags.
TEST_F(ScrollViewTest, ASidewaysDragOverAListThatScrollsUpAndDownGoesToTheSwipeAroundIt) {
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    int swiped = 0;
    swipe->addHandler([&swiped](GestureRecognizer&) { ++swiped; });
    window->addGestureRecognizer(swipe);
    // 256 points across and 10 down: a drag need not be level to count as sideways.
    window->drag({4, 300}, {260, 310}, 8, 0.02);
    EXPECT_EQ(swiped, 1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    window->drag({100, 400}, {100, 200}, 5);
    EXPECT_EQ(swiped, 1);
    EXPECT_GT(scroll->contentOffset().y, 0);
    // One that scrolls sideways keeps the sideways drag.
    scroll->setContentSize({1000, 2000});
    // Content 1000 wide leaves 1000 - 320 = 680 points of sideways room, so the same kind of drag
    // now moves the offset.
    window->drag({300, 100}, {40, 100}, 5);
    EXPECT_EQ(swiped, 1);
    EXPECT_GT(scroll->contentOffset().x, 0);
}

TEST_F(ScrollViewTest, PagingSettlesOnAPage) {
    scroll->setContentSize({320 * 4, 480});
    scroll->setPagingEnabled(true);
    // Each drag starts at x 300, and half a page is 160 points. Ending at 200 covers 100 and
    // stays; ending at 100 covers 200 and moves on. Ending at 260 covers only 40, but in steps of
    // 0.001 seconds, so its speed turns the page.
    struct Case {
        double dragTo;
        double secondsPerStep;
        double page;
    };
    // Less than half a page slowly stays; past half moves; a quick flick moves one page.
    for (Case c : {Case{200, 0, 0}, Case{100, 0, 1}, Case{260, 0.001, 1}}) {
        // Back to the first page without animation, so that no case starts from where the one
        // before settled.
        scroll->setContentOffset({0, 0});
        window->drag({300, 100}, {c.dragTo, 100}, 5, c.secondsPerStep);
        advance(1);
        EXPECT_EQ(scroll->contentOffset().x, c.page * 320) << c.dragTo;
        EXPECT_FALSE(scroll->isDecelerating());
    }
}

TEST_F(ScrollViewTest, ZoomScalesTheDelegatesViewWithinItsLimits) {
    recorder->zoomView = std::make_shared<View>(Rect(0, 0, 320, 480));
    scroll->addSubview(recorder->zoomView);
    scroll->setContentSize({320, 480});
    scroll->setMinimumZoomScale(1.0);
    scroll->setMaximumZoomScale(3.0);
    // Above the maximum of 3, so it is held there, and the content size and the zoomed view's
    // frame grow with it: 320 * 3 = 960 and 480 * 3 = 1440.
    scroll->setZoomScale(5.0);
    EXPECT_EQ(scroll->zoomScale(), 3.0);
    EXPECT_EQ(scroll->contentSize(), (Size{960, 1440}));
    EXPECT_EQ(recorder->zoomView->frame(), Rect(0, 0, 960, 1440));
    scroll->setZoomScale(1.0, true);
    // The end of an animated zoom is reported only once the clock has run through it.
    advance(0.5);
    EXPECT_EQ(scroll->zoomScale(), 1.0);
    EXPECT_EQ(recorder->calls.back(), "didEndZooming 1.0");
    // Zooming to a rect shows that rect.
    scroll->zoomToRect(Rect(160, 240, 160, 240), false);
    // The scale that makes the rect fill the view: 320 / 160 = 2, and 480 / 240 = 2 as well. The
    // offset is the rect's origin at that scale, 160 * 2 and 240 * 2.
    EXPECT_EQ(scroll->zoomScale(), 2.0);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 480}));
}

}  // namespace
