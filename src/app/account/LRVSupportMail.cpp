/*
 * Builds the support mail's body, picks a composer for it and acts on how that composer ended. The
 * caller presents with delegates of its own; when one of them is called back, it turns the
 * platform's result into an Outcome with outcomeOf and hands that to finish. The two result types
 * share one Outcome, so finish need not know which composer was used. Nothing is kept between the
 * calls.
 */
#include "app/account/LRVSupportMail.h"

#include "app/account/AccountPorts.h"
#include "app/account/LRVInquiryDetailsViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"

std::string LRVSupportMail::bodyAbout(const AccountPorts& ports) {
    return ports.device->mailBody() + foundation::format(" %@", ports.profile->recoveryInfo());
}

LRVSupportMail::Outcome LRVSupportMail::outcomeOf(ui::MailComposeResult result) {
    switch (result) {
        case ui::MailComposeResult::Sent:
            return Outcome::Sent;
        case ui::MailComposeResult::Failed:
            return Outcome::Failed;
        // Whatever is neither sent nor failed, such as a cancelled mail, counts as Closed and so
        // ends without an alert.
        default:
            return Outcome::Closed;
    }
}

LRVSupportMail::Outcome LRVSupportMail::outcomeOf(ui::MessageComposeResult result) {
    switch (result) {
        case ui::MessageComposeResult::Sent:
            return Outcome::Sent;
        case ui::MessageComposeResult::Failed:
            return Outcome::Failed;
        default:
            return Outcome::Closed;
    }
}

bool LRVSupportMail::present(
    ui::ViewController& from,
    const std::shared_ptr<ui::MailComposeViewControllerDelegate>& mailDelegate,
    const std::shared_ptr<ui::MessageComposeViewControllerDelegate>& messageDelegate,
    const std::optional<std::string>& subject, const std::string& body) {
    const std::string address = LRVInquiryDetailsViewController::supportMailAddress();
    // Mail is tried first, so a device that can do both gets the mail composer and the text
    // message is only the fallback.
    if (ui::MailComposeViewController::canSendMail()) {
        auto composer = std::make_shared<ui::MailComposeViewController>();
        composer->setMailComposeDelegate(mailDelegate);
        composer->setToRecipients({address});
        // Without a subject the composer's own is left untouched rather than set to an empty text.
        if (subject)
            composer->setSubject(*subject);
        // The false marks the body as plain text, so characters such as "<" in it are not read as
        // HTML.
        composer->setMessageBody(body, false);
        from.presentViewController(composer, true);
        return true;
    }
    if (ui::MessageComposeViewController::canSendText()) {
        auto composer = std::make_shared<ui::MessageComposeViewController>();
        composer->setMessageComposeDelegate(messageDelegate);
        composer->setRecipients({address});
        composer->setBody(body);
        from.presentViewController(composer, true);
        return true;
    }
    return false;
}

void LRVSupportMail::finish(ui::ViewController& composer, Outcome outcome,
                            std::function<void()> afterSent) {
    switch (outcome) {
        case Outcome::Sent:
            // The composer only hands the message on; without a word the user cannot tell
            // a sent message from a closed one.
            composer.dismissViewControllerAnimated(true, [afterSent = std::move(afterSent)] {
                // An empty function is allowed and skipped, because calling an empty std::function
                // throws. This runs in the completion of the dismissal, so afterSent can already
                // change the screen below, and the alert comes up after it rather than over a
                // composer that is going away.
                if (afterSent)
                    afterSent();
                auto alert = KVTCustomAlertView::alertViewWithTitle(
                    std::nullopt, foundation::localizedString("ALERT_BODY_MAIL_SENT"));
                alert->addCancelButtonWithTitle("OK", nullptr);
                alert->showWithMaskType(1);
            });
            break;
        // There is no dismissal here, so the text the user wrote is not lost, and afterSent is
        // dropped without running.
        case Outcome::Failed: {
            auto alert = KVTCustomAlertView::alertViewWithTitle(
                foundation::localizedString("ALERT_TITLE_MAIL_FAILED"),
                foundation::localizedString("ALERT_BODY_MAIL_FAILED"));
            alert->addCancelButtonWithTitle("OK", nullptr);
            alert->showWithMaskType(1);
            break;
        }
        case Outcome::Closed:
            // Closing was the user's own choice, so afterSent is dropped here too.
            composer.dismissViewControllerAnimated(true);
            break;
    }
}
