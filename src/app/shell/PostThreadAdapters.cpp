/*
 * Carries out what a member does in a post thread: loading, deleting, reporting, liking and
 * commenting go to the service's managers, and what these doings count for goes to the usage log,
 * the incentives and the rating prompt. One adapter sends the requests and the other does the
 * counting; sending a comment joins them, because the counting is handed along with the request.
 * Neither declares any fields, so the session, requester and managers are looked up at each call.
 * add() puts the adapters into a set of timeline ports that the caller already has.
 */
#include "app/shell/PostThreadAdapters.h"

#include <memory>
#include <utility>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/shell/SharedPorts.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LikeManager.h"
#include "app/social/ReportManager.h"
#include "app/timeline/CommentsDataManager.h"
#include "app/timeline/PostDetailDataManager.h"
#include "app/timeline/RatingPrompt.h"
#include "app/timeline/TimelinePorts.h"
#include "app/uikit/Rovinel.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogTimer.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using ThreadFailure = PostThread::Failure;

// Keeps an unknown number apart from a real one: 42 stays 42, while no value becomes a JSON null
// and not 0, so the key it is stored under remains present.
Json threadAdapterNumberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Each request goes out in the sign-in of the moment it is asked for: the person's action.
std::shared_ptr<const MemberSession> actionSession() {
    return SharedPorts::member()->session();
}

class ThreadService final : public PostThread::Service {
  public:
    void loadPost(std::int64_t identifier, std::function<void(std::shared_ptr<Post>)> done,
                  ThreadFailure failed) override {
        PostDetailDataManager::loadPostWithIdentifier(TimelinePortAdapters::requester(), identifier,
                                                      std::move(done), std::move(failed));
    }
    void loadComments(std::int64_t post, std::int64_t last,
                      std::function<void(std::optional<PostThread::Comments>)> done,
                      ThreadFailure failed) override {
        CommentsDataManager::loadCommentsWithIdentifier(actionSession(), post, last,
                                                        std::move(done), std::move(failed));
    }
    void deletePost(std::int64_t post, std::function<void()> done, ThreadFailure failed) override {
        // The identifier that the service answers with is dropped, as the caller knows which post
        // it asked to delete. done is called without a test and must not be empty.
        LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
            actionSession(), post, [done = std::move(done)](std::int64_t) { done(); },
            std::move(failed));
    }
    void reportPost(std::int64_t post, std::function<void()> done, ThreadFailure failed) override {
        ReportManager::sendReportWithPostIdentifier(actionSession(), post, std::move(done),
                                                    std::move(failed));
    }
    void deleteComment(std::int64_t comment,
                       std::function<void(const foundation::Error*)> done) override {
        CommentPostDataManager::deleteCommentWithCommentID(
            TimelinePortAdapters::requester(), comment, std::nullopt,
            [done = std::move(done)](std::optional<std::int64_t>,
                                     const std::optional<foundation::Error>& error) {
                // One callback tells both outcomes: null means the comment was deleted, anything
                // else is the error. The pointer leads into the callback's own argument, so it is
                // good just while done runs; a receiver that needs the error later has to copy it.
                done(error ? &*error : nullptr);
            });
    }
    void reportComment(std::int64_t post, std::int64_t comment, std::function<void()> done,
                       ThreadFailure failed) override {
        ReportManager::sendCommentReportWithPostIdentifier(actionSession(), post, comment,
                                                           std::move(done), std::move(failed));
    }
    void sendComment(const std::string& wire, const std::string& mentions,
                     const std::shared_ptr<Post>& post,
                     std::function<void(const foundation::Error*)> done) override {
        // The counting travels with the request, so the comment manager can reach the incentives
        // and the usage log without knowing the adapters. The outcome comes back as in
        // deleteComment(): a null error for success, and a pointer that must not be kept.
        CommentPostDataManager::sendComment(
            TimelinePortAdapters::requester(), PostThreadAdapters::commentCounting(), wire,
            mentions, post,
            [done = std::move(done)](std::optional<std::int64_t>,
                                     const std::optional<foundation::Error>& error) {
                done(error ? &*error : nullptr);
            });
    }
    void likeComment(bool like, const std::shared_ptr<Post>& post, std::int64_t comment,
                     std::function<void(bool, std::optional<std::int64_t>)> done,
                     ThreadFailure failed) override {
        LikeManager::sendLike(actionSession(), like, post, comment, std::move(done),
                              std::move(failed));
    }
};

// What the member's doings on the timeline count in: the usage log's status of the member, the
// points programme and the rating prompt.
class TimelineCountingAdapter final : public PostThread::UserStatus,
                                      public CommentPostDataManager::Counting,
                                      public RatingPrompt {
  public:
    // Describes a shown post by its author, the member and the stay recorded for that author. A
    // post without a user still yields the full set of keys: target_id is null, target_segment is
    // -1 and user_id is 0 if nobody is signed in. stayed_time is an empty string when the author
    // has no record or no timer.
    Json shownAttributes(const Post& post) override {
        const auto author = post.user() ? post.user()->identifier() : std::nullopt;
        auto& status = LRVLogUserStatus::sharedObject();
        std::string stayed;
        if (auto celebrity = status.logCelebrityWithUserIdentifier(author);
            celebrity && celebrity->logTimer())
            stayed = celebrity->logTimer()->stayedTimeTypeString();
        Json attributes = {
            {"user_type", accountLevel()},
            {"user_id", SharedPorts::member()->identifier().value_or(0)},
            {"target_id", threadAdapterNumberOrNull(author)},
            {"target_segment", post.user() ? post.user()->accountSegmentTypeForUserLog() : -1},
            {"stayed_time", stayed}};
        // Merged last, so where both sides hold the same key the value from the status replaces
        // the one set above. The author was looked up on the same status before this, so any
        // effect of that lookup is included.
        attributes.update(status.logAttributes());
        return attributes;
    }
    // Announces the comment to whoever observes the notification instead of calling the status
    // directly. An unknown author is sent as null under the same key, so observers have to allow
    // for it.
    void commenting(const std::optional<std::int64_t>& author) override {
        foundation::NotificationCenter::defaultCenter().post(
            LRVLogUserStatusViewDidCommentNotification, nullptr,
            {{"userIdentifier", threadAdapterNumberOrNull(author)}});
    }

    bool isActionComplete(long code) override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(code);
    }
    // The incentive manager answers with two numbers and just the first is passed on. done must
    // not be empty.
    void permitAction(long code, std::function<void(int result)> done) override {
        IncentiveDataManager::sharedManager().permitIncentive(
            code, [done = std::move(done)](int result, int) { done(result); });
    }
    // The level asks whether the e-mail address is verified and the survey answered, which
    // only the account itself knows.
    int accountLevel() override {
        return LRVUserLog::accountLevelForUserLog(LRVAccountManager::currentAccount());
    }
    Json statusAttributes() override { return LRVLogUserStatus::sharedObject().logAttributes(); }
    void stamp(UsageEvent event, const Json& attributes) override {
        SharedPorts::usageLog()->stamp(event, attributes);
    }

    void significantEvent() override { Rovinel::userDidSignificantEvent(true); }
};

}  // namespace

// A new object on each call does no harm, since the adapter declares no fields and reaches the
// shared managers for what it counts.
std::shared_ptr<CommentPostDataManager::Counting> PostThreadAdapters::commentCounting() {
    return std::make_shared<TimelineCountingAdapter>();
}

// Replaces three ports and leaves the others in the set as they are. Status and rating prompt
// share one object, which lives until both pointers are gone.
void PostThreadAdapters::add(TimelinePorts& ports) {
    ports.threadService = std::make_shared<ThreadService>();
    auto counting = std::make_shared<TimelineCountingAdapter>();
    ports.threadStatus = counting;
    ports.ratingPrompt = counting;
}
