#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/social/OutsideNetwork.h"

namespace foundation {
struct Error;
}
namespace graphics {
class Image;
}
namespace ui {
class ViewController;
}

// The outside networks as every feature reaches them, wired once by the shell: the session
// this device holds with each, the account the member's own account is linked with there, and
// what goes through a session (an invitation, a shared photo). mixi has a session and a post
// but no link and no invitation; what a network does not have answers nothing.
//
// Main thread only; every handler runs once, on the main thread.
class NetworkSessions {
  public:
    using Done = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // An account on a network as a session or a link knows it.
    struct Account {
        std::optional<std::string> identifier;
        // Facebook's and mixi's name; Twitter's name.
        std::optional<std::string> name;
        // Twitter's screen name, without "@".
        std::optional<std::string> screenName;
    };
    // What the lists and confirmations call an account: Twitter's screen name, else the name.
    static std::optional<std::string> shortName(OutsideNetwork network, const Account& account) {
        return network == OutsideNetwork::Twitter ? account.screenName : account.name;
    }

    // Facebook opens a session for reading, or asks also for publishing.
    enum class Access { Read, Publish };
    // How a share ended: a cancelled one (a login or compose sheet closed) is neither a
    // success nor an error.
    enum class Outcome { Posted, Cancelled, Failed };
    using Shared = std::function<void(Outcome outcome, std::optional<foundation::Error> error)>;

    virtual ~NetworkSessions() = default;

    // The device's session.
    virtual bool isOpen(OutsideNetwork network) = 0;
    virtual Account session(OutsideNetwork network) = 0;
    // A fresh sign-in to Facebook (for reading) or Twitter.
    virtual void open(OutsideNetwork network, Done opened, Done cancelled, Failure failed) = 0;
    // As `open`, answered at once when a session is open already.
    virtual void openIfNeeded(OutsideNetwork network, Access access, Done opened, Done cancelled,
                              Failure failed) = 0;
    // Twitter's session for the screen name the service knows.
    virtual void openTwitterFor(const std::optional<std::string>& screenName, Done opened,
                                Done cancelled, Failure failed) = 0;
    // Ends the session; for mixi, its log-out.
    virtual void close(OutsideNetwork network) = 0;
    // mixi's authorisation, shown over `from`.
    virtual void authorizeMixi(const std::shared_ptr<ui::ViewController>& from, Done success,
                               Done failure) = 0;

    // The member's link on the service.
    virtual bool hasLinked(OutsideNetwork network) = 0;
    virtual Account linked(OutsideNetwork network) = 0;
    // Links the member's account to the open Facebook or Twitter session; `taken` when another
    // member holds that account.
    virtual void link(OutsideNetwork network, Done done, Failure taken, Failure failed) = 0;
    // `link`, where a session whose account another member holds is ended before `failed`
    // hears of it: a member's session is only the way to the link.
    static void linkOrEndTaken(const std::shared_ptr<NetworkSessions>& networks,
                               OutsideNetwork network, Done done, Failure failed) {
        networks->link(
            network, std::move(done),
            [networks, network, failed](const foundation::Error& taken) {
                networks->close(network);
                failed(taken);
            },
            failed);
    }
    virtual void unlink(OutsideNetwork network, Done done, Failure failed) = 0;
    // The member's links as the service holds them now.
    virtual void reloadLinks(Done done, Failure failed) = 0;
    // Whether the device's session is the account the member's is linked with.
    bool sessionIsLinked(OutsideNetwork network) {
        const auto own = linked(network).identifier;
        const auto open = session(network).identifier;
        return own && open && *own == *open;
    }

    // Through the session: an invitation to the person `target` (a Facebook ID, a Twitter
    // screen name), and the photo with `caption` and the page it is shown on, as each network
    // takes them.
    virtual void invite(OutsideNetwork network, const std::string& target, Done done,
                        Done cancelled, Failure failed) = 0;
    virtual void share(OutsideNetwork network, const graphics::Image& photo,
                       const std::string& caption, const std::string& sharePageURL,
                       Shared done) = 0;
};
