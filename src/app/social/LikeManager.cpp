/*
 * Sends likes and unlikes to the service and fetches the lists of likes and comments. A like goes
 * out through sendLike; once answered, and if the session is still the current one, countLike does
 * the points and usage bookkeeping before the caller's handler runs. The three list methods differ
 * only in path and key and share getList, which turns the answer into users. The usage log is
 * shared state set by installUsageLog, and stamps made before that are dropped.
 */
#include "app/social/LikeManager.h"

#include "app/service/APIRequest.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Shared.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

// The same identifier must go to the completion check, the permit request and the message lookup,
// or they would speak of different incentives.
constexpr long kLikeIncentive = 1;

// The usage log the likes stamp into.
struct LikeUsageLog {
    std::shared_ptr<UsageLogPort> log;
};

// The local copy of the pointer keeps the log alive through the stamp, even if another one is
// installed meanwhile.
void stampLike(UsageEvent event, const Json& attributes) {
    if (auto log = foundation::Shared<LikeUsageLog>::instance().log)
        log->stamp(event, attributes);
}

// No session and a session without a token both give JSON null, so the "token" key is still
// present in the request.
Json likeTokenValue(const MemberSession* session) {
    const auto token = session ? session->token() : std::nullopt;
    return token ? Json(*token) : Json(nullptr);
}

Json likeNumberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The points and usage bookkeeping of a like the member has just made.
void countLike(const std::shared_ptr<Post>& post, std::optional<std::int64_t> comment) {
    // Empty when the post, its user or the user's identifier is missing; the stamps then carry
    // null for the author.
    const auto author = post && post->user() ? post->user()->identifier() : std::nullopt;
    auto& incentives = IncentiveDataManager::sharedManager();
    // When the incentive's check is positive, the like is only counted and stamped as an action;
    // the return keeps it from asking for the incentive again.
    if (incentives.checkCompleteAction(kLikeIncentive)) {
        LRVUserLogAttribute::countUpLike();
        auto& account = LRVAccountManager::currentAccount();
        Json attributes = {
            {"user_type", LRVUserLog::accountLevelForUserLog(account)},
            {"user_id", account.SNSIdentifier().value_or(0)},
            {"target_id", likeNumberOrNull(author)},
            {"target_segment",
             post && post->user() ? post->user()->accountSegmentTypeForUserLog() : -1}};
        // Merged last, so a status attribute with the same name as one above replaces it.
        attributes.update(LRVLogUserStatus::sharedObject().logAttributes());
        stampLike(UsageEvent::LikeAction, attributes);
        return;
    }
    // A missing photo or comment is logged as an empty text, unlike a missing author, which is
    // null.
    const Json photo = post && post->identifier() ? Json(*post->identifier()) : Json("");
    const Json commentValue = comment ? Json(*comment) : Json("");
    const Json authorValue = likeNumberOrNull(author);
    // The handler captures finished JSON values instead of the post, so a later change to the post
    // cannot alter what is logged. The stamp is made whatever the result; the success overlay
    // needs both a completed result and a message.
    incentives.permitIncentive(kLikeIncentive, [photo, commentValue, authorValue](int result, int) {
        stampLike(UsageEvent::LikeRewardGranted,
                  {{"user_id", authorValue}, {"photo_id", photo}, {"com_id", commentValue}});
        if (result == IncentiveRequestResultCompleted) {
            if (auto message =
                    IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(
                        kLikeIncentive))
                ui::ProgressOverlay::showSuccessWithStatus(*message);
        }
    });
}

// One user per entry of the answer's `key`; nothing unless the status reads "1".
std::vector<std::shared_ptr<User>> likeUsersOf(const Json& JSON, const char* key) {
    // Another status, or none, yields an empty list and not a failure, so the caller cannot tell
    // it from a list that has no entries.
    if (foundation::json::stringFromValue(foundation::json::get(JSON, "status")) != "1")
        return {};
    return ModelObject::listForKey<User>(JSON, key);
}

// `key` is captured as a bare pointer and read when the answer arrives, so it must outlive the
// request; the string literals passed below do.
void getList(const std::shared_ptr<const MemberSession>& session, const std::string& path,
             const char* key, LikeManager::ListCompleteHandler complete,
             LikeManager::FailedHandler failed) {
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        [key, complete](const Json& JSON) {
            if (complete)
                complete(likeUsersOf(JSON, key));
        },
        [failed](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}

}  // namespace

void LikeManager::installUsageLog(std::shared_ptr<UsageLogPort> log) {
    foundation::Shared<LikeUsageLog>::instance().log = std::move(log);
}

void LikeManager::sendLike(const std::shared_ptr<const MemberSession>& session, bool like,
                           const std::shared_ptr<Post>& withPost,
                           std::optional<std::int64_t> withCommentIdentifier,
                           LikeCompleteHandler withCompleteHandler,
                           FailedHandler withFailedHandler) {
    // A comment identifier takes precedence and zeroes the post's. Liking comment 55 on post 12
    // sends postIdentifier 0 and commentIdentifier 55; liking the post itself sends 12 and 0.
    const Json postIdentifier = withPost && withPost->identifier() && !withCommentIdentifier
                                    ? Json(*withPost->identifier())
                                    : Json(0);
    const Json params = {{"token", likeTokenValue(session.get())},
                         {"postIdentifier", postIdentifier},
                         {"commentIdentifier", withCommentIdentifier.value_or(0)}};
    // Both directions send the same parameters; only the HTTP method and the path tell a like from
    // an unlike. The captured session stays alive until the answer, where it is checked again.
    apiRequest(
        {.method = like ? APIMethod::POST : APIMethod::DELETE,
         .urlPath = like ? "/likes/add/v1/" : "/likes/delete/v1/",
         .params = params,
         .session = session},
        [like, withPost, withCommentIdentifier, session,
         complete = std::move(withCompleteHandler)](const Json& JSON) {
            const Json* likes = foundation::json::get(JSON, "likes");
            const Json* result = likes ? foundation::json::get(*likes, "result") : nullptr;
            const Json* count = likes ? foundation::json::get(*likes, "count") : nullptr;
            // Only a numeric 1 counts as liked; a missing result, true or the text "1" gives
            // false.
            const bool liked = result && result->is_number() && *result == 1;
            // Stays nullopt when the answer has no numeric count, so the caller can tell an
            // unknown count from zero.
            std::optional<std::int64_t> likeCount;
            if (count && count->is_number())
                likeCount = foundation::json::integerFromValue(count);
            // The member may have changed while the request was under way, and countLike reads the
            // current account, so a like from an earlier session must not be booked there. Unlikes
            // are not booked at all.
            if (like && session && session->isCurrent())
                countLike(withPost, withCommentIdentifier);
            if (complete)
                complete(liked, likeCount);
        },
        [failed = std::move(withFailedHandler)](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}

void LikeManager::getListWithPostIdentifier(const std::shared_ptr<const MemberSession>& session,
                                            std::int64_t postIdentifier,
                                            std::int64_t withLastIdentifier,
                                            ListCompleteHandler withCompleteHandler,
                                            FailedHandler withFailedHandler) {
    getList(
        session,
        pathForGetLikedUserListAPIWithPostIdentifier(session, postIdentifier, withLastIdentifier),
        "likes", std::move(withCompleteHandler), std::move(withFailedHandler));
}

void LikeManager::getListWithCommentIdentifier(const std::shared_ptr<const MemberSession>& session,
                                               std::int64_t commentIdentifier,
                                               std::int64_t withLastIdentifier,
                                               ListCompleteHandler withCompleteHandler,
                                               FailedHandler withFailedHandler) {
    getList(session,
            pathForGetLikedCommentsUserListAPIWithCommentIdentifier(session, commentIdentifier,
                                                                    withLastIdentifier),
            "likes", std::move(withCompleteHandler), std::move(withFailedHandler));
}

void LikeManager::getCommentListWithIdentifier(const std::shared_ptr<const MemberSession>& session,
                                               std::int64_t postIdentifier,
                                               std::int64_t withLastIdentifier,
                                               ListCompleteHandler withCompleteHandler,
                                               FailedHandler withFailedHandler) {
    // The token travels as a path segment here: with token "abc", post 12 and last identifier 0
    // the path is "/comments/getPhotoComments/v1/abc/12/0". The casts make the arguments match
    // %lld on platforms where the 64-bit type is long.
    const std::string path = foundation::format(
        "/comments/getPhotoComments/v1/%@/%lld/%lld",
        session ? session->token().value_or("") : std::string(),
        static_cast<long long>(postIdentifier), static_cast<long long>(withLastIdentifier));
    // The entries under "comments" are read as User objects as well, because getList builds
    // nothing else.
    getList(session, path, "comments", std::move(withCompleteHandler),
            std::move(withFailedHandler));
}
