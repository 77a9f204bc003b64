// The account manager's logout, reset and reload requests.

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/kits/CrashReporter.h"

namespace {

using Support = LRVAccountRequestSupport;
using Completion = LRVAccountManager::Completion;
using Failure = LRVAccountManager::Failure;

// The service's answer to a logout of a session it has already ended.
constexpr long kAlreadyLoggedOut = 108;

// A member path: the token of the session the request is made in.
std::string withToken(const char* path, const MemberSession& session) {
    // The paths passed in end with a slash, so "/settings/get/v1/" and a token "abc" give
    // "/settings/get/v1/abc". Without a token the path simply ends at the slash.
    return path + session.token().value_or("");
}

// A request made in `session` whose answer carries the member's settings; they are stored while
// that session is the current one.
void requestSettings(const std::shared_ptr<const MemberSession>& session, APIMethod method,
                     const std::string& path, const Json& parameters, Completion completion,
                     Failure failure) {
    // Both callbacks are used below without a test, so empty ones are replaced before the handlers
    // copy them.
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    APIManager::apiRequest(
        {.method = method, .urlPath = path, .params = parameters, .session = session},
        [session, completion, failure](const Json& answer) {
            // The settings of a former member are dropped, yet the completion still runs. It
            // therefore means that the request is over, not that settings were stored.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            // The pointer leads into the answer, so it is valid only while this handler runs and
            // the settings must be copied before it returns.
            const Json* settings = foundation::json::get(answer, "settings");
            if (!foundation::json::isDictionary(settings)) {
                failure(LRVUtilities::responseErrorWithJSON(answer));
                return;
            }
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    copy.setSNSAttributesFromResponseJSON(*settings);
                },
                completion, failure);
        },
        Support::formatted(failure));
}

}  // namespace

// Logs out in three steps: reload the account's links, look up the verified e-mail address, then
// call logoutUserForcedWithCompletion. The first two make sure the member keeps a way to log in
// again. An error in either ends the chain and leaves the member signed in.
void LRVAccountManager::logoutUserWithCompletion(Completion completion,
                                                 Completion noLoginInfoCompletion,
                                                 Failure failure) {
    failure = Support::orNothing(std::move(failure));
    auto session = Support::session();
    reloadSNSAccountInfoWithCompletion(
        [session, completion, noLoginInfoCompletion, failure] {
            // The reload also completes normally when the session has changed, so the test has to
            // be repeated here before going on.
            if (!session->isCurrent()) {
                failure(LRVUtilities::tryAgainError());
                return;
            }
            checkSNSAccountIfEmailAddressVerifiedWithCompletion(
                [session, completion, noLoginInfoCompletion,
                 failure](const std::optional<std::string>& emailAddress) {
                    // The e-mail check answers nullopt for a changed session. Without this test
                    // that would look like a member with no address.
                    if (!session->isCurrent()) {
                        failure(LRVUtilities::tryAgainError());
                        return;
                    }
                    // Read after the reload, so the Facebook and Twitter identifiers are the ones
                    // the service just reported. One usable login is enough: with no address and
                    // no Facebook identifier, a Twitter identifier still lets the logout go ahead.
                    auto& account = currentAccount();
                    // Without any of these the member could never log in again.
                    if (!emailAddress && Support::isBlank(account.facebookID()) &&
                        Support::isBlank(account.twitterID())) {
                        // The member stays logged in on this path, and neither completion nor
                        // failure is called.
                        if (noLoginInfoCompletion)
                            noLoginInfoCompletion();
                        return;
                    }
                    logoutUserForcedWithCompletion(completion, failure);
                },
                failure);
        },
        failure);
}

// Ends the session at the service first and lowers the local account afterwards, without asking
// whether the member can log in again. A request that fails for another reason than an already
// ended session leaves the account as it is.
void LRVAccountManager::logoutUserForcedWithCompletion(Completion completion, Failure failure) {
    // The answer logs out only the member it was sent for: one who signed in meanwhile
    // asked for nothing.
    auto session = Support::session();
    // Shared by the success handler and the already-logged-out case, so both make the same session
    // test and the same save.
    auto logOut = [session, completion, failure] {
        if (!session->isCurrent()) {
            if (failure)
                failure(LRVUtilities::tryAgainError());
            return;
        }
        Support::saveAccount(
            [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); }, completion,
            failure);
    };
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/accounts/logout/v1/",
         .params = sharedInstance().createSNSRequestParameters(),
         .session = session},
        [logOut](const Json&) { logOut(); },
        [logOut, failure](const foundation::Error& error) {
            // The service has nothing left to end, so this error counts as success. Treated as a
            // failure, it would keep the device signed in to a dead session.
            if (ErrorManager::getErrorCode(error) == kAlreadyLoggedOut) {
                logOut();
            } else if (failure) {
                failure(LRVUtilities::formattedErrorWithError(error));
            }
        });
}

// Lowers the account on the device alone: no request is made and the service isn't told. The
// result is known on return, and false means that the change was not saved.
bool LRVAccountManager::setLevelToROMForced() {
    foundation::Error error;
    bool saved = currentAccount().updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); }, &error, true);
    // The error is logged here because the caller gets just a bool and could not tell the cause.
    if (!saved) {
        kits::CrashReporter::shared().log(foundation::format(
            "%s line %d $ LRVAccountManager: setLevelToROMForced failed (%@ %ld)", __func__,
            __LINE__, error.domain, error.code));
    }
    return saved;
}

// Gets a fresh legacy token for the device and stores it. Unlike the member requests in this file,
// it is sent without a session and its answer isn't tied to one.
void LRVAccountManager::reloadDeviceLegacyTokenForAccountWithCompletion(Completion completion,
                                                                        Failure failure) {
    failure = Support::orNothing(std::move(failure));
    auto& manager = sharedInstance();
    Json parameters = manager.createROMRequestParameters();
    std::string path = "/users/signup/v1";
    // A device that already has a token logs in with it, and one without signs up. After a
    // successful save the next call therefore takes the login path.
    if (auto legacyToken = currentAccount().deviceLegacyToken()) {
        parameters["token"] = *legacyToken;
        path = "/users/login/v1";
    }
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = path, .params = parameters},
        [completion, failure](const Json& json) {
            // The legacy token belongs to the device, whichever member is signed in.
            const Json* value = foundation::json::get(json, "token");
            // A missing or empty token is refused before the save, so it can't overwrite the one
            // already stored.
            auto token = LRVUtilities::nonEmptyStringOrNil(value ? *value : Json(nullptr));
            if (!token) {
                failure(LRVUtilities::responseErrorWithJSON(json));
                return;
            }
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) { copy.setDeviceLegacyToken(*token); }, completion,
                failure);
        },
        Support::formatted(failure));
}

// Fetches the names and the Facebook and Twitter links and stores them in one save.
// logoutUserWithCompletion relies on this to judge the links by fresh values.
void LRVAccountManager::reloadSNSAccountInfoWithCompletion(Completion completion, Failure failure) {
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    auto session = Support::session();
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = withToken("/accounts/getLinkid/v1/", *session),
         .params = Json::object(),
         .session = session},
        [session, completion, failure](const Json& json) {
            // A former member's data must not reach the current account. The completion still
            // runs, so callers that depend on the data have to test the session themselves.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            // Turns an absent text into JSON null, so the setters below are called in either case
            // and receive null instead of being skipped.
            auto text = [&json](const char* key) {
                auto value = Support::text(json, key);
                return value ? Json(*value) : Json(nullptr);
            };
            // Names and links change in the same copy, so they are saved or refused together. The
            // lambda refers to the answer and must run before the handler returns.
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    copy.setSNSUserName(text("lirvaneId"));
                    copy.setSNSDisplayName(text("displayName"));
                    // The identifier decides the whole link: a token or name that arrives without
                    // one is ignored, and an identifier of blanks counts as none.
                    const Json* facebookID = foundation::json::get(json, "facebookId");
                    if (auto identifier = LRVUtilities::nonEmptyTrimmedStringOrNil(
                            facebookID ? *facebookID : Json(nullptr))) {
                        copy.setFacebookAttributesWithFacebookID(*identifier, text("facebookToken"),
                                                                 text("facebookName"));
                    } else {
                        // Called explicitly, because leaving the old attributes alone would keep a
                        // link the service no longer reports.
                        copy.setFacebookAttributesInvalid();
                    }
                    // Follows the same rule as Facebook, independently of it, so one link can be
                    // set while the other is cleared.
                    const Json* twitterID = foundation::json::get(json, "twitterId");
                    if (auto identifier = LRVUtilities::nonEmptyTrimmedStringOrNil(
                            twitterID ? *twitterID : Json(nullptr))) {
                        copy.setTwitterAttributesWithTwitterID(
                            *identifier, text("twitterToken"), text("twitterTokenSecret"),
                            text("twitterName"), text("twitterScreenName"));
                    } else {
                        copy.setTwitterAttributesInvalid();
                    }
                },
                completion, failure);
        },
        Support::formatted(failure));
}

void LRVAccountManager::reloadSNSAccountSettingsWithCompletion(Completion completion,
                                                               Failure failure) {
    // One session object supplies both the token in the path and the session of the request, so
    // the two can't belong to different members.
    auto session = Support::session();
    requestSettings(session, APIMethod::GET, withToken("/settings/get/v1/", *session),
                    Json::object(), std::move(completion), std::move(failure));
}

// Sends changed settings. What gets stored is the "settings" object of the answer, not the
// parameters passed in, so the account follows what the service accepted.
void LRVAccountManager::requestReloadSNSAccountSettingsWithParameters(const Json& parameters,
                                                                      Completion completion,
                                                                      Failure failure) {
    requestSettings(memberSession(), APIMethod::POST, "/settings/update/v2", parameters,
                    std::move(completion), std::move(failure));
}

// Asks the service to reset the account. On an error the current member session stays as it is and
// only the failure path runs.
void LRVAccountManager::resetSNSAccountWithReason(std::int32_t reason, Completion completion,
                                                  Failure failure) {
    Json parameters = sharedInstance().createSNSRequestParameters();
    parameters["reason"] = reason;
    APIManager::apiRequest(
        {.method = APIMethod::DELETE,
         .urlPath = "/accounts/reflesh/v1",
         .params = parameters,
         .session = Support::session()},
        [completion](const Json&) {
            // What the device kept of the deleted content hangs off the session that ends here.
            sharedInstance().beginMemberSessionAfterContentReset();
            // Comes after the new session has begun, so requests the caller starts from here are
            // already made in that one.
            if (completion)
                completion();
        },
        Support::formatted(std::move(failure)));
}
