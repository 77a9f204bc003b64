#include "app/service/MemberSession.h"

#include <utility>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MemberScoped.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"

namespace {

// Ends the device's session as soon as the account it follows signs another member in.
class AccountWatch final : public LRVUserAccountObserver {
  public:
    void userAccountDidChangeSNSIdentity(LRVUserAccount&) override { MemberSession::current(); }
};

// The device's session and the account it follows; reset with the other shared instances.
struct DeviceSessions {
    std::shared_ptr<MemberSession> session;
    std::weak_ptr<LRVUserAccount> account;
    std::shared_ptr<AccountWatch> watch = std::make_shared<AccountWatch>();
};

DeviceSessions& deviceSessions() {
    return foundation::Shared<DeviceSessions>::instance();
}

}  // namespace

MemberSession::MemberSession(std::optional<std::int64_t> identifier, Start start, CatchUp catchUp)
    : catchUp_(std::move(catchUp)), identifier_(identifier), start_(start) {}

MemberSession::~MemberSession() = default;

bool MemberSession::isCurrent() const {
    if (catchUp_ && !ended_)
        catchUp_();
    return !ended_;
}

Json MemberSession::identity() const {
    return identifier_ ? Json(*identifier_) : Json();
}

void MemberSession::endFor(const std::shared_ptr<MemberSession>& next) {
    if (ended_)
        return;
    ended_ = true;
    const auto held = held_.snapshot();
    held_.clear();
    for (const auto& content : held) {
        if (next)
            next->hold(content);
    }
    for (const auto& content : held)
        content->memberSessionDidEnd(next ? *next : *this);
}

void MemberSession::hold(const std::shared_ptr<MemberScoped>& content) {
    held_.add(content);
}

std::shared_ptr<MemberSession> MemberSession::current() {
    return follow(LRVAccountManager::sharedInstance().currentAccountPointer());
}

void MemberSession::beginAfterContentReset() {
    current();
    begin(deviceSessions().account.lock(), Start::ContentReset);
}

std::shared_ptr<MemberSession> MemberSession::follow(
    const std::shared_ptr<LRVUserAccount>& account) {
    auto& sessions = deviceSessions();
    if (sessions.session && sessions.account.lock() == account &&
        sessions.session->identifier() == account->SNSIdentifier())
        return sessions.session;
    return begin(account, sessions.session ? Start::MemberChange : Start::Launch);
}

std::shared_ptr<MemberSession> MemberSession::begin(const std::shared_ptr<LRVUserAccount>& account,
                                                    Start start) {
    auto& sessions = deviceSessions();
    if (auto followed = sessions.account.lock(); followed != account) {
        if (followed)
            followed->removeObserver(sessions.watch.get());
        account->addObserver(sessions.watch);
        sessions.account = account;
    }
    auto next = std::make_shared<MemberSession>(account->SNSIdentifier(), start, [] { current(); });
    // The new session is the device's before the old one's content hears of it.
    auto previous = std::exchange(sessions.session, next);
    if (previous)
        previous->endFor(next);
    return next;
}
