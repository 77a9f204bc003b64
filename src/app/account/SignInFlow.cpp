/*
 * Takes a user from a tap on a sign-up or log-in control to one of two endings, completeSignUpWith
 * or completeLoginWith. Each entry stamps the tap or the sending, shows the overlay and passes the
 * request to the ports; the two network entries meet in signInWith, where the answer picks the
 * ending. The endings are free functions, and the callbacks hold copies of the ports and at most a
 * weak screen, so a late answer does not need the flow object to be alive.
 */
#include "app/account/SignInFlow.h"

#include <utility>

#include "app/social/NetworkSessions.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/support/NSString+validation.h"
#include "app/uikit/WindowOverlay.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"

namespace {

using foundation::localizedString;

// Asks for nothing when the reward is already held, so more than one caller may run it.
void grantRewardWith(const AccountPorts& ports) {
    if (ports.rewards->has(AccountPorts::Reward::AccountCreation))
        return;
    ports.rewards->grant(AccountPorts::Reward::AccountCreation,
                         [log = ports.log, registration = ports.registration](bool granted) {
                             if (!granted)
                                 return;
                             // A sign-up whose start nobody noted came from the card's own place.
                             log->stamp(UsageEvent::SignUpRewardGranted,
                                        Json{{"root", registration->signUpOrigin().value_or("8")}});
                             // Forgotten only once the stamp has read it; a refused grant returns
                             // earlier and keeps the origin.
                             registration->forgetSignUpOrigin();
                         });
}

// The message and the suggestions follow whatever the grant answers.
void completeSignUpWith(const AccountPorts& ports, SignInFlow::Screen& screen) {
    grantRewardWith(ports);
    ports.overlay->showSuccess(localizedString("COMPLETE_MESSAGE_SIGNUP"));
    screen.showFollowSuggestions();
}

// Needs no screen, which is why a log-in can finish after its screen went.
void completeLoginWith(const AccountPorts& ports) {
    ports.registration->reloadRewards();
    ports.overlay->showSuccess(localizedString("COMPLETE_MESSAGE_LOGIN"));
    ports.registration->closeFlow();
}

// Whether the nickname is short enough for a member's name.
bool nicknameFits(const std::string& nickname) {
    return validation::checkNumberOfCharactersCount(nickname, SignInFlow::kMaximumNicknameLength);
}

}  // namespace

SignInFlow::SignInFlow(AccountPorts ports, std::weak_ptr<Screen> screen)
    : ports_(std::move(ports)), screen_(std::move(screen)) {}

// The stamp comes before the checks, so taps with an empty or overlong nickname are counted too.
// Without a celebrity the source is sent as 0.
void SignInFlow::signUp(const std::string& typed, long viewType) {
    auto& registration = *ports_.registration;
    ports_.log->stamp(
        UsageEvent::WelcomeSignUpTapped,
        Json{{"view_type", viewType},
             {"user_source",
              registration.downloadCelebrity() ? Json(*registration.downloadCelebrity()) : Json(0)},
             {"user_source_url", registration.downloadURL().value_or("")}});
    auto screen = screen_.lock();
    if (!screen)
        return;
    // Trimming comes first, so a nickname of spaces alone counts as empty, and the trimmed form is
    // both measured and sent.
    std::string nickname = validation::stringByTrimmingWhitespaceCharacter(typed);
    if (nickname.empty()) {
        screen->askForNickname();
        return;
    }
    if (!nicknameFits(nickname)) {
        screen->showAlert(localizedString("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"));
        return;
    }
    // Shown only after the checks have passed, so the early returns above have no overlay to take
    // down.
    ports_.overlay->showProgress(WindowOverlay::Mask::Black);
    registration.signUp(
        nickname,
        [ports = ports_, weak = screen_] {
            if (auto alive = weak.lock())
                completeSignUpWith(ports, *alive);
        },
        [overlay = ports_.overlay, weak = screen_](const foundation::Error& error) {
            overlay->showError(error.localizedDescription());
            if (auto alive = weak.lock())
                alive->signInSettled();
        });
}

// Unlike signUp, this accepts an empty nickname: it becomes no value and is passed on as such.
void SignInFlow::signUpWith(OutsideNetwork network, const std::string& typed) {
    const bool facebook = network == OutsideNetwork::Facebook;
    ports_.log->stamp(
        facebook ? UsageEvent::WelcomeFacebookTapped : UsageEvent::WelcomeTwitterTapped, Json());
    // Facebook's overlay goes up before the nickname is looked at, Twitter's after.
    if (facebook)
        ports_.overlay->showProgress(WindowOverlay::Mask::Black);
    auto nickname = LRVUtilities::nonEmptyTrimmedStringOrNil(typed);
    if (nickname && !nicknameFits(*nickname)) {
        // At this point only Facebook's overlay is up, so only that one is dismissed before the
        // alert.
        if (facebook)
            ports_.overlay->dismiss();
        if (auto screen = screen_.lock())
            screen->showAlert(localizedString("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"));
        return;
    }
    if (!facebook)
        ports_.overlay->showProgress(WindowOverlay::Mask::Black);
    signInWith(network, nickname);
}

void SignInFlow::logInWith(OutsideNetwork network) {
    ports_.log->stamp(network == OutsideNetwork::Facebook ? UsageEvent::LoginFacebookTapped
                                                          : UsageEvent::LoginTwitterTapped,
                      Json());
    ports_.overlay->showProgress(WindowOverlay::Mask::Black);
    signInWith(network, std::nullopt);
}

// Works in two steps: open the network's session, then log in with it. The second step ends in a
// log-in, a sign-up or a failure, and both steps share the failure handler. The sign-up ending
// does not settle the screen, as it leads on to the follow suggestions.
void SignInFlow::signInWith(OutsideNetwork network, const std::optional<std::string>& nickname) {
    auto ports = ports_;
    std::weak_ptr<Screen> weak = screen_;
    auto settle = [weak] {
        if (auto alive = weak.lock())
            alive->signInSettled();
    };
    auto failed = [overlay = ports.overlay, settle](const foundation::Error& error) {
        overlay->showError(error.localizedDescription());
        settle();
    };
    auto opened = [ports, weak, network, nickname, settle, failed] {
        ports.registration->logInWithSession(
            network, nickname,
            [ports, settle] {
                // Closing the flow may release the screen; settle locks it afresh afterwards and
                // does nothing if it is gone.
                completeLoginWith(ports);
                settle();
            },
            [ports, weak] {
                if (auto alive = weak.lock())
                    completeSignUpWith(ports, *alive);
            },
            failed);
    };
    // A cancellation is no error, so the overlay goes without a message.
    auto cancelled = [overlay = ports.overlay, settle] {
        overlay->dismiss();
        settle();
    };
    ports.networks->openIfNeeded(network, NetworkSessions::Access::Read, opened, cancelled, failed);
}

// The address is checked first, so an empty form shows only the address alert. The stamp follows
// the checks and thus counts forms that were sent, not taps.
void SignInFlow::logIn(const std::string& idOrAddress, const std::string& password) {
    auto screen = screen_.lock();
    if (!screen)
        return;
    if (idOrAddress.empty()) {
        screen->showAlert(localizedString("MAIL_LOGIN_NO_TEXT"));
        return;
    }
    if (password.empty()) {
        screen->showAlert(localizedString("MAIL_PASSWORD_INPUT_ALERT"));
        return;
    }
    ports_.overlay->showProgress(WindowOverlay::Mask::Black);
    ports_.log->stamp(UsageEvent::LoginSent, Json());
    // Sent exactly as typed: spaces may belong to a password.
    ports_.registration->logIn(
        idOrAddress, password, [ports = ports_] { completeLoginWith(ports); },
        [overlay = ports_.overlay](const foundation::Error& error) {
            overlay->showError(error.localizedDescription());
        });
}

// Keeps an abandoned start from being stamped on a later reward.
void SignInFlow::close() {
    ports_.registration->forgetSignUpOrigin();
}

// With the screen gone nothing happens, not even the reward; grantSignUpReward works without a
// screen.
void SignInFlow::completeSignUp() {
    if (auto screen = screen_.lock())
        completeSignUpWith(ports_, *screen);
}

void SignInFlow::grantSignUpReward() {
    grantRewardWith(ports_);
}

void SignInFlow::completeLogin() {
    completeLoginWith(ports_);
}
