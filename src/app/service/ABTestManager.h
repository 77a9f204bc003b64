#pragma once

#include <functional>
#include <memory>

#include "app/service/LRVUserAccountObserver.h"

namespace foundation {
template <class T>
class Shared;
}

// Starts the A/B-testing client with the member's identifier as its user id and keeps
// that id in step with the account. The client's application id and production key are
// the settings "abTesting.applicationId" and "abTesting.productionKey".
class ABTestManager : public LRVUserAccountObserver {
  public:
    using Completion = std::function<void()>;

    // Made once: configures and starts the client.
    static ABTestManager& sharedInstance();
    // The completion runs whenever the client reports the outcome of its start.
    static void startABTestWithCompletion(Completion completion);

    ~ABTestManager() override;

    void startWithCompletion(Completion completion);
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;

  private:
    friend class foundation::Shared<ABTestManager>;
    ABTestManager();

    // The account holds the manager weakly through a pointer sharing this anchor's life.
    std::shared_ptr<int> observerAnchor_;
};
