#include "app/account/SettingMailCheckViewController.h"

#include "app/account/MailLinkDataManager.h"
#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/service/ErrorManager.h"
#include "app/shell/UserLogManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

using foundation::localizedString;

std::shared_ptr<ui::Label> titleLabel(const ui::Rect& frame, double size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(graphics::Font::boldSystemFont(size));
    label->setTextColor(SettingMailBaseViewController::commentColor());
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

void SettingMailCheckViewController::pushForRefresh(ui::NavigationController& navigation,
                                                    const std::string& address) {
    registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    auto screen = std::dynamic_pointer_cast<SettingMailCheckViewController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier)
                   : nullptr);
    if (!screen)
        return;
    screen->setNextRefresh(true);
    screen->setAddressDispFlg(true);
    screen->setMailAddress(address);
    navigation.pushViewController(screen, true);
}

SettingMailCheckViewController::SettingMailCheckViewController() = default;

SettingMailCheckViewController::~SettingMailCheckViewController() = default;

void SettingMailCheckViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                              ui::ViewAutoresizingFlexibleHeight);
    setView(root);
    commentTopLabel_ = titleLabel({20, 80, 280, 40}, 14);
    addressTitleLabel_ = titleLabel({20, 128, 280, 20}, 14);
    mailTextField_ = std::make_shared<ui::TextField>(ui::Rect{20, 152, 280, 40});
    mailTextField_->setAccessibilityLabel(std::string("Public ID or e-mail address"));
    mailTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    passwordTitleLabel_ = titleLabel({20, 204, 280, 20}, 14);
    passwordTextField_ = std::make_shared<ui::TextField>(ui::Rect{20, 228, 280, 40});
    passwordTextField_->setAccessibilityLabel(std::string("Password"));
    // What is typed here is never shown, copied or kept.
    passwordTextField_->setSecureTextEntry(true);
    completeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    completeButton_->setFrame({20, 288, 280, 44});
    completeButton_->setBackgroundImage(
        graphics::Image::named("c_welcome_btn_lirvane_ON.png")
            .resizableImage({0, 40, 0, 36}, graphics::ResizingMode::Stretch),
        ui::ControlStateNormal);
    completeButton_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    completeButton_->addTarget(this, &SettingMailCheckViewController::tapComplete,
                               ui::ControlEventTouchUpInside);
    forgotPasswordButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    forgotPasswordButton_->setFrame({20, 340, 280, 30});
    forgotPasswordButton_->addTarget(this, &SettingMailCheckViewController::tapForgotPassword,
                                     ui::ControlEventTouchUpInside);
    commentBottomLabel_ = titleLabel({20, 380, 280, 40}, 14);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             commentTopLabel_, addressTitleLabel_, mailTextField_, passwordTitleLabel_,
             passwordTextField_, completeButton_, forgotPasswordButton_, commentBottomLabel_})
        root->addSubview(view);
}

void SettingMailCheckViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    localized();
    initializeButtons();
    mailTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
    for (const auto& field : {mailTextField_, passwordTextField_}) {
        field->setDelegate(self<SettingMailCheckViewController>());
        styleTextField(*field);
    }
    commentBottomLabel_->setHidden(true);
    forgotPasswordButton_->setTitleColor(commentColor(), ui::ControlStateNormal);
    forgotPasswordButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
    completeButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    if (isLocaleFR())
        addressTitleLabel_->setFont(graphics::Font::boldSystemFont(13));
}

void SettingMailCheckViewController::viewWillAppear(bool animated) {
    setTitle(localizedString("MAIL_IDENTIFICATION_TITLE"));
    setTransNavi(true);
    // Coming back puts the given address in again, over what was typed.
    mailTextField_->setText(mailAddress().value_or(""));
    SettingMailBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    UserLogManager::sharedManager().stamp("5080");
}

void SettingMailCheckViewController::viewWillDisappear(bool animated) {
    SettingMailBaseViewController::viewWillDisappear(animated);
    tapHideKeyboardBtn();
}

void SettingMailCheckViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const std::any& sender) {
    SettingMailBaseViewController::prepareForSegue(segue, sender);
    // The changer gets the address this screen was given, not what was typed.
    if (auto changer = std::dynamic_pointer_cast<SettingMailAddressChangerViewController>(
            segue->destinationViewController())) {
        changer->setMailAddress(mailAddress());
        changer->setAddressDispFlg(addressDispFlg_);
    }
}

void SettingMailCheckViewController::tapComplete(const std::shared_ptr<ui::Button>&) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    if (!mailTextField_->hasText()) {
        showAlertWithMessage(localizedString("MAIL_USERNAME_INPUT_ALERT"));
        ui::ProgressOverlay::dismiss();
        return;
    }
    if (!passwordTextField_->hasText()) {
        showAlertWithMessage(localizedString("MAIL_PASSWORD_INPUT_ALERT"));
        ui::ProgressOverlay::dismiss();
        return;
    }
    std::weak_ptr<SettingMailCheckViewController> weak = self<SettingMailCheckViewController>();
    MailLinkDataManager::confirmMailWithUsernmae(
        mailTextField_->text(), passwordTextField_->text(),
        [weak](const Json&) {
            if (auto screen = weak.lock())
                screen->whenSuccessAuth();
            ui::ProgressOverlay::dismiss();
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(
                ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
        });
}

void SettingMailCheckViewController::whenSuccessAuth() {
    if (nextRefresh_) {
        transScreenNoTopWithStoryBoardName("SettingStoryboard", "AccountRefresh", true, nullptr);
        return;
    }
    performSegueWithIdentifier("EmailChangeSegue", addressDispFlg_);
}

void SettingMailCheckViewController::tapForgotPassword(const std::shared_ptr<ui::Button>&) {
    UserLogManager::sharedManager().stamp("5090");
    foundation::UserDefaults::standard().setObject("fromAuth", kPrevScreenTrackerKey);
    transScreenWithStoryBoardName(kStoryboardName, "GatewayPasswordForgotNavi", true, nullptr);
}

void SettingMailCheckViewController::tapHideKeyboardBtn() {
    mailTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
}

void SettingMailCheckViewController::localized() {
    commentTopLabel_->setText(localizedString("MAIL_IDENTIFICATION_COMMENT_TOP"));
    addressTitleLabel_->setText(localizedString("MAIL_IDENTIFICATION_USERNAME_LABEL"));
    passwordTitleLabel_->setText(localizedString("SETTINGSNS_LIRVANE_ID_PASSWORD_LABEL"));
    mailTextField_->setPlaceholder(localizedString("MAIL_IDENTIFICATION_USERNAME_PLACEHOLDER"));
    passwordTextField_->setPlaceholder(localizedString("MAIL_IDENTIFICATION_PASSWORD_PLACEHOLDER"));
    completeButton_->setTitle(localizedString("MAIL_COMPLETE_BUTTON_TITLE"),
                              ui::ControlStateNormal);
    forgotPasswordButton_->setTitle(localizedString("MAIL_IDENTIFICATION_FORGOT_PASSWORD_TITLE"),
                                    ui::ControlStateNormal);
}

void SettingMailCheckViewController::initializeButtons() {
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             mailTextField_, passwordTextField_, completeButton_, forgotPasswordButton_})
        view->setExclusiveTouch(true);
}

bool SettingMailCheckViewController::textFieldShouldClear(ui::TextField& textField) {
    if (&textField == mailTextField_.get())
        textField.setFont(graphics::Font::systemFont(kEmptyFontSize));
    return true;
}

bool SettingMailCheckViewController::textField(ui::TextField& textField,
                                               foundation::Range shouldChangeCharactersInRange,
                                               const std::string& replacementString) {
    if (&textField == mailTextField_.get()) {
        std::string next = foundation::utf16::replacing(
            textField.text(), shouldChangeCharactersInRange, replacementString);
        textField.setFont(graphics::Font::systemFont(next.empty() ? kEmptyFontSize : kFontSize));
    }
    return true;
}

bool SettingMailCheckViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

bool SettingMailCheckViewController::textFieldShouldBeginEditing(ui::TextField& textField) {
    if (&textField == passwordTextField_.get() && !lifted_) {
        lifted_ = true;
        moveView(-kLift);
    }
    return true;
}

void SettingMailCheckViewController::textFieldDidEndEditing(ui::TextField& textField) {
    if (&textField == passwordTextField_.get() && lifted_) {
        lifted_ = false;
        moveView(kLift);
    }
}
