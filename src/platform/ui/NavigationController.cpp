/*
 * Swaps views as a stack of child controllers changes, keeping the navigation bar in step. A push,
 * a pop or a new stack first finishes any transition still running, then edits stack_ and, when a
 * different controller comes to the top, hands both to transition(). That places the arriving view
 * at once and puts the rest, such as removing the old view and releasing popped children, in a
 * closure. The closure runs straight away, or waits in pendingEnd_ until a run loop timer or the
 * next stack change calls finishTransition().
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

NavigationController::NavigationController() {
    popGesture_ = std::make_shared<PanGestureRecognizer>();
}

NavigationController::NavigationController(
    const std::shared_ptr<ViewController>& rootViewController)
    : NavigationController() {
    if (rootViewController) {
        adopt(rootViewController);
        stack_.push_back(rootViewController);
    }
}

NavigationController::~NavigationController() {
    if (pendingTimer_)
        foundation::RunLoop::main().cancel(pendingTimer_);
    if (bar_)
        bar_->setOnBack(nullptr);
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& child) {
    if (child->parentViewControllerPointer() == this)
        return;
    addChildViewController(child);
}

void NavigationController::release(const std::shared_ptr<ViewController>& child) {
    if (std::find(stack_.begin(), stack_.end(), child) != stack_.end())
        return;
    if (child->parentViewControllerPointer() != this)
        return;
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto p = presentedViewController())
        return p;
    return topViewController();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        double top = Application::sharedApplication().isStatusBarHidden()
                         ? 0
                         : Application::kStatusBarHeight;
        bar_ = std::make_shared<NavigationBar>(
            Rect(0, top, Screen::mainScreen().bounds().size.width, NavigationBar::kHeight));
        // The bar may be asked for inside a subclass's constructor; the destructor
        // clears this callback.
        NavigationController* me = this;
        bar_->setOnBack([me] {
            // Popping can run callbacks that drop the last outside reference, so this one keeps
            // the controller alive until the press is handled.
            auto keep = me->self<NavigationController>();
            me->popViewControllerAnimated(true);
        });
        bar_->setHidden(navigationBarHidden_);
        updateBar();
    }
    return bar_;
}

void NavigationController::loadView() {
    auto v = std::make_shared<View>(Screen::mainScreen().bounds());
    v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    setView(v);
    // The bar goes in first: navigationBar() creates bar_, and the insert below needs it as a
    // sibling already in the view.
    v->addSubview(navigationBar());
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(contentFrame());
        v->insertSubviewBelowSubview(tv, bar_);
    }
    updateBar();
}

// Covers the whole container, so content runs underneath the bar and hiding the bar doesn't resize
// it. Before the view is loaded the screen's bounds stand in.
Rect NavigationController::contentFrame() const {
    if (auto* v = viewIfLoaded())
        return v->bounds();
    return Screen::mainScreen().bounds();
}

void NavigationController::viewWillLayoutSubviews() {
    auto* v = viewIfLoaded();
    if (!v)
        return;
    if (bar_) {
        double top = Application::sharedApplication().isStatusBarHidden()
                         ? 0
                         : Application::kStatusBarHeight;
        bar_->setFrame(Rect(0, top, v->bounds().size.width, NavigationBar::kHeight));
        bar_->setHidden(navigationBarHidden_);
    }
    if (auto top = topViewController(); top && top->isViewLoaded())
        top->viewIfLoaded()->setFrame(contentFrame());
}

// Rebuilds the bar's items in stack order, so a stack of A, B makes B's item the top item and A's
// the one below it.
void NavigationController::updateBar() {
    if (!bar_)
        return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_)
        items.push_back(vc->navigationItem());
    bar_->setItems(items);
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::childViewControllersForAppearance() const {
    if (auto top = topViewController())
        return {top};
    return {};
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Kept even without a bar; navigationBar() applies it when the bar is made. With one, the
    // state changes at once and the fade only plays over it.
    navigationBarHidden_ = hidden;
    if (bar_) {
        bar_->setHidden(hidden);
        if (animated) {
            Transition t;
            t.type = TransitionType::Fade;
            t.duration = 0.2;
            bar_->layer().addAnimation(t, "hidden");
        }
    }
    if (auto* v = viewIfLoaded())
        v->setNeedsLayout();
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& viewController,
                                              bool animated) {
    foundation::dispatch::assertMainThread();
    if (!viewController || std::find(stack_.begin(), stack_.end(), viewController) != stack_.end())
        return;
    // Runs the previous closure before transition() can overwrite pendingEnd_, or the earlier
    // controllers would miss their end calls.
    finishTransition();
    auto from = topViewController();
    adopt(viewController);
    stack_.push_back(viewController);
    viewController->setMovingToParent(true);
    transition(from, viewController, animated, true, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    foundation::dispatch::assertMainThread();
    if (stack_.size() < 2)
        return nullptr;
    finishTransition();
    auto from = stack_.back();
    stack_.pop_back();
    from->setMovingFromParent(true);
    transition(from, stack_.back(), animated, false, {from});
    return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    foundation::dispatch::assertMainThread();
    if (stack_.empty())
        return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& viewController, bool animated) {
    foundation::dispatch::assertMainThread();
    auto it = std::find(stack_.begin(), stack_.end(), viewController);
    if (it == stack_.end() || it + 1 == stack_.end())
        return {};
    finishTransition();
    // With a stack of A, B, C, D and target B, popped is C, D and the stack keeps A, B. Only D,
    // the old top, gets appearance calls from transition(); C is just released at the end.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    auto from = popped.back();
    from->setMovingFromParent(true);
    transition(from, viewController, animated, false, popped);
    return popped;
}

void NavigationController::setViewControllers(
    const std::vector<std::shared_ptr<ViewController>>& viewControllers, bool animated) {
    foundation::dispatch::assertMainThread();
    finishTransition();
    // The copy is needed to work out who leaves once stack_ is replaced. Going from A, B, C to A,
    // D makes B and C leave and slides from C to D as a push, since D is new; going to A alone
    // counts as a pop.
    auto old = stack_;
    auto from = topViewController();
    for (auto& vc : viewControllers)
        adopt(vc);
    stack_ = viewControllers;
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& vc : old) {
        if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end())
            leaving.push_back(vc);
    }
    auto to = topViewController();
    if (from != to && to) {
        bool push = std::find(old.begin(), old.end(), to) == old.end();
        transition(from, to, animated, push, leaving);
    } else {
        // An emptied stack has no arriving controller for transition(), so the old top's view is
        // taken down here without animation.
        if (from && !to && from->isViewLoaded()) {
            if (isVisibleOrAppearing())
                from->beginAppearanceTransition(false, false);
            from->viewIfLoaded()->removeFromSuperview();
            from->endAppearanceTransition();
        }
        for (auto& l : leaving)
            release(l);
        updateBar();
    }
}

// Expects stack_ to hold the new order already and `to` to be non-null; `from` may be null, as on
// a first push.
void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated,
                                      bool push,
                                      std::vector<std::shared_ptr<ViewController>> leaving) {
    updateBar();
    auto me = self<NavigationController>();
    // With no container view there is nothing to show: the parent links and flags are settled now,
    // the delegate isn't called, and loadView() picks up the top controller later.
    if (!isViewLoaded()) {
        for (auto& l : leaving)
            release(l);
        to->setMovingToParent(false);
        if (from)
            from->setMovingFromParent(false);
        return;
    }
    bool visible = isVisibleOrAppearing();
    animated = animated && visible;
    if (auto d = delegate())
        d->navigationControllerWillShowViewController(*this, to, animated);
    auto toView = to->view();
    toView->setFrame(contentFrame());
    // The bar can exist without being in this view, for instance when a subclass builds its own;
    // inserting below it needs the two to be siblings.
    if (bar_ && bar_->superviewPointer() == viewIfLoaded())
        viewIfLoaded()->insertSubviewBelowSubview(toView, bar_);
    else
        viewIfLoaded()->addSubview(toView);
    // The closure reuses this same value, so each begin call made here gets its end call even if
    // visibility changes during the animation.
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    if (animated) {
        Transition t;
        t.type = TransitionType::Push;
        t.subtype = push ? TransitionSubtype::FromRight : TransitionSubtype::FromLeft;
        t.duration = kTransitionDuration;
        t.timingFunction = MediaTimingFunction::EaseInEaseOut;
        viewIfLoaded()->layer().addAnimation(t, "navigation");
    }
    // pendingEnd_ belongs to the controller, so a strong pointer to it in the closure would form a
    // cycle while the change is pending. from, to and leaving are held strongly, so they last
    // until their end calls.
    std::weak_ptr<NavigationController> weak = me;
    auto end = [weak, from, to, visible, animated, leaving] {
        auto nav = weak.lock();
        if (!nav)
            return;
        if (from && from != to && from->isViewLoaded())
            from->viewIfLoaded()->removeFromSuperview();
        if (visible) {
            if (from)
                from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        // Releasing comes after the end calls, so a leaving controller still has its parent while
        // its disappearance is completed.
        for (auto& l : leaving)
            nav->release(l);
        to->setMovingToParent(false);
        if (from)
            from->setMovingFromParent(false);
        if (auto d = nav->delegate())
            d->navigationControllerDidShowViewController(*nav, to, animated);
        Application::sharedApplication().updateStatusBarFromController(*nav);
    };
    if (animated) {
        pendingEnd_ = end;
        pendingTimer_ = foundation::RunLoop::main().schedule(
            foundation::Clock::current().now() + kTransitionDuration, [weak] {
                if (auto nav = weak.lock()) {
                    // This timer has already fired, so clearing its id keeps finishTransition()
                    // from cancelling it.
                    nav->pendingTimer_ = 0;
                    nav->finishTransition();
                }
            });
    } else {
        end();
    }
}

void NavigationController::finishTransition() {
    if (pendingTimer_)
        foundation::RunLoop::main().cancel(pendingTimer_);
    pendingTimer_ = 0;
    // The closure is moved out and the fields reset before it runs, because its callbacks may push
    // or pop and come back here; it would otherwise be run again.
    auto end = std::move(pendingEnd_);
    pendingEnd_ = nullptr;
    if (end)
        end();
}

}  // namespace ui
