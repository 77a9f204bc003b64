/*
 * Keeps a list of child controllers and shows the selected one's view above a tab bar. Taps come
 * in through userSelected and code through the setters; both change selectedIndex_, after which
 * show swaps the child views with their appearance calls and updateItems brings the bar into line.
 * The bar is built on first request, so the methods here allow for it being absent. The same holds
 * for the container's own view: until loadView has run, a change of selection is just recorded and
 * loadView later places the selected child.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"

namespace ui {

TabBarController::TabBarController() = default;

// The bar is shared and may outlive this controller, while its handler holds a plain pointer back
// here.
TabBarController::~TabBarController() {
    if (tabBar_)
        tabBar_->setOnSelect(nullptr);
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!tabBar_) {
        Rect b = Screen::mainScreen().bounds();
        tabBar_ = std::make_shared<TabBar>(
            Rect(0, b.size.height - TabBar::kHeight, b.size.width, TabBar::kHeight));
        // The controller owns the bar and the bar keeps the handler, so a strong pointer in the
        // capture would form a cycle that keeps both alive.
        TabBarController* me = this;
        tabBar_->setOnSelect([me](long index) { me->userSelected(index); });
        updateItems();
    }
    return tabBar_;
}

// Items go in the order of tabs_, so that an index from the bar can be used as an index into
// tabs_.
void TabBarController::updateItems() {
    if (!tabBar_)
        return;
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& vc : tabs_)
        items.push_back(vc->tabBarItem());
    tabBar_->setItems(items);
    if (auto sel = selectedViewController())
        tabBar_->setSelectedItem(sel->tabBarItem());
}

Rect TabBarController::contentFrame() const {
    if (auto* v = viewIfLoaded()) {
        Rect r = v->bounds();
        if (tabBar_ && !tabBar_->isHidden())
            r.size.height -= TabBar::kHeight;
        return r;
    }
    return Screen::mainScreen().bounds();
}

void TabBarController::loadView() {
    auto v = std::make_shared<View>(Screen::mainScreen().bounds());
    v->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    // Set before contentFrame is called below, which would otherwise fall back to the screen's
    // bounds and leave no room for the bar.
    setView(v);
    v->addSubview(tabBar());
    if (auto sel = selectedViewController()) {
        auto sv = sel->view();
        sv->setFrame(contentFrame());
        v->insertSubviewBelowSubview(sv, tabBar_);
    }
}

// A selected child whose view is not loaded is passed over, so layout does not force it to load.
void TabBarController::viewWillLayoutSubviews() {
    auto* v = viewIfLoaded();
    if (!v)
        return;
    if (tabBar_) {
        Rect b = v->bounds();
        tabBar_->setFrame(Rect(0, b.size.height - TabBar::kHeight, b.size.width, TabBar::kHeight));
    }
    if (auto sel = selectedViewController(); sel && sel->isViewLoaded())
        sel->viewIfLoaded()->setFrame(contentFrame());
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childViewControllersForAppearance()
    const {
    if (auto sel = selectedViewController())
        return {sel};
    return {};
}

// The range check also covers -1, the value for no selection, so callers get null then.
std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<long>(tabs_.size()))
        return nullptr;
    return tabs_[selectedIndex_];
}

// With tabs A, B, C and B selected, a new list B, D removes A and C at once, adds D and moves the
// index from 1 to 0 without a call to show, since B stays selected.
void TabBarController::setViewControllers(
    const std::vector<std::shared_ptr<ViewController>>& viewControllers, bool) {
    foundation::dispatch::assertMainThread();
    auto from = selectedViewController();
    for (auto& old : tabs_) {
        if (std::find(viewControllers.begin(), viewControllers.end(), old) ==
                viewControllers.end() &&
            old != from) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    tabs_ = viewControllers;
    for (auto& vc : tabs_) {
        if (vc->parentViewControllerPointer() != this)
            addChildViewController(vc);
    }
    // A selected controller that stays in the list keeps its selection at its new index; otherwise
    // the first tab is taken.
    long index = 0;
    if (from) {
        auto it = std::find(tabs_.begin(), tabs_.end(), from);
        if (it != tabs_.end())
            index = it - tabs_.begin();
    }
    selectedIndex_ = tabs_.empty() ? -1 : index;
    auto to = selectedViewController();
    if (from != to)
        show(from, to);
    // The outgoing selected controller stays a child until show has taken its view away and ended
    // its transition.
    if (from && std::find(tabs_.begin(), tabs_.end(), from) == tabs_.end()) {
        from->willMoveToParentViewController(nullptr);
        from->removeFromParentViewController();
    }
    updateItems();
}

void TabBarController::setSelectedIndex(long index) {
    foundation::dispatch::assertMainThread();
    if (index < 0 || index >= static_cast<long>(tabs_.size()))
        return;
    auto from = selectedViewController();
    selectedIndex_ = index;
    auto to = selectedViewController();
    if (from != to)
        show(from, to);
    updateItems();
}

// A controller that is not among the tabs leaves the selection as it was.
void TabBarController::setSelectedViewController(
    const std::shared_ptr<ViewController>& viewController) {
    foundation::dispatch::assertMainThread();
    auto it = std::find(tabs_.begin(), tabs_.end(), viewController);
    if (it != tabs_.end())
        setSelectedIndex(it - tabs_.begin());
}

void TabBarController::userSelected(long index) {
    if (index < 0 || index >= static_cast<long>(tabs_.size()))
        return;
    // Copies of both pointers keep the tab and this controller alive if a delegate call replaces
    // the tabs or drops the container.
    auto vc = tabs_[index];
    auto keep = self<TabBarController>();
    if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*this, vc))
        return;
    if (index == selectedIndex_) {
        // A second tap on the selected tab goes back to the root of its stack.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc))
            nav->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(index);
    }
    if (auto d = delegate())
        d->tabBarControllerDidSelectViewController(*this, vc);
}

// Both begin calls come before the views change and both end calls after. When the container is
// not visible the views are swapped without appearance calls.
void TabBarController::show(const std::shared_ptr<ViewController>& from,
                            const std::shared_ptr<ViewController>& to) {
    auto* v = viewIfLoaded();
    if (!v)
        return;
    bool visible = isVisibleOrAppearing();
    if (visible) {
        if (from)
            from->beginAppearanceTransition(false, false);
        if (to)
            to->beginAppearanceTransition(true, false);
    }
    if (from && from->isViewLoaded())
        from->viewIfLoaded()->removeFromSuperview();
    if (to) {
        auto tv = to->view();
        tv->setFrame(contentFrame());
        // Inserted below the bar so the child cannot cover it.
        if (tabBar_ && tabBar_->superviewPointer() == v)
            v->insertSubviewBelowSubview(tv, tabBar_);
        else
            v->addSubview(tv);
    }
    if (visible) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
    Application::sharedApplication().updateStatusBarFromController(*this);
}

}  // namespace ui
