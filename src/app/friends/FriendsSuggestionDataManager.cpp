/*
 * Asks the service for people to follow, by one of two requests. A requester that is not
 * device-only gets a GET built from its token and session; a device-only one gets a POST that
 * names the system version and whichever outside networks have a session. Both branches use the
 * same two wrapped handlers, and the early return keeps the second request from following the
 * first.
 */
#include "app/friends/FriendsSuggestionDataManager.h"

#include "app/friends/FriendRequester.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"

void FriendsSuggestionDataManager::getFriendsSuggestionWithPage(const FriendRequester& who,
                                                                long page, Complete completeHandler,
                                                                Failure failedHandler) {
    // Calling an empty std::function throws, so both wrappers test the caller's handler first and
    // either may be left out.
    auto success = [completeHandler = std::move(completeHandler)](const Json& JSON) {
        if (completeHandler)
            completeHandler(JSON);
    };
    auto failure = [failedHandler = std::move(failedHandler)](const foundation::Error& error) {
        if (failedHandler)
            failedHandler(error);
    };
    if (!who.deviceOnly) {
        APIManager::apiRequest(
            {.method = APIMethod::GET,
             .urlPath = foundation::format("/friends/suggestion/v1/%@/%d", who.token, page),
             .params = Json::object(),
             .session = who.session},
            success, failure);
        return;
    }
    Json params = {{"page", 0}, {"deviceOS", LRVUtilities::applicationOSVersionString()}};
    if (const auto& facebook = who.facebookSession) {
        // A session that lacks one of its values still sends the key, with an empty text.
        params["facebookId"] = facebook->identifier.value_or("");
        params["facebookToken"] = facebook->token.value_or("");
    }
    if (const auto& twitter = who.twitterSession) {
        params["twitterId"] = twitter->identifier.value_or("");
        params["twitterToken"] = twitter->token.value_or("");
        params["twitterTokenSecret"] = twitter->tokenSecret.value_or("");
    }
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = "/friends/suggestion/v1r/", .params = params},
        success, failure);
}
