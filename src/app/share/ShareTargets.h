#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/share/ShareSequence.h"
#include "app/social/OutsideNetwork.h"
#include "platform/foundation/Error.h"

class NetworkSessions;
class SignedInMember;
class WindowOverlay;
namespace ui {
class ViewController;
}

// The share screen's four targets: which toggle shows on (the stored choice, and for a network
// its session and the account's link), what a tap on each does, the recheck of the linked
// networks when the screen appears, the linking of Facebook, Twitter and mixi, the target
// check of the share button and the questionnaire prompt. It reaches the member, the
// networks and the stored choices only through the ports below, which the shell wires to the
// real ones; the screen carries out what it decides through its Screen port.
//
// Main thread only. A link or recheck in flight keeps the flow alive; once the screen has
// gone its answer only takes the overlay away.
class ShareTargets : public std::enable_shared_from_this<ShareTargets> {
  public:
    // The own service and the outside networks, each under its network's number.
    enum class Target {
        Lirvane = -1,
        Facebook = static_cast<int>(OutsideNetwork::Facebook),
        Twitter = static_cast<int>(OutsideNetwork::Twitter),
        Mixi = static_cast<int>(OutsideNetwork::Mixi),
    };
    // The network of any target but Lirvane.
    static OutsideNetwork networkOf(Target target) { return static_cast<OutsideNetwork>(target); }
    using Done = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // The remembered toggles.
    class Choices {
      public:
        virtual ~Choices() = default;
        virtual bool isOn(Target target) = 0;
        virtual void setOn(Target target, bool on) = 0;
    };

    // The questionnaire the application's metadata may offer to a device-only user whose
    // device speaks Japanese.
    class Questionnaire {
      public:
        virtual ~Questionnaire() = default;
        // False the first time the share screen appears, which only marks it as explained.
        virtual bool markExplained() = 0;
        virtual bool isVisible() = 0;
        virtual std::optional<std::string> dialogMessage() = 0;
        virtual std::optional<std::string> url() = 0;
        virtual void setShown() = 0;
        // The device's language as the account keeps it.
        virtual std::string deviceLanguageCode() = 0;
    };

    // The other applications on the device and the status bar.
    class Applications {
      public:
        virtual ~Applications() = default;
        virtual bool canOpenURL(const std::string& url) = 0;
        virtual void openURL(const std::string& url) = 0;
        virtual void setStatusBarHidden(bool hidden) = 0;
    };

    // What the member sees of the screen itself; everything but isPresent and presenter must
    // work once the screen has gone.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual bool isPresent() = 0;
        virtual std::shared_ptr<ui::ViewController> presenter() = 0;
        // Shows each toggle as shown() says.
        virtual void reloadButtons(bool animated) = 0;
        // A link has started: editing ends and the toggle turns on at once.
        virtual void linkStarted(Target network) = 0;
        virtual void dismissKeyboard() = 0;
        // A question with a cancel and an OK button.
        virtual void confirm(const std::string& title, const std::string& message, Done cancel,
                             Done ok) = 0;
        // A message with a "no" and a "yes" button.
        virtual void askQuestionnaire(const std::optional<std::string>& message, Done yes) = 0;
    };

    struct Ports {
        std::shared_ptr<SignedInMember> member;
        // The networks' sessions and the member's links with them (Facebook opened for
        // publishing).
        std::shared_ptr<NetworkSessions> networks;
        std::shared_ptr<Choices> choices;
        std::shared_ptr<Questionnaire> questionnaire;
        std::shared_ptr<Applications> applications;
        // The gradient while a network is linked.
        std::shared_ptr<WindowOverlay> overlay;
        std::shared_ptr<Screen> screen;
    };

    explicit ShareTargets(Ports ports);

    // The toggles as they show: a network's only with its session open and, for a member,
    // linked to the member's account.
    ShareSequence::Targets shown();
    // A member always shares to the own service: its toggle does not answer taps.
    bool lirvaneFixed();

    // The screen is about to appear: a member's own-service toggle on, and the networks
    // rechecked against the member's account when one of them is on.
    void willAppear();
    // The screen has appeared: the questionnaire prompt, once explained.
    void didAppear();
    // A tap on a toggle that shows `on`.
    void tap(Target target, bool on);
    // The share button with the toggles showing `showing`: with no network on, the own service
    // is chosen. False when the user must register first (the own service chosen by a
    // device-only user).
    bool readyToShare(const ShareSequence::Targets& showing);

  private:
    void recheckLinkedNetworks();
    void link(Target network);
    void linkMixi();
    void confirmLink(Target network, Done success, Done cancellation, Failure failure);
    void linkEnded(Target network, bool linked, const std::optional<foundation::Error>& error);

    Ports ports_;
};
