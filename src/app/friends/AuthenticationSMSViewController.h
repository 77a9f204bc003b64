/*
 * Declares the screen that takes the code of the SMS. It holds no state of the verification
 * itself: time left, failure count and call number are read from flow(), inherited from the base
 * class, at the moment they are asked for. The tap methods carry the user's input in, while
 * overrides such as showResendWait(), codeRejected() and openVoiceCall() carry results back to the
 * views. The views are reached through weak pointers, so code here must allow for a missing one.
 */
#pragma once

#include <memory>
#include <string>

#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "app/friends/PhoneVerificationHandOvers.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The code entry of the phone verification: checks the code of the SMS, allows a new SMS
// once a minute, closes after three wrong codes, and offers the voice call instead.
class AuthenticationSMSViewController : public AuthenticationSMSBaseViewController,
                                        public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "AuthenticationSMSViewController";
    static constexpr const char* kVoiceSegue = "SEGUE_AUTHSMS_TO_AUTHTEL";
    // Both limits are taken from the flow's own constants, so what this screen states and what the
    // flow declares cannot drift apart.
    static constexpr long kResendInterval = PhoneVerificationFlow::kResendInterval;
    static constexpr long kAllowedFailures = PhoneVerificationFlow::kAllowedFailures;

    explicit AuthenticationSMSViewController(const FriendsPorts& ports);
    void receive(const SMSCodeHandOver& handOver);
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    bool textField(ui::TextField& textField, foundation::Range shouldChangeCharactersInRange,
                   const std::string& replacementString) override;
    bool textFieldShouldClear(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    void whenSendAuthSMSSucceed(const std::string& authKey) override;
    void whenSendAuthSMSFailed(const std::string& message) override;
    void showResendWait(long seconds) override;
    // Forwards to hideKeyboard(), so a call through the base class and one from this screen's own
    // code do the same thing.
    void closeKeyboard() override { hideKeyboard(); }
    void openVoiceCall() override;
    void codeRejected(bool last) override;

    void tapAutheticationBtn();
    void tapResendSMSBtn();
    void tapAuthTelBtn();
    void hideKeyboard();
    void tapNaviBackBtn();
    void confirmAuthCode();

    // Not cached here: a copy would have to be kept in step with the flow's countdown.
    long limitTime() const { return flow()->secondsLeft(); }
    long countFailNum() const { return flow()->failures(); }
    bool isCountingDown() const { return flow()->isCountingDown(); }
    // Hands out a reference; copy the string if it must outlast the flow or a later change of the
    // number.
    const std::string& authTelCallNumber() const { return flow()->callNumber(); }
    // Null before the view is set and after its last owner lets go, as with the other view
    // accessors below, so test the result before using it.
    std::shared_ptr<ui::TextField> tf_authenticationNumber() const {
        return tf_authenticationNumber_.lock();
    }
    std::shared_ptr<ui::Button> authenticationBtn() const { return authenticationBtn_.lock(); }
    std::shared_ptr<ui::Button> goAuthTelBtn() const { return goAuthTelBtn_.lock(); }
    std::shared_ptr<ui::Button> resendSMSBtn() const { return resendSMSBtn_.lock(); }
    std::shared_ptr<ui::Label> upperLabel() const { return upperLabel_.lock(); }
    std::shared_ptr<ui::Label> middleLabel() const { return middleLabel_.lock(); }

  private:
    // The small size of the field's font for English and French while it is empty.
    void fitFieldFont(bool empty);

    // Weak, so this screen does not keep a view alive once the view's owners have released it.
    std::weak_ptr<ui::TextField> tf_authenticationNumber_;
    std::weak_ptr<ui::Button> authenticationBtn_;
    std::weak_ptr<ui::Button> goAuthTelBtn_;
    std::weak_ptr<ui::Button> resendSMSBtn_;
    std::weak_ptr<ui::Label> upperLabel_;
    std::weak_ptr<ui::Label> middleLabel_;
    std::weak_ptr<ui::View> mainPanel_;
};
