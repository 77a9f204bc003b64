/*
 * Gives its screens a common bar, a way out and shortcuts to other screens, leaving the navigation
 * work to BaseScreenSupport. The transNavi flag links the two directions: the opener sets it
 * before the screen is shown, the close button takes its picture from it, and the tap uses it to
 * choose between popping and dismissing. The bar is dressed anew each time the screen appears.
 */
#include "app/uikit/BaseViewController.h"

#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIButton+ExclusiveTouchActive.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"

BaseViewController::BaseViewController() {
    ExclusiveTouchActive::activate();
}

void BaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The bar belongs to the navigation controller and is shared by its screens, so each screen
    // sets the picture again on appearing.
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(graphics::Image::named("bar_top.png"),
                                                        ui::BarMetrics::Default);
    }
    // A screen without a title keeps the title view it has.
    if (title())
        navigationItem()->setTitleView(BaseScreenSupport::navigationTitleLabel(*title()));
}

bool BaseViewController::shouldAutorotateToInterfaceOrientation(long orientation) const {
    return orientation == 1;
}

unsigned BaseViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMaskPortrait;
}

void BaseViewController::setTitle(const std::optional<std::string>& title) {
    navigationItem()->setTitle(title);
}

void BaseViewController::setCloseButton() {
    // The screen owns the button and the button owns this handler; a strong reference here would
    // keep all of them alive for good.
    std::weak_ptr<BaseViewController> weak = self<BaseViewController>();
    // The picture is chosen now, so transNavi must be set before this call. Changing it later
    // alters how the screen leaves but not the icon.
    backButton_ =
        BaseScreenSupport::closeButton(transNavi_ ? "btn_back.png" : "img_08.png", [weak] {
            if (auto screen = weak.lock())
                screen->tapCloseBtn(nullptr);
        });
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton_));
}

// The sender is not used, which is why the close button can pass null. The method is virtual, so a
// tap on that button also reaches a subclass's override.
void BaseViewController::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    // The overlay is taken down first, so it does not stay up over the screen that follows.
    ui::ProgressOverlay::dismiss();
    BaseScreenSupport::leave(*this, transNavi_);
}

void BaseViewController::transScreen(const std::string& identifier, bool withNavi) {
    // With `noTop` false, the identifier should name a navigation controller scene: the flag and
    // the push apply to its top screen.
    BaseScreenSupport::transScreen(*this, "MainStoryboard", identifier, withNavi, nullptr, false);
}

void BaseViewController::transScreen(const std::string& identifier, bool withNavi,
                                     bool withHiddenTabBar) {
    // The callback runs after transNavi is set and before the screen is shown. A destination that
    // is not a BaseViewController has no such flag and is opened without it.
    BaseScreenSupport::transScreen(*this, "MainStoryboard", identifier, withNavi, nullptr, false,
                                   [withHiddenTabBar](ui::ViewController& screen) {
                                       if (auto* base = dynamic_cast<BaseViewController*>(&screen))
                                           base->setHiddenTabBar(withHiddenTabBar);
                                   });
}

void BaseViewController::fixButtonTitle(ui::Button& button, float withMinimumFontSize) {
    auto label = button.titleLabel();
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(withMinimumFontSize / graphics::Font::labelFontSize());
    // Keeps a shrunken title centred vertically instead of resting on the baseline of the
    // full-size font.
    label->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
}

void BaseViewController::showCustomAlert(const std::string& message) {
    showCustomAlert(message, false, nullptr);
}

void BaseViewController::showCustomAlert(const std::string& message, bool withBlackMask,
                                         std::function<void(KVTCustomAlertView&)> pressHandler) {
    // The alert has no title. The handler may be empty, as it is when the short overload calls
    // this one.
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                              std::move(pressHandler));
    if (withBlackMask)
        alert->showWithMaskType(1);
    else
        alert->show();
}
