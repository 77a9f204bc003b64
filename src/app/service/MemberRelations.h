#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/WeakSet.h"

namespace foundation {
struct Error;
}
struct MemberRelation;
class MemberRelationsObserver;
class LRVSNSUserIdentityProtocol;

// Where a follow, unfollow, block or unblock answered by the service becomes known to every
// screen that shows the user or the member's follows: the one place such a change is sent
// from and told, as a typed value, on the main thread, to the observers in the order they came.
// Features hold it as their follow port; their tests put a subclass in its place.
class MemberRelations {
  public:
    // The relation the service confirms and the user's follower count.
    using Sent = std::function<void(bool followed, std::int64_t followersCount)>;
    using Failed = std::function<void(const foundation::Error& error)>;

    static MemberRelations& sharedRelations();

    virtual ~MemberRelations() = default;

    // The member's follow (or unfollow) of `target`. The answer is told to the observers, while
    // the member who sent it is still signed in, before `sent` runs.
    virtual void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& target, Sent sent,
                            Failed failed);
    virtual void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer);
    virtual void removeObserver(const MemberRelationsObserver* observer);

    void publish(const MemberRelation& relation);
    // An answer to a request the member `sender` (an identifier; null for a device-only user)
    // sent: told only while that member is still the one signed in, as a later member's screens
    // must not take on an earlier member's relations.
    void publishAnswer(const Json& sender, const MemberRelation& relation);

  private:
    foundation::WeakSet<MemberRelationsObserver> observers_;
};
