#include "app/account/LRVAccountRecoveryMailViewController.h"

#include "app/account/LRVAccountRecoveryViewController.h"
#include "app/account/LRVInquiryDetailsViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace {

void showRecoveryAlert(const std::optional<std::string>& title, const std::string& message) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(title, message);
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
}

}  // namespace

std::string LRVAccountRecoveryMailViewController::recoveryMailBody() {
    return foundation::format(
        "%@\n\n\n%@", foundation::localizedString("ACCOUNT_RECOVERY_MAIL_BODY"),
        LRVAccountManager::currentAccount().recoveryMailBodyInfo().value_or(std::string()));
}

void LRVAccountRecoveryMailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    setTitle(foundation::localizedString("ACCOUNT_RECOVERY_SENDMAIL_TITLE"));
    auto label = LRVAccountRecoveryViewController::addInformationLabel(
        *this, foundation::localizedString("ACCOUNT_RECOVERY_SENDMAIL_INFORMATION"));
    informationLabel_ = label;
    std::weak_ptr<LRVAccountRecoveryMailViewController> weak =
        self<LRVAccountRecoveryMailViewController>();
    mailButton_ = LRVAccountRecoveryViewController::addButton(
        *this, foundation::localizedString("ACCOUNT_RECOVERY_SENDMAIL_BUTTON"),
        label->frame().y() + label->frame().height() + 30, [weak] {
            if (auto screen = weak.lock())
                screen->tapMailButton(screen->mailButton());
        });
}

void LRVAccountRecoveryMailViewController::tapMailButton(const std::shared_ptr<ui::Button>&) {
    const std::string address = LRVInquiryDetailsViewController::supportMailAddress();
    if (ui::MailComposeViewController::canSendMail()) {
        auto composer = std::make_shared<ui::MailComposeViewController>();
        composer->setToRecipients({address});
        composer->setMailComposeDelegate(self<LRVAccountRecoveryMailViewController>());
        composer->setSubject(foundation::localizedString("ACCOUNT_RECOVERY_MAIL_SUBJECT"));
        composer->setMessageBody(recoveryMailBody(), false);
        presentViewController(composer, true);
        return;
    }
    if (ui::MessageComposeViewController::canSendText()) {
        auto composer = std::make_shared<ui::MessageComposeViewController>();
        composer->setRecipients({address});
        composer->setMessageComposeDelegate(self<LRVAccountRecoveryMailViewController>());
        composer->setBody(recoveryMailBody());
        presentViewController(composer, true);
        return;
    }
    showRecoveryAlert(std::nullopt, foundation::localizedString("ALERT_BODY_CAN_NOT_MAIL"));
}

void LRVAccountRecoveryMailViewController::composerSent(ui::ViewController& composer) {
    std::weak_ptr<LRVAccountRecoveryMailViewController> weak =
        self<LRVAccountRecoveryMailViewController>();
    composer.dismissViewControllerAnimated(true, [weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

void LRVAccountRecoveryMailViewController::mailComposeController(
    ui::MailComposeViewController& controller, ui::MailComposeResult didFinishWithResult,
    const std::optional<foundation::Error>&) {
    switch (didFinishWithResult) {
        case ui::MailComposeResult::Sent:
            composerSent(controller);
            break;
        case ui::MailComposeResult::Failed:
            // The composer stays: the user may send again or cancel.
            showRecoveryAlert(foundation::localizedString("ALERT_TITLE_MAIL_FAILED"),
                              foundation::localizedString("ALERT_BODY_MAIL_FAILED"));
            break;
        default:
            controller.dismissViewControllerAnimated(true);
            break;
    }
}

void LRVAccountRecoveryMailViewController::messageComposeViewController(
    ui::MessageComposeViewController& controller, ui::MessageComposeResult didFinishWithResult) {
    switch (didFinishWithResult) {
        case ui::MessageComposeResult::Sent:
            composerSent(controller);
            break;
        case ui::MessageComposeResult::Failed:
            showRecoveryAlert(foundation::localizedString("ALERT_TITLE_MAIL_FAILED"),
                              foundation::localizedString("ALERT_BODY_MAIL_FAILED"));
            break;
        default:
            controller.dismissViewControllerAnimated(true);
            break;
    }
}
