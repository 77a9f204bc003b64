#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/account/LRVSupportMail.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/MessageComposeViewControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The recovery's mail step: a prepared message to the support team carrying what
// identifies the account, so the service can restore it. A sent message leads back to the
// entry screen; the step changes nothing on the device and may be repeated.
class LRVAccountRecoveryMailViewController : public ui::ViewController,
                                             public ui::MailComposeViewControllerDelegate,
                                             public ui::MessageComposeViewControllerDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "AccountRecoveryMail";

    // The message's body: the request and the account's identifying data.
    static std::string recoveryMailBody();

    void viewDidLoad() override;

    // A mail composer, else a text-message composer, else the "cannot mail" alert.
    void tapMailButton(const std::shared_ptr<ui::Button>& sender);

    void mailComposeController(ui::MailComposeViewController& controller,
                               ui::MailComposeResult didFinishWithResult,
                               const std::optional<foundation::Error>& error) override;
    void messageComposeViewController(ui::MessageComposeViewController& controller,
                                      ui::MessageComposeResult didFinishWithResult) override;

    std::shared_ptr<ui::Button> mailButton() const { return mailButton_.lock(); }
    std::shared_ptr<ui::Label> informationLabel() const { return informationLabel_.lock(); }

  private:
    void composerFinished(ui::ViewController& composer, LRVSupportMail::Outcome outcome);

    std::weak_ptr<ui::Button> mailButton_;
    std::weak_ptr<ui::Label> informationLabel_;
};
