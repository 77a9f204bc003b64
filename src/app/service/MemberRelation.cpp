/*
 * Writes a service answer onto a User, leaving the user's own block or follower count standing
 * where the answer held none.
 */
#include "app/service/MemberRelation.h"

#include "app/service/User.h"

bool MemberRelation::isAbout(const User& user) const {
    // A user without an identifier matches no relation, not even one whose identifier is 0.
    return user.identifier() == identifier;
}

bool MemberRelation::applyTo(User& user) const {
    if (!isAbout(user))
        return false;
    user.setFollow(follow);
    if (block)
        user.setBlock(*block);
    if (followersCount)
        user.setFollowersCount(*followersCount);
    return true;
}
