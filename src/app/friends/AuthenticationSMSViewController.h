#pragma once

#include <memory>
#include <string>

#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "app/friends/PhoneVerificationHandOvers.h"
#include "app/friends/SendAuthSMSDelegate.h"
#include "platform/ui/TextField.h"

namespace foundation {
class Timer;
}
namespace ui {
class Button;
class Label;
}  // namespace ui

// The code entry of the phone verification: checks the code of the SMS, allows a new SMS
// once a minute, closes after three wrong codes, and offers the voice call instead.
class AuthenticationSMSViewController : public AuthenticationSMSBaseViewController,
                                        public SendAuthSMSDelegate,
                                        public ui::TextFieldDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "AuthenticationSMSViewController";
    static constexpr const char* kVoiceSegue = "SEGUE_AUTHSMS_TO_AUTHTEL";
    static constexpr long kResendInterval = 60;
    static constexpr long kAllowedFailures = 3;

    ~AuthenticationSMSViewController() override;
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

    void tapAutheticationBtn();
    void tapResendSMSBtn();
    void tapAuthTelBtn();
    void hideKeyboard();
    void tapNaviBackBtn();
    void confirmAuthCode();
    void whenSMSAuthFailed();
    void resendLimitTimeHandler();

    long limitTime() const { return limitTime_; }
    long countFailNum() const { return countFailNum_; }
    bool isCountingDown() const { return resendLimitTimer_ != nullptr; }
    const std::string& authTelCallNumber() const { return authTelCallNumber_; }
    std::shared_ptr<ui::TextField> tf_authenticationNumber() const {
        return tf_authenticationNumber_.lock();
    }
    std::shared_ptr<ui::Button> authenticationBtn() const { return authenticationBtn_.lock(); }
    std::shared_ptr<ui::Button> goAuthTelBtn() const { return goAuthTelBtn_.lock(); }
    std::shared_ptr<ui::Button> resendSMSBtn() const { return resendSMSBtn_.lock(); }
    std::shared_ptr<ui::Label> upperLabel() const { return upperLabel_.lock(); }
    std::shared_ptr<ui::Label> middleLabel() const { return middleLabel_.lock(); }

  private:
    void startCountdown();
    void stopCountdown();
    // The small size of the field's font for English and French while it is empty.
    void fitFieldFont(bool empty);

    std::shared_ptr<foundation::Timer> resendLimitTimer_;
    long limitTime_ = 0;
    long countFailNum_ = 0;
    std::string authTelCallNumber_;
    std::weak_ptr<ui::TextField> tf_authenticationNumber_;
    std::weak_ptr<ui::Button> authenticationBtn_;
    std::weak_ptr<ui::Button> goAuthTelBtn_;
    std::weak_ptr<ui::Button> resendSMSBtn_;
    std::weak_ptr<ui::Label> upperLabel_;
    std::weak_ptr<ui::Label> middleLabel_;
    std::weak_ptr<ui::View> mainPanel_;
};
