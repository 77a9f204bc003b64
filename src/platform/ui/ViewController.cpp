/*
 * Runs a screen's life: loading its view, joining parent controllers, being presented over others
 * and receiving appearance callbacks. Presentation, dismissal and moves in or out of a window all
 * go through beginAppearanceTransition and endAppearanceTransition, a state machine that drops
 * repeated calls and forwards the rest to children. Ownership runs downwards: a parent holds its
 * children and a presenter holds what it presents, while the links back are raw or weak. Animated
 * presentations start their transitions at once and end them from a run loop task, whose captures
 * keep the controllers alive meanwhile.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // Children can outlive this controller if someone else holds them, and parent_ is a raw
    // pointer, so it has to be cleared here.
    for (auto& c : children_) {
        if (c->parent_ == this)
            c->parent_ = nullptr;
    }
    if (view_ && view_->viewController() == this)
        view_->setViewController(nullptr);
}

// Loading depends on view_ being null, so after setView(nullptr) the next call loads a new view
// and runs viewDidLoad again.
std::shared_ptr<View> ViewController::view() {
    foundation::dispatch::assertMainThread();
    // loadingView_ stops recursion: an override of loadView that calls view() gets the current
    // view_, possibly null, instead of starting a second load.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // Covers an override of loadView that sets no view, so viewDidLoad can rely on having one.
        if (!view_)
            setView(std::make_shared<View>(Screen::mainScreen().bounds()));
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(const std::shared_ptr<View>& view) {
    // The old view is detached only if it still points here; it may already have been given to
    // another controller.
    if (view_ && view_->viewController() == this)
        view_->setViewController(nullptr);
    view_ = view;
    if (view_)
        view_->setViewController(this);
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Screen::mainScreen().bounds());
    v->setBackgroundColor(std::nullopt);
    v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    setView(v);
}

void ViewController::setTitle(const std::optional<std::string>& title) {
    title_ = title;
    navigationItem()->setTitle(title);
    // An existing tab bar item is updated, but none is created: tabBarItem() takes title_ when it
    // first makes one.
    if (tabBarItem_)
        tabBarItem_->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_)
        navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_)
        tabBarItem_ = std::make_shared<TabBarItem>(title_, graphics::Image(), 0);
    return tabBarItem_;
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    auto& app = Application::sharedApplication();
    app.updateStatusBarFromController(*this);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not return itself, only one
    // that encloses it.
    for (auto* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return nav->self<NavigationController>();
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto* p = parent_; p; p = p->parent_) {
        if (auto* tab = dynamic_cast<TabBarController*>(p))
            return tab->self<TabBarController>();
    }
    // A controller presented over the tab bar's flow answers its presenter's.
    for (auto p = presentingViewController(); p; p = p->presentingViewController()) {
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p))
            return tab;
        // The presenter may sit inside a tab bar controller without being one, so its own parents
        // and presenters are searched as well.
        if (auto tab = p->tabBarController())
            return tab;
    }
    return nullptr;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    foundation::dispatch::assertMainThread();
    if (!child || child.get() == this)
        return;
    if (child->parent_ == this)
        return;
    // Leaving the old parent first keeps the child in one children_ list at a time, matching its
    // single parent_ pointer.
    if (child->parent_)
        child->removeFromParentViewController();
    // Sent while the child's parent_ is still null, so an override sees the state before the move.
    child->willMoveToParentViewController(self<ViewController>());
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    foundation::dispatch::assertMainThread();
    auto* parent = parent_;
    if (!parent)
        return;
    // The parent's list may hold the last reference to this controller; without keep, the erase
    // could destroy it before the lines below run.
    auto keep = self<ViewController>();
    auto& list = parent->children_;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; }),
        list.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<ViewController> ViewController::outermost() {
    ViewController* vc = this;
    while (vc->parent_)
        vc = vc->parent_;
    return vc->self<ViewController>();
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    // presentViewController sets presenting_ on the controller it was given, so a child inside
    // that one finds the presenter by climbing its parents.
    for (const ViewController* vc = this; vc; vc = vc->parent_) {
        if (auto p = vc->presenting_.lock())
            return p;
    }
    return nullptr;
}

namespace {

// With no delay, fn runs before this returns, so an unanimated present or dismiss is complete,
// completion included, when the call comes back.
void after(double seconds, std::function<void()> fn) {
    if (seconds <= 0) {
        fn();
        return;
    }
    foundation::RunLoop::main().schedule(foundation::Clock::current().now() + seconds,
                                         std::move(fn));
}

}  // namespace

void ViewController::presentViewController(
    const std::shared_ptr<ViewController>& viewControllerToPresent, bool animated,
    Completion completion) {
    foundation::dispatch::assertMainThread();
    if (!viewControllerToPresent)
        return;
    auto presenter = outermost();
    // Presenting from a controller that already presents goes on top of what it shows.
    while (presenter->presented_ && !presenter->presented_->beingDismissed_) {
        presenter = presenter->presented_->outermost();
    }
    if (presenter == viewControllerToPresent)
        return;
    auto vc = viewControllerToPresent;
    presenter->presented_ = vc;
    vc->presenting_ = presenter;
    vc->beingPresented_ = true;

    std::shared_ptr<Window> window;
    // Checked first so that looking for a window does not load the presenter's view; the key
    // window is the fallback.
    if (presenter->isViewLoaded())
        window = presenter->view_->window();
    if (!window)
        window = Application::sharedApplication().keyWindow();
    auto view = vc->view();
    if (window) {
        view->setFrame(window->bounds());
        // Goes on top of the window's other views. The presenter's view stays underneath, so
        // dismissal only has to remove this one.
        window->addSubview(view);
        if (animated) {
            Transition t;
            t.type = TransitionType::MoveIn;
            t.subtype = TransitionSubtype::FromTop;
            t.duration = kPresentationDuration;
            view->layer().addAnimation(t, "presentation");
        }
    }
    // Remembered for the closure below, so the presenter gets an end call only if it also got the
    // begin call.
    bool visible = presenter->isVisibleOrAppearing();
    if (visible)
        presenter->beginAppearanceTransition(false, animated);
    if (window)
        vc->beginAppearanceTransition(true, animated);
    after(animated ? kPresentationDuration : 0, [presenter, vc, visible, window, completion] {
        if (visible)
            presenter->endAppearanceTransition();
        if (window)
            vc->endAppearanceTransition();
        vc->beingPresented_ = false;
        Application::sharedApplication().updateStatusBarFromController(*vc);
        if (completion)
            completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool flag, Completion completion) {
    foundation::dispatch::assertMainThread();
    std::shared_ptr<ViewController> target;
    // The target is the controller whose presented_ gets dismissed: this one if it presents
    // something, else its presenter, else its outermost container.
    if (presented_)
        target = self<ViewController>();
    else if (auto p = presentingViewController())
        target = p;
    else if (auto outer = outermost(); outer.get() != this && outer->presented_)
        // A child's present went to its outermost container, so its dismiss does too.
        target = outer;
    if (!target)
        return;
    auto presented = target->presented_;
    if (!presented)
        return;
    // Everything presented above goes too; only the top one is seen leaving.
    std::vector<std::shared_ptr<ViewController>> chain;
    // Ordered from the bottom up: if the target presents B and B presents C, chain is B, C and top
    // is C.
    for (auto p = presented; p; p = p->presented_)
        chain.push_back(p);
    auto top = chain.back();
    // Marked before the animation starts, so that a present made while it runs attaches to the
    // target and not to a controller that is leaving.
    for (auto& p : chain)
        p->beingDismissed_ = true;
    bool animatedFlag = flag;
    top->beginAppearanceTransition(false, animatedFlag);
    bool inWindow = target->isViewLoaded() && target->view_->windowPointer();
    if (inWindow)
        target->beginAppearanceTransition(true, animatedFlag);
    if (animatedFlag && top->isViewLoaded()) {
        Transition t;
        t.type = TransitionType::Reveal;
        t.subtype = TransitionSubtype::FromBottom;
        t.duration = kPresentationDuration;
        top->view_->layer().addAnimation(t, "dismissal");
    }
    after(animatedFlag ? kPresentationDuration : 0, [target, chain, top, inWindow, completion] {
        // Goes from the top down. The chain's own references keep each controller alive while the
        // presented_ links between them are reset.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& p = *it;
            // The top one began disappearing before the animation. One that was already covered is
            // normally Disappeared, and then both this call and the end call do nothing.
            if (p != top)
                p->beginAppearanceTransition(false, false);
            if (p->isViewLoaded())
                p->view_->removeFromSuperview();
            p->endAppearanceTransition();
            p->presenting_.reset();
            p->presented_.reset();
            p->beingDismissed_ = false;
        }
        // A controller presented while this one was leaving stays presented.
        if (target->presented_ == chain.front())
            target->presented_.reset();
        if (inWindow)
            target->endAppearanceTransition();
        Application::sharedApplication().updateStatusBarFromController(*target);
        if (completion)
            completion();
    });
}

// Works without a run loop task, so everything is gone on return. Unlike a dismissal, it sends
// this controller no appearance calls and leaves the status bar alone.
void ViewController::tearDownPresentations() {
    std::vector<std::shared_ptr<ViewController>> chain;
    // Collected first because the loop below resets the presented_ links that this walk follows.
    for (auto p = presented_; p; p = p->presented_)
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& p = *it;
        p->beginAppearanceTransition(false, false);
        if (p->isViewLoaded())
            p->view_->removeFromSuperview();
        p->endAppearanceTransition();
        p->presenting_.reset();
        p->presented_.reset();
    }
    presented_.reset();
}

void ViewController::setStoryboard(const std::shared_ptr<Storyboard>& storyboard,
                                   const std::string& identifier) {
    storyboard_ = storyboard;
    storyboardIdentifier_ = identifier;
}

void ViewController::performSegueWithIdentifier(const std::string& identifier, SegueSender sender) {
    foundation::dispatch::assertMainThread();
    Storyboard::performSegue(*this, identifier, std::move(sender));
}

// Calling performSegueWithIdentifier directly skips the question asked here. The sender is only
// lent to the check, then moved into the segue.
bool ViewController::triggerSegue(const std::string& identifier, SegueSender sender) {
    if (!shouldPerformSegueWithIdentifier(identifier, sender))
        return false;
    performSegueWithIdentifier(identifier, std::move(sender));
    return true;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    foundation::dispatch::assertMainThread();
    // A lifecycle callback may drop the last outside reference to this controller, so it is held
    // until the children have been told.
    auto keep = self<ViewController>();
    // Kept for endAppearanceTransition, which takes no argument but passes the value to
    // viewDidAppear or viewDidDisappear.
    appearanceAnimated_ = animated;
    if (isAppearing) {
        if (appearanceState_ == AppearanceState::Appearing ||
            appearanceState_ == AppearanceState::Appeared)
            return;
        // Loads the view if needed, so that viewDidLoad comes before viewWillAppear.
        view();
        appearanceState_ = AppearanceState::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearanceState_ == AppearanceState::Disappearing ||
            appearanceState_ == AppearanceState::Disappeared)
            return;
        // A transition can be reversed midway: Appearing goes straight to Disappearing, and
        // viewDidAppear is then not called for it.
        appearanceState_ = AppearanceState::Disappearing;
        viewWillDisappear(animated);
    }
    if (!shouldAutomaticallyForwardAppearanceMethods())
        return;
    // The list is a separate copy, so a callback that adds or removes children does not disturb
    // the loop.
    for (auto& child : childViewControllersForAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

// The direction comes from the state left by beginAppearanceTransition; with no transition open,
// nothing is called and nothing is forwarded.
void ViewController::endAppearanceTransition() {
    foundation::dispatch::assertMainThread();
    auto keep = self<ViewController>();
    if (appearanceState_ == AppearanceState::Appearing) {
        appearanceState_ = AppearanceState::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearanceState_ == AppearanceState::Disappearing) {
        appearanceState_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    if (!shouldAutomaticallyForwardAppearanceMethods())
        return;
    for (auto& child : childViewControllersForAppearance())
        child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childViewControllersForAppearance()
    const {
    std::vector<std::shared_ptr<ViewController>> list;
    if (!view_)
        return list;
    for (auto& c : children_) {
        // A child counts only when its view is loaded and lies inside this view, so children kept
        // off screen get no callbacks.
        if (c->view_ && c->view_->isDescendantOfView(view_.get()))
            list.push_back(c);
    }
    return list;
}

// Catches up a child whose view is added to or removed from a window outside its parent's own
// transition. Parents that drive or withhold their children's appearance are left to do it
// themselves.
void ViewController::viewDidMoveToWindow() {
    auto* parent = parent_;
    if (!parent || parent->managesChildAppearance() || !view_)
        return;
    if (!parent->shouldAutomaticallyForwardAppearanceMethods())
        return;
    bool inWindow = view_->windowPointer() != nullptr;
    if (inWindow && parent->isVisibleOrAppearing() && !isVisibleOrAppearing()) {
        beginAppearanceTransition(true, false);
        // If the parent is still Appearing, the child stays there too, and the parent's
        // endAppearanceTransition finishes both.
        if (parent->appearanceState() == AppearanceState::Appeared)
            endAppearanceTransition();
    } else if (!inWindow && isVisibleOrAppearing()) {
        // The view has already left the window, so there is nothing to wait for and both halves
        // run at once.
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

Responder* ViewController::nextResponder() const {
    // Events pass to the view that contains the root view; the parent controller is asked only
    // when there is no such view.
    if (view_ && view_->superviewPointer())
        return view_->superviewPointer();
    return parent_;
}

}  // namespace ui
