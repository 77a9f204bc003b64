#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/MessageComposeViewControllerDelegate.h"

struct AccountPorts;
namespace ui {
class ViewController;
}

// Mail to the support team: a mail composer when the device can send mail, else a
// text-message composer to the same address, and what a composer's result does.
class LRVSupportMail {
  public:
    enum class Outcome { Sent, Failed, Closed };

    // What every mail to the support team carries: the device's lines, a space and the
    // account's recovery information.
    static std::string bodyAbout(const AccountPorts& ports);

    static Outcome outcomeOf(ui::MailComposeResult result);
    static Outcome outcomeOf(ui::MessageComposeResult result);

    // Presents the composer (the subject goes only into a mail); false, showing nothing,
    // when the device can send neither.
    static bool present(
        ui::ViewController& from,
        const std::shared_ptr<ui::MailComposeViewControllerDelegate>& mailDelegate,
        const std::shared_ptr<ui::MessageComposeViewControllerDelegate>& messageDelegate,
        const std::optional<std::string>& subject, const std::string& body);

    // Sent: the composer is dismissed, then `afterSent` runs and an alert says the
    // message went. Failed: the composer stays
    // under the failure alert, for the user to send again or cancel. Otherwise the
    // composer is dismissed.
    static void finish(ui::ViewController& composer, Outcome outcome,
                       std::function<void()> afterSent);
};
