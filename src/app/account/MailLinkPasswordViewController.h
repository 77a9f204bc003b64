#pragma once

#include <memory>
#include <string>

#include "app/account/MailLinkHandOver.h"
#include "app/account/SettingMailBaseViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

// Where a confirmation or password-reset mail's link leads: the member types the password in
// the program, which sends it with the mail's token. The link alone sets nothing, since anyone
// on the computer may read the addresses a mail reader hands on. Shown over the window in a
// navigation controller of its own; it dismisses itself when the password is set, when the
// link no longer works, or on its close button.
class MailLinkPasswordViewController : public SettingMailBaseViewController,
                                       public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "MailLinkPassword";

    explicit MailLinkPasswordViewController(AccountPorts ports);
    ~MailLinkPasswordViewController() override;
    void receive(const MailLinkHandOver& handOver);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Checks the two fields and sends the password.
    void tapComplete();

    // Leaves without setting anything (the bar's ✕, and the OK of a said outcome).
    void close();

    bool textFieldShouldReturn(ui::TextField& textField) override;

    const MailLinkHandOver& handOver() const { return handOver_; }
    std::shared_ptr<ui::Label> commentLabel() const { return commentLabel_; }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_; }
    std::shared_ptr<ui::TextField> repeatTextField() const { return repeatTextField_; }
    std::shared_ptr<ui::Button> completeButton() const { return completeButton_; }

  private:
    void localized();
    // The alert with `message` whose OK closes the screen.
    void finishWithMessage(const std::string& message);

    MailLinkHandOver handOver_;
    std::shared_ptr<ui::View> formView_;
    std::shared_ptr<ui::Label> commentLabel_;
    std::shared_ptr<ui::Label> passwordTitleLabel_;
    std::shared_ptr<ui::TextField> passwordTextField_;
    std::shared_ptr<ui::TextField> repeatTextField_;
    std::shared_ptr<ui::Label> rulesLabel_;
    std::shared_ptr<ui::Button> completeButton_;
};
