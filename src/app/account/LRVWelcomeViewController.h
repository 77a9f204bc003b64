#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/account/LRVSNSViewController.h"
#include "app/account/SignInFlow.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

// The first screen of the registration flow: a card over the dimmed screen that asked
// for it, on which a device-only user becomes a member with a nickname, or with Twitter or
// Facebook (logging in instead when a member already holds that identity). It leads to
// the login screen, the terms of use and, after every sign-up, the follow suggestions;
// the dimmed background closes the flow. The read-only entry screens derive from it and
// replace the virtual steps.
class LRVWelcomeViewController : public LRVSNSViewController,
                                 public ui::TextFieldDelegate,
                                 public ui::LinkLabelDelegate,
                                 public SignInFlow::Screen {
  public:
    // The longest nickname, in characters as the nickname check counts them.
    static constexpr int kMaximumNicknameLength = SignInFlow::kMaximumNicknameLength;
    // Where a sign-up was started, for the account-creation stamp.
    static constexpr const char* kCreateAccountFromKey =
        LRVRegistrationNavigationController::kCreateAccountFromKey;

    explicit LRVWelcomeViewController(AccountPorts ports);
    ~LRVWelcomeViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    bool isLirvaneButtonOn() const { return isLirvaneButtonOn_; }
    void setIsLirvaneButtonOn(bool on);
    bool isFacebookButtonOn() const { return isFacebookButtonOn_; }
    void setIsFacebookButtonOn(bool on);
    bool isTwitterButtonOn() const { return isTwitterButtonOn_; }
    void setIsTwitterButtonOn(bool on);

    // The buttons' actions.
    virtual void tapMailLoginButton(const std::shared_ptr<ui::Button>& sender);
    void tapBgButton(const std::shared_ptr<ui::Button>& sender);
    virtual void tapLirvaneLoginButton(const std::shared_ptr<ui::Button>& sender);
    virtual void tapTwitterSignup(const std::shared_ptr<ui::Button>& sender);
    virtual void tapFacebookSignup(const std::shared_ptr<ui::Button>& sender);
    void tapHandler() override;
    void resumeUIEnabled();
    void initializeButtons();
    virtual void textLocalize();
    void initTermOfUseLabel();
    graphics::AttributedString termOfUseAttributedString() const;
    void reloadSNSButtons();

    // The nickname field.
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldEndEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    // The terms link.
    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;

    // The description's key for a previous-view type.
    static std::string descriptionKeyForPreviousViewType(long previousViewType);

    std::shared_ptr<ui::View> mainView() const { return mainView_; }
    std::shared_ptr<ui::Label> descriptionLabel() const { return descriptionLabel_; }
    std::shared_ptr<ui::LinkLabel> termOfUseLabel() const { return termOfUseLabel_; }
    std::shared_ptr<ui::Button> facebookBtn() const { return facebookBtn_; }
    std::shared_ptr<ui::Button> twitterBtn() const { return twitterBtn_; }
    std::shared_ptr<ui::Button> lirvaneBtn() const { return lirvaneBtn_; }
    std::shared_ptr<ui::Button> loginBtn() const { return loginBtn_; }
    std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
    std::shared_ptr<ui::TextField> nicknameTextField() const { return nicknameTextField_; }

    // What the sign-up and sign-in decide, for this card and the screens made from it.
    std::shared_ptr<SignInFlow> signInFlow() const { return signInFlow_; }

    // What the flow asks of the card.
    void askForNickname() override;
    void showAlert(const std::string& message) override;
    void showFollowSuggestions() override;
    void signInSettled() override;

  private:
    AccountPorts ports_;
    std::shared_ptr<SignInFlow> signInFlow_;
    std::shared_ptr<ui::View> mainView_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::LinkLabel> termOfUseLabel_;
    std::shared_ptr<ui::Button> facebookBtn_;
    std::shared_ptr<ui::Button> twitterBtn_;
    std::shared_ptr<ui::Button> lirvaneBtn_;
    std::shared_ptr<ui::Button> loginBtn_;
    std::shared_ptr<ui::Button> bgButton_;
    std::shared_ptr<ui::TextField> nicknameTextField_;
    bool isLirvaneButtonOn_ = false;
    bool isFacebookButtonOn_ = false;
    bool isTwitterButtonOn_ = false;
};
