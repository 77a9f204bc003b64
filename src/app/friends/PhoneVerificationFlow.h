#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/friends/SendAuthSMSDelegate.h"
#include "platform/foundation/JsonFwd.h"

struct FriendsPorts;
namespace foundation {
struct Error;
class Timer;
}  // namespace foundation

// What the phone verification's screens decide: whether a number is one, sending a code by
// SMS or asking for a voice call (one request at a time), the code and its three tries, the
// minute between two codes, the placed call checked once back in the foreground, and what a
// verified number leads to (a member's account takes it and its reward; a device-only user's
// address book goes up, retried twice) and where the screens go back to. Each screen of the
// verification owns one; the screen shows and carries out what it decides, through `Screen`.
//
// Main thread only. The flow holds its screen weakly: an answer that arrives after the screen
// has gone changes nothing on it.
class PhoneVerificationFlow : public std::enable_shared_from_this<PhoneVerificationFlow> {
  public:
    using Answer = std::function<void(const Json& answer)>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using Refusal = std::function<void(const std::optional<foundation::Error>& error)>;

    // Seconds between two codes.
    static constexpr long kResendInterval = 60;
    // Wrong codes before the input closes.
    static constexpr long kAllowedFailures = 3;
    // The address book's upload is tried again after a failure, up to this retry.
    static constexpr long kLastRetry = 2;
    // The reward of a verified number.
    static constexpr long kAddressBookIncentive = 6;

    // The service's verification of a number, which it takes in international form.
    class Verifier {
      public:
        virtual ~Verifier() = default;
        // The answer holds the text "authKey" of the sending.
        virtual void sendCode(const std::string& number, Answer done, Failure failed) = 0;
        // `refused` without an error when the code is wrong.
        virtual void confirmCode(const std::string& authKey, const std::string& code, Answer done,
                                 Refusal refused) = 0;
        // The answer holds the dialable text "number" that reads the code out.
        virtual void requestCall(const std::string& number, Answer done, Failure failed) = 0;
        virtual void confirmCall(const std::string& number, Answer done, Failure failed) = 0;
    };

    // The device's address book. Each handler runs on the main thread.
    class Contacts {
      public:
        virtual ~Contacts() = default;
        virtual void requestAccess(std::function<void()> granted, std::function<void()> denied) = 0;
        // The digests of the book's numbers as the service takes them; "" for none.
        virtual std::string phoneNumbers() = 0;
        virtual std::optional<std::string> digest(const std::string& number) = 0;
    };

    // Where the sign-up before the verification came from.
    class Origin {
      public:
        virtual ~Origin() = default;
        // Reward prompt 7, as the stored origin reads as a number, and as it holds the text.
        virtual bool fromPromptSeven() = 0;
        virtual bool holdsTextSeven() = 0;
    };

    // What the screen carries out. As the delegate of a sending it hears of its outcome
    // before the sender's own continuation.
    class Screen : public SendAuthSMSDelegate {
      public:
        // The alert that the number is not a mobile number.
        virtual void showInvalidNumber() = 0;
        // The alert that the next code may be asked for in `seconds`.
        virtual void showResendWait(long seconds) = 0;
        // The alert that this device cannot place the call.
        virtual void showCannotCall() = 0;
        virtual void closeKeyboard() = 0;
        // The code entry, once the number entry has sent a code.
        virtual void openCodeEntry() = 0;
        // The voice call's screen, once the call's number is known.
        virtual void openVoiceCall() = 0;
        // Places the call to `number`.
        virtual void dial(const std::string& number) = 0;
        // A wrong code: the field empties; after the last allowed one the input closes.
        virtual void codeRejected(bool last) = 0;
        // Back along the navigation stack to its entry `index` (or its root).
        virtual void popToEntry(std::size_t index) = 0;
    };

    explicit PhoneVerificationFlow(const FriendsPorts& ports);
    ~PhoneVerificationFlow();

    // Once, when the screen's view has loaded.
    void start(std::weak_ptr<Screen> screen);

    // A Japanese mobile number: a leading 0 and ten or eleven digits in all, once everything
    // but the digits is dropped.
    static bool validate(const std::string& text);
    // The carrier of the device's cellular subscription, none when the device names none.
    std::optional<std::string> carrierName() const;

    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string number) { phoneNumber_ = std::move(number); }
    const std::string& authKey() const { return authKey_; }
    void setAuthKey(std::string key) { authKey_ = std::move(key); }
    const std::string& callNumber() const { return callNumber_; }
    void setCallNumber(std::string number) { callNumber_ = std::move(number); }
    // A sending from the number entry, and a code's check, in progress.
    bool sendLocked() const { return sendLocked_; }
    bool codeLocked() const { return codeLocked_; }
    void unlockSending() { sendLocked_ = false; }
    void unlockCode() { codeLocked_ = false; }
    long failures() const { return failures_; }
    long secondsLeft() const { return secondsLeft_; }
    bool isCountingDown() const { return countdown_ != nullptr; }
    // A call has been placed and is checked when the application is back.
    bool calling() const { return calling_; }

    // The number entry's button: an SMS code, or the voice call for an "au" carrier.
    void sendTapped(const std::string& text, bool voice);
    // Asks for a code for `number` as typed; `then` after a success.
    void sendCode(const std::string& number, std::function<void()> then);
    // Asks for the voice call for `number` as typed.
    void requestCall(const std::string& number);

    // The code entry's check of `code`.
    void confirmCode(const std::string& code);
    // A new code, once a minute.
    void resendTapped();
    // The minute runs only while the code entry shows.
    void resumeCountdown();
    void pauseCountdown();

    // The voice call's button, and the application back in the foreground.
    void callTapped();
    void returnedToForeground();

    // The number is verified.
    void verified();
    // Uploads the address book's digests; `retry` counts the failed attempts so far.
    void uploadContacts(long retry);
    // Back to the screen that opened the verification (the stack's entry 1), or to the
    // stack's first entry when the sign-up came from reward prompt 7.
    void leave();

  private:
    std::shared_ptr<Screen> screen() const { return screen_.lock(); }
    void codeRefused();
    void tick();
    void callRefused();
    // `action` with the screen after `seconds`, while the flow lives.
    void later(double seconds, void (PhoneVerificationFlow::*action)());

    // What the flow reaches, as the shell wired it.
    std::shared_ptr<const FriendsPorts> ports_;
    std::weak_ptr<Screen> screen_;
    std::string phoneNumber_;
    std::string authKey_;
    std::string callNumber_;
    bool sendLocked_ = false;
    bool codeLocked_ = false;
    long failures_ = 0;
    long secondsLeft_ = 0;
    bool calling_ = false;
    std::shared_ptr<foundation::Timer> countdown_;
};
