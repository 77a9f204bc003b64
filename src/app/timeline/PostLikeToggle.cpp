/*
 * Flips a post's like at once and settles it when the service answers. The button takes no taps
 * from the first one until the answer, whether that is a success or a failure. A success applies
 * the answered state before `keep` runs, so what is saved is what the service holds; a failure
 * brings back the state from before the tap.
 */
#include "app/timeline/PostLikeToggle.h"

#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LikeManager.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

// An unknown identifier is passed on as JSON null, so the key is still present.
Json toggleNumberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

void PostLikeToggle::toggle(const std::shared_ptr<const MemberSession>& session,
                            const std::shared_ptr<Post>& post,
                            const std::shared_ptr<ui::Button>& button, std::function<void()> keep,
                            std::function<void()> answered) {
    if (!post)
        return;
    // Taken before the flip because the failure handler restores it: an unliked post is sent as
    // liked and, on an error, becomes unliked again.
    const bool wasLiked = post->liked();
    post->setLiked(!wasLiked);
    if (button) {
        button->setUserInteractionEnabled(false);
        TimelineViewCell::styleLikeButton(*button, post->liked());
    }
    // Goes out for a like but not for taking one back, and at the tap, before the service has
    // answered.
    if (post->liked()) {
        foundation::NotificationCenter::defaultCenter().post(
            LRVLogUserStatusViewDidLikeNotification, nullptr,
            Json{{"userIdentifier",
                  toggleNumberOrNull(post->user() ? post->user()->identifier() : std::nullopt)},
                 {"postIdentifier", toggleNumberOrNull(post->identifier())}});
    }
    // The button may be gone by the time of the answer, so it is held weakly; the post is held
    // strongly and is updated either way.
    std::weak_ptr<ui::Button> weakButton = button;
    LikeManager::sendLike(
        session, post->liked(), post, std::nullopt,
        [post, weakButton, keep = std::move(keep), answered = std::move(answered)](
            bool liked, std::optional<std::int64_t> count) {
            post->setLiked(liked);
            // An answer without a count leaves the previous count in place.
            if (count)
                post->setLikeCount(count);
            if (keep)
                keep();
            if (auto button = weakButton.lock())
                button->setUserInteractionEnabled(true);
            if (answered)
                answered();
        },
        [post, weakButton, wasLiked](const foundation::Error& error) {
            post->setLiked(wasLiked);
            if (auto button = weakButton.lock()) {
                TimelineViewCell::styleLikeButton(*button, wasLiked);
                button->setUserInteractionEnabled(true);
            }
            ui::ProgressOverlay::showErrorWithStatus(
                ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
        });
}
