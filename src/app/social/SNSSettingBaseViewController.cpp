/*
 * Gives settings screens their shared look and helpers: bar items, a grey background, the progress
 * overlay, and system, screen and language tests. The bar button getters build a button, place it
 * in the navigation item and return it, so that the subclass can attach an action, for instance
 * one that calls back() or close(). Back and the left dummy share the left slot, while close, next
 * and the right dummy share the right one, so the last call for a slot decides what it shows. The
 * verified phone number lives outside the screens, in one process-wide object.
 */
#include "app/social/SNSSettingBaseViewController.h"

#include <cstdlib>

#include "app/support/LocaleManager.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"

namespace {

// The number of the verified phone, for the life of the process.
struct VerifiedPhoneNumber {
    // Empty until a screen sets a number, and again once a screen sets std::nullopt.
    std::optional<std::string> value;
};

std::shared_ptr<ui::BarButtonItem> itemWith(const std::shared_ptr<ui::View>& view) {
    return std::make_shared<ui::BarButtonItem>(view);
}

}  // namespace

SNSSettingBaseViewController::SNSSettingBaseViewController() = default;

SNSSettingBaseViewController::~SNSSettingBaseViewController() = default;

void SNSSettingBaseViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Set after the base class has loaded, so this grey is the colour that stays.
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
}

void SNSSettingBaseViewController::setNavigationBarTitle(const std::string& title) {
    // The title every other bar shows, in its size where the text fits: a smaller one of its
    // own made these screens' titles look out of place beside the others.
    navigationItem()->setTitleView(BaseScreenSupport::navigationTitleLabel(title));
}

// Common maker of the back and close buttons. The frame is a fixed 40 by 40 points whatever the
// image measures, which keeps the touch area the same for both.
std::shared_ptr<ui::Button> SNSSettingBaseViewController::barButton(const char* imageName) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setImage(graphics::Image::named(imageName), ui::ControlStateNormal);
    button->setFrame({5, 2, 40, 40});
    setBackButton(button);
    return button;
}

std::shared_ptr<ui::Button> SNSSettingBaseViewController::getNavigationBarBackBtn() {
    auto button = barButton("bt_back.png");
    // The button shows only an image, so a screen reader has no title to read and needs this
    // label.
    button->setAccessibilityLabel(std::string("Back"));
    navigationItem()->setLeftBarButtonItem(itemWith(button));
    return button;
}

std::shared_ptr<ui::Button> SNSSettingBaseViewController::getNavigationBarCloseBtn() {
    auto button = barButton("bt_close.png");
    button->setAccessibilityLabel(std::string("Close"));
    navigationItem()->setRightBarButtonItem(itemWith(button));
    return button;
}

// Takes its size from the back arrow's image, so a change of that image changes the placeholder's
// width with it. It is hidden, so it neither shows nor takes touches.
std::shared_ptr<ui::Button> SNSSettingBaseViewController::hiddenPlaceholder() {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    graphics::Image image = graphics::Image::named("bt_back.png");
    button->setBackgroundImage(image, ui::ControlStateNormal);
    button->setFrame({0, 0, image.pointWidth(), image.pointHeight()});
    button->setHidden(true);
    return button;
}

void SNSSettingBaseViewController::setNavigationBarLeftDummy() {
    navigationItem()->setLeftBarButtonItem(itemWith(hiddenPlaceholder()));
}

void SNSSettingBaseViewController::setNavigationBarRightDummy() {
    navigationItem()->setRightBarButtonItem(itemWith(hiddenPlaceholder()));
}

std::shared_ptr<ui::Button> SNSSettingBaseViewController::getNavigationBarNextBtn() {
    graphics::Image image = graphics::Image::named("btn_next.png");
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setBackgroundImage(image, ui::ControlStateNormal);
    button->setFrame({0, 2, image.pointWidth(), image.pointHeight()});
    button->titleLabel()->setFont(graphics::Font::systemFont(12));
    button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    // The bar item gets a container 40 points wide instead of the button, so the image's width
    // does not move the item. Centring at x 20 lets a wider image stand out equally on both sides:
    // one of 60 points reaches from -10 to 50. The centre also replaces the origin set by the
    // frame above.
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, 40, image.pointHeight()});
    button->setCenter({20, image.pointHeight() / 2});
    container->addSubview(button);
    navigationItem()->setRightBarButtonItem(itemWith(container));
    return button;
}

void SNSSettingBaseViewController::back() {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void SNSSettingBaseViewController::close() {
    // The navigation controller is dismissed, so the whole stack goes with it and not just this
    // screen. Without one, close() does nothing, and neither does back().
    if (auto navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}

// Undone by enableBtn. The two change the same pair of properties, so use them together: setting
// only the enabled flag would leave the dimming as it was.
void SNSSettingBaseViewController::disableBtn(ui::Button& button) {
    button.setEnabled(false);
    button.setAlpha(0.75);
}

void SNSSettingBaseViewController::enableBtn(ui::Button& button) {
    button.setEnabled(true);
    button.setAlpha(1.0);
}

void SNSSettingBaseViewController::setSPhoneNumber(const std::optional<std::string>& phoneNumber) {
    // Replaces the number for every screen at once; std::nullopt forgets it.
    foundation::Shared<VerifiedPhoneNumber>::instance().value = phoneNumber;
}

std::optional<std::string> SNSSettingBaseViewController::getSPhoneNumber() const {
    return foundation::Shared<VerifiedPhoneNumber>::instance().value;
}

// Stays up until dismissProgressOverlayWithInteractiveOn is called, so each path that ends the
// work, failure included, has to call it.
void SNSSettingBaseViewController::showProgressOverlayWithNoInteractive() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
}

void SNSSettingBaseViewController::dismissProgressOverlayWithInteractiveOn() {
    ui::ProgressOverlay::dismiss();
}

bool SNSSettingBaseViewController::isIOS6() const {
    auto components = foundation::text::split(LRVUtilities::systemVersionString(), ".");
    if (components.empty())
        return false;
    // The integer value of the first component, as the platform reads a number's text.
    return std::atoi(components.front().c_str()) > 5;
}

bool SNSSettingBaseViewController::isScreenSize4Inch() const {
    // An exact match in points, so taller screens answer false just as shorter ones do. Do not use
    // it as a test for "at least this tall".
    return ui::Screen::mainScreen().bounds().height() == 568;
}

bool SNSSettingBaseViewController::isLocaleJP() const {
    return LocaleManager::isLocaleJP();
}

bool SNSSettingBaseViewController::isLocaleEN() const {
    return LocaleManager::isLocaleEN();
}

bool SNSSettingBaseViewController::isLocaleFR() const {
    return LocaleManager::isLocaleFR();
}
