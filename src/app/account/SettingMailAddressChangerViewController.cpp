/*
 * Runs one of two forms on the same screen, picked by addressDispFlg_: a new mail address or a new
 * password. The flag and the current address come in through receive(), which has to run before
 * the view loads, because viewDidLoad hides the other form and places the button by it.
 * tapComplete then leads to changeAddress, which requests a confirmation mail, or to
 * checkPassword, which has the member confirm before doPasswordChange sends anything. Success on
 * either path moves on by a segue, unless the screen has gone by then.
 */
#include "app/account/SettingMailAddressChangerViewController.h"

#include "app/account/MailLinkDataManager.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using foundation::localizedString;

std::shared_ptr<ui::TextField> changerField(const ui::Rect& frame, const char* accessibilityLabel) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setAccessibilityLabel(std::string(accessibilityLabel));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    return field;
}

}  // namespace

SettingMailAddressChangerViewController::SettingMailAddressChangerViewController(AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

SettingMailAddressChangerViewController::~SettingMailAddressChangerViewController() = default;

// The layout and the button title are worked out once, in viewDidLoad, so a hand-over after that
// would change what tapComplete does without changing the form shown.
void SettingMailAddressChangerViewController::receive(const MailSettingHandOver& handOver) {
    setMailAddress(handOver.mailAddress);
    setAddressDispFlg(handOver.addressDispFlg);
}

// Both forms are built whichever is asked for, and both start at y 64, one over the other, until
// viewDidLoad hides one. The hidden form's fields therefore exist too, and loops over all three
// fields need no null checks.
void SettingMailAddressChangerViewController::loadView() {
    auto root = makeMailRootView();
    addressView_ = std::make_shared<ui::View>(ui::Rect{0, 64, 320, 120});
    addressTitleLabel_ = makeCommentLabel({20, 16, 280, 20}, 15);
    mailTextField_ = changerField({20, 42, 280, 40}, "New e-mail address");
    addressView_->addSubview(addressTitleLabel_);
    addressView_->addSubview(mailTextField_);

    passwordView_ = std::make_shared<ui::View>(ui::Rect{0, 64, 320, 300});
    nicknameTitleLabel_ = makeCommentLabel({20, 14, 110, 18}, 12);
    nicknameLabel_ = makeCommentLabel({130, 14, 170, 18}, 12);
    mailAddressTitleLabel_ = makeCommentLabel({20, 36, 110, 18}, 12);
    mailAddressLabel_ = makeCommentLabel({130, 36, 170, 18}, 12);
    passwordTitleLabel_ = makeCommentLabel({20, 66, 280, 20}, 15);
    passwordTextField_ = changerField({20, 92, 280, 40}, "New password");
    repeatTextField_ = changerField({20, 140, 280, 40}, "New password again");
    for (const auto& secret : {passwordTextField_, repeatTextField_})
        secret->setSecureTextEntry(true);
    descriptionPassword1_ = makeCommentLabel({20, 188, 280, 32}, 12);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             nicknameTitleLabel_, nicknameLabel_, mailAddressTitleLabel_, mailAddressLabel_,
             passwordTitleLabel_, passwordTextField_, repeatTextField_, descriptionPassword1_})
        passwordView_->addSubview(view);

    completeButton_ = makeActionButton({20, 384, 280, 44});
    completeButton_->addTarget(this, &SettingMailAddressChangerViewController::tapComplete,
                               ui::ControlEventTouchUpInside);
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             addressView_, passwordView_, completeButton_})
        root->addSubview(view);
}

void SettingMailAddressChangerViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    // Texts come first, since the sizeToFit calls further down measure them.
    localized();
    for (const auto& field : {mailTextField_, passwordTextField_, repeatTextField_}) {
        field->setExclusiveTouch(true);
        field->setDelegate(self<SettingMailAddressChangerViewController>());
        styleTextField(*field);
    }
    for (const auto& container : {addressView_, passwordView_})
        container->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    passwordTitleLabel_->sizeToFit();
    descriptionPassword1_->sizeToFit();
    ui::Rect button = completeButton_->frame();
    // The button is first laid out for the taller password form, which ends at 64 + 300 = 364,
    // with the button at 384. The address form ends at 64 + 120 = 184, so there the button moves
    // up by 190 to 194, 10 below it.
    if (addressDispFlg_) {
        passwordView_->setHidden(true);
        mailTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
        completeButton_->setFrame({button.x(), button.y() - 190, button.width(), button.height()});
    } else {
        addressView_->setHidden(true);
        if (isLocaleFR())
            completeButton_->setFrame(
                {button.x(), button.y() + 20, button.width(), button.height()});
    }
}

void SettingMailAddressChangerViewController::viewWillAppear(bool animated) {
    setTitle(localizedString(addressDispFlg_ ? "MAIL_ADDRESS_CHANGER_TITLE"
                                             : "MAIL_PASSWORD_CHANGER_TITLE"));
    ports().log->stamp(addressDispFlg_ ? UsageEvent::MailEditShown : UsageEvent::PasswordEditShown,
                       Json());
    setTransNavi(true);
    SettingMailBaseViewController::viewWillAppear(animated);
    std::weak_ptr<SettingMailAddressChangerViewController> weak =
        self<SettingMailAddressChangerViewController>();
    setCloseButton([weak] {
        if (auto screen = weak.lock())
            screen->tapBackBtn();
    });
}

void SettingMailAddressChangerViewController::localized() {
    addressTitleLabel_->setText(localizedString("MAIL_ADDRESS_CHANGER_ADDRESS_LABEL"));
    mailTextField_->setPlaceholder(localizedString("MAIL_ADDRESS_CHANGER_MAIL_PLACEHOLDER"));
    nicknameTitleLabel_->setText(
        foundation::format("%@ : ", localizedString("MAIL_ADDRESS_CHANGE_NICKNAME_LABEL_PART")));
    mailAddressTitleLabel_->setText(
        foundation::format("%@ : ", localizedString("MAIL_ADDRESS_CHANGE_MAIL_LABEL_PART")));
    passwordTitleLabel_->setText(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_LABEL"));
    passwordTextField_->setPlaceholder(
        localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"));
    repeatTextField_->setPlaceholder(localizedString("MAIL_ADDRESS_CHANGER_REPEAT_PLACEHOLDER"));
    descriptionPassword1_->setText(
        localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_DESCRIPTION1"));
    nicknameLabel_->setText(ports().profile->displayName());
    mailAddressLabel_->setText(mailAddress());
    completeButton_->setTitle(
        localizedString(addressDispFlg_ ? "MAIL_ADDRESS_CHANGER_SENDMAIL_BUTTON"
                                        : "MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON"),
        ui::ControlStateNormal);
}

void SettingMailAddressChangerViewController::tapComplete(const std::shared_ptr<ui::Button>&) {
    if (addressDispFlg_)
        changeAddress();
    else
        checkPassword();
}

// Requests a confirmation mail and leaves mailAddress() as it was handed over. The overlay goes up
// before the checks, so a path that stops early has to take it down again, as the alert for an
// unchanged address does.
void SettingMailAddressChangerViewController::changeAddress() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    mailTextField_->resignFirstResponder();
    ports().log->stamp(UsageEvent::MailEditSendTapped, Json());
    std::string address = correctAtSigns(*mailTextField_);
    if (!acceptsAddress(address))
        return;
    // An exact comparison, so an address that differs only in letter case still goes to the
    // service. With no current address handed over, the test is skipped.
    if (mailAddress() && address == *mailAddress()) {
        alertAndDismissOverlay(localizedString("ERROR_MESSAGE_061"));
        return;
    }
    std::weak_ptr<SettingMailAddressChangerViewController> weak =
        self<SettingMailAddressChangerViewController>();
    MailLinkDataManager(ports()).sendEditEmail(
        address,
        [weak](const Json& answer) {
            // The request can succeed and still carry a refusal in "result", so the answer is read
            // before anything is stored or opened.
            if (!foundation::json::boolFromValue(foundation::json::get(answer, "result"))) {
                alertAndDismissOverlay(
                    localizedString("MAIL_SEND_EDIT_ADDRESS_CONFIRM_MAIL_ERROR"));
                return;
            }
            // Both defaults are written ahead of the segue, so the screen it opens finds them in
            // place.
            foundation::UserDefaults::standard().setObject("fromChangeMail", kPrevScreenTrackerKey);
            // This confirmation is the address changer's, not the model change's.
            foundation::UserDefaults::standard().setBool(false, kFromModelChangeKey);
            if (auto screen = weak.lock())
                screen->performSegueWithIdentifier("SendConfirmMailSegue", screen);
            // Outside the test for the screen, so the overlay is taken down even if the screen has
            // gone.
            ui::ProgressOverlay::dismiss();
        },
        [](const foundation::Error& error) {
            long code = ErrorManager::getErrorCode(error);
            std::string message = ErrorManager::getErrorMessage(code);
            if (code == 49)
                alertAndDismissOverlay(message);
            else
                ui::ProgressOverlay::showErrorWithStatus(message);
        });
}

// Stops at the first check that fails, so one tap gives one message; the two fields are compared
// last, once the password is acceptable by itself. Nothing is sent from here: when all checks
// pass, an alert asks for confirmation and its button calls doPasswordChange.
void SettingMailAddressChangerViewController::checkPassword() {
    ports().log->stamp(UsageEvent::PasswordEditTapped, Json());
    std::string password = passwordTextField_->text();
    int code = validatePasswordWhenRegister(password);
    // Tested ahead of the code, so that an empty field gets the message asking for input and not
    // one about length or characters.
    if (password.empty()) {
        alertAndDismissOverlay(localizedString("MAIL_PASSWORD_INPUT_ALERT"));
        return;
    }
    if (code == kPasswordBadLength) {
        alertAndDismissOverlay(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_PLACEHOLDER"));
        return;
    }
    if (code != kPasswordValid) {
        alertAndDismissOverlay(localizedString("MAIL_PASSWORD_ALERT"));
        return;
    }
    if (repeatTextField_->text() != password) {
        alertAndDismissOverlay(localizedString("MAIL_PASSWORD_CONFIRM_ALERT"));
        return;
    }
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, localizedString("MAIL_ADDRESS_CHANGE_PASSWORD_CHANGE_CONFIRM_MSG"));
    alert->addCancelButtonWithTitle(localizedString("ALERT_BUTTON_CANCEL"), nullptr);
    std::weak_ptr<SettingMailAddressChangerViewController> weak =
        self<SettingMailAddressChangerViewController>();
    alert->addButtonWithTitle(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON"),
                              [weak](KVTCustomAlertView&) {
                                  if (auto screen = weak.lock())
                                      screen->doPasswordChange();
                              });
    alert->showWithMaskType(1);
}

// Reads the password from the field again and checks nothing itself, so it must be called after
// checkPassword has passed, as the confirmation button does. A missing current address is sent as
// an empty string.
void SettingMailAddressChangerViewController::doPasswordChange() {
    std::weak_ptr<SettingMailAddressChangerViewController> weak =
        self<SettingMailAddressChangerViewController>();
    MailLinkDataManager(ports()).changePassword(
        passwordTextField_->text(), mailAddress().value_or(""),
        [weak](const Json& answer) {
            // A false "result" comes through the success handler too, and must stop here or the
            // completion screen would open for a refused change.
            if (!foundation::json::boolFromValue(foundation::json::get(answer, "result"))) {
                alertAndDismissOverlay(ErrorManager::getErrorMessage(1));
                return;
            }
            if (auto screen = weak.lock())
                screen->performSegueWithIdentifier("CompleteMailPWSegue", screen);
        },
        showFailureInOverlay);
}

// The menu is looked for at a fixed place in the stack. The size test asks for at least kMenuIndex
// + 2 screens, so something lies above the menu to be popped. The first cast accepts a mail
// screen, the second turns down a changer screen, which cannot be the menu.
void SettingMailAddressChangerViewController::tapBackBtn() {
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Back to the menu, past the identification; a stack without the menu there (another
    // way in) just goes back one screen.
    const auto& stack = navigation->viewControllers();
    if (stack.size() > kMenuIndex + 1 && stack[kMenuIndex].get() != this &&
        std::dynamic_pointer_cast<SettingMailBaseViewController>(stack[kMenuIndex]) &&
        !std::dynamic_pointer_cast<SettingMailAddressChangerViewController>(stack[kMenuIndex]))
        navigation->popToViewController(stack[kMenuIndex], true);
    else
        navigation->popViewControllerAnimated(true);
}

// Goes through all three fields, so the caller need not know which one has the focus.
void SettingMailAddressChangerViewController::tapHideKeyboardBtn() {
    for (const auto& field : {mailTextField_, passwordTextField_, repeatTextField_})
        field->resignFirstResponder();
}

bool SettingMailAddressChangerViewController::textFieldShouldReturn(ui::TextField&) {
    tapHideKeyboardBtn();
    return true;
}

// Only the repeat field lifts the view: it is the lowest, from 64 + 140 = 204 down to 244. lifted_
// keeps a second start of editing from raising the view again before it has come down.
bool SettingMailAddressChangerViewController::textFieldShouldBeginEditing(
    ui::TextField& textField) {
    // Up for the keys, where they cover the screen (a desktop's do not).
    if (&textField == repeatTextField_.get() && !lifted_ && ui::Keyboard::shared().coversScreen()) {
        lifted_ = true;
        moveView(-kLift);
    }
    return true;
}

// Lowering depends on lifted_ and not on asking the keyboard again, so a raise is matched by one
// equal move down even if the keyboard's state has changed since.
void SettingMailAddressChangerViewController::textFieldDidEndEditing(ui::TextField& textField) {
    if (&textField == repeatTextField_.get() && lifted_) {
        lifted_ = false;
        moveView(kLift);
    }
}
