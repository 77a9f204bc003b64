#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/social/OutsideNetwork.h"

// What the welcome card and the log-in screen decide when a device-only user becomes a
// member: the nickname's rules, the sign-up, the Facebook and Twitter sign-ins (a log-in when
// a member holds the network's identity, else a sign-up), the e-mail log-in, the stamps, the
// overlay and its messages, and what follows: after a sign-up the account-creation reward
// and the follow suggestions, after a log-in the member's rewards and the flow's close.
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly. Answers that
// come after the screen went still close the overlay and finish a log-in; a sign-up whose
// screen went shows nothing more.
class SignInFlow {
  public:
    // The longest nickname, in characters as the nickname check counts them.
    static constexpr int kMaximumNicknameLength = 15;

    // What the flow asks of the screen.
    class Screen {
      public:
        virtual ~Screen() = default;
        // No nickname was typed: the tip at the field, which takes the focus.
        virtual void askForNickname() = 0;
        virtual void showAlert(const std::string& message) = 0;
        // After a sign-up: the follow suggestions.
        virtual void showFollowSuggestions() = 0;
        // A sign-in ended without a sign-up (a log-in, a cancellation, a failure), or a
        // sign-up failed: the networks' buttons show the sessions again.
        virtual void signInSettled() {}
    };

    SignInFlow(AccountPorts ports, std::weak_ptr<Screen> screen);

    // The sign-up with the typed nickname; `viewType` says where the card was opened from.
    void signUp(const std::string& typed, long viewType);
    // The welcome card's Facebook or Twitter button, with the typed nickname if any.
    void signUpWith(OutsideNetwork network, const std::string& typed);
    // The log-in screen's Facebook or Twitter button.
    void logInWith(OutsideNetwork network);
    // The log-in screen's form.
    void logIn(const std::string& idOrAddress, const std::string& password);
    // The card was closed without a sign-up: where it started is forgotten.
    void close();

    // What follows a sign-up (on a screen that shows the follow suggestions itself).
    void completeSignUp();
    // The account-creation reward, once per device, stamped with where the sign-up started.
    void grantSignUpReward();
    // What follows a log-in: the member's rewards, the message, the flow's close.
    void completeLogin();

  private:
    // A social sign-in of `network` under the overlay already shown.
    void signInWith(OutsideNetwork network, const std::optional<std::string>& nickname);

    AccountPorts ports_;
    std::weak_ptr<Screen> screen_;
};
