#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

// Walks of the screen hierarchy and navigation wrappers.
namespace LRVUtilities {

// Whether screens lay out under the bars (edges for extended layout and the rest); true
// on this platform.
bool supportsExtendedLayout();
std::shared_ptr<ui::NavigationController> wrapInStandardNavigationController(
    const std::shared_ptr<ui::ViewController>& controller);
std::shared_ptr<ui::NavigationController> wrapInLightNavigationController(
    const std::shared_ptr<ui::ViewController>& controller);
// True without a navigation controller; else whether neither the controller nor any of
// its parents is in its navigation controller's stack.
bool isPoppedFromNavigationController(const ui::ViewController& controller);
// What the user sees: the topmost presented controller, through the selected tab and the
// top of navigation stacks.
std::shared_ptr<ui::ViewController> topmostViewControllerInHierarchy(
    const std::shared_ptr<ui::ViewController>& controller);
// How much of the top of the controller's view the status bar and its navigation bar
// cover (screens lay out under the bars).
double topBarsHeight(const ui::ViewController& controller);
// The controller's view bounds without what the top bars cover.
ui::Rect boundsBelowTopBars(ui::ViewController& controller);
// Dismisses every presented screen (deepest first) and pops every navigation stack to its
// root, without animation; the completion runs once, on the main queue.
void unrollViewControllerHierarchyWithCompletion(
    const std::shared_ptr<ui::ViewController>& controller, std::function<void()> completion);

}  // namespace LRVUtilities
