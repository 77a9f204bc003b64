#include "app/service/ABTestManager.h"

#include <string>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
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
    auto& account = LRVAccountManager::currentAccount();
    if (auto identifier = account.SNSIdentifier())
        client.start(std::to_string(*identifier));
    else
        client.start();
    // Update checks are for development builds of the client only.
    client.setUpdateCheckEnabled(false);
    account.addObserver(std::shared_ptr<LRVUserAccountObserver>(observerAnchor_, this));
}

ABTestManager::~ABTestManager() {
    if (LRVAccountManager::hasSharedInstance())
        LRVAccountManager::currentAccount().removeObserver(this);
}

void ABTestManager::startWithCompletion(Completion completion) {
    kits::ABTesting::shared().setStartResponseHandler(
        [completion](bool, const std::optional<foundation::Error>&) {
            if (completion)
                completion();
        });
}

void ABTestManager::userAccountDidChangeSNSIdentity(LRVUserAccount& account) {
    auto identifier = account.SNSIdentifier();
    kits::ABTesting::shared().setUserId(identifier ? std::to_string(*identifier) : std::string());
}
