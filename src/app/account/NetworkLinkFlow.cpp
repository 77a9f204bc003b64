/*
 * Carries out the linking and unlinking behind a network switch. Slow steps raise the overlay
 * first, and their answers take it down or turn it into an error before the row is drawn again.
 * The callbacks capture shared pointers and copies rather than `this`, so they can run after the
 * flow is destroyed. For a member's Facebook or Twitter, linking takes two steps: a session is
 * opened, then used to link the account.
 */
#include "app/account/NetworkLinkFlow.h"

#include <utility>

#include "app/uikit/WindowOverlay.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"

namespace {

// The row of a screen that draws `network` again, if it is still there.
std::function<void()> reloadOf(std::weak_ptr<NetworkLinkFlow::Screen> screen,
                               OutsideNetwork network) {
    return [screen = std::move(screen), network] {
        if (auto alive = screen.lock())
            alive->reloadRow(network);
    };
}

// The switches' stamp: the network's action attribute, linked 1 or unlinked 0, and whether
// a member's screen sent it.
void stampLink(UsageLogPort& log, NetworkLinkFlow::Holder holder, OutsideNetwork network,
               int action) {
    // Both arrays are indexed by the enum's value, so they rely on `OutsideNetwork` counting
    // Facebook, Twitter and mixi from 0. A member unlinking Twitter stamps `AccountTwitterTapped`
    // with {"tw_action_type": 0, "sns_flg": 1}.
    static constexpr UsageEvent kCodes[] = {UsageEvent::AccountFacebookTapped,
                                            UsageEvent::AccountTwitterTapped,
                                            UsageEvent::AccountMixiTapped};
    static constexpr const char* kKeys[] = {"fb_action_type", "tw_action_type", "mi_action_type"};
    const auto index = static_cast<std::size_t>(network);
    const int member = holder == NetworkLinkFlow::Holder::Member ? 1 : 0;
    log.stamp(kCodes[index], Json{{kKeys[index], action}, {"sns_flg", member}});
}

}  // namespace

OutsideNetwork NetworkRows::networkOfRow(long row) {
    switch (row) {
        case kFacebookRow:
            return OutsideNetwork::Facebook;
        case kTwitterRow:
            return OutsideNetwork::Twitter;
        // Takes `kMixiRow` and any row outside the section alike.
        default:
            return OutsideNetwork::Mixi;
    }
}

std::optional<std::string> NetworkRows::shownName(OutsideNetwork network,
                                                  const NetworkSessions::Account& account) {
    // A screen name "abc" shows as "@abc". An empty one is treated as missing, so that a lone "@"
    // is never shown.
    if (network == OutsideNetwork::Twitter && account.screenName && !account.screenName->empty())
        return "@" + *account.screenName;
    return account.name;
}

std::optional<std::string> NetworkRows::sessionName(NetworkSessions& networks,
                                                    OutsideNetwork network) {
    auto name = shownName(network, networks.session(network));
    if (network == OutsideNetwork::Twitter)
        return name.value_or(std::string());
    return name;
}

NetworkLinkFlow::NetworkLinkFlow(Holder holder, AccountPorts ports, std::weak_ptr<Screen> screen)
    : holder_(holder), ports_(std::move(ports)), screen_(std::move(screen)) {}

bool NetworkLinkFlow::isLinked(OutsideNetwork network) const {
    // A member's account holds the Facebook and Twitter links; mixi and a device-only user's
    // networks are the device's sessions.
    if (holder_ == Holder::Member && network != OutsideNetwork::Mixi)
        return ports_.networks->hasLinked(network);
    return ports_.networks->isOpen(network);
}

void NetworkLinkFlow::link(OutsideNetwork network) {
    // The switch was out of step with the real state. Redrawing all rows corrects it, and no
    // second sign-in starts.
    if (isLinked(network)) {
        if (auto screen = screen_.lock())
            screen->reloadAll();
        return;
    }
    auto overlay = ports_.overlay;
    auto reload = reloadOf(screen_, network);
    overlay->showProgress(WindowOverlay::Mask::Gradient);
    // Answers may come after the screen and its flow went: they hold what they need.
    auto linked = [log = ports_.log, holder = holder_, network, overlay, reload] {
        stampLink(*log, holder, network, 1);
        overlay->dismiss();
        reload();
    };
    if (network == OutsideNetwork::Mixi) {
        // The presenter is null if the screen has already gone. Mixi has no cancel callback here,
        // and its failure carries no error, hence the fixed message.
        auto screen = screen_.lock();
        ports_.networks->authorizeMixi(
            screen ? screen->presenter() : nullptr, linked, [overlay, reload] {
                overlay->showError(
                    foundation::localizedString("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED"));
                reload();
            });
        return;
    }
    auto failed = [overlay, reload](const foundation::Error& error) {
        overlay->showError(error.localizedDescription());
        reload();
    };
    auto cancelled = [overlay, reload] {
        overlay->dismiss();
        reload();
    };
    if (holder_ == Holder::Device) {
        ports_.networks->open(network, linked, cancelled, failed);
        return;
    }
    // A member's session is only the way to the link: a refused link ends it again.
    auto sessions = ports_.networks;
    // The session is closed before the row is redrawn, so the redraw sees the state after the
    // refusal.
    auto linkFailed = [overlay, reload, sessions, network](const foundation::Error& error) {
        overlay->showError(error.localizedDescription());
        sessions->close(network);
        reload();
    };
    sessions->open(
        network,
        [sessions, network, linked, linkFailed] {
            // `link` takes two failure callbacks, and both kinds of failure end the same way here.
            sessions->link(network, linked, linkFailed, linkFailed);
        },
        cancelled, failed);
}

void NetworkLinkFlow::unlink(OutsideNetwork network) {
    // These links exist only as sessions on the device, so they end without a request: no overlay
    // is needed and the stamp is sent at once.
    if (holder_ == Holder::Device || network == OutsideNetwork::Mixi) {
        stampLink(*ports_.log, holder_, network, 0);
        ports_.networks->close(network);
        if (auto screen = screen_.lock())
            screen->reloadRow(network);
        return;
    }
    auto overlay = ports_.overlay;
    auto reload = reloadOf(screen_, network);
    overlay->showProgress(WindowOverlay::Mask::Gradient);
    // The stamp and the closing of the session wait for the service's success. After a failure
    // both link and session stay as they were, and the redraw brings the switch back.
    ports_.networks->unlink(
        network,
        [log = ports_.log, overlay, sessions = ports_.networks, reload, network] {
            stampLink(*log, Holder::Member, network, 0);
            overlay->dismiss();
            sessions->close(network);
            reload();
        },
        [overlay, reload](const foundation::Error& error) {
            overlay->showError(error.localizedDescription());
            reload();
        });
}

void NetworkLinkFlow::keepLink(OutsideNetwork network) {
    // Only the session ends. For a member's Facebook or Twitter, `isLinked` asks `hasLinked`
    // instead, so closing the session is not an unlink. No stamp is sent.
    ports_.networks->close(network);
    if (auto screen = screen_.lock())
        screen->reloadRow(network);
}
