/*
 * Exercises how a registration screen goes back. The transition type decides what back() does and
 * whether a back button is built, and canBack can forbid both. The type is set by the test or by
 * the screen itself when it is pushed or presented. The button, the right swipe and direct calls
 * are each followed to their effect on the stack or the presentation, and the last test covers the
 * title label.
 */
#include "app/account/LRVSNSViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVSNSNavigationTitleLabel.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/SwipeGestureRecognizer.h"

namespace {

using SNSScreen = LRVSNSViewController;

// A registration screen as the storyboard makes it (canBack YES).
std::shared_ptr<SNSScreen> storyboardScreen() {
    // No storyboard is loaded, so awakeFromNib is called by hand. It matters because it turns
    // canBack on, which a screen made by the constructor alone has off.
    auto screen = std::make_shared<SNSScreen>();
    screen->awakeFromNib();
    return screen;
}

// Gives null when there is no left item or its view is not a button, so the tests can check for a
// missing button without a crash.
std::shared_ptr<ui::Button> backButtonOf(SNSScreen& screen) {
    auto item = screen.navigationItem()->leftBarButtonItem();
    return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
}

class LRVSNSViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    // A navigation controller presented over the root, with `first` then `second` pushed.
    std::shared_ptr<ui::NavigationController> stackOf(const std::shared_ptr<SNSScreen>& first,
                                                      const std::shared_ptr<SNSScreen>& second) {
        auto navigation = std::make_shared<ui::NavigationController>(first);
        // The navigation controller becomes the window's root, so each call starts from a new
        // stack.
        window->setRootViewController(navigation);
        // With a null `second` the first screen stays alone and no push has to be waited for.
        if (second) {
            navigation->pushViewController(second, false);
            advance(0.5);
        }
        return navigation;
    }
    // Drags 180 points to the right at a fixed height, well clear of the navigation bar.
    void swipeRight() { window->drag({20, 300}, {200, 300}, 6, 0.02); }
};

TEST_F(LRVSNSViewControllerTest, BackByTransitionTypeCanBackAndBlock) {
    struct Case {
        unsigned long type;
        bool canBack;
        bool withBlock;
        bool result;
        bool popped;
        int blockRuns;
    };
    // With canBack off, back() is false and does nothing. Otherwise it is true even when nothing
    // happens: type 1 pops, type 2 has nothing to dismiss because the screen was pushed, type 3
    // runs the block if there is one, and types 0 and 7 do nothing, not even run a block that is
    // set.
    const Case cases[] = {
        {1, true, false, true, true, 0},   {1, false, false, false, false, 0},
        {2, true, false, true, false, 0},  {2, false, false, false, false, 0},
        {3, true, true, true, false, 1},   {3, true, false, true, false, 0},
        {3, false, true, false, false, 0}, {0, true, true, true, false, 0},
        {7, true, true, true, false, 0},
    };
    for (const Case& c : cases) {
        auto first = storyboardScreen();
        auto second = storyboardScreen();
        auto navigation = stackOf(first, second);
        int runs = 0;
        second->setCanBack(c.canBack);
        // The type is set after stackOf() because appearing in a stack turns a pushed screen into
        // type 1, which would overwrite a value set earlier.
        second->setTransitionType(c.type);
        if (c.withBlock)
            second->setCustomBackBlock([&runs](SNSScreen&) { ++runs; });
        EXPECT_EQ(second->back(), c.result) << c.type << " " << c.canBack;
        advance(0.5);
        EXPECT_EQ(navigation->topViewController() != second, c.popped) << c.type;
        EXPECT_EQ(runs, c.blockRuns) << c.type << " " << c.canBack;
    }
}

TEST_F(LRVSNSViewControllerTest, TypeTwoDismissesWhatWasPresented) {
    auto presented = storyboardScreen();
    auto host = storyboardScreen();
    window->setRootViewController(host);
    host->presentViewController(presented, false);
    // The test never set this type: being presented is enough to give it to the screen, together
    // with its back button.
    EXPECT_EQ(presented->transitionType(), SNSScreen::TransitionTypePresent);
    ASSERT_NE(backButtonOf(*presented), nullptr);
    EXPECT_TRUE(presented->back());
    advance(1);
    EXPECT_EQ(host->presentedViewController(), nullptr);

    // The first screen of a presented navigation controller: its back dismisses it all.
    auto first = storyboardScreen();
    auto navigation = std::make_shared<ui::NavigationController>(first);
    host->presentViewController(navigation, false);
    // The type goes to the first screen inside the navigation controller, since that is the one
    // whose back button has to close the whole presentation.
    EXPECT_EQ(first->transitionType(), SNSScreen::TransitionTypePresent);
    auto back = backButtonOf(*first);
    ASSERT_NE(back, nullptr);
    // The button is 30 by 30, so (15, 15) is its centre, converted here to window coordinates for
    // the tap.
    window->tap(back->convertPointToView({15, 15}, nullptr));
    advance(1);
    EXPECT_EQ(host->presentedViewController(), nullptr);

    // Anything else presented is left as it is.
    auto plain = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    // The navigation controller holds an ordinary screen with no transition type to set, and
    // presenting it has to work all the same.
    host->presentViewController(plain, false);
    EXPECT_EQ(host->presentedViewController(), plain);
}

TEST_F(LRVSNSViewControllerTest, TheBackButtonIsBuiltByTheTypeAndGoesOffAtItsFirstTap) {
    auto screen = storyboardScreen();
    for (unsigned long type : {1ul, 2ul, 3ul}) {
        screen->setTransitionType(type);
        auto button = backButtonOf(*screen);
        ASSERT_NE(button, nullptr) << type;
        EXPECT_EQ(button->frame(), ui::Rect(0, 0, 30, 30));
        EXPECT_FALSE(button->imageForState(ui::ControlStateNormal).empty());
    }
    // Types 0 and 4 have no button of their own, and the system's stays hidden too, so such a
    // screen offers no way back in its bar.
    for (unsigned long type : {0ul, 4ul}) {
        screen->setTransitionType(type);
        EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), nullptr) << type;
        EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    }
    // Type 3 without a block: the button shows, goes off at the tap, nothing else.
    screen->setTransitionType(3);
    auto button = backButtonOf(*screen);
    // The handler is called directly because this screen is in no window that could receive a tap.
    screen->tapBackButton(button);
    EXPECT_FALSE(button->isEnabled());
    // A new button comes with the next setting of the type.
    screen->setTransitionType(3);
    EXPECT_TRUE(backButtonOf(*screen)->isEnabled());

    // With canBack off, even type 1, which had a button in the loop above, gets none.
    screen->setCanBack(false);
    screen->setTransitionType(1);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(LRVSNSViewControllerTest, ATapPopsOnceAndLeavesTheButtonOff) {
    auto first = storyboardScreen();
    auto second = storyboardScreen();
    auto third = storyboardScreen();
    auto navigation = stackOf(first, second);
    // Three screens are needed to notice a double pop: it would end on `first`, while a single one
    // ends on `second`.
    navigation->pushViewController(third, false);
    advance(0.5);
    auto button = backButtonOf(*third);
    ASSERT_NE(button, nullptr);
    window->tap(button->convertPointToView({15, 15}, nullptr));
    EXPECT_FALSE(button->isEnabled()) << "a second tap cannot start a second pop";
    advance(1);
    EXPECT_EQ(navigation->topViewController(), second);
}

TEST_F(LRVSNSViewControllerTest, PushedScreensBecomeTypeOneOnEachAppearance) {
    auto first = storyboardScreen();
    auto second = storyboardScreen();
    // This type is set before the push and is replaced by Push when the screen appears. A custom
    // type therefore has to be set after that to last.
    second->setTransitionType(3);
    stackOf(first, second);
    EXPECT_EQ(first->transitionType(), SNSScreen::TransitionTypeUnknown) << "first in its stack";
    EXPECT_EQ(second->transitionType(), SNSScreen::TransitionTypePush);
}

TEST_F(LRVSNSViewControllerTest, TheRightSwipeGoesBackOnlyFromAPushedScreenThatMay) {
    auto first = storyboardScreen();
    auto second = storyboardScreen();
    auto navigation = stackOf(first, second);
    // The first screen has nothing beneath it to go back to, so it gets no recognizer. The pushed
    // one has its own and gives it up when it leaves.
    EXPECT_EQ(first->rightGestureForBack(), nullptr);
    ASSERT_NE(second->rightGestureForBack(), nullptr);
    swipeRight();
    advance(1);
    EXPECT_EQ(navigation->topViewController(), first);
    EXPECT_EQ(second->rightGestureForBack(), nullptr) << "gone with the screen";

    // A pushed screen that may not go back has no swipe.
    auto third = storyboardScreen();
    third->setCanBack(false);
    navigation->pushViewController(third, false);
    advance(0.5);
    EXPECT_EQ(third->rightGestureForBack(), nullptr);
    // The same swipe that popped `second` must now have no effect.
    swipeRight();
    advance(1);
    EXPECT_EQ(navigation->topViewController(), third);
}

TEST_F(LRVSNSViewControllerTest, TheSystemBackButtonStaysHiddenWhateverCanBackSays) {
    auto screen = storyboardScreen();
    // Going off and on again shows that canBack can be changed freely without bringing the
    // system's button back, which would bypass the screen's own back().
    for (bool canBack : {true, false, true}) {
        screen->setCanBack(canBack);
        EXPECT_TRUE(screen->navigationItem()->hidesBackButton()) << canBack;
        EXPECT_EQ(screen->canBack(), canBack);
    }
    // Made in code rather than from the storyboard, a screen may not go back.
    EXPECT_FALSE(std::make_shared<SNSScreen>()->canBack());
}

TEST_F(LRVSNSViewControllerTest, TheTitleLabelTakesItsTextsWidthUpTo220Points) {
    auto screen = storyboardScreen();
    stackOf(screen, nullptr);
    auto label = screen->titleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(screen->navigationItem()->titleView(), label);
    EXPECT_EQ(label->font(), graphics::Font::boldSystemFont(20)) << "the class-wide font";
    EXPECT_EQ(label->textColor(), graphics::Color::white());
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());

    // Setting the title also fills the label and resizes it, so the title and the bar cannot drift
    // apart.
    screen->setTitle(std::string("Log in"));
    EXPECT_EQ(screen->title(), std::optional<std::string>("Log in"));
    auto measured = LRVUtilities::sizeForOneLineTextWithFont("Log in", label->font());
    EXPECT_DOUBLE_EQ(label->frame().width(), measured.width);
    EXPECT_DOUBLE_EQ(label->frame().height(), measured.height);

    // This title is wider than the limit, so the label stops at 220 and relies on the shrinking
    // font checked above.
    screen->setTitle(std::string("A title far too long for the navigation bar of this screen"));
    EXPECT_DOUBLE_EQ(label->frame().width(), 220);
    // Clearing the title shrinks the label to nothing, so it does not keep the 220 points of the
    // previous text.
    screen->setTitle(std::nullopt);
    EXPECT_EQ(label->frame().size, (ui::Size{0, 0}));
}

}  // namespace
