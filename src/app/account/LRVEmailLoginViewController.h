#pragma once

#include <memory>

#include "app/account/AccountPorts.h"
#include "app/account/LRVSNSViewController.h"
#include "app/account/SignInFlow.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

// The login of an existing member on this device: public ID or e-mail address and
// password, or the Facebook or Twitter account linked to the member (a social account no
// member holds signs up instead, as on the welcome screen). Leads to the forgotten
// password.
class LRVEmailLoginViewController : public LRVSNSViewController,
                                    public ui::TextFieldDelegate,
                                    public SignInFlow::Screen {
  public:
    // The ID field's font while it is empty (the placeholder shows) and while it holds text.
    static constexpr double kEmptyIDFontSize = 10;
    static constexpr double kIDFontSize = 14;

    explicit LRVEmailLoginViewController(AccountPorts ports);
    ~LRVEmailLoginViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    // Stamps every back, also one that `canBack` forbids.
    bool back() override;

    void tapFacebookLoginButton(const std::shared_ptr<ui::Button>& sender);
    void tapTwitterLoginButton(const std::shared_ptr<ui::Button>& sender);
    void tapLoginButton(const std::shared_ptr<ui::Button>& sender);
    void tapForgetPasswordButton(const std::shared_ptr<ui::Button>& sender);
    void tapHandler() override;
    void initializeButtons();
    void localize();
    void allInterfaceEnabledIsOn();

    bool textFieldShouldClear(ui::TextField& textField) override;
    bool textField(ui::TextField& textField, foundation::Range shouldChangeCharactersInRange,
                   const std::string& replacementString) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<ui::Label> registedLabel() const { return registedLabel_; }
    std::shared_ptr<ui::Label> descriptionLabel() const { return descriptionLabel_; }
    std::shared_ptr<ui::Label> selectAccountLabel() const { return selectAccountLabel_; }
    std::shared_ptr<ui::Label> facebookLoginLabel() const { return facebookLoginLabel_; }
    std::shared_ptr<ui::Label> twitterLoginLabel() const { return twitterLoginLabel_; }
    std::shared_ptr<ui::Label> unregistedLabel() const { return unregistedLabel_; }
    std::shared_ptr<ui::Button> facebookLoginButton() const { return facebookLoginButton_; }
    std::shared_ptr<ui::Button> twitterLoginButton() const { return twitterLoginButton_; }
    std::shared_ptr<ui::Button> loginButton() const { return loginButton_; }
    std::shared_ptr<ui::Button> forgetPasswordButton() const { return forgetPasswordButton_; }
    std::shared_ptr<ui::TextField> emailAddressTextField() const { return emailAddressTextField_; }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_; }

    // What the flow asks of the screen (no nickname is asked for here).
    void askForNickname() override {}
    void showAlert(const std::string& message) override;
    void showFollowSuggestions() override;

  private:
    AccountPorts ports_;
    std::shared_ptr<SignInFlow> signInFlow_;

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Label> registedLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Label> selectAccountLabel_;
    std::shared_ptr<ui::Label> facebookLoginLabel_;
    std::shared_ptr<ui::Label> twitterLoginLabel_;
    std::shared_ptr<ui::Label> unregistedLabel_;
    std::shared_ptr<ui::Button> facebookLoginButton_;
    std::shared_ptr<ui::Button> twitterLoginButton_;
    std::shared_ptr<ui::Button> loginButton_;
    std::shared_ptr<ui::Button> forgetPasswordButton_;
    std::shared_ptr<ui::TextField> emailAddressTextField_;
    std::shared_ptr<ui::TextField> passwordTextField_;
    // The form went up for the keys while editing (never for a desktop's).
    bool liftedForKeyboard_ = false;
};
