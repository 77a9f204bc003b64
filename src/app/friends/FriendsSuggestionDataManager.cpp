#include "app/friends/FriendsSuggestionDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"

void FriendsSuggestionDataManager::getFriendsSuggestionWithPage(long page, Complete completeHandler,
                                                                Failure failedHandler) {
    auto success = [completeHandler = std::move(completeHandler)](const Json& JSON) {
        if (completeHandler)
            completeHandler(JSON);
    };
    auto failure = [failedHandler = std::move(failedHandler)](const foundation::Error& error) {
        if (failedHandler)
            failedHandler(error);
    };
    const auto& account = LRVAccountManager::currentAccount();
    if (!account.isROMUser()) {
        APIManager::apiRequest(
            {.method = APIMethod::GET,
             .urlPath = foundation::format("/friends/suggestion/v1/%@/%d",
                                           account.SNSToken().value_or(""), page),
             .params = Json::object()},
            success, failure);
        return;
    }
    Json params = {{"page", 0}, {"deviceOS", LRVUtilities::applicationOSVersionString()}};
    const auto& facebook = LRVFBManager::sharedManager();
    if (facebook.isSessionOpen()) {
        params["facebookId"] = facebook.facebookID().value_or("");
        params["facebookToken"] = facebook.facebookToken().value_or("");
    }
    const auto& twitter = LRVTWManager::sharedManager();
    if (twitter.isSessionOpen()) {
        params["twitterId"] = twitter.twitterID().value_or("");
        params["twitterToken"] = twitter.twitterToken().value_or("");
        params["twitterTokenSecret"] = twitter.twitterTokenSecret().value_or("");
    }
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = "/friends/suggestion/v1r/", .params = params},
        success, failure);
}
