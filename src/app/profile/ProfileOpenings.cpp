/*
 * Maps a segue's identifier to the hand-over for the next screen, the flags the profile acts on
 * afterwards and the usage stamps of the tap. open picks the branch; postHandOver and
 * usersHandOver fill the two kinds of hand-over that need more than a user. The delete handler
 * given to a post screen reaches back through a weak reference, so this object must still be alive
 * for a deletion to update the kept posts.
 */
#include "app/profile/ProfileOpenings.h"

#include <utility>

#include "app/profile/LRVProfileSupport.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"

using LRVProfileSupport::identifierJSON;

ProfileOpenings::ProfileOpenings(Ports ports) : ports_(std::move(ports)) {}

// An identifier that matches no branch comes back as a default Opening: an empty hand-over, both
// flags false and nothing stamped.
ProfileOpenings::Opening ProfileOpenings::open(const std::string& identifier,
                                               const std::shared_ptr<User>& user,
                                               const std::shared_ptr<Post>& post,
                                               bool fromNotificationView,
                                               std::function<void()> reloadTable) {
    // This tells whose profile is shown, not whose post is opened; postHandOver works that out
    // separately.
    const bool own = ports_.member->isSelf(identifierJSON(user));
    Opening opening;
    if (identifier == kPhotoSegue || identifier == kCommentSegue || identifier == kOtherSegue) {
        opening.handOver = postHandOver(identifier, user, post, own, std::move(reloadTable));
        // From the news, a photo or other opening counts and a comment opening does not; from
        // elsewhere none of them counts.
        opening.significantEvent = identifier != kCommentSegue && fromNotificationView;
    } else if (identifier == kLikeListSegue || identifier == kFollowerListSegue ||
               identifier == kFollowListSegue) {
        opening.handOver = usersHandOver(identifier, user, post, own);
        // The follow and like lists can change what the profile shows, so it is loaded again on
        // return.
        opening.reloadOnReturn = true;
    } else if (identifier == kLikePostListSegue) {
        // The hand-over stays empty here: the liked posts screen gets nothing from the profile,
        // and the tap is only stamped.
        ports_.log->stamp(UsageEvent::ProfileLikedPostsTapped, Json());
    } else if (identifier == kSettingProfileSegue) {
        opening.handOver = ProfileSettingHandOver{.user = user};
        opening.reloadOnReturn = true;
        ports_.log->stamp(UsageEvent::ProfileEditTapped, Json());
    }
    return opening;
}

PostHandOver ProfileOpenings::postHandOver(const std::string& identifier,
                                           const std::shared_ptr<User>& user,
                                           const std::shared_ptr<Post>& post, bool own,
                                           std::function<void()> reloadTable) {
    PostHandOver handOver{.post = post,
                          .previousControllerType = own ? PreviousControllerType::OwnProfile
                                                        : PreviousControllerType::UserProfile};
    // Heard once per opened screen: the post is gone after the first.
    std::weak_ptr<ProfileOpenings> weak = weak_from_this();
    // The flag is shared because a std::function can be copied: all copies of the handler then see
    // the same first call.
    auto told = std::make_shared<bool>(false);
    // The identifier is taken now, so a later deletion is applied to the user whose profile opened
    // the post.
    const auto shown = user ? user->identifier() : std::nullopt;
    handOver.deleteCompleteHandler = [weak, told, shown, reloadTable = std::move(reloadTable)](
                                         const std::shared_ptr<Post>& deleted) {
        // The flag is set before the other checks, so a first call uses it up even if it then
        // stops for want of this object or an identifier.
        if (std::exchange(*told, true))
            return;
        auto self = weak.lock();
        if (!self || !shown)
            return;
        // The kept posts are updated before the table reloads, so a reload that reads them no
        // longer finds the deleted post.
        self->ports_.profiles->removePost(deleted, shown);
        if (reloadTable)
            reloadTable();
    };
    // Compares the post's author with the member. Without a post or an author the answer is false,
    // and view_type is stamped as 2.
    const bool ownPost =
        post && post->user() && ports_.member->isSelf(identifierJSON(post->user()));
    ports_.log->stamp(UsageEvent::ProfilePostOpened, Json{{"view_type", ownPost ? 1 : 2}});
    if (identifier == kPhotoSegue) {
        handOver.isScrollToBottom = false;
        handOver.previousActionType = PreviousActionType::Picture;
        handOver.keyboardIsOpen = false;
    } else if (identifier == kCommentSegue) {
        handOver.isScrollToBottom = true;
        handOver.previousActionType = PreviousActionType::CommentButton;
        handOver.keyboardIsOpen = true;
        handOver.isFromNotificationView = true;
    } else {
        handOver.previousActionType = PreviousActionType::Post;
        handOver.keyboardIsOpen = false;
    }
    return handOver;
}

UsersHandOver ProfileOpenings::usersHandOver(const std::string& identifier,
                                             const std::shared_ptr<User>& user,
                                             const std::shared_ptr<Post>& post, bool own) {
    UsersHandOver users{.previousControllerType = own ? PreviousControllerType::OwnProfile
                                                      : PreviousControllerType::UserProfile};
    // Users of type 2 get an extra stamp with a count, besides the ordinary one for the list.
    const bool official = user && user->userType() == 2;
    UsageLogPort& log = *ports_.log;
    if (identifier == kLikeListSegue) {
        // The likers belong to the post, so its identifier goes over here, while the other two
        // lists use the user's. A missing post leaves it unset.
        users.identifier = post ? post->identifier() : std::nullopt;
        users.type = UsersHandOver::kTypeLikes;
        log.stamp(UsageEvent::ProfileLikersTapped,
                  Json{{"view_type", own ? 1 : 2}, {"user_id", identifierJSON(user)}});
    } else if (identifier == kFollowerListSegue) {
        users.type = UsersHandOver::kTypeFollowers;
        users.identifier = user ? user->identifier() : std::nullopt;
        if (official)
            log.stamp(UsageEvent::CelebrityProfileFollowCountTapped,
                      Json{{"user_id", identifierJSON(user)},
                           {"follow_count", std::to_string(user->followersCount().value_or(0))}});
        log.stamp(
            own ? UsageEvent::OwnProfileFollowersTapped : UsageEvent::UserProfileFollowersTapped,
            Json());
    } else {
        // Only kFollowListSegue arrives here, since open calls this method for three identifiers
        // and the other two are handled above.
        users.type = UsersHandOver::kTypeFollows;
        users.identifier = user ? user->identifier() : std::nullopt;
        if (official)
            log.stamp(UsageEvent::CelebrityProfileFollowerCountTapped,
                      Json{{"user_id", identifierJSON(user)},
                           {"follower_count", std::to_string(user->followsCount().value_or(0))}});
        log.stamp(own ? UsageEvent::OwnProfileFollowsTapped : UsageEvent::UserProfileFollowsTapped,
                  Json());
    }
    return users;
}
