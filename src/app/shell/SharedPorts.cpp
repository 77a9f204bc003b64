/*
 * Provides the ports that several features have in common, with one object of each kind for the
 * whole program. The accessors at the end go through sharedOne(), which makes an adapter at the
 * first request and returns the same one afterwards. Most of the adapters merely pass a call on to
 * the shared object of that moment. The member adapter also keeps state: a list of bridges that
 * turn the account's notifications into those of the member port, which is why adding and removing
 * an observer must reach the same object.
 */
#include "app/shell/SharedPorts.h"

#include <set>
#include <string>
#include <vector>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/shell/UsageStamps.h"
#include "app/support/ConfigurationPort.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

// Tells a feature's observer of the account's changes as the member port words them.
class MemberObserverBridge final : public LRVUserAccountObserver {
  public:
    MemberObserverBridge(const std::shared_ptr<SignedInMemberObserver>& observer,
                         SignedInMember& member)
        : observer(observer), member_(member) {}
    // The account manager, its first observer, has begun the new member's session by now.
    void userAccountDidChangeSNSIdentity(LRVUserAccount&) override {
        // The lock keeps the observer alive for the length of the call; one that has already gone
        // is skipped. The session is read now, not when the bridge was made, so the observer is
        // given the new one.
        if (auto held = observer.lock())
            held->signedInMemberDidChange(*member_.session());
    }
    void userAccountDidUpdate(LRVUserAccount&, const std::set<std::string>&) override {
        if (auto held = observer.lock())
            held->signedInMemberDidUpdate();
    }

    std::weak_ptr<SignedInMemberObserver> observer;

  private:
    // The port that made the bridge, which outlives it.
    SignedInMember& member_;
};

class SharedMemberAdapter final : public SignedInMember {
  public:
    bool isMember() override { return account().isSNSUser(); }
    std::optional<std::int64_t> identifier() override { return account().SNSIdentifier(); }
    std::optional<std::string> token() override { return session()->token(); }
    bool isSelf(const Json& identifier) override { return account().hasSNSIdentifier(identifier); }
    std::shared_ptr<const MemberSession> session() override {
        return LRVAccountManager::currentSession();
    }
    void addObserver(const std::shared_ptr<SignedInMemberObserver>& observer) override {
        // Clears out bridges whose observer is gone, so the list does not grow with each screen
        // that comes and goes. With three bridges of which one has expired, two are left and the
        // new one makes three again.
        std::erase_if(bridges_, [](const auto& bridge) { return bridge->observer.expired(); });
        auto bridge = std::make_shared<MemberObserverBridge>(observer, *this);
        account().addObserver(bridge);
        // Comes after the registration because the move leaves the local pointer null. This list
        // is what keeps the bridge alive; without it the bridge would be destroyed on return and
        // the observer would hear nothing.
        bridges_.push_back(std::move(bridge));
    }
    // Removes each bridge of this observer, so one that was added twice is gone after a single
    // call. Bridges with an expired observer go too, which covers a call from an observer's
    // destructor, when its weak pointer can no longer be locked. A null argument clears just the
    // expired ones.
    void removeObserver(const SignedInMemberObserver* observer) override {
        std::erase_if(bridges_, [&](const auto& bridge) {
            auto held = bridge->observer.lock();
            if (held && held.get() != observer)
                return false;
            account().removeObserver(bridge.get());
            return true;
        });
    }

  private:
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }

    // The account holds each bridge weakly; they live while their observer does.
    std::vector<std::shared_ptr<MemberObserverBridge>> bridges_;
};

class SharedOverlayAdapter final : public WindowOverlay {
  public:
    void showProgress(Mask mask) override {
        if (mask == Mask::None)
            ui::ProgressOverlay::show();
        else
            ui::ProgressOverlay::showWithMaskType(maskType(mask));
    }
    void dismiss() override { ui::ProgressOverlay::dismiss(); }
    void showError(const std::string& message) override {
        ui::ProgressOverlay::showErrorWithStatus(message);
    }
    // Shows the message that ErrorManager has for the error's code, not a text taken from the
    // error itself.
    void showError(const foundation::Error& error) override {
        ui::ProgressOverlay::showErrorWithStatus(
            ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
    }
    void showSuccess(const std::string& message) override {
        ui::ProgressOverlay::showSuccessWithStatus(message);
    }

  private:
    // showProgress() handles None itself and does not come here with it. The case is listed so
    // that the switch names the whole set, and the last return gives a value on every path.
    static ui::ProgressOverlayMaskType maskType(Mask mask) {
        switch (mask) {
            case Mask::Clear:
                return ui::ProgressOverlayMaskType::Clear;
            case Mask::Black:
                return ui::ProgressOverlayMaskType::Black;
            case Mask::Gradient:
                return ui::ProgressOverlayMaskType::Gradient;
            case Mask::None:
                break;
        }
        return ui::ProgressOverlayMaskType::None;
    }
};

class SharedUsageLogAdapter final : public UsageLogPort {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        UsageStamps::stamp(event, attributes);
    }
};

class SharedConfigurationAdapter final : public ConfigurationPort {
  public:
    std::string string(const std::string& key, const std::string& fallback) override {
        return foundation::Config::shared().string(key, fallback);
    }
};

// The follow port of every feature: the relations shared at the moment of each call.
class SharedRelationsAdapter final : public MemberRelations {
  public:
    void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& target, Sent sent,
                    Failed failed) override {
        MemberRelationsHub::sharedHub().sendFollow(SharedPorts::member()->session(), follow, target,
                                                   std::move(sent), std::move(failed));
    }
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        MemberRelationsHub::sharedHub().addObserver(observer);
    }
    void removeObserver(const MemberRelationsObserver* observer) override {
        MemberRelationsHub::sharedHub().removeObserver(observer);
    }
};

// Each pair of port and adapter has its own static, made at the first call; the language
// guarantees that this happens once even if threads arrive together. The static holds a reference
// until the program ends, so the object outlives the callers' pointers. The observer bridges rely
// on this, since they refer back to the member adapter by plain reference.
template <class Port, class Adapter>
std::shared_ptr<Port> sharedOne() {
    static const std::shared_ptr<Port> port = std::make_shared<Adapter>();
    return port;
}

}  // namespace

namespace SharedPorts {

std::shared_ptr<SignedInMember> member() {
    return sharedOne<SignedInMember, SharedMemberAdapter>();
}

std::shared_ptr<WindowOverlay> overlay() {
    return sharedOne<WindowOverlay, SharedOverlayAdapter>();
}

std::shared_ptr<UsageLogPort> usageLog() {
    return sharedOne<UsageLogPort, SharedUsageLogAdapter>();
}

std::shared_ptr<ConfigurationPort> configuration() {
    return sharedOne<ConfigurationPort, SharedConfigurationAdapter>();
}

std::shared_ptr<MemberRelations> relations() {
    return sharedOne<MemberRelations, SharedRelationsAdapter>();
}

}  // namespace SharedPorts
