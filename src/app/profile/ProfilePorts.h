#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/points/PointsPorts.h"
#include "app/profile/ProfileBlockFlow.h"

namespace graphics {
struct Size;
}  // namespace graphics
class MemberRelations;
class Post;
class User;

// What the profile screens reach outside the feature, wired once by the shell.
struct ProfilePorts {
    // The shown users' details and posts.
    class Profiles {
      public:
        using Posts = std::vector<std::shared_ptr<Post>>;

        virtual ~Profiles() = default;
        // Exactly one handler runs, on the main thread; `done` gets the loaded user (none
        // when the answer had none).
        virtual void reloadUser(const std::shared_ptr<User>& user,
                                std::function<void(const std::shared_ptr<User>& user)> done,
                                ProfileBlockFlow::Failed failed) = 0;
        virtual bool isLoading() = 0;
        // The user's posts kept from the last time (none without).
        virtual std::optional<Posts> cachedPosts(std::optional<std::int64_t> userIdentifier) = 0;
        // A page of the user's posts after `lastIdentifier` (0: the first); `stillWanted`
        // false drops the answer.
        virtual void loadPosts(std::int64_t userIdentifier, std::int64_t lastIdentifier,
                               std::function<void(const Posts& posts, bool hasMore)> done,
                               ProfileBlockFlow::Failed failed,
                               std::function<bool()> stillWanted) = 0;
        // A deleted post leaves the user's kept posts; the posts left.
        virtual std::optional<Posts> removePost(const std::shared_ptr<Post>& post,
                                                std::optional<std::int64_t> userIdentifier) = 0;
    };

    // The device's keys and picture sizes.
    class Device {
      public:
        virtual ~Device() = default;
        // Whether the keys cover the lower part of the screen (a desktop's cover nothing).
        virtual bool keyboardCoversScreen() = 0;
        // The side of the square a picture is edited at, in pixels.
        virtual graphics::Size editSquareSize() = 0;
    };

    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<ProfileBlockFlow::Blocks> blocks;
    std::shared_ptr<WindowOverlay> overlay;
    std::shared_ptr<UsageLogPort> log;
    std::shared_ptr<Profiles> profiles;
    // Follows are sent and heard through it.
    std::shared_ptr<MemberRelations> relations;
    std::shared_ptr<Device> device;
    // A seller's products tab, and the member's status with the shown user (`shop.visits`).
    PointsPorts shop;

    ProfileBlockFlow::Ports blockPorts() const { return {member, blocks, overlay, log}; }
};
