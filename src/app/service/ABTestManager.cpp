/*
 * Configures and starts the A/B-testing client when the shared manager is made, and keeps the
 * client's user id in step with the signed-in member. The identifier to start with comes from the
 * member session; later changes arrive through the account and session callbacks, which set the id
 * on the client already configured.
 */
#include "app/service/ABTestManager.h"

#include <string>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/ABTesting.h"

ABTestManager& ABTestManager::sharedInstance() {
    return foundation::Shared<ABTestManager>::instance();
}

void ABTestManager::startABTestWithCompletion(Completion completion) {
    sharedInstance().startWithCompletion(std::move(completion));
}

ABTestManager::ABTestManager() : observerAnchor_(std::make_shared<int>(0)) {
    auto& config = foundation::Config::shared();
    auto& client = kits::ABTesting::shared();
    client.configure(config.string("abTesting.applicationId", ""),
                     config.string("abTesting.productionKey", ""));
    // The pointer aims at this manager but shares ownership of the anchor alone, so releasing it
    // never deletes the manager. This must precede the read of session_, which only
    // memberSessionDidBegin fills.
    LRVAccountManager::holdInMemberSessions(std::shared_ptr<MemberScoped>(observerAnchor_, this));
    auto session = session_.lock();
    if (auto identifier = session ? session->identifier() : std::nullopt)
        client.start(std::to_string(*identifier));
    else
        client.start();
    // Update checks are for development builds of the client only.
    client.setUpdateCheckEnabled(false);
}

// The anchor lapses with the manager, and the session forgets it.
ABTestManager::~ABTestManager() = default;

void ABTestManager::startWithCompletion(Completion completion) {
    kits::ABTesting::shared().setStartResponseHandler(
        [completion](bool, const std::optional<foundation::Error>&) {
            if (completion)
                completion();
        });
}

namespace {

void setABTestingUserId(const std::optional<std::int64_t>& identifier) {
    kits::ABTesting::shared().setUserId(identifier ? std::to_string(*identifier) : std::string());
}

}  // namespace

void ABTestManager::userAccountDidChangeSNSIdentity(LRVUserAccount& account) {
    setABTestingUserId(account.SNSIdentifier());
}

// A next session that starts as a content reset leaves the client's user id as it was.
void ABTestManager::memberSessionDidEnd(const MemberSession&, const MemberSession& next) {
    if (next.start() != MemberSession::Start::ContentReset)
        setABTestingUserId(next.identifier());
}
