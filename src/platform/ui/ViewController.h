#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Responder.h"
#include "platform/ui/SegueSender.h"

namespace ui {

class NavigationController;
class NavigationItem;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class TabBarItem;
class View;

enum class StatusBarStyle { Default, LightContent };
enum class StatusBarAnimation { None, Fade, Slide };

enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1 << 1,
    InterfaceOrientationMaskLandscapeLeft = 1 << 4,
    InterfaceOrientationMaskLandscapeRight = 1 << 3,
    InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
};

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// A screen: owns its root view (made on first use), takes part in containment and
// presentation, and gets the lifecycle calls in the platform's order — viewDidLoad once
// the view is made; viewWillAppear / viewDidAppear and viewWillDisappear /
// viewDidDisappear around each transition; viewWillLayoutSubviews /
// viewDidLayoutSubviews around the root view's layout.
class ViewController : public Responder {
  public:
    using Completion = std::function<void()>;

    ViewController();
    ~ViewController() override;

    // The root view, made (loadView then viewDidLoad) on first use.
    std::shared_ptr<View> view();
    void setView(const std::shared_ptr<View>& view);
    bool isViewLoaded() const { return view_ != nullptr; }
    View* viewIfLoaded() const { return view_.get(); }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // A key of the physical keyboard that no text being edited took, offered to the screen
    // in front (Window::pressKey): true when the screen acted on it.
    virtual bool keyPressed(Keyboard::Key key, unsigned modifiers) { return false; }
    // Told to every controller in the windows when memory runs low.
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {}
    virtual void awakeFromNib() {}

    const std::optional<std::string>& title() const { return title_; }
    virtual void setTitle(const std::optional<std::string>& title);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(const std::shared_ptr<TabBarItem>& item) { tabBarItem_ = item; }

    // Status bar and rotation preferences.
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual StatusBarAnimation preferredStatusBarUpdateAnimation() const {
        return StatusBarAnimation::Fade;
    }
    void setNeedsStatusBarAppearanceUpdate();
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const {
        return InterfaceOrientationMaskPortrait;
    }

    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool on) { extendedLayoutIncludesOpaqueBars_ = on; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsScrollViewInsets_ = on; }

    // Relationships.
    std::shared_ptr<ViewController> parentViewController() const {
        return parent_ ? parent_->self<ViewController>() : nullptr;
    }
    ViewController* parentViewControllerPointer() const { return parent_; }
    // The nearest navigation / tab bar controller up the parent chain.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const {
        return children_;
    }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) {}
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    // Modal presentation. The presenter is the outermost container of this controller;
    // the presented controller's view covers the window.
    virtual void presentViewController(
        const std::shared_ptr<ViewController>& viewControllerToPresent, bool animated,
        Completion completion = {});
    // Dismisses what this controller presents, or, when it presents nothing, itself
    // (through its presenter). The completion runs once the dismissal is over.
    virtual void dismissViewControllerAnimated(bool flag, Completion completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    static constexpr double kPresentationDuration = 0.4;

    // Storyboards and segues.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    const std::string& storyboardIdentifier() const { return storyboardIdentifier_; }
    void setStoryboard(const std::shared_ptr<Storyboard>& storyboard,
                       const std::string& identifier);
    // Runs the storyboard's segue of that identifier from this controller; does nothing
    // (and logs) when there is none.
    void performSegueWithIdentifier(const std::string& identifier, SegueSender sender);
    virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier,
                                                  const SegueSender& sender) {
        return true;
    }
    virtual void prepareForSegue(const std::shared_ptr<StoryboardSegue>& segue,
                                 const SegueSender& sender) {}
    // What a segue wired to a control in the storyboard does: asks
    // shouldPerformSegueWithIdentifier, then performs it.
    bool triggerSegue(const std::string& identifier, SegueSender sender);

    // Appearance transitions. Containers call these for their children; the lifecycle
    // methods are called only on real state changes, so repeated calls are harmless.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return appearanceState_; }
    bool isVisibleOrAppearing() const {
        return appearanceState_ == AppearanceState::Appearing ||
               appearanceState_ == AppearanceState::Appeared;
    }
    // The children that follow this controller's appearance.
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const;
    // When false, a container calls its children's appearance transitions itself.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    // Whether this container drives its children's appearance itself.
    virtual bool managesChildAppearance() const { return false; }
    // Told when the root view enters or leaves a window.
    void viewDidMoveToWindow();

    Responder* nextResponder() const override;

  protected:
    void setParent(ViewController* parent) { parent_ = parent; }
    void setMovingToParent(bool on) { movingToParent_ = on; }
    void setMovingFromParent(bool on) { movingFromParent_ = on; }
    // Takes down everything this controller presents at once, without animation.
    void tearDownPresentations();
    // The outermost controller of this one (itself when it has no parent).
    std::shared_ptr<ViewController> outermost();
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;

  private:
    std::shared_ptr<View> view_;
    std::optional<std::string> title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    ViewController* parent_ = nullptr;  // the parent holds its children
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<Storyboard> storyboard_;
    std::string storyboardIdentifier_;
    AppearanceState appearanceState_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    unsigned edgesForExtendedLayout_ = 15;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    bool adjustsScrollViewInsets_ = true;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool loadingView_ = false;
};

}  // namespace ui
