/*
 * Verifies a phone number by an SMS code or a voice call and then acts on the result. Sending
 * stores the key that the code's check needs; a placed call is checked when the application
 * returns to the foreground. Both ways end in verified(), which gives a member's account the
 * number or uploads a device-only user's contacts, and then leave() goes back. Two locks keep a
 * second sending or check from starting while one runs. Callbacks that hold the flow strongly must
 * finish their work even if its owner has let go of it.
 */
#include "app/friends/PhoneVerificationFlow.h"

#include <algorithm>

#include "app/friends/FriendsPorts.h"
#include "app/friends/SNSSettingLocaleManager.h"
#include "app/service/SignedInMember.h"
#include "app/support/ConfigurationPort.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Timer.h"

namespace {

// The service takes every number in its Japanese international form.
std::string international(const std::string& number) {
    // Applied only in calls to the verifier: phoneNumber_ keeps the typed form, which
    // setPhoneNumber() and the contacts' digest receive.
    return SNSSettingLocaleManager::getPhoneNumberLocalized(number, "jp");
}

// Picks the message by the error's code. The account update and the contacts' upload show the
// error's own description instead.
std::string codeMessage(const foundation::Error& error) {
    return ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error));
}

std::string answerText(const Json& answer, const char* key) {
    // An answer that gives no text for the key yields an empty string, so the callers have no
    // missing case to handle.
    return foundation::json::stringFromValue(foundation::json::get(answer, key)).value_or("");
}

}  // namespace

// The ports are copied into a shared object so that a callback can keep them after the flow has
// gone, as verified() does.
PhoneVerificationFlow::PhoneVerificationFlow(const FriendsPorts& ports)
    : ports_(std::make_shared<const FriendsPorts>(ports)) {}

PhoneVerificationFlow::~PhoneVerificationFlow() {
    if (countdown_)
        countdown_->invalidate();
}

void PhoneVerificationFlow::start(std::weak_ptr<Screen> screen) {
    // Until this is called screen() is null, and sendTapped() returns without taking its lock.
    screen_ = std::move(screen);
}

bool PhoneVerificationFlow::validate(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    // "090-0000-0000" leaves eleven digits with a leading 0 and passes; "+81 90 0000 0000" leaves
    // twelve starting with 8 and fails. The length is tested first because front() must not be
    // called on an empty string.
    return (digits.size() == 10 || digits.size() == 11) && digits.front() == '0';
}

std::optional<std::string> PhoneVerificationFlow::carrierName() const {
    // A missing setting and an empty one both read as no carrier.
    auto name = ports_->configuration->string("device.carrierName", "");
    if (name.empty())
        return std::nullopt;
    return name;
}

void PhoneVerificationFlow::later(double seconds, void (PhoneVerificationFlow::*action)()) {
    std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
    // Only a weak reference waits, so the delay does not prolong the flow's life and the action is
    // dropped if the flow goes first.
    foundation::dispatch::after(seconds, [weak, action] {
        if (auto flow = weak.lock())
            (flow.get()->*action)();
    });
}

// --- Sending --------------------------------------------------------------------------------

void PhoneVerificationFlow::sendTapped(const std::string& text, bool voice) {
    auto screen = this->screen();
    if (sendLocked_ || !screen)
        return;
    // Held from the tap on. An invalid number, a failed SMS and either outcome of the call request
    // free it; after an accepted SMS it stays held until unlockSending().
    sendLocked_ = true;
    if (!validate(text)) {
        screen->showInvalidNumber();
        sendLocked_ = false;
        return;
    }
    // Stored as typed, because a resend, the call's check and the steps after verification read it
    // later.
    phoneNumber_ = text;
    if (voice)
        requestCall(text);
    else
        sendCode(text, nullptr);
}

void PhoneVerificationFlow::sendCode(const std::string& number, std::function<void()> then) {
    std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
    ports_->verifier->sendCode(
        international(number),
        [weak, then = std::move(then)](const Json& answer) {
            auto flow = weak.lock();
            auto screen = flow ? flow->screen() : nullptr;
            if (!screen)
                return;
            // The key is stored before the screen hears of the success, so the screen and `then`
            // both find the new one. After a resend, confirmCode() therefore uses the latest key.
            flow->authKey_ = answerText(answer, "authKey");
            screen->whenSendAuthSMSSucceed(flow->authKey_);
            if (then)
                then();
        },
        [weak](const foundation::Error& error) {
            auto flow = weak.lock();
            auto screen = flow ? flow->screen() : nullptr;
            if (!screen)
                return;
            flow->sendLocked_ = false;
            screen->whenSendAuthSMSFailed(codeMessage(error));
        });
}

void PhoneVerificationFlow::requestCall(const std::string& number) {
    // The answer is waited for even when the screen has gone: the button frees itself.
    auto self = shared_from_this();
    ports_->verifier->requestCall(
        international(number),
        [self](const Json& answer) {
            // The number has to be in place before openVoiceCall(), since that screen needs it to
            // dial.
            self->callNumber_ = answerText(answer, "number");
            self->sendLocked_ = false;
            if (auto screen = self->screen()) {
                screen->closeKeyboard();
                screen->openVoiceCall();
            }
        },
        [self](const foundation::Error& error) {
            // Shown on the shared overlay, so the message appears even when the screen has gone.
            self->ports_->overlay->showError(codeMessage(error));
            self->sendLocked_ = false;
        });
}

// --- The code ------------------------------------------------------------------------------

void PhoneVerificationFlow::confirmCode(const std::string& code) {
    if (codeLocked_)
        return;
    // A correct code leaves this lock held, so the same entry is not checked again while
    // verified() runs. A wrong code, an empty one or an error frees it.
    codeLocked_ = true;
    if (code.empty()) {
        ports_->overlay->showError(
            foundation::localizedString("SNSWELCOME_AUTHSMS_ALERT_NOINPUT_AUTHNUMBER"));
        codeLocked_ = false;
        return;
    }
    std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
    auto self = shared_from_this();
    ports_->verifier->confirmCode(
        authKey_, code,
        [weak](const Json&) {
            auto flow = weak.lock();
            if (flow && flow->screen())
                flow->verified();
        },
        [self](const std::optional<foundation::Error>& error) {
            // An error means the check itself failed: it is shown and does not count as a try. No
            // error means the code was wrong, which codeRefused() counts.
            if (error) {
                self->ports_->overlay->showError(codeMessage(*error));
                self->codeLocked_ = false;
            } else if (self->screen()) {
                self->codeRefused();
            }
        });
}

void PhoneVerificationFlow::codeRefused() {
    ++failures_;
    // The count is raised before the comparison: with three allowed, the first and second refusals
    // give false and the third gives true, which changes both the message and what the screen is
    // told.
    const bool last = failures_ >= kAllowedFailures;
    ports_->overlay->showError(
        foundation::localizedString(last ? "SNSWELCOME_AUTHSMS_ALERT_FAILED_AUTH_THIRDTIME"
                                         : "SNSWELCOME_AUTHSMS_ALERT_FAILED_AUTH"));
    if (auto screen = this->screen())
        screen->codeRejected(last);
    codeLocked_ = false;
}

void PhoneVerificationFlow::resendTapped() {
    // The count starts at 0, so the first tap sends at once. A failed sending sets no wait, and
    // the next tap may try again.
    if (secondsLeft_ < 1) {
        std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
        sendCode(phoneNumber_, [weak] {
            if (auto flow = weak.lock()) {
                // The order matters: resumeCountdown() does nothing at 0 seconds or while a timer
                // exists, so the new count is set and the old timer dropped first.
                flow->secondsLeft_ = kResendInterval;
                flow->pauseCountdown();
                flow->resumeCountdown();
            }
        });
        return;
    }
    if (auto screen = this->screen())
        screen->showResendWait(secondsLeft_);
}

void PhoneVerificationFlow::resumeCountdown() {
    // The count is kept over a pause: stopped at 42, it goes on from 42. The second test keeps two
    // timers from counting at once.
    if (secondsLeft_ <= 0 || countdown_)
        return;
    // The flow owns the timer and stops it when it goes; the timer only looks it up.
    std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
    countdown_ = foundation::Timer::scheduledTimer(1, true, [weak](foundation::Timer&) {
        if (auto flow = weak.lock())
            flow->tick();
    });
}

void PhoneVerificationFlow::pauseCountdown() {
    if (!countdown_)
        return;
    countdown_->invalidate();
    // Clearing the pointer makes isCountingDown() false and lets resumeCountdown() create a new
    // timer.
    countdown_.reset();
}

void PhoneVerificationFlow::tick() {
    const long before = secondsLeft_;
    --secondsLeft_;
    // A count of 1 falls to 0 and the timer stops. The max() covers a tick that finds 0 already,
    // which would otherwise leave -1.
    if (before <= 1) {
        secondsLeft_ = std::max(secondsLeft_, 0L);
        pauseCountdown();
    }
}

// --- The voice call ------------------------------------------------------------------------

void PhoneVerificationFlow::callTapped() {
    auto screen = this->screen();
    if (!screen)
        return;
    // A device whose model is not set is taken for an iPhone and may dial; another model gets the
    // alert, and no call is marked as placed.
    if (ports_->configuration->string("device.model", "iPhone") != "iPhone") {
        screen->showCannotCall();
        return;
    }
    screen->dial(callNumber_);
    // Tells the next return to the foreground that there is a call to check.
    calling_ = true;
}

void PhoneVerificationFlow::returnedToForeground() {
    if (!calling_)
        return;
    // Cleared before the request, so coming back a second time does not check the same call again.
    calling_ = false;
    std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
    ports_->verifier->confirmCall(
        international(phoneNumber_),
        [weak](const Json&) {
            auto flow = weak.lock();
            if (flow && flow->screen())
                flow->verified();
        },
        [weak, overlay = ports_->overlay](const foundation::Error&) {
            // The overlay is captured by itself, so the message shows even if the flow has gone.
            // The way back follows three seconds later, which leaves time to read it.
            overlay->showError(foundation::localizedString("SNSWELCOME_AUTHTEL_FAIL_AUTH"));
            if (auto flow = weak.lock())
                flow->later(3, &PhoneVerificationFlow::callRefused);
        });
}

// Goes back after a failed call. Unlike leave(), it sends a member to entry 1 without asking the
// origin.
void PhoneVerificationFlow::callRefused() {
    auto screen = this->screen();
    if (!screen)
        return;
    // A device-only user's way back reads the stored origin as text, a member's does not.
    if (ports_->member->isMember())
        screen->popToEntry(1);
    else
        screen->popToEntry(ports_->origin->holdsTextSeven() ? 0 : 1);
}

// --- A verified number ---------------------------------------------------------------------

void PhoneVerificationFlow::verified() {
    // A device-only user has no account to take the number, so the contacts go up instead,
    // starting at attempt 0.
    if (!ports_->member->isMember()) {
        uploadContacts(0);
        return;
    }
    std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
    auto self = shared_from_this();
    ports_->profile->setPhoneNumber(
        phoneNumber_,
        [weak, ports = ports_] {
            // The reward's result type is ignored: the stamp, the overlay's dismissal and the way
            // back follow whatever it is. The captured ports let the first two happen after the
            // flow has gone.
            ports->incentives->permit(kAddressBookIncentive, [weak, ports](int) {
                ports->usageLog->stamp(UsageEvent::FindFriendsPhoneVerified, Json());
                ports->overlay->dismiss();
                if (auto flow = weak.lock())
                    flow->leave();
            });
        },
        [self](const foundation::Error& error) {
            self->ports_->overlay->showError(error.localizedDescription());
            // The strong reference keeps the flow alive for the two seconds, so leave() still
            // takes the error off the overlay if the screen has gone.
            foundation::dispatch::after(2, [self] { self->leave(); });
        });
}

void PhoneVerificationFlow::uploadContacts(long retry) {
    const auto& ports = *ports_;
    // Only the first attempt shows the progress; a repeated one runs under the overlay already
    // there.
    if (retry == 0)
        ports.overlay->showProgress(WindowOverlay::Mask::None);
    std::weak_ptr<PhoneVerificationFlow> weak = weak_from_this();
    ports.contacts->requestAccess(
        [weak, retry] {
            auto flow = weak.lock();
            if (!flow || !flow->screen())
                return;
            const auto& ports = *flow->ports_;
            std::string list = ports.contacts->phoneNumbers();
            const std::string own = ports.contacts->digest(flow->phoneNumber_).value_or("");
            // An address book without numbers still sends a list, made of the member's own digest:
            // with own "d1" and an empty book, both values are "d1".
            if (list.empty())
                list = own;
            ports.lists->addPhoneNumbers(
                own, list,
                [weak, overlay = ports.overlay](const Json&) {
                    overlay->dismiss();
                    if (auto flow = weak.lock())
                        flow->leave();
                },
                [weak, retry](const foundation::Error& error) {
                    auto flow = weak.lock();
                    if (!flow || !flow->screen())
                        return;
                    if (retry <= kLastRetry) {
                        // The whole step runs again, so access is requested and the address book
                        // read anew for each attempt.
                        flow->uploadContacts(retry + 1);
                        return;
                    }
                    flow->ports_->overlay->showError(error.localizedDescription());
                    flow->later(3, &PhoneVerificationFlow::leave);
                });
        },
        [weak, overlay = ports.overlay] {
            overlay->showError(foundation::localizedString("SNSWELCOME_ADDRESSBOOK_PRIVACY_ALERT"));
            // confirmCode() took this lock and a correct code left it held; freeing it lets the
            // user enter a code again after the refusal.
            if (auto flow = weak.lock())
                flow->codeLocked_ = false;
        });
}

void PhoneVerificationFlow::leave() {
    if (auto screen = this->screen())
        screen->popToEntry(ports_->origin->fromPromptSeven() ? 0 : 1);
    // Outside the screen test on purpose: the overlay is shared, so a message or progress left on
    // it must go even when there is no screen to move.
    ports_->overlay->dismiss();
}
