#pragma once

#include "app/service/MemberRelations.h"
#include "platform/foundation/WeakSet.h"

struct MemberRelation;
class MemberSession;

// Where a follow, unfollow, block or unblock answered by the service becomes known to every
// screen that shows the user or the member's follows: the one place such a change is sent from
// and told, as a typed value, on the main thread, to the observers in the order they came. The
// program's follow port (MemberRelations) is an adapter over it that sends in the sign-in of the
// moment.
class MemberRelationsHub final {
  public:
    using Sent = MemberRelations::Sent;
    using Failed = MemberRelations::Failed;

    static MemberRelationsHub& sharedHub();

    // The member's follow (or unfollow) of `target`, sent in `session` with its token.
    void sendFollow(const std::shared_ptr<const MemberSession>& session, bool follow,
                    const LRVSNSUserIdentityProtocol& target, Sent sent, Failed failed);
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer);
    void removeObserver(const MemberRelationsObserver* observer);

    // Tells every observer.
    void publish(const MemberRelation& relation);
    // The service's answer to a request made in `sender`: told only while that sign-in is still
    // the current one, as a later member's screens must not take on an earlier member's
    // relations.
    void publishAnswer(const MemberSession& sender, const MemberRelation& relation);

  private:
    foundation::WeakSet<MemberRelationsObserver> observers_;
};
