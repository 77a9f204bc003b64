#pragma once

#include <functional>
#include <memory>

#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MemberScoped.h"

namespace foundation {
template <class T>
class Shared;
}

// Starts the A/B-testing client with the member's identifier as its user id; the id is the
// member's session's, and changes where the session does. The client's application id and
// production key are the settings "abTesting.applicationId" and "abTesting.productionKey".
class ABTestManager : public LRVUserAccountObserver, public MemberScoped {
  public:
    using Completion = std::function<void()>;

    // Made once: configures and starts the client.
    static ABTestManager& sharedInstance();
    // The completion runs whenever the client reports the outcome of its start.
    static void startABTestWithCompletion(Completion completion);

    ~ABTestManager() override;

    void startWithCompletion(Completion completion);
    // The client's user id becomes the account's member identifier.
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;
    // Another member (or the device-only user) is signed in: the client's user id becomes theirs.
    // The session of the moment, told by the account manager: the one its requests are sent in.
    void memberSessionDidBegin(const std::shared_ptr<const MemberSession>& session) override {
        session_ = session;
    }
    void memberSessionDidEnd(const MemberSession& ended, const MemberSession& next) override;

  private:
    friend class foundation::Shared<ABTestManager>;
    ABTestManager();

    // The session holds the manager weakly through a pointer sharing this anchor's life.
    std::shared_ptr<int> observerAnchor_;
    std::weak_ptr<const MemberSession> session_;
};
