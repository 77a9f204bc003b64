#pragma once

#include <cstdint>
#include <functional>

#include "app/service/APIManager.h"

class LRVSNSUserIdentityProtocol;

// Follows and unfollows users for the member.
class UserFollowManager : public APIManager {
  public:
    // Posted on the main thread when the service has answered a follow or an unfollow sent
    // for the member still logged in, before the caller's completion runs, so that screens
    // showing the same person elsewhere can follow suit. User info: "userIdentifier" (the
    // target's identifier), "follow" (the state the service answered) and "count" (the
    // target's follower count).
    static constexpr const char* kUserFollowDidChangeNotification =
        "UserFollowDidChangeNotification";

    // The service's result and the target's follower count.
    using CompleteHandler = std::function<void(bool result, std::int64_t count)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // POSTs "/follows/follow/v2" with "token", "userIdentifier" and "follow" "1" or "0".
    // A follow by the member who sent it reports the follow incentive while it is not yet
    // unlocked (stamping FollowRewardGranted when granted) and stamps FollowAction.
    static void sendFollow(bool follow, const LRVSNSUserIdentityProtocol& targetUser,
                           CompleteHandler complete, FailedHandler failed);
};
