/*
 * Drives the app's two base screen classes through a real window and navigation stack: closing,
 * bar and title set-up, storyboard transitions, alerts and the colour under the status bar. Most
 * tests put a stack in the window, act on it by a touch or a direct call, let time pass with
 * advance, and only then check, because transitions need time to end. What a screen does on
 * closing depends both on how it was opened and on its transNavi flag, so many tests set that flag
 * before the screen is shown. Languages go through the shared Config, which the screens read.
 */
#include <array>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/BaseViewController.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVLightNavigationController.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "support/Screenshots.h"

namespace {

// Adds nothing to its base, so the tests see the base class's own behaviour. Being a type of its
// own, it also lets a cast tell which kind of screen a transition produced.
class SocialScreen : public SNSBaseViewController {};
class OldScreen : public BaseViewController {};

// The window comes from WindowFixture. Each stack built here becomes the window's root, so touches
// sent to the window reach its screens.
class BaseScreensTest : public uikittest::WindowFixture {
  protected:
    // A navigation stack of a root social screen with `top` pushed (not animated).
    std::shared_ptr<ui::NavigationController> stackWith(
        const std::shared_ptr<ui::ViewController>& top) {
        // The root is a social screen too, and it stays when others close: a stack count of 1
        // after a close means that just this root is left.
        auto navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<SocialScreen>());
        // Set before the push, so `top` goes onto a stack that is already in the window. It also
        // replaces the stack of the case before in tests that loop.
        window->setRootViewController(navigation);
        // A null `top` leaves the root alone, for tests that push or present something themselves.
        if (top)
            navigation->pushViewController(top, false);
        return navigation;
    }
    // Moves 180 points to the right at a constant height of 300, so the drag has no vertical part.
    void swipeRight() { window->drag({20, 300}, {200, 300}, 6, 0.02); }
};

TEST_F(BaseScreensTest, ARightSwipeClosesAPushedSocialScreenByPopping) {
    auto screen = std::make_shared<SocialScreen>();
    screen->setTransNavi(true);
    auto navigation = stackWith(screen);
    // True while the screen is in the stack and false after the pop, although `screen` still owns
    // the object: the flag follows the screen's presence, not the object's lifetime.
    EXPECT_TRUE(screen->isLiving());
    EXPECT_EQ(screen->view()->backgroundColor(),
              graphics::Color(240 / 255.0, 240 / 255.0, 240 / 255.0));
    swipeRight();
    // Lets the pop finish; the stack count and isLiving are read only after it.
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(screen->isLiving());
}

TEST_F(BaseScreensTest, ARightSwipeClosesAPresentedSocialScreenByDismissing) {
    auto screen = std::make_shared<SocialScreen>();
    auto navigation = stackWith(nullptr);
    // The screen is the root of the presented stack, so there is nothing under it to pop and the
    // swipe has to dismiss the stack as a whole.
    auto presented = std::make_shared<ui::NavigationController>(screen);
    navigation->presentViewController(presented, false);
    advance(1);
    swipeRight();
    advance(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

// However the opener brought a screen and whatever it set as transNavi, the screen's close
// takes the person back to where they were: a pushed screen pops (a screen pushed without
// transNavi once stayed for good), a presented one is dismissed, and a screen pushed inside a
// presented flow without transNavi still closes the whole flow.
TEST_F(BaseScreensTest, TheCloseActionLeavesAScreenTheWayItCame) {
    // PresentedInAStack makes the screen the root of the presented stack; PushedInAPresentedStack
    // puts it above another root, so that closing can mean either one pop or the end of the whole
    // flow.
    enum class Came { Pushed, Presented, PresentedInAStack, PushedInAPresentedStack };
    struct Case {
        Came came;
        bool transNavi;
        std::size_t stackAfter;  // the window's first stack
        bool presentedAfter;     // something still presented over it
        // Read only in rows where presentedAfter is true; the 0 in the others is a filler.
        std::size_t presentedStackAfter;
    };
    // Only the last pair depends on transNavi: with true the presented stack pops from two screens
    // to one and stays, with false it goes away. Pushed and Presented screens close the same way
    // under both values.
    const Case cases[] = {
        {Came::Pushed, true, 1, false, 0},
        {Came::Pushed, false, 1, false, 0},
        {Came::Presented, false, 1, false, 0},
        {Came::Presented, true, 1, false, 0},
        {Came::PresentedInAStack, true, 1, false, 0},
        {Came::PushedInAPresentedStack, true, 1, true, 1},
        {Came::PushedInAPresentedStack, false, 1, false, 0},
    };
    // Both base classes run the same seven rows, 14 closes in all, so they have to agree on each
    // outcome.
    for (bool social : {true, false}) {
        for (const auto& c : cases) {
            // An enum class cannot be streamed as it is, so the way is shown by its index: 3 is
            // PushedInAPresentedStack.
            SCOPED_TRACE(::testing::Message()
                         << "social " << social << ", way " << static_cast<int>(c.came)
                         << ", transNavi " << c.transNavi);
            std::shared_ptr<ui::ViewController> screen;
            if (social) {
                // The flag is set through the concrete type, before the pointer is widened to
                // ui::ViewController for the steps both kinds share.
                auto made = std::make_shared<SocialScreen>();
                made->setTransNavi(c.transNavi);
                screen = made;
            } else {
                auto made = std::make_shared<OldScreen>();
                made->setTransNavi(c.transNavi);
                screen = made;
            }
            // A new stack for each case, so that no pushed or presented screen carries over from
            // the one before.
            auto navigation = stackWith(nullptr);
            // Stays null for Pushed and Presented. It is dereferenced below only when
            // presentedAfter is true, and the one row with that value sets it.
            std::shared_ptr<ui::NavigationController> flow;
            switch (c.came) {
                case Came::Pushed:
                    navigation->pushViewController(screen, false);
                    break;
                case Came::Presented:
                    navigation->presentViewController(screen, false);
                    break;
                case Came::PresentedInAStack:
                    flow = std::make_shared<ui::NavigationController>(screen);
                    navigation->presentViewController(flow, false);
                    break;
                case Came::PushedInAPresentedStack:
                    flow = std::make_shared<ui::NavigationController>(
                        std::make_shared<SocialScreen>());
                    navigation->presentViewController(flow, false);
                    flow->pushViewController(screen, false);
                    break;
            }
            advance(1);
            // tapCloseBtn is reached through whichever base the screen has. The pointer cast gives
            // null for an older screen; the reference cast in the other branch throws if the
            // screen is not a BaseViewController, so a wrong type cannot pass unnoticed.
            if (auto* base = dynamic_cast<SNSBaseViewController*>(screen.get()))
                base->tapCloseBtn(nullptr);
            else
                dynamic_cast<BaseViewController&>(*screen).tapCloseBtn(nullptr);
            advance(1);
            EXPECT_EQ(navigation->viewControllers().size(), c.stackAfter);
            EXPECT_EQ(navigation->presentedViewController() != nullptr, c.presentedAfter);
            if (c.presentedAfter) {
                EXPECT_EQ(flow->viewControllers().size(), c.presentedStackAfter);
            }
        }
    }
}

// Neither screen is in a stack when its button is made, so the picture follows transNavi alone:
// true gives the back picture, the default gives the cross.
TEST_F(BaseScreensTest, TheCloseButtonShowsBackWhenPushedAndACrossWhenPresented) {
    auto pushed = std::make_shared<OldScreen>();
    pushed->setTransNavi(true);
    pushed->setCloseButton();
    auto presented = std::make_shared<OldScreen>();
    presented->setCloseButton();
    EXPECT_EQ(pushed->backButton()->imageForState(ui::ControlStateNormal),
              graphics::Image::named("btn_back.png"));
    EXPECT_EQ(presented->backButton()->imageForState(ui::ControlStateNormal),
              graphics::Image::named("img_08.png"));
    EXPECT_EQ(pushed->backButton()->frame(), ui::Rect(5, 2, 40, 40));
    // The bar item wraps the very same button object, so changes to backButton() show in the bar.
    EXPECT_EQ(pushed->navigationItem()->leftBarButtonItem()->customView(), pushed->backButton());

    // With transNavi true the tap pops the screen and leaves just the root.
    auto navigation = stackWith(pushed);
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BaseScreensTest, SocialScreensSetTheirBarAndTitleEachTimeTheyAppear) {
    auto screen = std::make_shared<SocialScreen>();
    screen->setTitle(std::string("Timeline"));
    screen->setTransNavi(true);
    auto navigation = stackWith(screen);
    // The background picture has to cover the whole bar, 320 by 44 points.
    auto bar = navigation->navigationBar()->backgroundImageForBarMetrics(ui::BarMetrics::Default);
    EXPECT_EQ(bar.size(), (graphics::Size{320, 44}));
    // The title is shown by a label in the title view. The cast gives null for another kind of
    // view, and the ASSERT then stops the test before the label is used.
    auto label = std::dynamic_pointer_cast<ui::Label>(screen->navigationItem()->titleView());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), ui::Rect(0, 0, 220, 44));
    EXPECT_EQ(label->text(), std::optional<std::string>("Timeline"));
    EXPECT_EQ(label->font(), graphics::Font::boldSystemFont(20));
    // The text may shrink from 20 points to 20 × 10 / 17, about 11.8. The tolerance absorbs
    // rounding in the quotient.
    EXPECT_NEAR(label->minimumScaleFactor(), 10.0 / 17.0, 1e-12);
    EXPECT_NE(screen->backButton(), nullptr);

    // With setCustomizeBackBtn(true) the base makes no back button, even once the push has shown
    // the screen. The flag is set before the push because the button is made as the screen
    // appears.
    auto custom = std::make_shared<SocialScreen>();
    custom->setCustomizeBackBtn(true);
    custom->setTransNavi(true);
    navigation->pushViewController(custom, false);
    EXPECT_EQ(custom->backButton(), nullptr);
}

TEST_F(BaseScreensTest, TheSocialBarMatchesItsReference) {
    auto screen = std::make_shared<SocialScreen>();
    screen->setTitle(std::string("Timeline"));
    screen->setTransNavi(true);
    auto navigation = stackWith(screen);
    auto bar = navigation->navigationBar();
    // The bar is captured directly, so its pending layout is applied first; otherwise the picture
    // could show old frames.
    bar->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*bar, 2),
                                               "uikit/social_bar.png"));
}

TEST_F(BaseScreensTest, TheBarsPictureAlreadyItsHeightIsUsedAsItIs) {
    const graphics::Image picture = graphics::Image::named("bar_top.png");
    const graphics::Image bar = BaseScreenSupport::navigationBarBackgroundImage();
    EXPECT_DOUBLE_EQ(bar.pointWidth(), 320);
    EXPECT_DOUBLE_EQ(bar.pointHeight(), 44);
    // A redrawn copy would pass the two size checks as well; only the shared pixels tell it from
    // the original.
    EXPECT_TRUE(bar.sharesPixelsWith(picture));  // not drawn again into a copy
}

// The status bar stands on the bar of the screen under it: the social and older screens'
// pink bar, the light stack's pale one, whatever the screen's own colour.
TEST_F(BaseScreensTest, TheStripUnderTheStatusBarTakesTheColourOfEachKindOfScreensBar) {
    // The samples below lie in the status bar's area, so the bar has to be showing.
    ui::Application::sharedApplication().setStatusBarHidden(false);
    // Reads the expected colour from the middle of the picture's top row, first three channels
    // only, so a changed bar picture needs no new numbers here.
    auto topEdge = [](const char* name) {
        const graphics::Image picture = graphics::Image::named(name);
        const auto* p = picture.pixel(picture.width() / 2, 0);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    struct Case {
        const char* what;
        // A factory rather than a finished stack: each stack is built in the loop, just before it
        // becomes the window's root.
        std::function<std::shared_ptr<ui::NavigationController>(
            std::shared_ptr<ui::ViewController>)>
            stack;
        std::shared_ptr<ui::ViewController> screen;
        std::array<int, 3> strip;
    };
    auto plain = [](std::shared_ptr<ui::ViewController> screen) {
        return std::make_shared<ui::NavigationController>(std::move(screen));
    };
    auto light = [](std::shared_ptr<ui::ViewController> screen)
        -> std::shared_ptr<ui::NavigationController> {
        return std::make_shared<LRVLightNavigationController>(std::move(screen));
    };
    // The light row holds a plain ui::ViewController, so its pale strip can come only from the
    // stack and not from the screen.
    const Case cases[] = {
        {"a social screen", plain, std::make_shared<SocialScreen>(), topEdge("bar_top.png")},
        {"an older screen", plain, std::make_shared<OldScreen>(), topEdge("bar_top.png")},
        {"a light stack", light, std::make_shared<ui::ViewController>(), topEdge("00_header_bg")},
    };
    for (const auto& c : cases) {
        auto navigation = c.stack(c.screen);
        window->setRootViewController(navigation);
        // Black is far from both bar colours, so a strip that let the screen's own colour through
        // would miss the tolerance of 3 by a wide margin.
        c.screen->view()->setBackgroundColor(graphics::Color::black());
        // Brings the frames up to date before the capture, which draws the views as they stand.
        ui::View::layoutPendingViews();
        navigation->view()->layoutIfNeeded();
        const graphics::Image shot = display::Screenshot::capture(*window, 2);
        // The capture has 2 pixels to a point: x 20, 320 and 620 are 10, 160 and 310 points, near
        // both edges and in the middle, and y 20 is 10 points down, within the strip.
        for (int x : {20, 320, 620}) {
            const auto* p = shot.pixel(x, 20);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], c.strip[k], 3) << c.what << " at " << x << ", channel " << k;
        }
    }
}

TEST_F(BaseScreensTest, AnOldScreensSetTitleOnlyNamesTheNavigationItem) {
    auto screen = std::make_shared<OldScreen>();
    screen->setTitle(std::string("Settings"));
    EXPECT_EQ(screen->navigationItem()->title(), std::optional<std::string>("Settings"));
    // The text goes to the navigation item alone and title() stays empty.
    EXPECT_FALSE(screen->title().has_value());
    // Shows the screen once, to prove that appearing does not add a title view either, as it does
    // for a social screen.
    stackWith(screen);
    EXPECT_EQ(screen->navigationItem()->titleView(), nullptr);
    // Of the orientation values 1 to 4 only 1 is accepted.
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(1));
    for (long other : {2, 3, 4})
        EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(other));
}

TEST_F(BaseScreensTest, OnlyTheExactLanguageCodesCount) {
    auto screen = std::make_shared<SocialScreen>();
    struct Case {
        const char* language;
        bool en, fr;
    };
    // The code is compared whole, not by its beginning, so en-GB is not English here. One screen
    // serves all four cases and must follow each new setting, so it cannot keep an earlier answer.
    for (Case c : {Case{"en", true, false}, Case{"en-GB", false, false}, Case{"fr", false, true},
                   Case{"ja", false, false}}) {
        foundation::Config::shared().set("languages", Json::array({c.language}));
        EXPECT_EQ(screen->isLocaleEN(), c.en) << c.language;
        EXPECT_EQ(screen->isLocaleFR(), c.fr) << c.language;
    }
}

TEST_F(BaseScreensTest, StoryboardTransitionsPushTheTopScreenOrPresentTheContainer) {
    // The scene is a stack with the wanted screen inside. That is what lets the test tell the two
    // ways apart: a push takes the inner screen out, a presentation uses the stack whole.
    ui::Storyboard::registerScene("Social", "Profile", [] {
        return std::make_shared<ui::NavigationController>(std::make_shared<SocialScreen>());
    });
    // The older screen's transScreen is given only a scene name and finds it under this storyboard
    // name.
    ui::Storyboard::registerScene("MainStoryboard", "Gallery", [] {
        return std::make_shared<ui::NavigationController>(std::make_shared<OldScreen>());
    });
    auto from = std::make_shared<SocialScreen>();
    from->setTransNavi(true);
    auto navigation = stackWith(from);
    bool completed = false;
    from->transScreenWithStoryBoardName("Social", "Profile", true, [&] { completed = true; });
    advance(1);
    // The root, `from` and the new screen make 3. The cast below confirms that the stack's inner
    // screen was pushed and not the stack itself.
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    auto pushed = std::dynamic_pointer_cast<SocialScreen>(navigation->topViewController());
    ASSERT_NE(pushed, nullptr);
    // A pushed screen is marked transNavi by the transition, so that its close action pops it.
    EXPECT_TRUE(pushed->transNavi());
    EXPECT_FALSE(completed) << "a push never calls the completion";

    // `completed` is still false at this point, so the same flag can show that a presentation does
    // call its completion.
    pushed->transScreenWithStoryBoardName("Social", "Profile", false, [&] { completed = true; });
    advance(1);
    EXPECT_TRUE(completed);
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(navigation->presentedViewController());
    ASSERT_NE(presented, nullptr);
    // A presented screen is left with transNavi false, so that closing it dismisses the stack.
    EXPECT_FALSE(
        std::dynamic_pointer_cast<SocialScreen>(presented->topViewController())->transNavi());
    // Removed without animation, so the push below goes onto a stack with nothing presented over
    // it.
    presented->dismissViewControllerAnimated(false);

    auto old = std::make_shared<OldScreen>();
    old->setTransNavi(true);
    navigation->pushViewController(old, false);
    // This pushes the gallery and leaves it with both hiddenTabBar and transNavi set.
    old->transScreen("Gallery", true, true);
    advance(1);
    auto gallery = std::dynamic_pointer_cast<OldScreen>(navigation->topViewController());
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->hiddenTabBar());
    EXPECT_TRUE(gallery->transNavi());
}

TEST_F(BaseScreensTest, LabelFitSizeFindsTheLargestWholeSizeThatFits) {
    auto screen = std::make_shared<SocialScreen>();
    ui::Label label(ui::Rect(0, 0, 100, 20));
    label.setFont(graphics::Font::systemFont(9));
    label.setMinimumScaleFactor(10.0 / 17.0);
    label.setText(std::string("Some words that do not fit"));
    // The text does not fit, yet the 9-point font comes back as it was: no smaller size is tried.
    EXPECT_EQ(screen->labelFitSizeOfFont(label), graphics::Font::systemFont(9)) << "at the minimum";

    label.setFont(graphics::Font::systemFont(16.5));
    label.setText(std::string("Short"));
    // Only whole sizes are tried, so from 16.5 the first candidate is 16, and it fits.
    EXPECT_EQ(screen->labelFitSizeOfFont(label).pointSize(), 16);
    label.setText(std::string("A text much too long to fit on one line of this label"));
    // When nothing fits the result is still a size, 11, so a caller cannot take the answer as
    // proof that the text fits.
    EXPECT_EQ(screen->labelFitSizeOfFont(label).pointSize(), 11) << "none fits: the smallest tried";
}

TEST_F(BaseScreensTest, TheOneButtonAlertsUseTheOkText) {
    auto social = std::make_shared<SocialScreen>();
    social->showAlertWithMessage("Saved");
    // The show call hands nothing back here, so the alert is fetched as the current one.
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->maskType(), 1u);
    EXPECT_FALSE(alert->title().has_value());
    ASSERT_EQ(alert->buttons().size(), 1u);
    EXPECT_EQ(alert->buttons()[0]->alertButtonType(), 1u);
    EXPECT_EQ(alert->buttons()[0]->titleForState(0), std::optional<std::string>("OK"));
    // The first alert has to go before the next is shown, so that currentAlertView then gives the
    // second.
    alert->dismiss();

    int pressed = 0;
    auto old = std::make_shared<OldScreen>();
    old->showCustomAlert("Done", false, [&](KVTCustomAlertView&) { ++pressed; });
    alert = KVTCustomAlertView::currentAlertView();
    // Both types are 0 here, where the social screen's alert has 1 for both.
    EXPECT_EQ(alert->maskType(), 0u);
    EXPECT_EQ(alert->buttons()[0]->alertButtonType(), 0u);
    // Gives the alert time to come in before it is tapped.
    advance(0.31);
    ASSERT_TRUE(tapOn("OK"));
    // The presses are counted after the alert has had time to go, so the check holds whether the
    // handler runs at the tap or at the end.
    advance(0.31);
    EXPECT_EQ(pressed, 1);
}

TEST_F(BaseScreensTest, ButtonsOfTheApplicationAreExclusiveTouch) {
    auto screen = std::make_shared<OldScreen>();
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    EXPECT_FALSE(button->isExclusiveTouch());
    // The screen goes into the window first and the button is added afterwards. The button starts
    // out not exclusive, so the change can come only from being added.
    window->setRootViewController(screen);
    screen->view()->addSubview(button);
    EXPECT_TRUE(button->isExclusiveTouch());
}

}  // namespace
