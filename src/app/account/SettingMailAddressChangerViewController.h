/*
 * Declares one controller that serves two forms, an address field and a pair of password fields,
 * each form in a container view of its own. The identification screen opens it through a segue and
 * hands over the current address together with the flag that tells the forms apart. That flag
 * starts in the menu of SettingMailChangerViewController, travels through the identification
 * unchanged, and arrives here by receive.
 */
#pragma once

#include <memory>

#include "app/account/MailSettingHandOver.h"
#include "app/account/SettingMailBaseViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
// Forward declarations are enough, since this header names these types only inside shared_ptr.
class Button;
class Label;
class View;
}  // namespace ui

// After the identification: a new address (the service mails a confirmation to it), or a
// new password typed twice.
class SettingMailAddressChangerViewController : public SettingMailBaseViewController,
                                                public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingMailAddressChanger";
    // The menu's place on the settings stack, where the back button returns.
    static constexpr std::size_t kMenuIndex = 3;
    static constexpr double kLift = 40;

    explicit SettingMailAddressChangerViewController(AccountPorts ports);
    ~SettingMailAddressChangerViewController() override;
    // Called through ScreenHandOver, which registerStoryboard tells about this method; the
    // identification screen gives the hand-over while its segue is being prepared.
    void receive(const MailSettingHandOver& handOver);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void tapComplete(const std::shared_ptr<ui::Button>& sender);
    void doPasswordChange();
    void tapBackBtn();
    void tapHideKeyboardBtn();

    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    bool addressDispFlg() const { return addressDispFlg_; }
    void setAddressDispFlg(bool on) { addressDispFlg_ = on; }

    std::shared_ptr<ui::View> addressView() const { return addressView_; }
    std::shared_ptr<ui::View> passwordView() const { return passwordView_; }
    std::shared_ptr<ui::TextField> mailTextField() const { return mailTextField_; }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_; }
    std::shared_ptr<ui::TextField> repeatTextField() const { return repeatTextField_; }
    std::shared_ptr<ui::Label> nicknameLabel() const { return nicknameLabel_; }
    std::shared_ptr<ui::Label> mailAddressLabel() const { return mailAddressLabel_; }
    std::shared_ptr<ui::Button> completeButton() const { return completeButton_; }

  private:
    void localized();
    void changeAddress();
    void checkPassword();

    // True when a row of the menu's mail table was tapped, false for the password table; false
    // also stands until a hand-over or the setter says otherwise.
    bool addressDispFlg_ = false;
    bool lifted_ = false;
    std::shared_ptr<ui::View> addressView_;
    std::shared_ptr<ui::Label> addressTitleLabel_;
    std::shared_ptr<ui::TextField> mailTextField_;
    std::shared_ptr<ui::View> passwordView_;
    std::shared_ptr<ui::Label> nicknameTitleLabel_;
    std::shared_ptr<ui::Label> nicknameLabel_;
    std::shared_ptr<ui::Label> mailAddressTitleLabel_;
    std::shared_ptr<ui::Label> mailAddressLabel_;
    std::shared_ptr<ui::Label> passwordTitleLabel_;
    std::shared_ptr<ui::TextField> passwordTextField_;
    std::shared_ptr<ui::TextField> repeatTextField_;
    std::shared_ptr<ui::Label> descriptionPassword1_;
    std::shared_ptr<ui::Button> completeButton_;
};
