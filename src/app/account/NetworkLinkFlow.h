#pragma once

#include <memory>

#include "app/account/AccountPorts.h"
#include "app/social/NetworkSessions.h"

namespace ui {
class ViewController;
}

// The rows of a settings screen's networks' section, one switch a network.
struct NetworkRows {
    static constexpr long kFacebookRow = 0;
    static constexpr long kTwitterRow = 1;
    static constexpr long kMixiRow = 2;

    static OutsideNetwork networkOfRow(long row);
    // A network account as the settings show it: Facebook's and mixi's name; Twitter's "@" and
    // screen name, else its name.
    static std::optional<std::string> shownName(OutsideNetwork network,
                                                const NetworkSessions::Account& account);
    // The device's session as the settings show it; Twitter's without a name is "".
    static std::optional<std::string> sessionName(NetworkSessions& networks,
                                                  OutsideNetwork network);
};

// What a settings screen's network switch does: the sign-in to Facebook or Twitter (and, for
// a member, the link of the account on the service), mixi's authorisation, the unlink, the
// stamps, the overlay and which row is drawn again. A device-only user's switches work the
// device's sessions alone; a member's Facebook and Twitter switches link the account.
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly, and answers
// that come after the screen went still take the overlay down.
class NetworkLinkFlow {
  public:
    // What the flow asks of the screen.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual void reloadRow(OutsideNetwork network) = 0;
        virtual void reloadAll() = 0;
        // Where mixi's authorisation is shown.
        virtual std::shared_ptr<ui::ViewController> presenter() = 0;
    };

    enum class Holder { Device, Member };

    NetworkLinkFlow(Holder holder, AccountPorts ports, std::weak_ptr<Screen> screen);

    bool isLinked(OutsideNetwork network) const;
    void link(OutsideNetwork network);
    // A device's session ends at once; a member's Facebook or Twitter link is removed on the
    // service first (the screen asks the member before).
    void unlink(OutsideNetwork network);
    // The member kept the link: the device's session with the network ends all the same, and
    // the next share signs in afresh.
    void keepLink(OutsideNetwork network);

  private:
    Holder holder_;
    AccountPorts ports_;
    std::weak_ptr<Screen> screen_;
};
