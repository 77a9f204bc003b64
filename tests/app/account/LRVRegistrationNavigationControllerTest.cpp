/*
 * Drives the registration flow through its static calls, which share one shown instance. Showing
 * adds the flow as a child of the host and slides it up, and dismissing slides it out and detaches
 * it only at the end. The tests therefore advance by kSlideDuration before they read the resting
 * frame or expect the flow to be gone.
 */
#include "app/account/LRVRegistrationNavigationController.h"

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/ui/NavigationController.h"

namespace {

using Flow = LRVRegistrationNavigationController;

class LRVRegistrationNavigationControllerTest : public uikittest::WindowFixture {};

TEST_F(LRVRegistrationNavigationControllerTest, OneFlowAtATimeSlidingUpOverTheHost) {
    int handled = 0;
    EXPECT_TRUE(Flow::showFromViewController(root, 6, [&] { ++handled; }));
    auto flow = Flow::shownNavigationController();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->previousViewType(), 6);
    EXPECT_EQ(flow->parentViewController(), root);
    EXPECT_TRUE(flow->isNavigationBarHidden());
    // The second request is refused and its handler dropped. Had it been kept, `handled` would end
    // at 11 instead of 1.
    EXPECT_FALSE(Flow::showFromViewController(root, 7, [&] { handled += 10; }));
    advance(Flow::kSlideDuration);
    EXPECT_EQ(flow->view()->frame().y(), 0);
    auto stamps = uikittest::stamps();
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.back().name, uikittest::eventName("110010"));
    EXPECT_EQ(stamps.back().attributes["view_type"], 6);

    Flow::dismiss();
    EXPECT_EQ(handled, 1) << "the handler runs first, once";
    EXPECT_EQ(uikittest::stamps().back().name, uikittest::eventName("6551"));
    EXPECT_NE(Flow::shownNavigationController(), nullptr) << "until the slide out ends";
    advance(Flow::kSlideDuration);
    EXPECT_EQ(Flow::shownNavigationController(), nullptr);
    EXPECT_EQ(flow->parentViewController(), nullptr);
    EXPECT_EQ(flow->view()->superview(), nullptr);
    // With no flow shown, dismissing does nothing and the handler is not run a second time.
    Flow::dismiss();
    EXPECT_EQ(handled, 1);
}

TEST_F(LRVRegistrationNavigationControllerTest, AMemberAtTheCloseIsStampedWithTheReason) {
    struct Case {
        long type;
        bool withViewType;
    };
    // A type of -1 means there is no view type to report, so the attribute is left out of the
    // stamp altogether.
    for (Case c : {Case{6, true}, Case{-1, false}}) {
        Flow::showFromViewController(root, c.type, nullptr);
        advance(Flow::kSlideDuration);
        // Membership begins while the flow is open, so the close is stamped 6580 and not the 6551
        // seen without a member.
        accounttest::becomeMember(7);
        Flow::dismiss();
        advance(Flow::kSlideDuration);
        auto stamp = uikittest::stamps().back();
        EXPECT_EQ(stamp.name, uikittest::eventName("6580"));
        EXPECT_EQ(stamp.attributes.contains("view_type"), c.withViewType) << c.type;
    }
}

TEST_F(LRVRegistrationNavigationControllerTest, UnderANavigationBarTheFlowLeavesTheStatusBarFree) {
    auto navigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(navigation);
    Flow::showFromViewController(navigation, 4, nullptr);
    advance(Flow::kSlideDuration);
    auto frame = Flow::shownNavigationController()->view()->frame();
    // The flow starts 20 points down and is shorter by the same amount, so its bottom edge still
    // meets the host's: a host 568 high gives a flow of 548.
    EXPECT_EQ(frame.y(), 20);
    EXPECT_EQ(frame.height(), navigation->view()->frame().height() - 20);
    Flow::dismiss();
    advance(Flow::kSlideDuration);
}

}  // namespace
