/*
 * Declares the tab container and the delegate that can veto a tap on a tab and hear of its
 * outcome. The container owns its child controllers and the bar through shared pointers, but holds
 * the delegate weakly, so the delegate must be kept alive elsewhere. Selection is an index into
 * the list of tabs, and the selected controller is derived from it on request.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class TabBar;
class TabBarController;

// Asked from userSelected, so a selection made through the setters does not reach it. The defaults
// allow the selection and ignore the notice.
class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(
        TabBarController& tabBarController, const std::shared_ptr<ViewController>& viewController) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(
        TabBarController& tabBarController, const std::shared_ptr<ViewController>& viewController) {
    }
};

// Tabs of controllers; the selected one's view fills the container above the tab bar.
// Switching tabs tells the old one will/did disappear and the new one will/did appear.
class TabBarController : public ViewController {
  public:
    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& viewControllers,
                            bool animated = false);

    long selectedIndex() const { return selectedIndex_; }
    virtual void setSelectedIndex(long index);
    std::shared_ptr<ViewController> selectedViewController() const;
    virtual void setSelectedViewController(const std::shared_ptr<ViewController>& viewController);

    std::shared_ptr<TabBar> tabBar();

    // Null once the delegate is gone, so callers test the result before use.
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    void loadView() override;
    void viewWillLayoutSubviews() override;
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
    // Goes with show, which sends the children's begin and end calls itself.
    bool managesChildAppearance() const override { return true; }

  private:
    void userSelected(long index);
    void show(const std::shared_ptr<ViewController>& from,
              const std::shared_ptr<ViewController>& to);
    Rect contentFrame() const;
    void updateItems();

    std::vector<std::shared_ptr<ViewController>> tabs_;
    // -1 while there are no tabs; otherwise within the range of tabs_.
    long selectedIndex_ = -1;
    std::shared_ptr<TabBar> tabBar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
