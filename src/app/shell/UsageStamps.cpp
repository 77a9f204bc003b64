/*
 * Puts events on the shared usage log and builds the attributes that describe the signed-in
 * member.
 */
#include "app/shell/UsageStamps.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"

void UsageStamps::stamp(UsageEvent event, const Json& attributes) {
    if (attributes.is_null())
        UserLogManager::sharedManager().stamp(event);
    else
        UserLogManager::sharedManager().stamp(event, attributes);
}

Json UsageStamps::memberStatus(const LRVLogTimer* stayedTimer, std::optional<std::int64_t> target) {
    auto& account = LRVAccountManager::currentAccount();
    Json attributes = LRVLogUserStatus::sharedObject().logAttributes(stayedTimer);
    // Written after the status attributes, so these three keys replace any of the same name; an
    // account without an identifier is logged as user 0.
    attributes["user_type"] = LRVUserLog::accountLevelForUserLog(account);
    attributes["user_id"] = account.SNSIdentifier().value_or(0);
    attributes["target_id"] = target.value_or(0);
    return attributes;
}
