/*
 * Builds the parameters of the friend searches and sends them through APIManager, passing the
 * caller's two callbacks on unchanged. The searches by Facebook, Twitter and display name branch
 * on who.member: a member's request carries the account token and the session, a device-only one
 * goes to the "v1r" path with no session. No state is kept between calls, so they can be made in
 * any order. parseFriendList is the matching step for the answer and takes the list out of the
 * returned JSON.
 */
#include "app/friends/UserSettingDataManager.h"

#include "app/friends/FriendRequester.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"

namespace {

// An absent value leaves its key out of the request altogether instead of sending it as null.
void putIfPresent(Json& params, const char* key, const std::optional<std::string>& value) {
    if (value)
        params[key] = *value;
}

// `session`: the member's sign-in for a member form; none for a read-only one.
void post(const std::shared_ptr<const MemberSession>& session, const std::string& path,
          const Json& params, UserSettingDataManager::Complete complete,
          UserSettingDataManager::Failure failure) {
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = path, .params = params, .session = session},
        std::move(complete), std::move(failure));
}

}  // namespace

// The page number goes out in the member form alone; a device-only search ignores it. A member
// asking for page 2 without a linked Facebook account sends deviceOS, token and page = 2, and no
// facebookToken.
void UserSettingDataManager::findFriendByFacebook(const FriendRequester& who, long page,
                                                  Complete withComplete, Failure withFailure) {
    Json params = {{"deviceOS", LRVUtilities::applicationOSVersionString()}};
    if (who.member) {
        params["token"] = who.token;
        params["page"] = page;
        if (who.linkedFacebook)
            putIfPresent(params, "facebookToken", who.linkedFacebook->token);
        post(who.session, "/friends/findByFacebookId/v1/", params, std::move(withComplete),
             std::move(withFailure));
        // The callbacks have been moved into the member's request, so running on would send a
        // second request with moved-from handlers.
        return;
    }
    // Without an open session the request still goes out, with deviceOS as its one parameter.
    if (const auto& session = who.facebookSession) {
        putIfPresent(params, "facebookId", session->identifier);
        putIfPresent(params, "facebookToken", session->token);
    }
    post(nullptr, "/friends/findByFacebookId/v1r/", params, std::move(withComplete),
         std::move(withFailure));
}

// Works like the Facebook search, but the credentials are a token and its secret. The member form
// takes them from the linked account and sends no Twitter identifier; the device-only form takes
// them from the open session and adds twitterId.
void UserSettingDataManager::findFriendByTwitter(const FriendRequester& who, long page,
                                                 Complete withComplete, Failure withFailure) {
    Json params = {{"deviceOS", LRVUtilities::applicationOSVersionString()}};
    if (who.member) {
        params["token"] = who.token;
        params["page"] = page;
        if (const auto& linked = who.linkedTwitter) {
            putIfPresent(params, "twitterToken", linked->token);
            putIfPresent(params, "twitterTokenSecret", linked->tokenSecret);
        }
        post(who.session, "/friends/findByTwitterId/v1/", params, std::move(withComplete),
             std::move(withFailure));
        return;
    }
    if (const auto& session = who.twitterSession) {
        putIfPresent(params, "twitterId", session->identifier);
        putIfPresent(params, "twitterToken", session->token);
        putIfPresent(params, "twitterTokenSecret", session->tokenSecret);
    }
    post(nullptr, "/friends/findByTwitterId/v1r/", params, std::move(withComplete),
         std::move(withFailure));
}

void UserSettingDataManager::findFriendByDisplayName(const FriendRequester& who,
                                                     const std::string& name, Complete withComplete,
                                                     Failure withFailure) {
    // The name is sent as given in both forms, and there is no paging here.
    if (who.member) {
        post(who.session, "/friends/findByDisplayName/v1/",
             {{"token", who.token}, {"displayName", name}}, std::move(withComplete),
             std::move(withFailure));
    } else {
        post(nullptr, "/friends/findByDisplayName/v1r/", {{"displayName", name}},
             std::move(withComplete), std::move(withFailure));
    }
}

void UserSettingDataManager::findFriendByPhoneNumber(const FriendRequester& who, Complete complete,
                                                     Failure withFailure) {
    // There is no device-only form: who.member is not looked at, and the token and session are
    // used as they are, so the caller has to pass a signed-in member. No phone number is among the
    // parameters; the token alone says whose search it is.
    post(who.session, "/friends/findByPhoneNumber/v1/", {{"token", who.token}}, std::move(complete),
         std::move(withFailure));
}

void UserSettingDataManager::getOthersProfile(const FriendRequester& who,
                                              const std::string& identifier,
                                              Complete CompleteHandler, Failure withFailedHandler) {
    // Token and identifier are parts of the path, which is why the parameters are an empty object:
    // token "T" and identifier "42" give "/accounts/get/v3/T/42". As with the phone number search,
    // who.member is not consulted.
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = foundation::format("/accounts/get/v3/%@/%@", who.token, identifier),
         .params = Json::object(),
         .session = who.session},
        std::move(CompleteHandler), std::move(withFailedHandler));
}

std::optional<Json> UserSettingDataManager::parseFriendList(const Json& json) {
    const Json* status = foundation::json::get(json, "status");
    if (!status || foundation::json::stringFromValue(*status) != std::optional<std::string>("1"))
        return std::nullopt;
    const Json* friends = foundation::json::get(json, "friends");
    if (!friends || friends->is_null())
        return std::nullopt;
    // Returned as a copy, so the answer need not outlive it, and without a check that it is an
    // array. An empty list is still a value: status "1" with friends [] gives [], while any other
    // status gives nullopt, which lets a caller tell "nobody found" from "no usable answer".
    return *friends;
}
