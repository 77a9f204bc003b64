#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "app/profile/ProfileBlockFlow.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileSettingHandOver.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"

class Post;
class User;

// What a profile hands the screen each of its segues opens, and what opening it stamps: a
// post (with the scroll, keyboard and action of the way it was opened, and a delete handler
// heard once), a member list of the shown user or of a post, the liked posts, the settings.
// The screen performs the segue and gives the hand-over; it reaches into no next screen.
//
// Main thread only. The screen owns it.
class ProfileOpenings : public std::enable_shared_from_this<ProfileOpenings> {
  public:
    static constexpr const char* kPhotoSegue = "MyPostDetail_Photo";
    static constexpr const char* kCommentSegue = "MyPostDetail_Comment";
    static constexpr const char* kOtherSegue = "MyPostDetail_Other";
    static constexpr const char* kLikeListSegue = "LikeList";
    static constexpr const char* kFollowerListSegue = "FollowerList";
    static constexpr const char* kFollowListSegue = "FollowList";
    static constexpr const char* kLikePostListSegue = "LikePostList";
    static constexpr const char* kSettingProfileSegue = "SettingProfile";

    using HandOver =
        std::variant<std::monostate, PostHandOver, UsersHandOver, ProfileSettingHandOver>;
    struct Opening {
        // None for a segue that sets nothing on its screen.
        HandOver handOver;
        // The profile loads again when the member comes back.
        bool reloadOnReturn = false;
        // Counts towards the rating prompt.
        bool significantEvent = false;
    };

    struct Ports {
        std::shared_ptr<SignedInMember> member;
        std::shared_ptr<UsageLogPort> log;
        std::shared_ptr<ProfilePorts::Profiles> profiles;
    };

    explicit ProfileOpenings(Ports ports);

    // The segue `identifier` from the profile of `user` about `post` (the post's segues and
    // its likers); `fromNotificationView`: the profile was opened from the news. A post
    // deleted on the opened screen leaves the user's kept posts and `reloadTable` runs, as
    // long as this lives.
    Opening open(const std::string& identifier, const std::shared_ptr<User>& user,
                 const std::shared_ptr<Post>& post, bool fromNotificationView,
                 std::function<void()> reloadTable);

  private:
    PostHandOver postHandOver(const std::string& identifier, const std::shared_ptr<User>& user,
                              const std::shared_ptr<Post>& post, bool own,
                              std::function<void()> reloadTable);
    UsersHandOver usersHandOver(const std::string& identifier, const std::shared_ptr<User>& user,
                                const std::shared_ptr<Post>& post, bool own);

    Ports ports_;
};
