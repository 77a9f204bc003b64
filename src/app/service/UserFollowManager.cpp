/*
 * Sends one follow or unfollow and turns the answer into up to three effects, in this order: the
 * incentive request and usage stamp, the publication to the relations hub, and the caller's
 * completion. Token, target and segment are fixed when the request is sent. The session travels
 * with the request and decides, once the answer is there, whether the sender is still the
 * signed-in member. A failed request skips all of this and reaches only the failure handler.
 */
#include "app/service/UserFollowManager.h"

#include "app/service/APIRequest.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVSNSUserIdentityProtocol.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberSession.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"

namespace {

constexpr long kFollowIncentive = 8;

// An absent identifier becomes JSON null, which the integer test before publishing recognises and
// skips.
Json followIdentifierValue(const std::optional<std::int64_t>& identifier) {
    return identifier ? Json(*identifier) : Json(nullptr);
}

}  // namespace

void UserFollowManager::sendFollow(const std::shared_ptr<const MemberSession>& session, bool follow,
                                   const LRVSNSUserIdentityProtocol& targetUser,
                                   CompleteHandler complete, FailedHandler failed) {
    // Taken by value now, because targetUser is only a reference and may be gone when the answer
    // arrives.
    const Json target = followIdentifierValue(targetUser.identifier());
    // Without a session or token the parameter is null, and the request is still made.
    const auto token = session ? session->token() : std::nullopt;
    const Json params = {{"token", token ? Json(*token) : Json()},
                         {"userIdentifier", target},
                         {"follow", follow ? "1" : "0"}};
    // The stamp describes the target as it was when the follow was sent.
    const Json segment = targetUser.accountSegmentTypeForUserLog();
    apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/follows/follow/v2/",
         .params = params,
         .session = session},
        [follow, target, session, segment, complete](const Json& JSON) {
            const Json* follows = foundation::json::get(JSON, "follows");
            const Json* result = follows ? foundation::json::get(*follows, "result") : nullptr;
            // Only the number 1 counts: a text "1", a 0 or a missing "follows" leaves this false,
            // although the request itself did not fail.
            const bool succeeded = result && result->is_number() && *result == 1;
            const std::int64_t count =
                follows
                    ? foundation::json::integerFromValue(foundation::json::get(*follows, "count"))
                    : 0;
            auto& current = LRVAccountManager::currentAccount();
            // Only the member who sent it is answered.
            const bool stillSignedIn = session && session->isCurrent() && session->isMember();
            // An unfollow brings neither an incentive nor a stamp.
            if (follow && stillSignedIn) {
                auto& incentives = IncentiveDataManager::sharedManager();
                if (!incentives.checkCompleteAction(kFollowIncentive)) {
                    incentives.permitIncentive(kFollowIncentive, [target](int result, int) {
                        // This `result` is the incentive's outcome and hides the JSON pointer of
                        // the same name outside.
                        if (result == IncentiveRequestResultCompleted)
                            UserLogManager::sharedManager().stamp(UsageEvent::FollowRewardGranted,
                                                                  {{"user_id", target}});
                    });
                }
                Json attributes = {{"user_type", LRVUserLog::accountLevelForUserLog(current)},
                                   {"user_id", session->identity()},
                                   {"target_id", target},
                                   {"target_segment", segment}};
                // update() overwrites equal keys, so a shared log attribute wins over one set
                // above.
                attributes.update(LRVLogUserStatus::sharedObject().logAttributes());
                UserLogManager::sharedManager().stamp(UsageEvent::FollowAction, attributes);
            }
            // Without "follows" the follower count is published as unknown rather than as 0, while
            // the caller's completion still receives 0.
            if (session && target.is_number_integer())
                MemberRelationsHub::sharedHub().publishAnswer(
                    *session, {.identifier = target.get<std::int64_t>(),
                               .follow = succeeded,
                               .block = std::nullopt,
                               .followersCount =
                                   follows ? std::optional<std::int64_t>(count) : std::nullopt});
            // The handlers are optional, and calling an empty std::function would throw.
            if (complete)
                complete(succeeded, count);
        },
        [failed](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}
