#pragma once

#include <cstdint>
#include <optional>

class User;

// How one user stands to the signed-in member as the service last answered a follow,
// unfollow, block or unblock: whether the member follows the user, whether the member
// blocks the user (known only from a block or an unblock), and the user's follower count.
struct MemberRelation {
    std::int64_t identifier = 0;
    bool follow = false;
    std::optional<bool> block;
    std::optional<std::int64_t> followersCount;

    bool isAbout(const User& user) const;
    // Sets the relation on the same user (false, and nothing changed, for another user).
    bool applyTo(User& user) const;
};
