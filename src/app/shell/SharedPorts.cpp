#include "app/shell/SharedPorts.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelations.h"
#include "app/service/SignedInMember.h"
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

class SharedMemberAdapter final : public SignedInMember {
  public:
    bool isMember() override { return account().isSNSUser(); }
    std::optional<std::int64_t> identifier() override { return account().SNSIdentifier(); }
    std::optional<std::string> token() override { return account().SNSToken(); }
    bool isSelf(const Json& identifier) override { return account().hasSNSIdentifier(identifier); }
    bool hasIdentity(const Json& identity) override {
        return account().hasSameIdentityWithSNSIdentifier(identity);
    }
    void addObserver(const std::shared_ptr<LRVUserAccountObserver>& observer) override {
        account().addObserver(observer);
    }
    void removeObserver(const LRVUserAccountObserver* observer) override {
        account().removeObserver(observer);
    }

  private:
    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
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
    void showError(const foundation::Error& error) override {
        ui::ProgressOverlay::showErrorWithStatus(
            ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
    }
    void showSuccess(const std::string& message) override {
        ui::ProgressOverlay::showSuccessWithStatus(message);
    }

  private:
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
        MemberRelations::sharedRelations().sendFollow(follow, target, std::move(sent),
                                                      std::move(failed));
    }
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        MemberRelations::sharedRelations().addObserver(observer);
    }
    void removeObserver(const MemberRelationsObserver* observer) override {
        MemberRelations::sharedRelations().removeObserver(observer);
    }
};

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
