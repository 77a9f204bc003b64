#pragma once

#include <memory>
#include <string>

#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "app/friends/PhoneVerificationHandOvers.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The voice-call step of the phone verification: the user calls the verification number;
// back in the foreground after the call, the screen asks whether the call came from the
// user's number.
class AuthenticationTelViewController : public AuthenticationSMSBaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "AuthenticationTelViewController";

    explicit AuthenticationTelViewController(const FriendsPorts& ports);
    ~AuthenticationTelViewController() override;
    void receive(const VoiceCallHandOver& handOver);
    void loadView() override;
    void viewDidLoad() override;

    void tapAuthCall();
    void tapNaviBackBtn();
    // Back in the foreground: a placed call is checked, once.
    void goAuthTelConfirm();
    void showCannotCall() override;
    void dial(const std::string& number) override;

    bool ivrFlg() const { return flow()->calling(); }
    const std::string& authTelCallNumber() const { return flow()->callNumber(); }
    void setAuthTelCallNumber(std::string number) { flow()->setCallNumber(std::move(number)); }
    std::shared_ptr<ui::Label> lb_phoneNumber() const { return lb_phoneNumber_.lock(); }
    std::shared_ptr<ui::Button> authCall() const { return authCall_.lock(); }

  private:
    bool observing_ = false;
    std::weak_ptr<ui::Label> lb_phoneNumber_;
    std::weak_ptr<ui::Label> phoneNumberLabel_;
    std::weak_ptr<ui::Label> upperLabel_;
    std::weak_ptr<ui::Label> middleLabel_;
    std::weak_ptr<ui::Button> authCall_;
};
