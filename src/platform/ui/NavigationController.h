/*
 * Holds the navigation stack and the state of a change under way. stack_ decides the rest: the
 * bar's items and the view on screen are derived from it when it changes. The bar itself is
 * created on first request. An animated change leaves its closing work in pendingEnd_ and the
 * timer's id in pendingTimer_, both cleared by finishTransition().
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class GestureRecognizer;
class NavigationBar;
class NavigationController;

// Both hooks are optional. The first comes before the arriving view is put in place, the second
// after the old one is removed; `animated` is false for an off-screen change even if animation was
// asked for. Neither is called while the navigation controller's view isn't loaded.
class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(
        NavigationController& navigationController,
        const std::shared_ptr<ViewController>& viewController, bool animated) {}
    virtual void navigationControllerDidShowViewController(
        NavigationController& navigationController,
        const std::shared_ptr<ViewController>& viewController, bool animated) {}
};

// A stack of controllers: the top one's view fills the container under the bar. A push
// or pop tells the leaving and the arriving controller will-disappear / will-appear at
// once and did-disappear / did-appear when the transition is over (after
// kTransitionDuration on the clock when animated).
class NavigationController : public ViewController {
  public:
    // Also sets the length of the layer animation, so the slide and the closing work end together.
    static constexpr double kTransitionDuration = 0.35;

    NavigationController();
    explicit NavigationController(const std::shared_ptr<ViewController>& rootViewController);
    ~NavigationController() override;

    // Root first, top last. The reference follows the live stack, so copy the list before pushing
    // or popping while iterating over it.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& viewControllers,
                            bool animated = false);
    std::shared_ptr<ViewController> topViewController() const {
        return stack_.empty() ? nullptr : stack_.back();
    }
    // The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A null controller, or one already on the stack, is ignored.
    virtual void pushViewController(const std::shared_ptr<ViewController>& viewController,
                                    bool animated);
    // Returns the removed controller, or null when the stack holds only the root or nothing.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(
        bool animated);
    // Returns the removed controllers, lowest first, or an empty list when the target is already
    // on top or not on the stack.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& viewController, bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    bool navigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    void setNavigationBarHidden(bool hidden, bool animated);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false) { toolbarHidden_ = hidden; }
    std::shared_ptr<GestureRecognizer> interactivePopGestureRecognizer() const {
        return popGesture_;
    }

    // Held weakly, so this is null once nothing else owns the delegate.
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    // Runs what is left of a transition under way at once.
    void finishTransition();

    void loadView() override;
    void viewWillLayoutSubviews() override;
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
    // transition() makes the children's begin and end appearance calls itself.
    bool managesChildAppearance() const override { return true; }

  private:
    void adopt(const std::shared_ptr<ViewController>& child);
    void release(const std::shared_ptr<ViewController>& child);
    void transition(const std::shared_ptr<ViewController>& from,
                    const std::shared_ptr<ViewController>& to, bool animated, bool push,
                    std::vector<std::shared_ptr<ViewController>> leaving);
    Rect contentFrame() const;
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
    std::shared_ptr<GestureRecognizer> popGesture_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::function<void()> pendingEnd_;
    // 0 means no timer is scheduled.
    std::uint64_t pendingTimer_ = 0;
};

}  // namespace ui
