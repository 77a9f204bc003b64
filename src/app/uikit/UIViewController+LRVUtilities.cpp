/*
 * Wraps controllers in navigation controllers, measures the bars above their content, and walks
 * the controller hierarchy to find its topmost member or take it apart. The two downward walks
 * turn to a presented controller first, then to navigation or tab children. Taking apart works
 * through completions: a controller's children are unrolled only after what it presents has been
 * dismissed, and a dispatch group gathers the children before the caller's completion runs.
 */
#include "app/uikit/UIViewController+LRVUtilities.h"

#include <algorithm>

#include "app/uikit/LRVLightNavigationController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

namespace LRVUtilities {

bool supportsExtendedLayout() {
    // The platform's controllers have edges for extended layout, extended layout under
    // opaque bars and automatic scroll-view insets.
    return true;
}

std::shared_ptr<ui::NavigationController> wrapInStandardNavigationController(
    const std::shared_ptr<ui::ViewController>& controller) {
    return std::make_shared<ui::NavigationController>(controller);
}

std::shared_ptr<ui::NavigationController> wrapInLightNavigationController(
    const std::shared_ptr<ui::ViewController>& controller) {
    return std::make_shared<LRVLightNavigationController>(controller);
}

// The two bars count separately, so a hidden status bar still leaves the navigation bar's height.
// Without a navigation controller only the status bar can count.
double topBarsHeight(const ui::ViewController& controller) {
    auto& application = ui::Application::sharedApplication();
    double height = application.isStatusBarHidden() ? 0 : ui::Application::kStatusBarHeight;
    auto navigation = controller.navigationController();
    if (navigation && !navigation->isNavigationBarHidden())
        height += ui::NavigationBar::kHeight;
    return height;
}

// In the view's own coordinates: with 64 points of bars, bounds 568 high at y 0 become 504 high at
// y 64.
ui::Rect boundsBelowTopBars(ui::ViewController& controller) {
    ui::Rect frame = controller.view()->bounds();
    double top = topBarsHeight(controller);
    frame.origin.y += top;
    frame.size.height -= top;
    return frame;
}

bool isPoppedFromNavigationController(const ui::ViewController& controller) {
    auto navigation = controller.navigationController();
    if (!navigation)
        return true;
    const auto& stack = navigation->viewControllers();
    // Climbs through the parents because a controller nested in a container is not in the stack
    // itself, though its container may be. One ancestor found there is enough to count as not
    // popped.
    for (const ui::ViewController* c = &controller; c; c = c->parentViewControllerPointer()) {
        bool inStack = std::any_of(stack.begin(), stack.end(),
                                   [c](const auto& member) { return member.get() == c; });
        if (inStack)
            return false;
    }
    return true;
}

std::shared_ptr<ui::ViewController> topmostViewControllerInHierarchy(
    const std::shared_ptr<ui::ViewController>& controller) {
    if (!controller)
        return nullptr;
    // What is presented covers the controller's own children, so it is followed first. A tab
    // controller with no selection, or a navigation controller with an empty stack, ends up as the
    // result itself.
    if (auto presented = controller->presentedViewController())
        return topmostViewControllerInHierarchy(presented);
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
        if (auto selected = tabs->selectedViewController())
            return topmostViewControllerInHierarchy(selected);
    }
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
        if (auto top = navigation->topViewController())
            return topmostViewControllerInHierarchy(top);
    }
    return controller;
}

// The controller must not be null, unlike in the search above.
void unrollViewControllerHierarchyWithCompletion(
    const std::shared_ptr<ui::ViewController>& controller, std::function<void()> completion) {
    // Calling an empty std::function throws, so a missing completion becomes one that does
    // nothing.
    if (!completion)
        completion = [] {};
    // Captures the shared pointer by value, which keeps the controller alive until a dismissal has
    // finished and this runs.
    auto unrollChildren = [controller, completion] {
        foundation::DispatchGroup group;
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
            // A copy, because the pops change the navigation controller's own stack while this
            // loop may still be running.
            auto stack = navigation->viewControllers();
            // From the top down, as popping removes the top: a stack of A, B, C is visited as C,
            // B, A.
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                // Entered before the recursive call, whose completion may run at once; each enter
                // needs its one leave, or the group would not finish.
                group.enter();
                unrollViewControllerHierarchyWithCompletion(*it, [navigation, group]() mutable {
                    navigation->popViewControllerAnimated(false);
                    group.leave();
                });
            }
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
            for (const auto& tab : tabs->viewControllers()) {
                group.enter();
                // Tabs are unrolled but stay in the tab controller, so the completion only leaves
                // the group.
                unrollViewControllerHierarchyWithCompletion(tab,
                                                            [group]() mutable { group.leave(); });
            }
        }
        // A controller without children has entered nothing, so there is nothing to wait for.
        group.notify(completion);
    };
    if (auto presented = controller->presentedViewController()) {
        // The presented hierarchy is unrolled from its far end: with A presenting B and B
        // presenting C, C is dismissed before B, and A's children follow.
        unrollViewControllerHierarchyWithCompletion(presented, [presented, unrollChildren] {
            presented->dismissViewControllerAnimated(false, unrollChildren);
        });
        // The dismissal's completion unrolls the children, so falling through would do it twice.
        return;
    }
    unrollChildren();
}

}  // namespace LRVUtilities
