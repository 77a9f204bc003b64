/*
 * Simulates pulling a scroll view up past its end and checks the control that loads more content
 * from there. Touches move the scroll view, its delegate Screen passes scrolling and release on to
 * the manager, and the manager changes state and calls back through bottomPullToRefreshTriggered.
 * Loading then lasts until tableViewReloadFinished is called.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/BottomPullToRefreshManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace ui;

namespace {

class Screen : public ScrollViewDelegate, public BottomPullToRefreshManagerClient {
  public:
    std::unique_ptr<BottomPullToRefreshManager> manager;
    int triggers = 0;
    // The manager does not watch the scroll view by itself here; without these two forwarding
    // calls it would never learn of a pull or a release.
    void scrollViewDidScroll(ScrollView&) override { manager->tableViewScrolled(); }
    void scrollViewDidEndDragging(ScrollView&, bool) override { manager->tableViewReleased(); }
    void bottomPullToRefreshTriggered(BottomPullToRefreshManager&) override { ++triggers; }
};

class BottomPullToRefreshManagerTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        scroll->setContentSize({320, 880});
        window->addSubview(scroll);
        screen = std::make_shared<Screen>();
        screen->manager = std::make_unique<BottomPullToRefreshManager>(60, scroll, screen, "Pull",
                                                                       "Release", "Loading");
        scroll->setDelegate(screen);
        // The content is 880 high and the view 480, so 880 - 480 = 400 is the last regular offset,
        // and further upward movement counts as a pull.
        scroll->setContentOffset({0, 400});  // at the end
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Screen> screen;
};

TEST_F(BottomPullToRefreshManagerTest, APullPastTheControlLoadsMoreUntilTold) {
    EXPECT_EQ(screen->manager->pullToRefreshView()->frame(), Rect(0, 880, 320, 60));
    window->touch(TouchPhase::Began, {160, 400});
    window->touch(TouchPhase::Moved, {160, 340});
    window->touch(TouchPhase::Moved, {160, 300});  // 100 up: 50 past the end
    EXPECT_EQ(screen->manager->state(), BottomPullState::Pulling);
    EXPECT_EQ(screen->manager->messageLabel()->text(), "Pull");
    // Past the end the content follows at half the finger's distance: 160 points of travel give
    // 80, beyond the control's height of 60, whereas 50 was not enough.
    window->touch(TouchPhase::Moved, {160, 240});  // 80 past
    EXPECT_EQ(screen->manager->state(), BottomPullState::Releasing);
    EXPECT_EQ(screen->manager->messageLabel()->text(), "Release");
    window->touch(TouchPhase::Ended, {160, 240});
    EXPECT_EQ(screen->triggers, 1);
    EXPECT_EQ(screen->manager->state(), BottomPullState::Loading);
    EXPECT_EQ(scroll->contentInset().bottom, 60);
    advance(1);
    // While loading, the bottom inset of 60 extends the range, so the view settles at 880 + 60 -
    // 480 = 460.
    EXPECT_EQ(scroll->contentOffset().y, 460);  // the control stays in view

    scroll->setContentSize({320, 1320});  // the next page arrived
    screen->manager->tableViewReloadFinished();
    EXPECT_EQ(screen->manager->state(), BottomPullState::Idle);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    // The control moves to the new end of the content, ready for the next pull.
    EXPECT_EQ(screen->manager->pullToRefreshView()->frame().y(), 1320);
}

TEST_F(BottomPullToRefreshManagerTest, AShortPullOrAHiddenControlLoadsNothing) {
    // A travel of 80 points pulls only 40 past the end, short of 60, so releasing triggers
    // nothing.
    window->drag({160, 400}, {160, 320}, 4);  // 40 past
    advance(1);
    EXPECT_EQ(screen->triggers, 0);
    EXPECT_EQ(screen->manager->state(), BottomPullState::Idle);
    screen->manager->setPullToRefreshViewVisible(false);
    // This drag of 300 points would be far enough, so only the hidden control explains why nothing
    // loads.
    window->drag({160, 400}, {160, 100}, 6);
    advance(1);
    EXPECT_EQ(screen->triggers, 0);
}

}  // namespace
