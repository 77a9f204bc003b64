#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/friends/PhoneVerificationFlow.h"
#include "app/social/SNSSettingBaseViewController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Control.h"

struct FriendsPorts;
namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

// The base of the phone verification screens: the request for an SMS code, what follows a
// verified number (a member's account gets its phone digest; a device-only user's address
// book is uploaded), and the way back to the find-friends menu, as the screen's
// `PhoneVerificationFlow` decides them.
class AuthenticationSMSBaseViewController : public SNSSettingBaseViewController,
                                            public PhoneVerificationFlow::Screen {
  public:
    static constexpr const char* kStoryboardName = "SettingStoryboard";
    static constexpr const char* kNationKey = "SNS_REGISTER_SET_NATION";
    static constexpr const char* kCarrierKey = "SNS_REGISTER_SET_CARRIER";
    static constexpr const char* kCreateAccountFromKey =
        "KEY_KVTUSERLOG_INCENTIVE_CREATE_ACCOUNT_FROM";

    explicit AuthenticationSMSBaseViewController(const FriendsPorts& ports);
    void viewDidLoad() override;

    // Requests a code for the number as typed (always in its Japanese international form);
    // the screen hears of the outcome first, then `success` runs after a success.
    void sendAuthSMS(const std::string& number, std::function<void()> success) {
        flow_->sendCode(number, std::move(success));
    }
    // The number is verified.
    void whenAuthSucceed() { flow_->verified(); }
    // Uploads the address book's digests; `retry` counts the failed attempts so far.
    void toAPIaddFriendsPhonenumberList(long retry) { flow_->uploadContacts(retry); }
    // Back to the screen that opened the verification (the stack's entry 1), or to the
    // stack's first entry when the sign-up came from incentive prompt 7.
    void dismissAuthSMS() { flow_->leave(); }
    // The carrier of the device's cellular subscription (setting "device.carrierName").
    std::optional<std::string> getCarrierName() const { return flow_->carrierName(); }
    // The stored country, "JP" when none is stored.
    static std::string storedNation();
    // Pops the navigation stack, animated, to its entry `index` (or its root).
    void popToEntry(std::size_t index) override;

    // What only some of the screens carry out does nothing on the others.
    void whenSendAuthSMSSucceed(const std::string&) override {}
    void whenSendAuthSMSFailed(const std::string&) override {}
    void showInvalidNumber() override {}
    void showResendWait(long) override {}
    void showCannotCall() override {}
    void closeKeyboard() override {}
    void openCodeEntry() override {}
    void openVoiceCall() override {}
    void dial(const std::string&) override {}
    void codeRejected(bool) override {}

    const std::shared_ptr<PhoneVerificationFlow>& flow() const { return flow_; }
    const std::string& phoneNumber() const { return flow_->phoneNumber(); }
    void setPhoneNumber(std::string number) { flow_->setPhoneNumber(std::move(number)); }
    const std::string& authKey() const { return flow_->authKey(); }
    void setAuthKey(std::string key) { flow_->setAuthKey(std::move(key)); }
    bool btnLockAuthSMS() const { return flow_->codeLocked(); }

  protected:
    // Where the screens' panels start: below the status bar and the navigation bar.
    static constexpr double kPanelTop = 64;
    // Title, back button (popping this screen) and the hidden right item.
    void setUpBar(const std::string& titleKey);
    // A field for digits of the flow: bold 16, RGB 63, 63, 71, dark number pad, clear
    // button while editing, no border, no edit menu.
    static std::shared_ptr<ui::TextField> makeDigitField(const ui::Rect& frame,
                                                         const std::string& placeholderKey);
    // Moves `panel` by `dy` points in 0.25 s.
    static void slidePanel(ui::View& panel, double dy);
    // When editing begins: moves `panel` up by `lift` points for the keys, only where keys
    // cover the screen (a desktop's take no room); when it ends, back by what it moved.
    void liftPanel(ui::View& panel, double lift);
    void lowerPanel(ui::View& panel);
    // A button of the flow: filled (the main action) or plain with grey text.
    static std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame, bool filled);
    // A label of the flow's explanations: bold, clear background, word wrap.
    static std::shared_ptr<ui::Label> makeTextLabel(const ui::Rect& frame, double size,
                                                    const graphics::Color& color);
    // A white box with rounded corners and a light-grey border.
    static std::shared_ptr<ui::View> makeBox(const ui::Rect& frame);
    // The text after an edit of a field for digits, or nullopt when it would reach `limit`
    // characters; `button` is on exactly while that text is digits only.
    static std::optional<std::string> digitsEdit(const ui::TextField& field,
                                                 foundation::Range range,
                                                 const std::string& replacement, std::size_t limit,
                                                 ui::Button* button);
    // The screen's panel below the bar, with a button behind everything else that runs
    // `closeKeyboard` on a touch outside the controls.
    template <class Screen>
    std::shared_ptr<ui::View> addPanel(void (Screen::*closeKeyboard)()) {
        auto panel = makePanel();
        onTap(*panel->subviews().front(), closeKeyboard);
        return panel;
    }
    // Runs `action` of this screen on a touch-up inside `control`, while the screen lives.
    template <class Screen>
    void onTap(ui::View& control, void (Screen::*action)()) {
        std::weak_ptr<Screen> weak = self<Screen>();
        static_cast<ui::Control&>(control).addEventHandler(
            [weak, action](ui::Control&) {
                if (auto screen = weak.lock())
                    (screen.get()->*action)();
            },
            ui::ControlEventTouchUpInside);
    }

  private:
    std::shared_ptr<ui::View> makePanel();

    std::shared_ptr<PhoneVerificationFlow> flow_;
    double panelLift_ = 0;
};
