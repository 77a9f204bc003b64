/*
 * Sends requests that add or delete a comment and reports each outcome through a single completion
 * handler. After a successful add, the comment is also counted, provided the caller passed a
 * counting object and the same requester is still signed in. Counting takes one of two paths: a
 * usage record when the points action is already complete, otherwise a request for the reward. A
 * failed request counts nothing and passes its error on.
 */
#include "app/timeline/CommentPostDataManager.h"

#include "app/service/APIRequest.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/foundation/Json.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

// The completeness test, the reward request and the message lookup all use this code, so they must
// keep agreeing on it.
constexpr long kCommentIncentive = 9;

// Without a token the parameter is still present, as null.
Json tokenValue(const TimelineRequester& requester) {
    return requester.token ? Json(*requester.token) : Json(nullptr);
}

Json numberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The points and usage bookkeeping of a comment the member has just added.
void countComment(const std::shared_ptr<CommentPostDataManager::Counting>& counting,
                  std::int64_t member, const std::shared_ptr<Post>& post,
                  const std::string& comment, std::optional<std::int64_t> commentIdentifier,
                  int accountLevel) {
    // Stays empty when there is no post, no user on it or no identifier for that user; it is then
    // logged as null.
    const auto author = post && post->user() ? post->user()->identifier() : std::nullopt;
    if (counting->isActionComplete(kCommentIncentive)) {
        LRVUserLogAttribute::countUpComment();
        Json attributes = {
            {"user_type", accountLevel},
            {"user_id", member},
            {"target_id", numberOrNull(author)},
            {"target_segment",
             post && post->user() ? post->user()->accountSegmentTypeForUserLog() : -1}};
        // Merged last, so a status attribute replaces one of the same name set above.
        attributes.update(counting->statusAttributes());
        counting->stamp(UsageEvent::CommentAction, attributes);
        return;
    }
    // Built up front and captured by value, since the arguments are references that may be gone
    // when the answer arrives. A missing comment identifier is logged as "", the other missing
    // ones as null.
    const Json stamp = {{"photo_id", post ? numberOrNull(post->identifier()) : Json(nullptr)},
                        {"com_id", commentIdentifier ? Json(*commentIdentifier) : Json("")},
                        {"com_value", comment},
                        {"photo_user_id", numberOrNull(author)}};
    counting->permitAction(kCommentIncentive, [counting, stamp](int result) {
        counting->stamp(UsageEvent::CommentRewardGranted, stamp);
        // Any other result ends here without telling the member; a completed one shows a message
        // only if one exists for the action.
        if (result != IncentiveRequestResultCompleted)
            return;
        if (auto message = IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(
                kCommentIncentive))
            ui::ProgressOverlay::showSuccessWithStatus(*message);
    });
}

}  // namespace

void CommentPostDataManager::sendComment(const TimelineRequester& requester,
                                         const std::shared_ptr<Counting>& counting,
                                         const std::string& comment,
                                         const std::string& withMentionUserIds,
                                         const std::shared_ptr<Post>& withPost,
                                         CompleteHandler withCompleteHandler) {
    const Json params = {
        {"token", tokenValue(requester)},
        {"postIdentifier", withPost ? numberOrNull(withPost->identifier()) : Json(nullptr)},
        {"comment", comment},
        {"mentionUserIds", withMentionUserIds}};
    // Read before the request goes out, so the usage record carries the level at the time of
    // sending, even if it changes meanwhile.
    const int level = counting ? counting->accountLevel() : 0;
    // The success and failure callbacks both need the handler, so they share one copy instead of
    // each holding its own.
    auto complete = std::make_shared<CompleteHandler>(std::move(withCompleteHandler));
    apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/comments/add/v2/",
         .params = params,
         .session = requester.session},
        [complete, requester, counting, level, comment, withPost](const Json& JSON) {
            // Stays empty when the answer has no identifier or one that is neither number nor
            // text. The comment still counts as added: the handler then gets neither identifier
            // nor error.
            std::optional<std::int64_t> identifier;
            if (const Json* value = foundation::json::get(JSON, "commentIdentifier");
                value && (value->is_number() || value->is_string()))
                identifier = foundation::json::integerFromValue(value);
            // A member who signed out while the request was under way gets no points or usage
            // record, but the handler below still runs.
            if (counting && requester.isStillSignedIn())
                countComment(counting, requester.identifier.value_or(0), withPost, comment,
                             identifier, level);
            if (*complete)
                (*complete)(identifier, std::nullopt);
        },
        [complete](const foundation::Error& error) {
            if (*complete)
                (*complete)(std::nullopt, error);
        });
}

void CommentPostDataManager::deleteCommentWithCommentID(const TimelineRequester& requester,
                                                        std::int64_t commentIdentifier,
                                                        std::optional<std::int64_t>,
                                                        CompleteHandler withCompleteHandler) {
    const Json params = {{"token", tokenValue(requester)},
                         {"commentIdentifier", commentIdentifier}};
    auto complete = std::make_shared<CompleteHandler>(std::move(withCompleteHandler));
    apiRequest(
        {.method = APIMethod::DELETE,
         .urlPath = "/comments/delete/v1/",
         .params = params,
         .session = requester.session},
        [complete, commentIdentifier](const Json&) {
            // The answer's body is not read; success alone reports the identifier back.
            if (*complete)
                (*complete)(commentIdentifier, std::nullopt);
        },
        [complete](const foundation::Error& error) {
            if (*complete)
                (*complete)(std::nullopt, error);
        });
}
