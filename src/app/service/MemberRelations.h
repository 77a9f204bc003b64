#pragma once

#include <memory>

#include "platform/foundation/WeakSet.h"

struct MemberRelation;
class MemberRelationsObserver;

// Where a follow, unfollow, block or unblock answered by the service becomes known to every
// screen that shows the user or the member's follows: the one place such a change is told,
// as a typed value, on the main thread, to the observers in the order they came.
class MemberRelations {
  public:
    static MemberRelations& sharedRelations();

    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer);
    void removeObserver(const MemberRelationsObserver* observer);
    void publish(const MemberRelation& relation);

  private:
    foundation::WeakSet<MemberRelationsObserver> observers_;
};
