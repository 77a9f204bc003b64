/*
 * Declares the screen that registers an address, which is also the delegate of its text field.
 * loadView creates the views and viewDidLoad arranges them, so the accessors return null until the
 * view has been loaded.
 */
#pragma once

#include <memory>

#include "app/account/SettingMailBaseViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// A member without an e-mail address registers one; the service mails a confirmation to
// it and the member is told so.
class SettingMailRegisterViewController : public SettingMailBaseViewController,
                                          public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingMailRegister";

    explicit SettingMailRegisterViewController(AccountPorts ports);
    ~SettingMailRegisterViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void tapCompleteButton(const std::shared_ptr<ui::Button>& sender);
    void tapPrivacyPolicy(const std::shared_ptr<ui::Button>& sender);
    void tapHideKeyboardBtn();

    bool textFieldShouldReturn(ui::TextField& textField) override;

    std::shared_ptr<ui::Label> commentLabel() const { return commentLabel_; }
    std::shared_ptr<ui::TextField> mailTextField() const { return mailTextField_; }
    std::shared_ptr<ui::Button> completeButton() const { return completeButton_; }
    std::shared_ptr<ui::Button> privacyPolicyBtn() const { return privacyPolicyBtn_; }

  private:
    // Has to run before the comment label is fitted, because the layout below it depends on its
    // text.
    void localized();
    void initializeButtons();
    // The second half of tapCompleteButton, reached only with an accepted address.
    void sendConfirmMail();

    std::shared_ptr<ui::Label> commentLabel_;
    // sendConfirmMail reads the address from this field and not from a parameter, so the field
    // must still hold it then.
    std::shared_ptr<ui::TextField> mailTextField_;
    std::shared_ptr<ui::Button> completeButton_;
    std::shared_ptr<ui::Button> privacyPolicyBtn_;
};
