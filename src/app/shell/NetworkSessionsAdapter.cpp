/*
 * Translates one interface over three outside networks into calls on each network's own manager
 * and on the account manager. Sessions are opened, closed and read on the network managers, while
 * links are read from the signed-in account and changed through the account manager. The adapter
 * keeps no state and looks its managers up at each call. Callbacks are mostly moved straight
 * through; sharing is the exception, where separate callbacks are folded into one outcome.
 */
#include "app/shell/NetworkSessionsAdapter.h"

#include <utility>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/social/MixiShareHelper.h"
#include "app/social/NetworkSessions.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"

namespace {

using Network = OutsideNetwork;
using Outcome = NetworkSessions::Outcome;

// Holds no members, so one object can serve every caller. Operations that a network does not take
// part in fall through: queries return false or an empty account, and commands return without
// running a callback.
class NetworkSessionsOnManagers final : public NetworkSessions {
  public:
    bool isOpen(Network network) override {
        switch (network) {
            case Network::Facebook:
                return facebook().isSessionOpen();
            case Network::Twitter:
                return twitter().isSessionOpen();
            case Network::Mixi:
                return mixi().mixiIsLogined();
        }
        // Reached only by a value outside the three cases above.
        return false;
    }
    Account session(Network network) override {
        switch (network) {
            case Network::Facebook:
                return {facebook().facebookID(), facebook().facebookName(), std::nullopt};
            case Network::Twitter:
                return {twitter().twitterID(), twitter().twitterName(),
                        twitter().twitterScreenName()};
            case Network::Mixi:
                // Mixi supplies just an account name here; the identifier and the screen name stay
                // empty, so callers must not rely on them.
                return {std::nullopt, mixi().mixiGetAccountName(), std::nullopt};
        }
        return {};
    }
    // Mixi matches neither branch, so none of the three callbacks runs for it; its sign-in goes
    // through authorizeMixi, which needs a view controller. Facebook is opened here without the
    // publish permission; a caller that needs it uses openIfNeeded with Access::Publish.
    void open(Network network, Done opened, Done cancelled, Failure failed) override {
        if (network == Network::Facebook)
            facebook().openSessionWithPublishPermission(false, std::move(opened),
                                                        std::move(cancelled), std::move(failed));
        else if (network == Network::Twitter)
            twitter().openSessionWithCompletion(std::move(opened), std::move(cancelled),
                                                std::move(failed));
    }
    // The access matters to Facebook alone, where Publish becomes true and any other value false.
    // Twitter's call takes no such argument, and Mixi is ignored without a callback.
    void openIfNeeded(Network network, Access access, Done opened, Done cancelled,
                      Failure failed) override {
        if (network == Network::Facebook)
            facebook().openSessionIfNeededWithPublishPermission(
                access == Access::Publish, std::move(opened), std::move(cancelled),
                std::move(failed));
        else if (network == Network::Twitter)
            twitter().openSessionIfNeededWithCompletion(std::move(opened), std::move(cancelled),
                                                        std::move(failed));
    }
    void openTwitterFor(const std::optional<std::string>& screenName, Done opened, Done cancelled,
                        Failure failed) override {
        twitter().openSessionForTwitterScreenNameIfNeeded(screenName, std::move(opened),
                                                          std::move(cancelled), std::move(failed));
    }
    void close(Network network) override {
        switch (network) {
            case Network::Facebook:
                facebook().closeSession();
                break;
            case Network::Twitter:
                twitter().closeSession();
                break;
            case Network::Mixi:
                mixi().mixiLogout();
                break;
        }
    }
    // Unlike the other networks' openings, this one has two endings and its failure carries no
    // error, so a caller has no details to show.
    void authorizeMixi(const std::shared_ptr<ui::ViewController>& from, Done success,
                       Done failure) override {
        mixi().auth(from, std::move(success), std::move(failure));
    }

    // Mixi has no link in the account, so it breaks out to false even while isOpen reports a
    // session for it.
    bool hasLinked(Network network) override {
        switch (network) {
            case Network::Facebook:
                return account().hasFacebookAccount();
            case Network::Twitter:
                return account().hasTwitterAccount();
            case Network::Mixi:
                break;
        }
        return false;
    }
    // The names come from the member's account and not from the network's session, so they can
    // differ from what session() returns, for instance when an account is linked but no session is
    // open.
    Account linked(Network network) override {
        const auto& member = account();
        switch (network) {
            case Network::Facebook:
                return {member.facebookID(), member.facebookName(), std::nullopt};
            case Network::Twitter:
                return {member.twitterID(), member.twitterName(), member.twitterScreenName()};
            case Network::Mixi:
                break;
        }
        return {};
    }
    // The manager is handed over along with the callbacks, because linking works from that
    // network's session. `taken` is passed as a separate ending from `failed`, which lets the
    // caller tell the two apart. Mixi runs none of them.
    void link(Network network, Done done, Failure taken, Failure failed) override {
        if (network == Network::Facebook)
            LRVAccountManager::linkSNSAccountWithFacebookManager(
                facebook(), std::move(done), std::move(taken), std::move(failed));
        else if (network == Network::Twitter)
            LRVAccountManager::linkSNSAccountWithTwitterManager(
                twitter(), std::move(done), std::move(taken), std::move(failed));
    }
    // Needs no network manager, unlike link: the account manager is given just the callbacks.
    void unlink(Network network, Done done, Failure failed) override {
        if (network == Network::Facebook)
            LRVAccountManager::unlinkSNSAccountWithFacebookWithCompletion(std::move(done),
                                                                          std::move(failed));
        else if (network == Network::Twitter)
            LRVAccountManager::unlinkSNSAccountWithTwitterWithCompletion(std::move(done),
                                                                         std::move(failed));
    }
    void reloadLinks(Done done, Failure failed) override {
        LRVAccountManager::reloadSNSAccountInfoWithCompletion(std::move(done), std::move(failed));
    }

    // The meaning of `target` depends on the network: a Facebook identifier for Facebook, a screen
    // name for Twitter. The two are not interchangeable, and nothing here checks which one was
    // given.
    void invite(Network network, const std::string& target, Done done, Done cancelled,
                Failure failed) override {
        if (network == Network::Facebook)
            facebook().inviteFacebookFriendWithFacebookID(target, std::move(done),
                                                          std::move(cancelled), std::move(failed));
        else if (network == Network::Twitter)
            twitter().inviteTwitterFriendWithScreenName(target, std::move(done),
                                                        std::move(cancelled), std::move(failed));
    }
    // Each ending gets its own lambda with its own copy of `done`, since any one of them may be
    // the one that runs. `done` is called unchecked and so must not be empty.
    void share(Network network, const graphics::Image& photo, const std::string& caption,
               const std::string& sharePageURL, Shared done) override {
        switch (network) {
            case Network::Facebook:
                // The page's URL is not passed on to Facebook; just the photo and the caption are.
                facebook().shareImage(
                    photo, caption, false, [done] { done(Outcome::Posted, std::nullopt); },
                    [done] { done(Outcome::Cancelled, std::nullopt); },
                    [done](const foundation::Error& error) { done(Outcome::Failed, error); });
                break;
            case Network::Twitter:
                twitter().shareImage(
                    photo, caption, sharePageURL, true,
                    [done] { done(Outcome::Posted, std::nullopt); },
                    [done] { done(Outcome::Cancelled, std::nullopt); },
                    [done](const foundation::Error& error) { done(Outcome::Failed, error); });
                break;
            case Network::Mixi:
                // Mixi's call takes a single text, so the page's URL is joined to the caption with
                // a space: "Hi" becomes "Hi", a space and the URL. It has no cancelled callback
                // either, so a share to Mixi ends as Posted or Failed.
                mixi().post(
                    photo, caption + " " + sharePageURL,
                    [done] {
                        // The block handed to the main queue captures its own copy of `done`, so
                        // it does not depend on the outer callback still existing when it runs.
                        foundation::dispatch::main([done] { done(Outcome::Posted, std::nullopt); });
                    },
                    [done] {
                        // Mixi's failure arrives without an error, so one is made here with a
                        // localized message; a Failed outcome thus carries an error for all three
                        // networks.
                        done(Outcome::Failed,
                             foundation::Error("Lirvane", 0,
                                               {{foundation::kLocalizedDescriptionKey,
                                                 foundation::localizedString(
                                                     "SHAREVIEW_ALERT_MIXI_POST_FAILED")}}));
                    });
                break;
        }
    }

  private:
    static LRVFBManager& facebook() { return LRVFBManager::sharedManager(); }
    static LRVTWManager& twitter() { return LRVTWManager::sharedManager(); }
    static MixiShareHelper& mixi() { return MixiShareHelper::sharedInstance(); }
    // Asked for at each use and not stored, so that after a sign-in or sign-out the next call
    // works on the account that is current then.
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
};

}  // namespace

namespace NetworkSessionsAdapter {

// The instance is made on the first call, once even if several threads arrive together, and the
// static pointer keeps it alive until the program ends.
std::shared_ptr<NetworkSessions> shared() {
    static const std::shared_ptr<NetworkSessions> port =
        std::make_shared<NetworkSessionsOnManagers>();
    return port;
}

}  // namespace NetworkSessionsAdapter
