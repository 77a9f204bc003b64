/*
 * Declares the screen that requests the password mail and acts as the delegate of its own address
 * field. The view members are filled by loadView, so the accessors return null until the view has
 * been loaded.
 */
#pragma once

#include <memory>

#include "app/account/SettingMailBaseViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The member asks for the mail with the link that sets a new password.
class SettingMailPasswordForgetViewController : public SettingMailBaseViewController,
                                                public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingMailPasswordForget";
    static constexpr const char* kNavigationIdentifier = "GatewayPasswordForgotNavi";
    // Where the identification stands on the settings stack; its address is offered.
    static constexpr std::size_t kIdentificationIndex = 4;

    explicit SettingMailPasswordForgetViewController(AccountPorts ports);
    ~SettingMailPasswordForgetViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void tapSendBtn(const std::shared_ptr<ui::Button>& sender);
    void tapCancelBtn(const std::shared_ptr<ui::Button>& sender);
    // Also called by textFieldShouldReturn, so the button and the return key close the keyboard in
    // the same way.
    void tapHIdeKeyboardBtn();

    bool textFieldShouldReturn(ui::TextField& textField) override;

    std::shared_ptr<ui::TextField> mailAddresssTF() const { return mailAddresssTF_; }
    std::shared_ptr<ui::Label> descriptionLabel1() const { return descriptionLabel1_; }
    std::shared_ptr<ui::Label> descriptionLabel2() const { return descriptionLabel2_; }
    std::shared_ptr<ui::Button> sendBtn() const { return sendBtn_; }
    std::shared_ptr<ui::Button> cancelBtn() const { return cancelBtn_; }

  private:
    void initializeButtons();
    // Writes into the address field, so it may run only after loadView has created it.
    void prefillFromIdentification();
    // Reads the stored entry anew at each call, so the result follows what other screens store.
    bool cameFromIdentification() const;

    // Holds the offered address as well as what the member types; its text at the moment of the
    // tap is what gets sent.
    std::shared_ptr<ui::TextField> mailAddresssTF_;
    std::shared_ptr<ui::Label> descriptionLabel1_;
    std::shared_ptr<ui::Label> descriptionLabel2_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<ui::Button> cancelBtn_;
};
