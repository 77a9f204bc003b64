#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class StoryboardSegue;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class View;
}  // namespace ui
class LRVSNSNavigationTitleLabel;
struct RegistrationFlowHandOver;
struct RegistrationStepHandOver;

// The base of the registration screens: their own title label and bar picture, and one
// way back that depends on how the screen came on screen — popped when pushed (type 1),
// dismissed when presented (type 2), the caller's block (type 3) — through a back button
// and, for a pushed screen, a right swipe. `canBack` NO takes both away.
class LRVSNSViewController : public ui::ViewController {
  public:
    enum TransitionType : unsigned long {
        TransitionTypeUnknown = 0,
        TransitionTypePush = 1,
        TransitionTypePresent = 2,
        TransitionTypeCustom = 3,
    };
    using CustomBackBlock = std::function<void(LRVSNSViewController& screen)>;

    LRVSNSViewController();
    ~LRVSNSViewController() override;

    // Goes back as the transition type says; NO (and nothing happens) while `canBack` is
    // NO, YES otherwise.
    virtual bool back();

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void setTitle(const std::optional<std::string>& title) override;
    // A presented registration screen (or the first screen of a presented navigation
    // controller) is marked as presented, so that its back button dismisses it.
    void presentViewController(const std::shared_ptr<ui::ViewController>& viewControllerToPresent,
                               bool animated, Completion completion = {}) override;

    unsigned long transitionType() const { return transitionType_; }
    // Stores the type and rebuilds the back button for it.
    void setTransitionType(unsigned long transitionType);
    bool canBack() const { return canBack_; }
    void setCanBack(bool canBack);
    long previousViewType() const { return previousViewType_; }
    void setPreviousViewType(long type) { previousViewType_ = type; }
    // The first screen of a registration flow learns the flow's previous view type.
    void receive(const RegistrationFlowHandOver& handOver);
    void receive(const RegistrationStepHandOver& handOver);
    const CustomBackBlock& customBackBlock() const { return customBackBlock_; }
    void setCustomBackBlock(CustomBackBlock block) { customBackBlock_ = std::move(block); }

    // "bar_top.png" drawn at its own width and the bar's height of 44 points.
    graphics::Image navigationBarBackgroundImage() const;
    // The back button's action: the button goes off (a second tap starts nothing), then
    // back.
    void tapBackButton(const std::shared_ptr<ui::Button>& sender);

    // An input error, before any request: the message alone with one OK button, on the
    // black mask.
    static void showAlertWithMessage(const std::string& message);

    // What the status and navigation bars cover of the screen's view from its top (0 while
    // the bar is hidden): the content is laid out below it.
    double topBarsHeight() const;

    // The follow suggestions that a sign-up leads to ("CelebrityTransition") cannot go back.
    static void prepareCelebrityTransition(const ui::StoryboardSegue& segue);

    void setRightGestureForBack();
    void removeRightGestureForBack();

    // A tap on the view while a field is edited: the keyboard goes away (subclasses do more).
    virtual void tapHandler();

    std::shared_ptr<LRVSNSNavigationTitleLabel> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::SwipeGestureRecognizer> rightGestureForBack() const { return swipe_; }

  protected:
    // The screen's own view, sized with its container, on `background` (none: clear).
    std::shared_ptr<ui::View> makeRootView(const std::optional<graphics::Color>& background);

    // While a field is being edited, a tap anywhere on the view runs tapHandler (the
    // recogniser is added once, and removed when the editing ends).
    void addEditingTapRecognizer();
    void removeEditingTapRecognizer();

  private:
    unsigned long transitionType_ = TransitionTypeUnknown;
    bool canBack_ = false;
    long previousViewType_ = 0;
    CustomBackBlock customBackBlock_;
    std::shared_ptr<LRVSNSNavigationTitleLabel> titleLabel_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipe_;
    std::shared_ptr<ui::TapGestureRecognizer> editingTap_;
};
