#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/uikit/SNSPreviousTypes.h"

class User;

// The profile's scenes of the main storyboard, for screens of other features that open them.
namespace ProfileScenes {
inline constexpr const char* kStoryboardName = "MainStoryboard";
inline constexpr const char* kProfileIdentifier = "ProfileController";
inline constexpr const char* kUsersIdentifier = "UsersViewController";
inline constexpr const char* kProfileSettingIdentifier = "ProfileSettingController";
}  // namespace ProfileScenes

// One member's profile. The user often carries only its identifier; the screen loads the
// rest. Unset fields leave the screen's own values.
struct ProfileHandOver {
    using DidFollowHandler = std::function<void(bool follow)>;

    std::shared_ptr<User> user{};
    // A seller's profile starts on this tab (others ignore it).
    std::optional<unsigned long> selectedTabType{};
    // Whether the screen was pushed (its close button goes back) rather than presented.
    std::optional<bool> transNavi{};
    std::optional<PreviousControllerType> previousControllerType{};
    // Told when the member follows or unfollows the user there.
    DidFollowHandler didFollowHandler{};
};

// A pageable list of users: of `type`, about the post, member or comment `identifier`.
struct UsersHandOver {
    // List types.
    static constexpr unsigned kTypeLikes = 0;
    static constexpr unsigned kTypeFollows = 1;
    static constexpr unsigned kTypeFollowers = 2;
    static constexpr unsigned kTypeCommentLikes = 3;
    static constexpr unsigned kTypeCommenters = 4;

    unsigned type = kTypeLikes;
    std::optional<std::int64_t> identifier{};
    std::optional<PreviousControllerType> previousControllerType{};
    bool isFromNotificationView = false;
};
