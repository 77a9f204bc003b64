#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/account/LRVSNSViewController.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "platform/foundation/Error.h"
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
                                 public ui::LinkLabelDelegate {
  public:
    // The longest nickname, in characters as the nickname check counts them.
    static constexpr int kMaximumNicknameLength = 15;
    // Where a sign-up was started, for the account-creation stamp.
    static constexpr const char* kCreateAccountFromKey =
        LRVRegistrationNavigationController::kCreateAccountFromKey;

    LRVWelcomeViewController();
    ~LRVWelcomeViewController() override;

    // The account-creation incentive after a sign-up (granted once per device, then the
    // SignUpRewardGranted stamp with where the sign-up started).
    static void grantAccountIncentive();
    // What follows a sign-up on this screen and on the login screen: the account-creation
    // incentive, the success message, then the follow suggestions, which cannot go back.
    static void completeSignUp(LRVSNSViewController& screen);
    // What follows a login: the member's wallpapers and incentives are reloaded, the
    // success message shows and the flow closes.
    static void completeLogin();

    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;
    // Opens the network's session, then logs in with it (or signs up when no member holds
    // it) under the overlay; `settled` runs after a login, a cancellation and a failure,
    // while `screen` is still there.
    using OpenSession =
        std::function<void(Completion completion, Completion cancellation, Failure failure)>;
    using LoginWithSession =
        std::function<void(const std::optional<std::string>& nickname, Completion login,
                           Completion signUp, Failure failure)>;
    static void socialSignIn(const std::shared_ptr<LRVSNSViewController>& screen,
                             const std::optional<std::string>& nickname, OpenSession open,
                             LoginWithSession login,
                             std::function<void(LRVSNSViewController& screen)> settled);
    static void signInWithFacebook(const std::shared_ptr<LRVSNSViewController>& screen,
                                   const std::optional<std::string>& nickname,
                                   std::function<void(LRVSNSViewController& screen)> settled);
    static void signInWithTwitter(const std::shared_ptr<LRVSNSViewController>& screen,
                                  const std::optional<std::string>& nickname,
                                  std::function<void(LRVSNSViewController& screen)> settled);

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

  protected:
    // The nickname of a social sign-up: nothing when the field holds none, NO (after the
    // alert) when it is too long.
    bool socialNickname(std::optional<std::string>& nickname);

  private:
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
