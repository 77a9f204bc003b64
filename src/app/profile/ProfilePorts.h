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
class MemberRelationsObserver;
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

    // The visit log of a shown user.
    class Visits {
      public:
        virtual ~Visits() = default;
        // The member's status with the shown user as the target; `withStayedTime` adds the
        // time spent on the user's profile.
        virtual Json statusAttributes(std::optional<std::int64_t> target, bool withStayedTime) = 0;
        // The visit of a celebrity's page starts its timer.
        virtual void celebrityShown(std::int64_t identifier) = 0;
    };

    // The one follow and block state of every member.
    class Relations {
      public:
        virtual ~Relations() = default;
        // Held weakly.
        virtual void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) = 0;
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

    std::shared_ptr<ProfileBlockFlow::Member> member;
    std::shared_ptr<ProfileBlockFlow::Blocks> blocks;
    std::shared_ptr<ProfileBlockFlow::Overlay> overlay;
    std::shared_ptr<ProfileBlockFlow::Log> log;
    std::shared_ptr<Profiles> profiles;
    std::shared_ptr<Visits> visits;
    std::shared_ptr<Relations> relations;
    std::shared_ptr<Device> device;
    // A seller's products tab.
    PointsPorts shop;

    ProfileBlockFlow::Ports blockPorts() const { return {member, blocks, overlay, log}; }
};
