#include "app/friends/UserSettingDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"

namespace {

void putIfPresent(Json& params, const char* key, const std::optional<std::string>& value) {
    if (value)
        params[key] = *value;
}

std::string memberToken() {
    return LRVAccountManager::currentAccount().SNSToken().value_or("");
}

void post(const std::string& path, const Json& params, UserSettingDataManager::Complete complete,
          UserSettingDataManager::Failure failure) {
    APIManager::apiRequest({.method = APIMethod::POST, .urlPath = path, .params = params},
                           std::move(complete), std::move(failure));
}

}  // namespace

void UserSettingDataManager::findFriendByFacebook(long page, Complete withComplete,
                                                  Failure withFailure) {
    const auto& account = LRVAccountManager::currentAccount();
    Json params = {{"deviceOS", LRVUtilities::applicationOSVersionString()}};
    if (account.isSNSUser()) {
        params["token"] = memberToken();
        params["page"] = page;
        if (account.hasFacebookAccount())
            putIfPresent(params, "facebookToken", account.facebookToken());
        post("/friends/findByFacebookId/v1/", params, std::move(withComplete),
             std::move(withFailure));
        return;
    }
    const auto& facebook = LRVFBManager::sharedManager();
    if (facebook.isSessionOpen()) {
        putIfPresent(params, "facebookId", facebook.facebookID());
        putIfPresent(params, "facebookToken", facebook.facebookToken());
    }
    post("/friends/findByFacebookId/v1r/", params, std::move(withComplete), std::move(withFailure));
}

void UserSettingDataManager::findFriendByTwitter(long page, Complete withComplete,
                                                 Failure withFailure) {
    const auto& account = LRVAccountManager::currentAccount();
    Json params = {{"deviceOS", LRVUtilities::applicationOSVersionString()}};
    if (account.isSNSUser()) {
        params["token"] = memberToken();
        params["page"] = page;
        if (account.hasTwitterAccount()) {
            putIfPresent(params, "twitterToken", account.twitterToken());
            putIfPresent(params, "twitterTokenSecret", account.twitterTokenSecret());
        }
        post("/friends/findByTwitterId/v1/", params, std::move(withComplete),
             std::move(withFailure));
        return;
    }
    const auto& twitter = LRVTWManager::sharedManager();
    if (twitter.isSessionOpen()) {
        putIfPresent(params, "twitterId", twitter.twitterID());
        putIfPresent(params, "twitterToken", twitter.twitterToken());
        putIfPresent(params, "twitterTokenSecret", twitter.twitterTokenSecret());
    }
    post("/friends/findByTwitterId/v1r/", params, std::move(withComplete), std::move(withFailure));
}

void UserSettingDataManager::findFriendByDisplayName(const std::string& name, Complete withComplete,
                                                     Failure withFailure) {
    if (LRVAccountManager::currentAccount().isSNSUser()) {
        post("/friends/findByDisplayName/v1/", {{"token", memberToken()}, {"displayName", name}},
             std::move(withComplete), std::move(withFailure));
    } else {
        post("/friends/findByDisplayName/v1r/", {{"displayName", name}}, std::move(withComplete),
             std::move(withFailure));
    }
}

void UserSettingDataManager::findFriendByPhoneNumber(Complete complete, Failure withFailure) {
    post("/friends/findByPhoneNumber/v1/", {{"token", memberToken()}}, std::move(complete),
         std::move(withFailure));
}

void UserSettingDataManager::getOthersProfile(const std::string& identifier,
                                              Complete CompleteHandler, Failure withFailedHandler) {
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = foundation::format("/accounts/get/v3/%@/%@", memberToken(), identifier),
         .params = Json::object()},
        std::move(CompleteHandler), std::move(withFailedHandler));
}

std::optional<Json> UserSettingDataManager::parseFriendList(const Json& json) {
    const Json* status = foundation::json::get(json, "status");
    if (!status || foundation::json::stringFromValue(*status) != std::optional<std::string>("1"))
        return std::nullopt;
    const Json* friends = foundation::json::get(json, "friends");
    if (!friends || friends->is_null())
        return std::nullopt;
    return *friends;
}
