/*
 * Takes an e-mail address and asks for the password mail to be sent to it. viewDidLoad fills the
 * field with the address known to the screen at the identification's place on the stack, if there
 * is one. tapSendBtn checks the typed address and hands it to MailLinkDataManager; the answer
 * leads to an error alert, or to a success alert whose button pops this screen. A stored entry
 * naming the previous screen decides whether taps on send and cancel are logged.
 */
#include "app/account/SettingMailPasswordForgetViewController.h"

#include "app/account/MailLinkDataManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using foundation::localizedString;

}  // namespace

SettingMailPasswordForgetViewController::SettingMailPasswordForgetViewController(AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

SettingMailPasswordForgetViewController::~SettingMailPasswordForgetViewController() = default;

void SettingMailPasswordForgetViewController::loadView() {
    auto root = makeMailRootView();
    descriptionLabel1_ = makeCommentLabel({20, 80, 280, 84}, 15);
    descriptionLabel1_->setTextAlignment(graphics::TextAlignment::Center);
    mailAddresssTF_ = std::make_shared<ui::TextField>(ui::Rect{20, 172, 280, 40});
    mailAddresssTF_->setAccessibilityLabel(std::string("E-mail address"));
    mailAddresssTF_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    sendBtn_ = makeActionButton({20, 228, 280, 44});
    sendBtn_->addTarget(this, &SettingMailPasswordForgetViewController::tapSendBtn,
                        ui::ControlEventTouchUpInside);
    cancelBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cancelBtn_->setFrame({20, 280, 280, 36});
    cancelBtn_->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    cancelBtn_->addTarget(this, &SettingMailPasswordForgetViewController::tapCancelBtn,
                          ui::ControlEventTouchUpInside);
    descriptionLabel2_ = makeCommentLabel({20, 332, 280, 40}, 15);
    descriptionLabel2_->setTextAlignment(graphics::TextAlignment::Center);
    // The views have different types, so the list type is spelled out to turn each pointer into
    // one to ui::View.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             descriptionLabel1_, mailAddresssTF_, sendBtn_, cancelBtn_, descriptionLabel2_})
        root->addSubview(view);
}

void SettingMailPasswordForgetViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    initializeButtons();
    prefillFromIdentification();
    setTitle(localizedString("MAIL_FORGET_PASSWORD_TITLE"));
    styleTextField(*mailAddresssTF_);
    localizeForgottenPasswordPage(*mailAddresssTF_, *descriptionLabel1_, *descriptionLabel2_,
                                  *sendBtn_, *cancelBtn_);
    mailAddresssTF_->setDelegate(self<SettingMailPasswordForgetViewController>());
    cancelBtn_->setTitleColor(commentColor(), ui::ControlStateNormal);
    // The second description keeps its height on the screen and is centred across it.
    double centreY = descriptionLabel2_->center().y;
    // The text decides the size, so this has to follow the localizing call. Fitting leaves the
    // origin where it was and moves the centre, which is why the centre is set again: made at 332
    // with a height of 40, the label is centred at 352, and fitted to 20 it reaches from 342 to
    // 362.
    descriptionLabel2_->sizeToFit();
    descriptionLabel2_->setCenter({view()->bounds().width() / 2, centreY});
}

// Offers the address already held by the screen at kIdentificationIndex. The index is 4, so the
// stack needs at least five screens; with four or fewer the field stays as it is. The same happens
// without a navigation controller, when the screen there is not a mail screen, or when it holds no
// address.
void SettingMailPasswordForgetViewController::prefillFromIdentification() {
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    if (stack.size() <= kIdentificationIndex)
        return;
    auto mailScreen =
        std::dynamic_pointer_cast<SettingMailBaseViewController>(stack[kIdentificationIndex]);
    if (!mailScreen || !mailScreen->mailAddress())
        return;
    // The address goes both into this screen's own state and into the field; tapSendBtn reads only
    // the field.
    setMailAddress(mailScreen->mailAddress());
    mailAddresssTF_->setText(*mailScreen->mailAddress());
}

// True only while the stored entry is exactly "fromAuth". A missing entry compares unequal, and so
// does "fromRegisterMail", which the registration screen stores under the same key.
bool SettingMailPasswordForgetViewController::cameFromIdentification() const {
    return foundation::UserDefaults::standard().stringForKey(kPrevScreenTrackerKey) ==
           std::optional<std::string>("fromAuth");
}

// The overlay goes up first, and the tap is logged before the address is checked, so a tap with a
// refused address counts too. A refused address ends the method before anything is sent.
void SettingMailPasswordForgetViewController::tapSendBtn(const std::shared_ptr<ui::Button>&) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    if (cameFromIdentification())
        ports().log->stamp(UsageEvent::PasswordResendTapped, Json());
    // Sent as typed: a full-width "＠" is refused here, not corrected.
    std::string address = mailAddresssTF_->text();
    if (!acceptsAddress(address))
        return;
    // The answer can arrive after the member has left, so the callbacks hold the screen weakly and
    // do not prolong its life.
    std::weak_ptr<SettingMailPasswordForgetViewController> weak =
        self<SettingMailPasswordForgetViewController>();
    MailLinkDataManager::setupPasswordWithEmailAddress(
        address,
        [weak](const Json& answer) {
            // A false result means that no mail was sent: the member gets the error alert and
            // stays on this screen with the typed address, ready for another try.
            if (!foundation::json::boolFromValue(foundation::json::get(answer, "result"))) {
                alertAndDismissOverlay(localizedString("MAIL_SEND_CONFIRM_MAIL_ERROR"));
                return;
            }
            // The overlay stays up until the member has read that the mail is on its way.
            auto alert = KVTCustomAlertView::alertViewWithTitle(
                std::nullopt, localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_SUCCESS"));
            alert->addCancelButtonWithTitle(
                localizedString("ALERT_BUTTON_OK"), [weak](KVTCustomAlertView&) {
                    // The pop needs the screen and its navigation controller, but the overlay is
                    // dismissed in either case; otherwise it would go on blocking the app after
                    // the screen is gone.
                    if (auto screen = weak.lock()) {
                        if (auto navigation = screen->navigationController())
                            navigation->popViewControllerAnimated(true);
                    }
                    ui::ProgressOverlay::dismiss();
                });
            alert->showWithMaskType(1);
        },
        showFailureInOverlay);
}

// Goes back one screen without sending anything. The cancellation is logged only for a member who
// came from the identification.
void SettingMailPasswordForgetViewController::tapCancelBtn(const std::shared_ptr<ui::Button>&) {
    if (cameFromIdentification())
        ports().log->stamp(UsageEvent::PasswordForgottenCancelled, Json());
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void SettingMailPasswordForgetViewController::tapHIdeKeyboardBtn() {
    mailAddresssTF_->resignFirstResponder();
}

// The return key only closes the keyboard; sending takes a tap on the button.
bool SettingMailPasswordForgetViewController::textFieldShouldReturn(ui::TextField&) {
    tapHIdeKeyboardBtn();
    return true;
}

// Exclusive touch keeps two of these controls from being pressed at the same time, such as send
// together with cancel.
void SettingMailPasswordForgetViewController::initializeButtons() {
    for (const std::shared_ptr<ui::View>& view :
         std::initializer_list<std::shared_ptr<ui::View>>{mailAddresssTF_, sendBtn_, cancelBtn_})
        view->setExclusiveTouch(true);
}
