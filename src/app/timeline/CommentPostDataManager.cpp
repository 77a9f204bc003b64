#include "app/timeline/CommentPostDataManager.h"

#include "app/service/APIRequest.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/UserLogManager.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

constexpr long kCommentIncentive = 9;

Json tokenValue() {
    const auto token = LRVAccountManager::currentAccount().SNSToken();
    return token ? Json(*token) : Json(nullptr);
}

Json numberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The points and usage bookkeeping of a comment the member has just added.
void countComment(const std::shared_ptr<Post>& post, const std::string& comment,
                  std::optional<std::int64_t> commentIdentifier, int accountLevel) {
    const auto author = post && post->user() ? post->user()->identifier() : std::nullopt;
    auto& incentives = IncentiveDataManager::sharedManager();
    if (incentives.checkCompleteAction(kCommentIncentive)) {
        LRVUserLogAttribute::countUpComment();
        Json attributes = {
            {"user_type", accountLevel},
            {"user_id", LRVAccountManager::currentAccount().SNSIdentifier().value_or(0)},
            {"target_id", numberOrNull(author)},
            {"target_segment",
             post && post->user() ? post->user()->accountSegmentTypeForUserLog() : -1}};
        attributes.update(LRVLogUserStatus::sharedObject().logAttributes());
        UserLogManager::sharedManager().stamp(UsageEvent::CommentAction, attributes);
        return;
    }
    const Json stamp = {{"photo_id", post ? numberOrNull(post->identifier()) : Json(nullptr)},
                        {"com_id", commentIdentifier ? Json(*commentIdentifier) : Json("")},
                        {"com_value", comment},
                        {"photo_user_id", numberOrNull(author)}};
    incentives.permitIncentive(kCommentIncentive, [stamp](int result, int) {
        UserLogManager::sharedManager().stamp(UsageEvent::CommentRewardGranted, stamp);
        if (result != IncentiveRequestResultCompleted)
            return;
        if (auto message = IncentiveDataManager::incentiveGetCompleteMessageWithIncentiveIdentifier(
                kCommentIncentive))
            ui::ProgressOverlay::showSuccessWithStatus(*message);
    });
}

}  // namespace

void CommentPostDataManager::sendComment(const std::string& comment,
                                         const std::string& withMentionUserIds,
                                         const std::shared_ptr<Post>& withPost,
                                         CompleteHandler withCompleteHandler) {
    auto& account = LRVAccountManager::currentAccount();
    const Json params = {
        {"token", tokenValue()},
        {"postIdentifier", withPost ? numberOrNull(withPost->identifier()) : Json(nullptr)},
        {"comment", comment},
        {"mentionUserIds", withMentionUserIds}};
    const Json captured = numberOrNull(account.SNSIdentifier());
    const int level = LRVUserLog::accountLevelForUserLog(account);
    auto complete = std::make_shared<CompleteHandler>(std::move(withCompleteHandler));
    apiRequest(
        {.method = APIMethod::POST, .urlPath = "/comments/add/v2/", .params = params},
        [complete, captured, level, comment, withPost](const Json& JSON) {
            std::optional<std::int64_t> identifier;
            if (const Json* value = foundation::json::get(JSON, "commentIdentifier");
                value && (value->is_number() || value->is_string()))
                identifier = foundation::json::integerFromValue(value);
            if (LRVAccountManager::currentAccount().hasSameIdentityWithSNSIdentifier(captured))
                countComment(withPost, comment, identifier, level);
            if (*complete)
                (*complete)(identifier, std::nullopt);
        },
        [complete](const foundation::Error& error) {
            if (*complete)
                (*complete)(std::nullopt, error);
        });
}

void CommentPostDataManager::deleteCommentWithCommentID(std::int64_t commentIdentifier,
                                                        std::optional<std::int64_t>,
                                                        CompleteHandler withCompleteHandler) {
    const Json params = {{"token", tokenValue()}, {"commentIdentifier", commentIdentifier}};
    auto complete = std::make_shared<CompleteHandler>(std::move(withCompleteHandler));
    apiRequest(
        {.method = APIMethod::DELETE, .urlPath = "/comments/delete/v1/", .params = params},
        [complete, commentIdentifier](const Json&) {
            if (*complete)
                (*complete)(commentIdentifier, std::nullopt);
        },
        [complete](const foundation::Error& error) {
            if (*complete)
                (*complete)(std::nullopt, error);
        });
}
