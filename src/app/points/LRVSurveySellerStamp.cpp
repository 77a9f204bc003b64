/*
 * Builds and sends one usage stamp about a shop seller, and returns early for an identifier that
 * is not a seller's. Its data comes from the signed-in account and from the shared status object.
 */
#include "app/points/LRVSurveySellerStamp.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"

void LRVSurveySellerStamp::stamp(UsageEvent code, std::int64_t sellerSNSIdentifier) {
    if (!LRVApplicationMetadata::isSellerUserID(Json(sellerSNSIdentifier)))
        return;
    LRVLogUserStatus& status = LRVLogUserStatus::sharedObject();
    // Logged before the reads below, so the fields describe the status with this seller already
    // taken in.
    status.logCelebrityWithUserIdentifier(sellerSNSIdentifier);
    auto fan = status.firstFanCelebrity();
    Json data = Json::object();
    // Missing identifiers go out as 0 and a missing address as an empty string, so the stamp has
    // the same keys each time.
    data["user_id"] = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    data["target_id"] = sellerSNSIdentifier;
    data["grid_source"] = status.gridSourceCelebrityIdentifier().value_or(0);
    data["user_source"] = status.userSourceCelebrityIdentifier();
    data["user_source_url"] = status.userSourceURL().value_or("");
    data["fan_type"] = status.statusFanType();
    data["fan_user"] = fan ? fan->celebrityIdentifier() : 0;
    UserLogManager::sharedManager().stamp(code, data);
}
