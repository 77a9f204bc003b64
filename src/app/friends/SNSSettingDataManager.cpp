/*
 * Posts one bulk-follow request for the current account and passes the answer or the error to the
 * caller's blocks, either of which may be empty.
 */
#include "app/friends/SNSSettingDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"

void SNSSettingDataManager::bulkFollowWithIdentifiers(const std::string& identifiers,
                                                      Complete withComplete, Failure withFailure) {
    // An account without a token sends an empty string; the joined identifiers go out as given.
    Json parameters = {
        {"token", LRVAccountManager::currentAccount().SNSToken().value_or("")},
        {"userIdentifiers", identifiers},
    };
    APIManager::apiRequest(
        kAPIMethodPOST, "/follows/bulkFollow/v1", parameters,
        [withComplete](const Json& JSON) {
            if (withComplete)
                withComplete(JSON);
        },
        [withFailure](const foundation::Error& error) {
            if (withFailure)
                withFailure(error);
        });
}
