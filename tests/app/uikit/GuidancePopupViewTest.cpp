/*
 * Shows tips beside an anchor view and checks where bubble and arrow land, how the bubble grows
 * with its content, and the ways a tip goes away. A tip is made by tip() and shown by
 * showFromView, which takes the anchor to point at, the base view whose touch-down dismisses it, a
 * type for side and arrow place, and an interval, where 0 means no timer. Dismissal first fades
 * the tip and then removes it, so tests advance the clock past the fade before they expect it
 * gone.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/GuidancePopupView.h"
#include "app/uikit/TouchDownGestureRecognizer.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/Screenshots.h"

namespace {

// The default pictures: a bubble 200 × 30 and an arrow 14 × 7; margins 8.
constexpr double kBubbleWidth = 200;
// The expected frames are computed from these sizes, so other default pictures need other numbers
// here.
constexpr double kArrowWidth = 14, kArrowHeight = 7;

class GuidancePopupViewTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Spans x 50 to 150 and y 300 to 340; the centre 100 and the edges 300 and 340 in the
        // tests come from here.
        anchor = std::make_shared<ui::View>(ui::Rect(50, 300, 100, 40));
        // Covers the window's whole width, so the touch at (20, 500) below lands on it and not on
        // the anchor.
        base = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
        root->view()->addSubview(base);
        root->view()->addSubview(anchor);
    }
    // Only builds the tip; it is in no view until showFromView is called.
    std::shared_ptr<GuidancePopupView> tip(const std::string& text = "Tap a filter to try it",
                                           graphics::Image icon = {}) {
        return std::make_shared<GuidancePopupView>(icon, text);
    }
    std::shared_ptr<ui::View> anchor;
    std::shared_ptr<ui::View> base;
};

TEST_F(GuidancePopupViewTest, TipsLieAboveOrBelowWithTheArrowOverTheAnchorsCentre) {
    struct Case {
        unsigned long type;
        bool below;
        double x;       // the tip's x
        double arrowX;  // the arrow's x inside the tip
    };
    // Comes to 0: the bubble is 100 points wider than the anchor and stands out 50 on each side,
    // so a centred tip just touches the window's left edge.
    const double centred = 50 + (100 - kBubbleWidth) / 2;
    // For type 1 the tip starts at 100 - 7 - 7 = 86 with its arrow 7 points in. Types from 10 on
    // lie below the anchor. A value outside the table falls back to the centred arrow on its side,
    // so 42 acts as 10 and not as 12.
    const Case cases[] = {
        {0, false, centred, (kBubbleWidth - kArrowWidth) / 2},
        {1, false, 100 - kArrowWidth / 2 - 7, 7},
        // Its right-end arrow would put the tip past the window's left edge: the tip stays
        // inside, its arrow still over the anchor's centre.
        {2, false, 0, 100 - kArrowWidth / 2},
        {10, true, centred, (kBubbleWidth - kArrowWidth) / 2},
        {11, true, 100 - kArrowWidth / 2 - 7, 7},
        {12, true, 0, 100 - kArrowWidth / 2},
        {7, false, centred, (kBubbleWidth - kArrowWidth) / 2},  // acts as 0
        {42, true, centred, (kBubbleWidth - kArrowWidth) / 2},  // acts as 10
    };
    for (const auto& c : cases) {
        auto popup = tip();
        popup->showFromView(anchor, base, c.type, 0);
        SCOPED_TRACE(c.type);
        ui::Rect frame = popup->frame();
        double bh = popup->backgroundView()->frame().height();
        EXPECT_DOUBLE_EQ(frame.x(), c.x);
        EXPECT_DOUBLE_EQ(frame.width(), kBubbleWidth);
        EXPECT_DOUBLE_EQ(frame.height(), bh + kArrowHeight);
        EXPECT_DOUBLE_EQ(popup->arrowView()->frame().x(), c.arrowX);
        if (c.below) {
            // A gap of 3 points separates tip and anchor on either side. Below, the arrow comes
            // first and the bubble starts under it; above, the order is reversed.
            EXPECT_DOUBLE_EQ(frame.y(), 340 + 3);
            EXPECT_EQ(popup->arrowView()->frame().y(), 0);
            EXPECT_EQ(popup->backgroundView()->frame().y(), kArrowHeight);
        } else {
            EXPECT_DOUBLE_EQ(frame.maxY(), 300 - 3);
            EXPECT_EQ(popup->arrowView()->frame().y(), bh);
        }
        // For type 1 this is 86 + 7 + 7 = 100, and for type 2 it is 0 + 93 + 7, the same centre
        // although the tip was moved to stay inside.
        if (c.type % 10 != 0 && c.type < 13) {
            double arrowCentre = frame.x() + c.arrowX + kArrowWidth / 2;
            EXPECT_DOUBLE_EQ(arrowCentre, 100) << "over the anchor's centre";
        }
        EXPECT_EQ(popup->superview(), root->view());
        // Waits out the fade, so that this tip is gone before the next one is shown.
        popup->dismiss();
        advance(0.3);
    }
}

// A tip over an anchor at the window's right edge (the last tab of a row) stays whole in
// the window; its arrow still points at the anchor's centre.
TEST_F(GuidancePopupViewTest, ATipAtTheWindowsEdgeStaysInsideWithItsArrowOverTheAnchor) {
    // Now centred on x 290. A centred tip would span 190 to 390, so it moves left by 70 to 120,
    // and its arrow sits at 163 instead: 120 + 163 + 7 = 290.
    anchor->setFrame({260, 300, 60, 40});
    for (unsigned long type : {0ul, 1ul, 10ul, 11ul}) {
        SCOPED_TRACE(type);
        auto popup = tip();
        popup->showFromView(anchor, base, type, 0);
        const ui::Rect frame = popup->frame();
        EXPECT_DOUBLE_EQ(frame.maxX(), 320) << "against the right edge, not past it";
        EXPECT_DOUBLE_EQ(frame.x() + popup->arrowView()->frame().x() + kArrowWidth / 2, 290);
        popup->dismiss();
        advance(0.3);
    }
}

TEST_F(GuidancePopupViewTest, TheBubbleGrowsForTheTextOrKeepsTheIconsHeight) {
    graphics::Image smallIcon(10, 10), tallIcon(20, 40);
    auto wrapped = tip("A tip with enough words to wrap onto a second line here", smallIcon);
    wrapped->showFromView(anchor, base, 0, 0);
    double label = wrapped->textLabel()->frame().height();
    double line = graphics::TextLayout::sizeOfLine("A", graphics::Font::systemFont(10)).height;
    EXPECT_GT(label, line) << "two lines";
    EXPECT_DOUBLE_EQ(wrapped->backgroundView()->frame().height(), 8 + label + 8);
    EXPECT_EQ(wrapped->textLabel()->frame().x(), 8 + 10 + 8);
    // The text starts at 26, after margin, icon and margin, and keeps 8 free on the right: at most
    // 166 points wide.
    EXPECT_LE(wrapped->textLabel()->frame().width(), kBubbleWidth - 26 - 8);

    auto tall = tip("One line", tallIcon);
    tall->showFromView(anchor, base, 10, 0);
    double bh = tall->backgroundView()->frame().height();
    // The icon is taller than the single line, so it sets the height: 56 instead of the picture's
    // 30.
    EXPECT_DOUBLE_EQ(bh, 8 + 40 + 8);
    ui::Rect text = tall->textLabel()->frame();
    // Type 10 lies below the anchor, so the arrow's height is taken off to get the label's place
    // inside the bubble.
    EXPECT_DOUBLE_EQ(text.y() - kArrowHeight, (bh - text.height()) / 2) << "centred";
    EXPECT_DOUBLE_EQ(tall->iconView()->frame().y(), kArrowHeight + 8);
    EXPECT_TRUE(tall->backgroundView()->image().isResizable());
    // The outer 8 points on each side are not stretched when the bubble grows beyond its picture.
    EXPECT_EQ(tall->backgroundView()->image().capInsets(), (graphics::EdgeInsets{8, 8, 8, 8}));

    auto empty = std::make_shared<GuidancePopupView>(graphics::Image(), std::nullopt);
    empty->showFromView(anchor, base, 0, 0);
    EXPECT_EQ(empty->textLabel()->frame().height(), 0);
}

TEST_F(GuidancePopupViewTest, ATouchDownOnTheBaseViewDismissesItThenMovingChangesNothing) {
    auto popup = tip();
    popup->showFromView(anchor, base, 0, 0);
    EXPECT_EQ(popup->timer(), nullptr) << "interval 0: no timer";
    // Showing the tip adds one recogniser to the base view, and dismissal takes it off at once,
    // before the fade, so later moves find nothing to trigger.
    ASSERT_EQ(base->gestureRecognizers().size(), 1u);
    window->touch(ui::TouchPhase::Began, {20, 500});
    EXPECT_TRUE(base->gestureRecognizers().empty()) << "recognised at touch-down";
    window->touch(ui::TouchPhase::Moved, {60, 520});
    window->touch(ui::TouchPhase::Ended, {60, 520});
    EXPECT_EQ(popup->superview(), root->view()) << "still fading";
    // Just past the end of the fade; only then does the tip leave its superview.
    advance(0.21);
    EXPECT_EQ(popup->superview(), nullptr);
    popup->dismiss();  // again: no effect
    advance(0.21);
    EXPECT_EQ(popup->superview(), nullptr);
}

TEST_F(GuidancePopupViewTest, AButtonAsBaseViewDismissesAtItsTouchDown) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({200, 20, 100, 40});
    button->setTitle(std::string("Login"), 0);
    root->view()->addSubview(button);
    auto popup = tip();
    popup->showFromView(anchor, button, 0, 0);
    // On a button the tip listens through a touch-down action. It is removed during the touch that
    // triggers it, so a second press cannot reach the tip.
    EXPECT_EQ(button->numberOfActionsForControlEvents(ui::ControlEventTouchDown), 1u);
    window->touch(ui::TouchPhase::Began, {250, 40});
    EXPECT_EQ(button->numberOfActionsForControlEvents(ui::ControlEventTouchDown), 0u);
    window->touch(ui::TouchPhase::Ended, {250, 40});
    advance(0.21);
    EXPECT_EQ(popup->superview(), nullptr);
}

TEST_F(GuidancePopupViewTest, TheTimerDismissesAndTheEndlessBounceKeepsNoTimer) {
    // Other timers may already be pending, so later counts are compared with this one.
    std::size_t before = foundation::RunLoop::main().pendingTimerCount();
    std::weak_ptr<GuidancePopupView> weak;
    {
        // The only strong pointer held by the test ends with this block; from then on `weak` shows
        // whether anything else keeps the tip alive.
        auto popup = tip();
        // No interval is given, so the default of 3 seconds applies.
        popup->showFromView(anchor, base, 1);
        weak = popup;
        auto* bounce = popup->layer().animationForKey("bounceAnimation");
        ASSERT_NE(bounce, nullptr);
        EXPECT_EQ(bounce->keyPath, "transform.translation.y");
        // y grows downwards, so -5 lifts the tip by 5 points, and the autoreverse brings it back.
        EXPECT_EQ(std::get<double>(bounce->toValue), -5.0);
        EXPECT_TRUE(bounce->autoreverses);
        EXPECT_EQ(bounce->repeatCount, ui::kRepeatForever);
        EXPECT_FALSE(bounce->removedOnCompletion);
        EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), before + 1)
            << "only the 3-second timer: the bounce schedules nothing";
    }
    // At 2.99 seconds the tip is still fully opaque. The next 0.02 passes the 3-second mark and
    // starts the fade, and 0.21 more completes it.
    advance(2.99);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->alpha(), 1);
    advance(0.02);
    advance(0.21);
    EXPECT_TRUE(weak.expired()) << "removed, and nothing holds it any more";
    EXPECT_EQ(foundation::RunLoop::main().pendingTimerCount(), before);
}

TEST_F(GuidancePopupViewTest, ATypeOneTipMatchesItsReference) {
    // A view of its own outside the window, captured directly, so nothing else gets into the
    // picture.
    auto ground = std::make_shared<ui::View>(ui::Rect(0, 0, 260, 110));
    ground->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    auto target = std::make_shared<ui::View>(ui::Rect(20, 70, 60, 30));
    target->setBackgroundColor(graphics::Color::rgb255(219, 87, 115));
    ground->addSubview(target);
    auto popup = tip("Tap the filter again to see its variations");
    // The target's centre is x 50, so the tip starts at 50 - 7 - 7 = 36 and ends at 236, within
    // the 260 points of the ground. With interval 0 no timer is left behind.
    popup->showFromView(target, ground, 1, 0);
    EXPECT_TRUE(
        testsupport::matchesScreenshot(display::Screenshot::capture(*ground, 2), "uikit/tip.png"));
}

}  // namespace
