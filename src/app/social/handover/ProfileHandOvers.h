#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class User;

// The profile feature's scenes that other features open, and what they hand them.
struct ProfileHandOvers {
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kProfileIdentifier = "ProfileController";
    static constexpr const char* kUsersIdentifier = "UsersViewController";
    static constexpr const char* kProfileSettingIdentifier = "ProfileSettingController";
};

// The profile screen (`LRVProfileViewController`): whose profile (often a user carrying
// only its identifier; the screen loads the rest) and, when given, how the screen came
// (its navigation bar and the kind of screen it came from).
struct ProfileHandOver {
    using DidFollowHandler = std::function<void(bool follow)>;

    std::shared_ptr<User> user{};
    // A seller's profile starts on this tab (others ignore it).
    std::optional<unsigned long> selectedTabType{};
    std::optional<bool> transNavi{};
    std::optional<unsigned long> previousControllerType{};
    // Told when the member follows or unfollows the user there.
    DidFollowHandler didFollowHandler{};
};

// The users list (`UsersViewController`): the list's type and the post, member or comment
// it lists for.
struct UsersHandOver {
    // List types.
    static constexpr unsigned kTypeLikes = 0;
    static constexpr unsigned kTypeFollows = 1;
    static constexpr unsigned kTypeFollowers = 2;
    static constexpr unsigned kTypeCommentLikes = 3;
    static constexpr unsigned kTypeCommenters = 4;

    unsigned type = kTypeLikes;
    std::optional<std::int64_t> identifier{};
    std::optional<unsigned long> previousControllerType{};
    bool fromNotification = false;
};
