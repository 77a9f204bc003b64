/*
 * Sends the support team a prepared message with the account's identifying data. A tap hands
 * subject and body to LRVSupportMail, which reports whether it could present a composer. Mail and
 * text-message composers have separate delegate callbacks, but both translate their result into
 * one LRVSupportMail::Outcome and end in composerFinished, which closes the composer and, after a
 * sent message, returns to the previous screen.
 */
#include "app/account/LRVAccountRecoveryMailViewController.h"

#include "app/account/LRVAccountRecoveryViewController.h"
#include "app/account/LRVSupportMail.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

// The localized request text comes first, then two blank lines, then the account data. An account
// without such data adds an empty string, so the message can still be written.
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
    // A weak reference, because the handler lives in a button that the screen's own view holds.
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
    // The screen is passed twice, once as delegate of each kind of composer, since either may be
    // the one presented.
    auto me = self<LRVAccountRecoveryMailViewController>();
    if (LRVSupportMail::present(*this, me, me,
                                foundation::localizedString("ACCOUNT_RECOVERY_MAIL_SUBJECT"),
                                recoveryMailBody()))
        return;
    // Reached when no composer could be presented; the alert just informs, and the button can be
    // tapped again.
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("ALERT_BODY_CAN_NOT_MAIL"));
    alert->addCancelButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
}

void LRVAccountRecoveryMailViewController::composerFinished(ui::ViewController& composer,
                                                            LRVSupportMail::Outcome outcome) {
    std::weak_ptr<LRVAccountRecoveryMailViewController> weak =
        self<LRVAccountRecoveryMailViewController>();
    // A sent message leads back to the entry screen.
    LRVSupportMail::finish(composer, outcome, [weak] {
        // The callback may run after the screen has been released, in which case there is nothing
        // left to pop.
        auto screen = weak.lock();
        if (!screen)
            return;
        // The navigation controller is null when the screen isn't in a navigation stack.
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

void LRVAccountRecoveryMailViewController::mailComposeController(
    ui::MailComposeViewController& controller, ui::MailComposeResult didFinishWithResult,
    const std::optional<foundation::Error>&) {
    // The outcome is taken from the result alone; the error argument is not used.
    composerFinished(controller, LRVSupportMail::outcomeOf(didFinishWithResult));
}

void LRVAccountRecoveryMailViewController::messageComposeViewController(
    ui::MessageComposeViewController& controller, ui::MessageComposeResult didFinishWithResult) {
    composerFinished(controller, LRVSupportMail::outcomeOf(didFinishWithResult));
}
