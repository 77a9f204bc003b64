/*
 * Takes a new e-mail address and has the service register it. viewDidLoad sets the texts first and
 * then stacks the field and the buttons under the fitted comment. tapCompleteButton raises the
 * overlay, corrects and checks the address, and passes on to sendConfirmMail, where one of four
 * callbacks ends the request. On success, two entries in the user defaults tell the confirmation
 * screen where the member came from, and a segue opens it.
 */
#include "app/account/SettingMailRegisterViewController.h"

#include "app/service/LRVAccountManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using foundation::localizedString;

}  // namespace

SettingMailRegisterViewController::SettingMailRegisterViewController(AccountPorts ports)
    : SettingMailBaseViewController(std::move(ports)) {}

SettingMailRegisterViewController::~SettingMailRegisterViewController() = default;

void SettingMailRegisterViewController::loadView() {
    auto root = makeMailRootView();
    commentLabel_ = makeCommentLabel({20, 80, 280, 40}, 11);
    mailTextField_ = std::make_shared<ui::TextField>(ui::Rect{20, 128, 280, 40});
    mailTextField_->setAccessibilityLabel(std::string("E-mail address"));
    mailTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    completeButton_ = makeActionButton({20, 188, 280, 44});
    completeButton_->addTarget(this, &SettingMailRegisterViewController::tapCompleteButton,
                               ui::ControlEventTouchUpInside);
    privacyPolicyBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    privacyPolicyBtn_->setFrame({20, 244, 280, 30});
    privacyPolicyBtn_->addTarget(this, &SettingMailRegisterViewController::tapPrivacyPolicy,
                                 ui::ControlEventTouchUpInside);
    // The list type is spelled out because the label, the field and the buttons have different
    // pointer types, which are all turned into pointers to ui::View.
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             commentLabel_, mailTextField_, completeButton_, privacyPolicyBtn_})
        root->addSubview(view);
}

void SettingMailRegisterViewController::viewDidLoad() {
    SettingMailBaseViewController::viewDidLoad();
    // The texts have to be set before the comment is fitted below, since its height decides where
    // everything under it goes.
    localized();
    initializeButtons();
    mailTextField_->setDelegate(self<SettingMailRegisterViewController>());
    styleTextField(*mailTextField_);
    mailTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
    commentLabel_->sizeToFit();
    // The field and the buttons follow the comment, however long its text.
    double y = commentLabel_->frame().maxY() + 12;
    for (const std::shared_ptr<ui::View>& below : std::initializer_list<std::shared_ptr<ui::View>>{
             mailTextField_, completeButton_, privacyPolicyBtn_}) {
        // Each view keeps its x and size and only moves vertically. With a comment ending at 110,
        // y starts at 122: the field takes 122 to 162, the complete button follows after a gap of
        // 20 at 182 to 226, and the privacy button after a gap of 12 at 238.
        ui::Rect frame = below->frame();
        below->setFrame({frame.x(), y, frame.width(), frame.height()});
        y += frame.height() + (below == mailTextField_ ? 20 : 12);
    }
    privacyPolicyBtn_->setTitleColor(commentColor(), ui::ControlStateNormal);
    privacyPolicyBtn_->titleLabel()->setFont(graphics::Font::boldSystemFont(12));
    // Only the French locale gets this smaller title; elsewhere the button keeps the font it was
    // made with.
    if (isLocaleFR())
        completeButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(9));
}

void SettingMailRegisterViewController::viewWillAppear(bool animated) {
    // The title and the navigation flag are set ahead of the base class's viewWillAppear, so they
    // are already in place when it runs.
    setTitle(localizedString("MAIL_REGISTER_TITLE"));
    setTransNavi(true);
    SettingMailBaseViewController::viewWillAppear(animated);
    ports().log->stamp(UsageEvent::MailAddShown, Json());
}

// The tap is logged before the check, so refused addresses count too. Unlike the
// forgotten-password screen, this one passes the field through correctAtSigns before the address
// is checked; a refused address ends here without a request.
void SettingMailRegisterViewController::tapCompleteButton(const std::shared_ptr<ui::Button>&) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    ports().log->stamp(UsageEvent::MailAddSendTapped, Json());
    std::string address = correctAtSigns(*mailTextField_);
    if (!acceptsAddress(address))
        return;
    sendConfirmMail();
}

// Closes the keyboard and sends the address found in the field. Expects tapCompleteButton to have
// shown the overlay and accepted the address; it checks nothing itself.
void SettingMailRegisterViewController::sendConfirmMail() {
    mailTextField_->resignFirstResponder();
    std::weak_ptr<SettingMailRegisterViewController> weak =
        self<SettingMailRegisterViewController>();
    LRVAccountManager::registerSNSEmailAddress(
        mailTextField_->text(),
        [weak] {
            auto& defaults = foundation::UserDefaults::standard();
            // Both entries are written before the segue, so the confirmation screen finds them
            // when it opens. They are stored even if this screen is already gone; only the segue
            // needs it.
            defaults.setObject("fromRegisterMail", kPrevScreenTrackerKey);
            // This confirmation is the registration's, not the model change's: the
            // confirmation screen returns to the account settings.
            defaults.setBool(false, kFromModelChangeKey);
            if (auto screen = weak.lock())
                screen->performSegueWithIdentifier("SendConfirmMailSegue", screen);
            ui::ProgressOverlay::dismiss();
        },
        [] { alertAndDismissOverlay(localizedString("MAIL_SEND_REGISTER_CONFIRM_MAIL_ERROR")); },
        [weak] {
            // The overlay is dismissed before the alert is shown, and also when the screen no
            // longer exists, so it cannot stay up without an owner.
            ui::ProgressOverlay::dismiss();
            if (auto screen = weak.lock())
                screen->showAlertWithMessage(
                    localizedString("MAIL_REGISTER_MAIL_ADDRESS_ALERT_MSG"));
        },
        [](const foundation::Error& error) {
            // Here the overlay itself shows the error's own description, so this callback needs no
            // screen.
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
}

void SettingMailRegisterViewController::tapPrivacyPolicy(const std::shared_ptr<ui::Button>&) {
    transScreenWithStoryBoardName("SettingStoryboard", "GatewayPrivacyPolicyNavi", false, nullptr);
}

void SettingMailRegisterViewController::tapHideKeyboardBtn() {
    mailTextField_->resignFirstResponder();
}

// The return key closes the keyboard and does not start the registration.
bool SettingMailRegisterViewController::textFieldShouldReturn(ui::TextField&) {
    tapHideKeyboardBtn();
    return true;
}

void SettingMailRegisterViewController::localized() {
    commentLabel_->setText(localizedString("MAIL_REGISTER_COMMENT"));
    mailTextField_->setPlaceholder(localizedString("MAIL_ADDRESS_PLACEHOLDER"));
    privacyPolicyBtn_->setTitle(localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_TERMOFUSE_POLICY"),
                                ui::ControlStateNormal);
    completeButton_->setTitle(localizedString("MAIL_REGISTER_COMPLETE_BUTTON"),
                              ui::ControlStateNormal);
}

// Keeps two of these controls from being pressed together, so that one touch cannot send the
// address while another opens the privacy policy.
void SettingMailRegisterViewController::initializeButtons() {
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             mailTextField_, completeButton_, privacyPolicyBtn_})
        view->setExclusiveTouch(true);
}
