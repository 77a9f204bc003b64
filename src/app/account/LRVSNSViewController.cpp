/*
 * Runs the way back of a registration screen from two fields, canBack_ and the transition type.
 * The type is set by the screen that presents this one, or by viewWillAppear when this one is not
 * first in its navigation stack, and each setting rebuilds or clears the left bar button. The
 * button and the swipe both end in back(), which pops, dismisses or runs the custom block.
 * viewDidAppear adds the swipe and viewDidDisappear takes it off; the title label exists from
 * viewDidLoad on.
 */
#include "app/account/LRVSNSViewController.h"

#include <algorithm>

#include "app/account/LRVSNSNavigationTitleLabel.h"
#include "app/account/RegistrationStepHandOver.h"
#include "app/social/handover/AccountHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

LRVSNSViewController::LRVSNSViewController() = default;

LRVSNSViewController::~LRVSNSViewController() = default;

// The result says whether going back was allowed, not whether the screen moved: with an unknown
// type, or a custom type without a block, nothing happens and the answer is still true.
bool LRVSNSViewController::back() {
    if (!canBack_)
        return false;
    switch (transitionType_) {
        case TransitionTypePush:
            if (auto navigation = navigationController())
                navigation->popViewControllerAnimated(true);
            break;
        case TransitionTypePresent:
            dismissViewControllerAnimated(true);
            break;
        case TransitionTypeCustom:
            if (customBackBlock_) {
                // The block may drop the last reference to this screen.
                auto keep = self<LRVSNSViewController>();
                // Running a copy lets the block replace customBackBlock_ through its setter
                // without destroying the function that is being executed.
                auto block = customBackBlock_;
                block(*this);
            }
            break;
        default:
            break;
    }
    return true;
}

void LRVSNSViewController::awakeFromNib() {
    ui::ViewController::awakeFromNib();
    // canBack_ starts false, so a screen that does not pass through here has no way back until
    // setCanBack(true).
    canBack_ = true;
}

void LRVSNSViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem()->setHidesBackButton(true, false);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(navigationBarBackgroundImage(),
                                                        ui::BarMetrics::Default);
    }
    titleLabel_ = std::make_shared<LRVSNSNavigationTitleLabel>(ui::Rect{});
    // A title set before the view loaded went only to the base class, as there was no label yet;
    // it is picked up here, and the label sizes itself from its empty frame.
    titleLabel_->setText(title());
    navigationItem()->setTitleView(titleLabel_);
}

void LRVSNSViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // Any screen above the bottom of the stack becomes a pushed one at each appearance,
        // replacing the type it had. The bottom screen keeps its own, for example the Present type
        // that presentViewController gave it. Setting the type also makes a fresh, enabled button
        // after tapBackButton has disabled the old one.
        if (!stack.empty() && stack.front().get() != this)
            setTransitionType(TransitionTypePush);
    }
}

void LRVSNSViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // This relies on viewWillAppear having settled the type first. Presented and custom screens
    // get no swipe, only the button.
    if (transitionType_ == TransitionTypePush && canBack_)
        setRightGestureForBack();
}

void LRVSNSViewController::viewDidDisappear(bool animated) {
    removeRightGestureForBack();
    ui::ViewController::viewDidDisappear(animated);
}

void LRVSNSViewController::setTitle(const std::optional<std::string>& title) {
    ui::ViewController::setTitle(title);
    if (titleLabel_)
        titleLabel_->setText(title);
}

void LRVSNSViewController::presentViewController(
    const std::shared_ptr<ui::ViewController>& viewControllerToPresent, bool animated,
    Completion completion) {
    // The type is set before the base class presents, so the back button is in place when the
    // screen shows. In a navigation controller only the bottom screen is marked, since those above
    // it turn into pushed ones in viewWillAppear.
    if (auto screen = std::dynamic_pointer_cast<LRVSNSViewController>(viewControllerToPresent)) {
        screen->setTransitionType(TransitionTypePresent);
    } else if (auto navigation =
                   std::dynamic_pointer_cast<ui::NavigationController>(viewControllerToPresent)) {
        const auto& stack = navigation->viewControllers();
        if (!stack.empty()) {
            if (auto first = std::dynamic_pointer_cast<LRVSNSViewController>(stack.front()))
                first->setTransitionType(TransitionTypePresent);
        }
    }
    ui::ViewController::presentViewController(viewControllerToPresent, animated,
                                              std::move(completion));
}

void LRVSNSViewController::setTransitionType(unsigned long transitionType) {
    transitionType_ = transitionType;
    auto item = navigationItem();
    if (!canBack_) {
        item->setLeftBarButtonItem(nullptr);
        return;
    }
    // Only types 1 to 3 have a way back; 0 or 4, say, leaves the bar without a button.
    if (transitionType < TransitionTypePush || transitionType > TransitionTypeCustom) {
        item->setLeftBarButtonItem(nullptr);
        item->setHidesBackButton(true, false);
        return;
    }
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 30, 30});
    button->setImage(graphics::Image::named("btn_back.png"), ui::ControlStateNormal);
    button->setAccessibilityLabel(std::string("Back"));
    button->addTarget(this, &LRVSNSViewController::tapBackButton, ui::ControlEventTouchUpInside);
    item->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

void LRVSNSViewController::receive(const RegistrationFlowHandOver& handOver) {
    setPreviousViewType(handOver.previousViewType);
}

void LRVSNSViewController::receive(const RegistrationStepHandOver& handOver) {
    setCanBack(handOver.canBack);
}

// Only the flag changes here, and back() obeys it at once. The left button follows at the next
// setTransitionType and the swipe at the next viewDidAppear, so the flag belongs before the screen
// appears.
void LRVSNSViewController::setCanBack(bool canBack) {
    canBack_ = canBack;
    // The system's own back button never shows on these screens: theirs replaces it, and
    // a screen that may not go back has none at all.
    navigationItem()->setHidesBackButton(true, false);
}

graphics::Image LRVSNSViewController::navigationBarBackgroundImage() const {
    return BaseScreenSupport::navigationBarBackgroundImage();
}

void LRVSNSViewController::tapBackButton(const std::shared_ptr<ui::Button>& sender) {
    if (sender)
        sender->setEnabled(false);
    back();
}

void LRVSNSViewController::showAlertWithMessage(const std::string& message) {
    BaseScreenSupport::showAlertWithMessage(message);
}

double LRVSNSViewController::topBarsHeight() const {
    auto navigation = navigationController();
    auto* view = viewIfLoaded();
    if (!navigation || !view || navigation->isNavigationBarHidden())
        return 0;
    auto bar = navigation->navigationBar();
    ui::Rect frame = bar->convertRectToView(bar->bounds(), view);
    // With the bar 20 points down the view and 44 high the result is 64. If the view already
    // starts below the bar, the converted bottom edge is 0 or less and the result is 0.
    return std::max(0.0, frame.y() + frame.height());
}

void LRVSNSViewController::prepareCelebrityTransition(const ui::StoryboardSegue& segue) {
    // Subclasses can pass every segue through here, as other identifiers are ignored. The
    // hand-over has to reach the destination before it appears, because its back button is built
    // then.
    if (segue.identifier() != "CelebrityTransition")
        return;
    if (auto next = segue.destinationViewController())
        ScreenHandOver::give(*next, RegistrationStepHandOver{.canBack = false});
}

std::shared_ptr<ui::View> LRVSNSViewController::makeRootView(
    const std::optional<graphics::Color>& background) {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                              ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(background);
    setView(root);
    return root;
}

void LRVSNSViewController::tapHandler() {
    if (auto* view = viewIfLoaded())
        view->endEditing(true);
}

void LRVSNSViewController::addEditingTapRecognizer() {
    // editingTap_ doubles as the mark that the recogniser is installed, so repeated calls add no
    // second one.
    if (editingTap_)
        return;
    editingTap_ = std::make_shared<ui::TapGestureRecognizer>();
    // The screen owns the recogniser and the recogniser owns the handler, so a strong reference
    // here would keep the screen alive for good.
    std::weak_ptr<LRVSNSViewController> weak = self<LRVSNSViewController>();
    editingTap_->addHandler([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->tapHandler();
    });
    view()->addGestureRecognizer(editingTap_);
}

void LRVSNSViewController::removeEditingTapRecognizer() {
    if (!editingTap_)
        return;
    // Asking for the view with viewIfLoaded() keeps a mere clean-up from loading it.
    if (auto* view = viewIfLoaded())
        view->removeGestureRecognizer(editingTap_);
    editingTap_.reset();
}

void LRVSNSViewController::setRightGestureForBack() {
    // At most one swipe is installed at a time; viewDidDisappear clears it, so the next appearance
    // can add it again.
    if (swipe_)
        return;
    swipe_ = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe_->setDirection(ui::SwipeGestureRecognizerDirectionRight);
    std::weak_ptr<LRVSNSViewController> weak = self<LRVSNSViewController>();
    swipe_->addHandler([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->back();
    });
    view()->addGestureRecognizer(swipe_);
}

void LRVSNSViewController::removeRightGestureForBack() {
    if (!swipe_)
        return;
    swipe_->removeTarget(nullptr);
    if (auto* view = viewIfLoaded())
        view->removeGestureRecognizer(swipe_);
    swipe_.reset();
}
