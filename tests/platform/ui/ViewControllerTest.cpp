/*
 * Runs view controllers, navigation and tab containers, and windows through their public calls,
 * then compares the lifecycle calls, the view tree and the frames that result. Controllers made by
 * the fixture append to one shared log, so a single list shows how the calls of several
 * controllers interleave. The usual path is to show a root in a window, clear the log, act, and
 * compare the whole log. Animated steps log their "will" calls at once; the "did" calls and
 * completions wait until the test moves the manual clock with advance().
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "UiTestSupport.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

using namespace ui;
using uitest::Log;
using uitest::LoggingController;

namespace {

// gtest builds a new fixture object for each test, so each one starts with an empty log.
class ViewControllerTest : public uitest::UiFixture {
  protected:
    std::shared_ptr<Log> log = uitest::makeLog();
    // Every controller made here holds the same log pointer, which is what makes the order between
    // two controllers visible.
    std::shared_ptr<LoggingController> make(const std::string& name) {
        return std::make_shared<LoggingController>(name, log);
    }
};

// Creating a controller must not load its view; the first call to view() does, and later calls
// return the same object.
TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstUse) {
    auto a = make("a");
    EXPECT_FALSE(a->isViewLoaded());
    auto v = a->view();
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(a->view(), v);
    // The whole log is compared, so a second load would show up as a second entry.
    EXPECT_EQ(*log, Log{"a.viewDidLoad"});
    // No window is involved here, so 320 by 568 is the size the view gets by default.
    EXPECT_EQ(v->frame(), Rect(0, 0, 320, 568));
}

TEST_F(ViewControllerTest, LayoutCallsSurroundTheRootViewsLayout) {
    struct Laid : LoggingController {
        using LoggingController::LoggingController;
        // LoggingController does not log these two calls, which keeps layout passes out of the
        // logs that the other tests compare.
        void viewWillLayoutSubviews() override { add("viewWillLayoutSubviews"); }
        void viewDidLayoutSubviews() override { add("viewDidLayoutSubviews"); }
    };
    auto a = std::make_shared<Laid>("a", log);
    auto window = showInWindow(a);
    log->clear();
    // This marks the view and lays nothing out yet; advance(0) then runs the pending turn without
    // moving the clock forward.
    a->view()->setNeedsLayout();
    advance(0);
    EXPECT_EQ(*log, (Log{"a.viewWillLayoutSubviews", "a.viewDidLayoutSubviews"}));
}

TEST_F(ViewControllerTest, UnhandledTouchesReachTheScreenThroughTheResponderChain) {
    struct Base : ViewController {
        int downs = 0;
        // Does not call the base method, so a touch that reaches the controller is counted and
        // goes no further up the chain.
        void touchesBegan(const TouchSet&, const Event*) override { ++downs; }
    };
    auto screen = std::make_shared<Base>();
    auto window = showInWindow(screen);
    // Covers x 0 to 100 and y 100 to 200. The first tap, at (10, 110), lands in it; the second, at
    // (200, 300), misses it and hits the controller's own view.
    auto inner = std::make_shared<View>(Rect(0, 100, 100, 100));
    screen->view()->addSubview(inner);
    window->tap({10, 110});
    window->tap({200, 300});
    // Neither view handles touches, so both taps climb to the controller: one by way of inner and
    // the root view, the other from the root view directly.
    EXPECT_EQ(screen->downs, 2);
    EXPECT_EQ(inner->nextResponder(), screen->view().get());
    EXPECT_EQ(screen->view()->nextResponder(), screen.get());
    EXPECT_EQ(screen->nextResponder(), window.get());
}

// Nests a navigation controller in a tab controller, to check how the two divide a 320 by 568
// window and which of them presents.
TEST_F(ViewControllerTest, ContainersLayOutTheirBarsAndContent) {
    auto top = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(top);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav});
    auto window = showInWindow(tabs);
    window->layoutIfNeeded();
    // The tab bar takes the bottom 49 points: 568 - 49 = 519, which is also the height left for
    // the selected controller's view.
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 519, 320, 49));
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, 519));
    // The bar starts below the 20 points of the status bar.
    EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 20, 320, 44));
    // The content fills the navigation view from y 0, so it runs underneath the navigation bar
    // instead of starting at y 64.
    EXPECT_EQ(top->view()->frame(), Rect(0, 0, 320, 519));
    EXPECT_EQ(nav->visibleViewController(), top);
    auto modal = std::make_shared<ViewController>();
    nav->presentViewController(modal, false);
    // nav was asked to present, but the tab controller around it becomes the presenter, so the
    // modal covers the full window height, tab bar included.
    EXPECT_EQ(tabs->presentedViewController(), modal);
    EXPECT_EQ(modal->view()->frame(), Rect(0, 0, 320, 568));
    // The modal is not a child of the tab controller, yet it still finds it through its presenter.
    EXPECT_EQ(modal->tabBarController(), tabs);
    Application::sharedApplication().setStatusBarHidden(true);
    nav->view()->setNeedsLayout();
    window->layoutIfNeeded();
    // With the status bar hidden the bar moves up from y 20 to 0 and keeps its height of 44.
    EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 0, 320, 44));
}

TEST_F(ViewControllerTest, RootAppearsWhenTheWindowShowsAndSwapsWithATransition) {
    auto a = make("a");
    auto window = std::make_shared<Window>();
    window->setRootViewController(a);
    // Setting the root of a window that is not yet shown loads the view but sends no appearance
    // calls; those come with makeKeyAndVisible().
    EXPECT_EQ(*log, Log{"a.viewDidLoad"});
    window->makeKeyAndVisible();
    EXPECT_EQ(*log, (Log{"a.viewDidLoad", "a.viewWillAppear", "a.viewDidAppear"}));
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::sharedApplication().keyWindow(), window);
    // An overlay stays on top of a new root.
    auto overlay = std::make_shared<View>(Rect(0, 0, 10, 10));
    window->addSubview(overlay);
    log->clear();
    auto b = make("b");
    Transition fade;
    fade.duration = 0.3;
    window->layer().addAnimation(fade, "");
    window->setRootViewController(b);
    // The old root leaves completely before the new one loads its view. This all happens inside
    // the setter, without moving the clock, even though a transition is on the layer.
    EXPECT_EQ(*log, (Log{"a.viewWillDisappear", "a.viewDidDisappear", "b.viewDidLoad",
                         "b.viewWillAppear", "b.viewDidAppear"}));
    // Subviews run from back to front, so the new root's view goes in at the back and the overlay
    // keeps its place above it.
    EXPECT_EQ(window->subviews().front(), b->view());
    EXPECT_EQ(window->subviews().back(), overlay);
    EXPECT_EQ(a->view()->superview(), nullptr);
    // Swapping the root must keep the transition that was put on the layer beforehand, or the
    // change would not fade.
    EXPECT_NE(window->layer().transitionForKey("transition"), nullptr);
}

// Follows one animated push and one immediate pop, and checks the log before and after the clock
// moves.
TEST_F(ViewControllerTest, PushAndPopFollowThePlatformOrder) {
    auto root = make("root");
    auto nav = std::make_shared<NavigationController>(root);
    EXPECT_EQ(root->navigationController(), nav);
    auto window = showInWindow(nav);
    EXPECT_EQ(*log, (Log{"root.viewDidLoad", "root.viewWillAppear", "root.viewDidAppear"}));
    log->clear();

    auto next = make("next");
    nav->pushViewController(next, true);
    // The new view loads before the old one is told it will disappear. The two "did" calls are
    // missing because the animation has not ended.
    EXPECT_EQ(*log, (Log{"next.viewDidLoad", "root.viewWillDisappear", "next.viewWillAppear"}));
    EXPECT_EQ(nav->topViewController(), next);
    EXPECT_EQ(next->navigationController(), nav);
    advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(*log, (Log{"next.viewDidLoad", "root.viewWillDisappear", "next.viewWillAppear",
                         "root.viewDidDisappear", "next.viewDidAppear"}));
    // The covered controller stays on the stack, but its view leaves the tree once the push has
    // finished.
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(next->view()->superview(), nav->view());

    log->clear();
    // Without animation all four calls are logged before the method returns, so no advance() is
    // needed.
    auto popped = nav->popViewControllerAnimated(false);
    EXPECT_EQ(popped, next);
    EXPECT_EQ(*log, (Log{"next.viewWillDisappear", "root.viewWillAppear", "next.viewDidDisappear",
                         "root.viewDidAppear"}));
    // A popped controller loses its link to the container, while the caller still owns it through
    // the returned pointer.
    EXPECT_EQ(next->navigationController(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
}

// Controllers that are popped while covered by others were not on screen, so they must get no
// appearance calls.
TEST_F(ViewControllerTest, PopToRootAndToAControllerSkipHiddenOnes) {
    auto nav = std::make_shared<NavigationController>(make("0"));
    auto window = showInWindow(nav);
    // Pushing without animation finishes each push before the next, leaving the stack 0, 1, 2, 3,
    // 4 with 4 on top.
    for (const char* name : {"1", "2", "3", "4"})
        nav->pushViewController(make(name), false);
    ASSERT_EQ(nav->viewControllers().size(), 5u);
    log->clear();
    // Going back to index 2 removes 3 and 4, hence two popped controllers. The log names 4 and 2
    // but not 3, which was hidden.
    auto popped = nav->popToViewController(nav->viewControllers()[2], false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(*log, (Log{"4.viewWillDisappear", "2.viewWillAppear", "4.viewDidDisappear",
                         "2.viewDidAppear"}));
    log->clear();
    // The stack is now 0, 1, 2. This pop is animated, so the clock has to move before the "did"
    // calls arrive; 1 is skipped in the log.
    nav->popToRootViewControllerAnimated(true);
    advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(*log, (Log{"2.viewWillDisappear", "0.viewWillAppear", "2.viewDidDisappear",
                         "0.viewDidAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, APushDuringAnAnimatedPushFinishesTheFirst) {
    auto nav = std::make_shared<NavigationController>(make("root"));
    auto window = showInWindow(nav);
    log->clear();
    nav->pushViewController(make("a"), true);
    // The clock has not moved since the first push, so that one is still animating. This push ends
    // it first: root's viewDidDisappear and a's viewDidAppear come before b even loads.
    nav->pushViewController(make("b"), true);
    advance(1);
    EXPECT_EQ(*log, (Log{"a.viewDidLoad", "root.viewWillDisappear", "a.viewWillAppear",
                         "root.viewDidDisappear", "a.viewDidAppear", "b.viewDidLoad",
                         "a.viewWillDisappear", "b.viewWillAppear", "a.viewDidDisappear",
                         "b.viewDidAppear"}));
}

// Covers a push made while the container is still in the middle of showing its root.
TEST_F(ViewControllerTest, APushInsideTheRootsWillAppearWorks) {
    struct Pusher : LoggingController {
        using LoggingController::LoggingController;
        std::shared_ptr<ViewController> toPush;
        void viewWillAppear(bool animated) override {
            LoggingController::viewWillAppear(animated);
            // The exchange empties toPush before the push runs, so a repeated viewWillAppear, even
            // one caused by this push, cannot push the same controller again.
            if (toPush)
                navigationController()->pushViewController(std::exchange(toPush, nullptr), false);
        }
    };
    auto root = std::make_shared<Pusher>("root", log);
    root->toPush = make("placeholder");
    auto nav = std::make_shared<NavigationController>(root);
    auto window = showInWindow(nav);
    EXPECT_EQ(nav->topViewController()->view()->superview(), nav->view());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(log->back(), "placeholder.viewDidAppear");
    // The root is covered before it has finished appearing, so its viewDidAppear must not be sent;
    // the pushed controller gets the last call instead.
    EXPECT_EQ(std::count(log->begin(), log->end(), "root.viewDidAppear"), 0);
}

TEST_F(ViewControllerTest, PresentAndDismissWithCompletions) {
    auto root = make("root");
    auto nav = std::make_shared<NavigationController>(root);
    auto window = showInWindow(nav);
    log->clear();
    auto modal = make("modal");
    bool presented = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    // The outermost container presents.
    EXPECT_EQ(modal->presentingViewController(), nav);
    EXPECT_EQ(nav->presentedViewController(), modal);
    // The links between presenter and modal exist from the start of the animation, while the
    // completion waits for its end.
    EXPECT_TRUE(modal->isBeingPresented());
    EXPECT_FALSE(presented);
    advance(ViewController::kPresentationDuration);
    EXPECT_TRUE(presented);
    // The navigation controller is the presenter, yet the calls reach root, the controller it is
    // showing.
    EXPECT_EQ(*log, (Log{"modal.viewDidLoad", "root.viewWillDisappear", "modal.viewWillAppear",
                         "root.viewDidDisappear", "modal.viewDidAppear"}));
    // The modal's view is placed in the window itself, above the container's view, and not inside
    // the presenter's view.
    EXPECT_EQ(window->subviews().back(), modal->view());

    log->clear();
    bool dismissed = false;
    // Dismissed from the presented controller itself: it goes through its presenter.
    modal->dismissViewControllerAnimated(true, [&] {
        dismissed = true;
        // The presenter has already let go of the modal when the completion runs, so a completion
        // can rely on nothing being presented.
        EXPECT_EQ(nav->presentedViewController(), nullptr);
    });
    // Dismissing mirrors presenting: the "will" calls come at once and the "did" calls when the
    // duration has passed.
    EXPECT_EQ(*log, (Log{"modal.viewWillDisappear", "root.viewWillAppear"}));
    advance(ViewController::kPresentationDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(*log, (Log{"modal.viewWillDisappear", "root.viewWillAppear", "modal.viewDidDisappear",
                         "root.viewDidAppear"}));
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
}

// Builds a chain of two presentations, root to flow and flow to sheet, and takes it down from the
// bottom in one call.
TEST_F(ViewControllerTest, DismissingAPresentedNavigationFromItsRootAndStackedPresentations) {
    auto root = make("root");
    auto window = showInWindow(root);
    auto flowRoot = make("flowRoot");
    auto flow = std::make_shared<NavigationController>(flowRoot);
    root->presentViewController(flow, false);
    auto sheet = make("sheet");
    flowRoot->presentViewController(sheet, false);
    // flowRoot asked for the sheet, but the navigation controller around it is recorded as the
    // presenter.
    EXPECT_EQ(sheet->presentingViewController(), flow);
    log->clear();
    // The root dismisses everything above it; only the top one is seen leaving.
    bool done = false;
    root->dismissViewControllerAnimated(false, [&] { done = true; });
    EXPECT_TRUE(done);
    // flowRoot was already covered by the sheet, so it gets no calls although it is taken down
    // too. The sheet leaves and root returns.
    EXPECT_EQ(*log, (Log{"sheet.viewWillDisappear", "root.viewWillAppear", "sheet.viewDidDisappear",
                         "root.viewDidAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(window->subviews().size(), 1u);
    // Dismissing with nothing presented does nothing.
    root->dismissViewControllerAnimated(false, [&] { FAIL(); });
}

TEST_F(ViewControllerTest, AChildDismissesWhatItPresentedThroughItsContainer) {
    auto child = make("child");
    auto navigation = std::make_shared<NavigationController>(child);
    auto window = showInWindow(navigation);
    auto sheet = make("sheet");
    child->presentViewController(sheet, false);
    EXPECT_EQ(navigation->presentedViewController(), sheet);
    bool done = false;
    // The container holds the presentation, not the child, so the child's request has to be passed
    // up to it.
    child->dismissViewControllerAnimated(false, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, PresentingWhileADismissalRunsKeepsTheNewOne) {
    auto root = make("root");
    auto window = showInWindow(root);
    auto first = make("first");
    root->presentViewController(first, false);
    // Animated, and the clock stays still, so first is still on its way out when second is
    // presented.
    root->dismissViewControllerAnimated(true);
    auto second = make("second");
    root->presentViewController(second, false);
    // Lets any remaining work of the first dismissal run; its end must not clear the newer
    // presentation or remove the newer view.
    advance(1);
    EXPECT_EQ(root->presentedViewController(), second);
    EXPECT_EQ(second->presentingViewController(), root);
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(window->subviews().back(), second->view());
}

TEST_F(ViewControllerTest, SwappingTheRootTakesDownWhatItPresents) {
    auto root = make("root");
    auto window = showInWindow(root);
    auto modal = make("modal");
    root->presentViewController(modal, false);
    log->clear();
    window->setRootViewController(make("next"));
    // root is missing from the log because the modal covered it. The modal gets both of its
    // leaving calls before the next root loads.
    EXPECT_EQ(*log, (Log{"modal.viewWillDisappear", "modal.viewDidDisappear", "next.viewDidLoad",
                         "next.viewWillAppear", "next.viewDidAppear"}));
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
}

// A first screen that chooses another root as its view loads (as a launch screen that
// switches to the scene the user chose).
class SwitchingController : public LoggingController {
  public:
    using LoggingController::LoggingController;
    // Runs inside viewDidLoad, after the entry is logged, while the setRootViewController() call
    // that caused the load is still under way.
    std::function<void()> onLoad;
    void viewDidLoad() override {
        LoggingController::viewDidLoad();
        if (onLoad)
            onLoad();
    }
};

TEST_F(ViewControllerTest, ARootReplacedWhileItsViewLoadsLeavesOnlyTheNewRoot) {
    // Tries both orders. With false the root is set on a hidden window that is shown afterwards;
    // with true the window is already visible, so loading and appearing belong to the same setter
    // call.
    for (bool visibleFirst : {false, true}) {
        // Both passes share one log, so without this the second pass would also count the first
        // pass's entries.
        log->clear();
        auto window = std::make_shared<Window>();
        auto first = std::make_shared<SwitchingController>("first", log);
        auto next = make("next");
        // A nested call to the setter: it installs next while the outer call for first has not
        // returned.
        first->onLoad = [&] { window->setRootViewController(next); };
        if (visibleFirst) {
            window->makeKeyAndVisible();
            window->setRootViewController(first);
        } else {
            window->setRootViewController(first);
            window->makeKeyAndVisible();
        }
        // The nested choice has to win, although the outer call is the last to return.
        EXPECT_EQ(window->rootViewController(), next);
        ASSERT_EQ(window->subviews().size(), 1u) << visibleFirst;
        EXPECT_EQ(window->subviews().front(), next->view());
        EXPECT_EQ(std::count(log->begin(), log->end(), "first.viewDidAppear"), 0) << visibleFirst;
        // Exactly one, so the outer call, on resuming, must not make the new root appear a second
        // time.
        EXPECT_EQ(std::count(log->begin(), log->end(), "next.viewDidAppear"), 1) << visibleFirst;
    }
}

TEST_F(ViewControllerTest, TabSwitchesTellBothControllers) {
    auto tabs = std::make_shared<TabBarController>();
    auto first = make("first");
    auto secondRoot = make("second");
    auto second = std::make_shared<NavigationController>(secondRoot);
    tabs->setViewControllers({first, second});
    EXPECT_EQ(first->tabBarController(), tabs);
    // The lookup climbs through the navigation controller in between.
    EXPECT_EQ(secondRoot->tabBarController(), tabs);
    auto window = showInWindow(tabs);
    // The second tab is absent: its view is not loaded until the tab is selected.
    EXPECT_EQ(*log, (Log{"first.viewDidLoad", "first.viewWillAppear", "first.viewDidAppear"}));
    log->clear();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedViewController(), second);
    // Here the old controller's viewWillDisappear precedes the new one's load, the reverse of a
    // navigation push. The switch is complete without moving the clock.
    EXPECT_EQ(*log, (Log{"first.viewWillDisappear", "second.viewDidLoad", "second.viewWillAppear",
                         "first.viewDidDisappear", "second.viewDidAppear"}));
    log->clear();
    tabs->setSelectedIndex(1);  // already there
    tabs->setSelectedIndex(5);  // no such tab
    EXPECT_TRUE(log->empty());
}

TEST_F(ViewControllerTest, UserTabSelectionAsksTheDelegateAndASecondTapPopsToRoot) {
    struct Delegate : TabBarControllerDelegate {
        // Lets the test refuse or permit a selection between two picks.
        bool allow = true;
        std::vector<std::shared_ptr<ViewController>> selected;
        bool tabBarControllerShouldSelectViewController(
            TabBarController&, const std::shared_ptr<ViewController>&) override {
            return allow;
        }
        void tabBarControllerDidSelectViewController(
            TabBarController&, const std::shared_ptr<ViewController>& vc) override {
            selected.push_back(vc);
        }
    };
    auto tabs = std::make_shared<TabBarController>();
    auto first = std::make_shared<NavigationController>(make("first"));
    auto second = make("second");
    tabs->setViewControllers({first, second});
    auto delegate = std::make_shared<Delegate>();
    tabs->setDelegate(delegate);
    auto window = showInWindow(tabs);
    delegate->allow = false;
    // The pick comes through the tab bar and the delegate refuses it, so the selected index stays
    // at 0.
    tabs->tabBar()->selectItemAtIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    delegate->allow = true;
    tabs->tabBar()->selectItemAtIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // One entry after two picks: the refused one is not reported as a selection.
    EXPECT_EQ(delegate->selected, std::vector<std::shared_ptr<ViewController>>{second});
    tabs->setSelectedIndex(0);
    first->pushViewController(make("deeper"), false);
    // Tab 0 is already selected, so picking it again pops its navigation stack, from two
    // controllers back to one.
    tabs->tabBar()->selectItemAtIndex(0);
    advance(1);
    EXPECT_EQ(first->viewControllers().size(), 1u);
    // The application hides the bar under its own.
    tabs->tabBar()->setHidden(true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
}

TEST_F(ViewControllerTest, ChildControllersFollowTheirHost) {
    auto host = make("host");
    auto window = showInWindow(host);
    auto child = make("child");
    log->clear();
    // Containment takes three steps: link the child, insert its view, then tell it the move is
    // done. The host is already on screen, so the child gets its appearance calls along the way.
    host->addChildViewController(child);
    host->view()->addSubview(child->view());
    child->didMoveToParentViewController(host);
    EXPECT_EQ(child->parentViewController(), host);
    EXPECT_EQ(*log, (Log{"child.viewDidLoad", "child.viewWillAppear", "child.viewDidAppear"}));
    log->clear();
    // Removal goes the other way round: the child is told first, with a null parent, then its view
    // comes out, and last the link is cut.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(*log, (Log{"child.viewWillDisappear", "child.viewDidDisappear"}));
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(host->childViewControllers().empty());
}

// A title too long for the bar keeps clear of its buttons; a short one stays centred.
TEST_F(ViewControllerTest, ALongTitleStaysBetweenTheBarButtons) {
    auto root = std::make_shared<ViewController>();
    root->setTitle("https://auth.example/oauth/authorize?force_login=1&oauth_token=abcdef");
    root->navigationItem()->setLeftBarButtonItem(
        std::make_shared<BarButtonItem>("Close", BarButtonItemStyle::Plain));
    auto nav = std::make_shared<NavigationController>(root);
    auto window = showInWindow(nav);
    window->layoutIfNeeded();
    auto bar = nav->navigationBar();
    ASSERT_EQ(bar->leftViews().size(), 1u);
    auto title = bar->titleShownView();
    ASSERT_TRUE(title);
    // The title may not start before the right edge of the left button. There are no right
    // buttons, so on that side the bar's own edge is the limit.
    EXPECT_GE(title->frame().x(), bar->leftViews().front()->frame().maxX());
    EXPECT_LE(title->frame().maxX(), bar->bounds().width());
    // Guards against a title that keeps clear by being squeezed to almost nothing.
    EXPECT_GT(title->frame().width(), 100);

    root->setTitle("Home");
    window->layoutIfNeeded();
    // Fetched again, so the check holds even if the bar replaced the view when the title changed.
    title = bar->titleShownView();
    ASSERT_TRUE(title);
    // The middle of a 320-point bar is 160; the short title is centred in the whole bar, not in
    // the space left beside the button.
    EXPECT_DOUBLE_EQ(title->frame().x() + title->frame().width() / 2, 160);
}

TEST_F(ViewControllerTest, NavigationBarShowsTheTopItemAndABackButton) {
    struct Screen : ViewController {
        int closes = 0;
        void close() { ++closes; }
    };
    auto root = std::make_shared<Screen>();
    root->setTitle("Home");
    auto nav = std::make_shared<NavigationController>(root);
    auto window = showInWindow(nav);
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->frame(), Rect(0, 20, 320, 44));
    EXPECT_EQ(bar->topItem(), root->navigationItem());
    // With a single controller on the stack there is nothing to go back to.
    EXPECT_EQ(bar->backButton(), nullptr);
    auto close = std::make_shared<BarButtonItem>("Close", BarButtonItemStyle::Plain);
    // The target is passed as a raw pointer; root stays alive through the test's own shared
    // pointer.
    close->setTarget(root.get(), &Screen::close);
    root->navigationItem()->setRightBarButtonItem(close);
    ASSERT_EQ(bar->rightViews().size(), 1u);
    // The bar already has the button's view, but layout has to place it before its position can be
    // converted for the tap.
    window->layoutIfNeeded();
    auto closeView = bar->rightViews().front();
    // A null target means window coordinates, which is what tap() takes; (2, 2) is a point just
    // inside the button's corner.
    Point p = closeView->convertPointToView(Point{2, 2}, nullptr);
    window->tap(p);
    EXPECT_EQ(root->closes, 1);

    auto next = std::make_shared<ViewController>();
    nav->pushViewController(next, false);
    ASSERT_NE(bar->backButton(), nullptr);
    // Sends the button's action directly, so the test does not depend on where the button is
    // placed.
    std::static_pointer_cast<Control>(bar->backButton())
        ->sendActionsForControlEvents(ControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
    // The same controller is pushed again after being popped, which must work like a first push.
    nav->pushViewController(next, false);
    next->navigationItem()->setHidesBackButton(true);
    EXPECT_EQ(bar->backButton(), nullptr);
    auto title = std::make_shared<View>(Rect(0, 0, 100, 30));
    next->navigationItem()->setTitleView(title);
    EXPECT_EQ(bar->titleViewShown(), title);
    nav->setNavigationBarHidden(true, true);
    // The bar counts as hidden at once, even though the change was asked for with animation and
    // the clock has not moved.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

}  // namespace
