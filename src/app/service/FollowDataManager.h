#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class MemberSession;
class User;

// Reads the follow and follower lists of a user; keeps nothing.
class FollowDataManager {
  public:
    using CompleteHandler = std::function<void(const std::vector<std::shared_ptr<User>>& users)>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    // GET the follower (or follow) list page after `lastIdentifier`; one User per entry of
    // "users" that makes one.
    static void loadUsersWithFollower(const std::shared_ptr<const MemberSession>& session,
                                      bool follower, const Json& identifier,
                                      const Json& lastIdentifier, CompleteHandler complete,
                                      FailedHandler failed);
};
