/*
 * Asks the member for a name or address and a password, has the service confirm them, and then
 * opens the next step. There are two ways in: receive, used by the settings menu, and
 * prepareForRefresh, which sets nextRefresh_ and so sends a success to the account refresh instead
 * of the changer. Either has to happen before the screen appears, because viewWillAppear copies
 * the stored address into the field. tapComplete leads through MailLinkDataManager to
 * whenSuccessAuth, with the progress overlay up until an answer or an input error ends it.
 */
#include "app/account/SettingMailCheckViewController.h"

#include "app/account/MailLinkDataManager.h"
#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/account/SettingPageSupport.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

using foundation::localizedString;

}  // namespace

// Besides the scene this installs a preparation function in SettingPageSupport, through which a
// caller can set up the refresh path while knowing the screen just as a ui::ViewController.
void SettingMailCheckViewController::registerScene(const AccountPorts& ports) {
    BaseScreenSupport::registerSceneOnce(kStoryboardName, kStoryboardIdentifier, [ports] {
        return std::make_shared<SettingMailCheckViewController>(ports);
    });
    SettingPageSupport::setMailCheckPreparation(
        [](ui::ViewController& screen, const std::string& address) {
            // A screen of another class is left alone without an error.
            if (auto* check = dynamic_cast<SettingMailCheckViewController*>(&screen))
                check->prepareForRefresh(address);
        });
}

// Leaves nextRefresh_ untouched, so a screen set up this way goes on to the changer unless
// prepareForRefresh was called too.
void SettingMailCheckViewController::receive(const MailSettingHandOver& handOver) {
    setAddressDispFlg(handOver.addressDispFlg);
    setMailAddress(handOver.mailAddress);
}

void SettingMailCheckViewController::pushForRefresh(ui::NavigationController& navigation,
                                                    const std::string& address) {
    auto screen = BaseScreenSupport::instantiate<SettingMailCheckViewController>(
        kStoryboardName, kStoryboardIdentifier);
    // Without a registered scene there is nothing to show, and the navigation stack stays as it
    // was.
    if (!screen)
        return;
    // Must come before the push: the address has to be in place when the screen appears and fills
    // its field.
    screen->prepareForRefresh(address);
    navigation.pushViewController(screen, true);
}

void SettingMailCheckViewController::prepareForRefresh(const std::string& address) {
    // Consulted first after a success, so on this path addressDispFlg_ does not influence where
    // the member goes next.
    nextRefresh_ = true;
    addressDispFlg_ = true;
    setMailAddress(address);
}

SettingMailCheckViewController::SettingMailCheckViewController(AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

SettingMailCheckViewController::~SettingMailCheckViewController() = default;

void SettingMailCheckViewController::loadView() {
    auto root = makeMailRootView();
    commentTopLabel_ = makeCommentLabel({20, 80, 280, 40}, 14);
    addressTitleLabel_ = makeCommentLabel({20, 128, 280, 20}, 14);
    mailTextField_ = std::make_shared<ui::TextField>(ui::Rect{20, 152, 280, 40});
    mailTextField_->setAccessibilityLabel(std::string("Public ID or e-mail address"));
    mailTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    passwordTitleLabel_ = makeCommentLabel({20, 204, 280, 20}, 14);
    passwordTextField_ = std::make_shared<ui::TextField>(ui::Rect{20, 228, 280, 40});
    passwordTextField_->setAccessibilityLabel(std::string("Password"));
    // What is typed here is never shown, copied or kept.
    passwordTextField_->setSecureTextEntry(true);
    completeButton_ = makeActionButton({20, 288, 280, 44});
    completeButton_->addTarget(this, &SettingMailCheckViewController::tapComplete,
                               ui::ControlEventTouchUpInside);
    forgotPasswordButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    forgotPasswordButton_->setFrame({20, 340, 280, 30});
    forgotPasswordButton_->addTarget(this, &SettingMailCheckViewController::tapForgotPassword,
                                     ui::ControlEventTouchUpInside);
    commentBottomLabel_ = makeCommentLabel({20, 380, 280, 40}, 14);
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
    // The delegate is this screen for both fields, which is why the callbacks further down compare
    // the field before they act.
    for (const auto& field : {mailTextField_, passwordTextField_}) {
        field->setDelegate(self<SettingMailCheckViewController>());
        styleTextField(*field);
    }
    // The label is laid out but stays hidden, and localized gives it no text.
    commentBottomLabel_->setHidden(true);
    forgotPasswordButton_->setTitleColor(commentColor(), ui::ControlStateNormal);
    forgotPasswordButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
    completeButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    if (isLocaleFR())
        addressTitleLabel_->setFont(graphics::Font::boldSystemFont(13));
}

// Runs for the first showing and again after a return from a later screen, so the usage stamp
// counts appearances, not visits.
void SettingMailCheckViewController::viewWillAppear(bool animated) {
    setTitle(localizedString("MAIL_IDENTIFICATION_TITLE"));
    setTransNavi(true);
    // Coming back puts the given address in again, over what was typed.
    mailTextField_->setText(mailAddress().value_or(""));
    SettingMailBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    ports().log->stamp(UsageEvent::AccountMailCheckShown, Json());
}

void SettingMailCheckViewController::viewWillDisappear(bool animated) {
    SettingMailBaseViewController::viewWillDisappear(animated);
    // Giving up the keyboard also ends the editing, and textFieldDidEndEditing then lowers a
    // lifted view, so the screen does not come back shifted.
    tapHideKeyboardBtn();
}

void SettingMailCheckViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::SegueSender& sender) {
    SettingMailBaseViewController::prepareForSegue(segue, sender);
    // The changer gets the address this screen was given, not what was typed.
    if (auto changer = segue->destinationViewController())
        ScreenHandOver::give(*changer, MailSettingHandOver{.mailAddress = mailAddress(),
                                                           .addressDispFlg = addressDispFlg_});
}

// The overlay goes up first, so each way out has to end it: the alerts take it down, the length
// check and a failed request turn it into an error, and a success dismisses it. A new early return
// needs the same care.
void SettingMailCheckViewController::tapComplete(const std::shared_ptr<ui::Button>&) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    if (!mailTextField_->hasText()) {
        alertAndDismissOverlay(localizedString("MAIL_USERNAME_INPUT_ALERT"));
        return;
    }
    if (!passwordTextField_->hasText()) {
        alertAndDismissOverlay(localizedString("MAIL_PASSWORD_INPUT_ALERT"));
        return;
    }
    // No member has a name or password that long: refused without asking the service.
    if (foundation::utf16::length(mailTextField_->text()) > kMaximumNameLength ||
        foundation::utf16::length(passwordTextField_->text()) > kMaximumPasswordLength) {
        ui::ProgressOverlay::showErrorWithStatus(ErrorManager::getErrorMessage(kLoginFailedCode));
        return;
    }
    // The answer may arrive after the member has left. A weak reference lets the screen go in the
    // meantime.
    std::weak_ptr<SettingMailCheckViewController> weak = self<SettingMailCheckViewController>();
    MailLinkDataManager(ports()).confirmMailWithUsernmae(
        mailTextField_->text(), passwordTextField_->text(),
        [weak](const Json&) {
            // The next step needs the screen, but the overlay does not belong to it; dismissing
            // outside the condition keeps it from staying up when the screen is gone.
            if (auto screen = weak.lock())
                screen->whenSuccessAuth();
            ui::ProgressOverlay::dismiss();
        },
        showFailureInOverlay);
}

// Chooses the next screen: the refresh path leaves this storyboard, the other performs the segue
// to the changer, whose hand-over prepareForSegue fills in.
void SettingMailCheckViewController::whenSuccessAuth() {
    if (nextRefresh_) {
        transScreenNoTopWithStoryBoardName("SettingStoryboard", "AccountRefresh", true, nullptr);
        return;
    }
    performSegueWithIdentifier("EmailChangeSegue", addressDispFlg_);
}

void SettingMailCheckViewController::tapForgotPassword(const std::shared_ptr<ui::Button>&) {
    ports().log->stamp(UsageEvent::PasswordForgottenTapped, Json());
    // Stored before the transition, so that the next screen can already read where the member came
    // from.
    foundation::UserDefaults::standard().setObject("fromAuth", kPrevScreenTrackerKey);
    transScreenWithStoryBoardName(kStoryboardName, "GatewayPasswordForgotNavi", true, nullptr);
}

// Resigns both fields without asking which one is being edited; for the other one the call has no
// effect.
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

// While one of these views is being touched the others get no touches, so two buttons cannot be
// triggered at the same time.
void SettingMailCheckViewController::initializeButtons() {
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             mailTextField_, passwordTextField_, completeButton_, forgotPasswordButton_})
        view->setExclusiveTouch(true);
}

// Clearing leaves the name field empty, so it takes the font size for the empty state; true lets
// the clearing go ahead.
bool SettingMailCheckViewController::textFieldShouldClear(ui::TextField& textField) {
    if (&textField == mailTextField_.get())
        textField.setFont(graphics::Font::systemFont(kEmptyFontSize));
    return true;
}

// Asked before the edit is applied, so the field still holds the old text and the coming one has
// to be worked out. With "a" in the field, replacing range 0 to 1 by "" gives an empty text and
// the size for the empty state; typing "b" after it gives "ab" and the normal size. The range
// counts UTF-16 units, hence the utf16 helper. The edit itself is not restricted.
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
    // The return key closes the keyboard; it does not submit the form.
    textField.resignFirstResponder();
    return true;
}

bool SettingMailCheckViewController::textFieldShouldBeginEditing(ui::TextField& textField) {
    // Up for the keys, where they cover the screen (a desktop's do not).
    if (&textField == passwordTextField_.get() && !lifted_ &&
        ui::Keyboard::shared().coversScreen()) {
        // Remembers the lift, so that a repeated call does not move the view a second time: two
        // lifts and one lowering would leave it kLift too high.
        lifted_ = true;
        moveView(-kLift);
    }
    return true;
}

void SettingMailCheckViewController::textFieldDidEndEditing(ui::TextField& textField) {
    // Tests the flag and not the keyboard, so the lowering matches a lift that really took place
    // even if the keyboard has changed since. The name field does not lift the view and is
    // therefore left out.
    if (&textField == passwordTextField_.get() && lifted_) {
        lifted_ = false;
        moveView(kLift);
    }
}
