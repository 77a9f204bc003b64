#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace foundation {
struct Error;
}
class MemberRelationsObserver;
class LRVSNSUserIdentityProtocol;

// The follow port: the member's follows sent, and the relations the service answers told as a
// typed value to every screen that shows the user or the member's follows. The program's is the
// hub (MemberRelationsHub); a feature's test puts a fake in its place.
class MemberRelations {
  public:
    // The relation the service confirms and the user's follower count.
    using Sent = std::function<void(bool followed, std::int64_t followersCount)>;
    using Failed = std::function<void(const foundation::Error& error)>;

    virtual ~MemberRelations() = default;

    // The member's follow (or unfollow) of `target`. The answer is told to the observers, while
    // the sign-in it was sent in is still the current one, before `sent` runs.
    virtual void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& target, Sent sent,
                            Failed failed) = 0;
    virtual void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) = 0;
    virtual void removeObserver(const MemberRelationsObserver* observer) = 0;
};
