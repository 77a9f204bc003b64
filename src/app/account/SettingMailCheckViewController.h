#pragma once

#include <memory>

#include "app/account/MailSettingHandOver.h"
#include "app/account/SettingMailBaseViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
class NavigationController;
}  // namespace ui

// The identification in front of changes to the account: the public ID or address and
// the password, checked by the service; then the address or password changer, or the
// account refresh.
class SettingMailCheckViewController : public SettingMailBaseViewController,
                                       public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingMailCheck";
    // The first field's font while it is empty, and while it holds text.
    static constexpr double kEmptyFontSize = 11;
    static constexpr double kFontSize = 14;
    // How far the screen moves up while the password is typed, and how fast.
    static constexpr double kLift = 40;
    // The longest public ID or address, and password, the service can know; longer ones
    // are refused with the service's wrong-login message.
    static constexpr std::size_t kMaximumNameLength = 254;
    static constexpr std::size_t kMaximumPasswordLength = 64;
    static constexpr long kLoginFailedCode = 4;

    // Registers the scene, and how a page that reaches it by its scene prepares it for an
    // account refresh.
    static void registerScene(const AccountPorts& ports);
    void receive(const MailSettingHandOver& handOver);
    // Pushes the identification before an account refresh, with the member's verified
    // address.
    static void pushForRefresh(ui::NavigationController& navigation, const std::string& address);

    explicit SettingMailCheckViewController(AccountPorts ports);
    ~SettingMailCheckViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    void tapComplete(const std::shared_ptr<ui::Button>& sender);
    void whenSuccessAuth();
    void tapForgotPassword(const std::shared_ptr<ui::Button>& sender);
    void tapHideKeyboardBtn();

    bool textFieldShouldClear(ui::TextField& textField) override;
    bool textField(ui::TextField& textField, foundation::Range shouldChangeCharactersInRange,
                   const std::string& replacementString) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    bool nextRefresh() const { return nextRefresh_; }
    void setNextRefresh(bool on) { nextRefresh_ = on; }
    bool addressDispFlg() const { return addressDispFlg_; }
    void setAddressDispFlg(bool on) { addressDispFlg_ = on; }

    std::shared_ptr<ui::Label> commentTopLabel() const { return commentTopLabel_; }
    std::shared_ptr<ui::Label> commentBottomLabel() const { return commentBottomLabel_; }
    std::shared_ptr<ui::Label> addressTitleLabel() const { return addressTitleLabel_; }
    std::shared_ptr<ui::Label> passwordTitleLabel() const { return passwordTitleLabel_; }
    std::shared_ptr<ui::TextField> mailTextField() const { return mailTextField_; }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_; }
    std::shared_ptr<ui::Button> completeButton() const { return completeButton_; }
    std::shared_ptr<ui::Button> forgotPasswordButton() const { return forgotPasswordButton_; }

  private:
    void prepareForRefresh(const std::string& address);
    void localized();
    void initializeButtons();

    bool nextRefresh_ = false;
    bool addressDispFlg_ = false;
    bool lifted_ = false;
    std::shared_ptr<ui::Label> commentTopLabel_;
    std::shared_ptr<ui::Label> commentBottomLabel_;
    std::shared_ptr<ui::Label> addressTitleLabel_;
    std::shared_ptr<ui::Label> passwordTitleLabel_;
    std::shared_ptr<ui::TextField> mailTextField_;
    std::shared_ptr<ui::TextField> passwordTextField_;
    std::shared_ptr<ui::Button> completeButton_;
    std::shared_ptr<ui::Button> forgotPasswordButton_;
};
