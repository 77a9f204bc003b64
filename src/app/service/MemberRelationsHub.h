#pragma once

#include "app/service/MemberRelations.h"
#include "platform/foundation/WeakSet.h"

struct MemberRelation;

// Where a follow, unfollow, block or unblock answered by the service becomes known to every
// screen that shows the user or the member's follows: the one place such a change is sent from
// and told, as a typed value, on the main thread, to the observers in the order they came.
class MemberRelationsHub final : public MemberRelations {
  public:
    static MemberRelationsHub& sharedHub();

    void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& target, Sent sent,
                    Failed failed) override;
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override;
    void removeObserver(const MemberRelationsObserver* observer) override;

    // Tells every observer. The service's answers are published only while the sign-in they
    // were sent in is still the current one: a later member's screens must not take on an
    // earlier member's relations.
    void publish(const MemberRelation& relation);

  private:
    foundation::WeakSet<MemberRelationsObserver> observers_;
};
