#pragma once

#include <cstdint>
#include <functional>

#include "app/service/APIManager.h"

class LRVSNSUserIdentityProtocol;
class MemberSession;

// Follows and unfollows users for the member; MemberRelations is the one that sends them.
class UserFollowManager : public APIManager {
  public:
    // The service's result and the target's follower count.
    using CompleteHandler = std::function<void(bool result, std::int64_t count)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // POSTs "/follows/follow/v2" with "token", "userIdentifier" and "follow" "1" or "0".
    // A follow by the member who sent it reports the follow incentive while it is not yet
    // unlocked (stamping FollowRewardGranted when granted) and stamps FollowAction. An answer
    // for the member still signed in is published to MemberRelations before the caller's
    // completion runs, so that every screen showing the user follows suit.
    // Sent in `session` (the one of the person's action), with its token; the answer is judged
    // against it.
    static void sendFollow(const std::shared_ptr<const MemberSession>& session, bool follow,
                           const LRVSNSUserIdentityProtocol& targetUser, CompleteHandler complete,
                           FailedHandler failed);
};
