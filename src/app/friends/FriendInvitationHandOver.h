#pragma once

#include <cstdint>

// The invitation list (`SettingFriendDetailViewController`), opened from the friends screen:
// the network whose friends it lists, and whether it is the first list since linking.
struct FriendInvitationHandOver {
    std::int32_t snsKind = 0;
    bool isFirstTime = false;
};
