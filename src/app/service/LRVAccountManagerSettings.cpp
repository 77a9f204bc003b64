// The account manager's profile, settings and link requests.

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVSNSLoginProtocol.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVInternalErrorUtility.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/MultipartFormData.h"

namespace {

using Support = LRVAccountRequestSupport;
using Completion = LRVAccountManager::Completion;
using Failure = LRVAccountManager::Failure;

// Internal codes of an identity that lacks a required value.
constexpr std::uint32_t kIncompleteTwitterIdentity = 1;
// Both link methods report these codes before any request goes out, so a failure carrying 1 or 2
// from here means the service was not asked.
constexpr std::uint32_t kIncompleteFacebookIdentity = 2;

// The existence check's failure: a value held by another member (`takenCode`) reaches
// only `existsFailure`, if given; every other failure `failure`.
Failure existenceFailure(const char* takenCode, Failure existsFailure, Failure failure) {
    // The closure keeps the bare pointer `takenCode`, not a copy of the text, so it must outlive
    // the request. The callers in this document pass string literals, which do; the buffer of a
    // temporary string would dangle by the time the answer arrives.
    return [takenCode, existsFailure, failure](const foundation::Error& error) {
        if (Support::errorCodeText(error) == takenCode) {
            // `existsFailure` is optional and tested here, while `failure` is called without a
            // test, so callers have to supply one that can be called.
            if (existsFailure)
                existsFailure(error);
        } else {
            failure(error);
        }
    };
}

// Checks that no other member holds `initialParameters`, then (for the same member)
// sends the profile update with `parameters` added to the member parameter set.
void checkThenUpdateProfile(const Json& initialParameters, const Json& parameters,
                            const char* takenCode, Completion completion, Failure existsFailure,
                            Failure failure) {
    // The session is taken before the check starts, so the handler can tell whether the member who
    // asked is still the current one when the answer comes.
    auto session = Support::session();
    LRVAccountManager::sharedInstance().requestCheckAccountExistsWithInitialParameters(
        initialParameters,
        [session, parameters, completion, failure] {
            // The existence check does not test the session before it reports success. Without
            // this test, an identity chosen by one member could be written to the profile of
            // whoever is current by then. A stale session still ends in `completion`, with nothing
            // sent.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            auto& manager = LRVAccountManager::sharedInstance();
            // The member set is built only now, after the session test, so it describes the member
            // the update is meant for. `parameters` is merged in last and wins where both have the
            // same key.
            Json update = manager.createSNSRequestParameters();
            update.update(parameters);
            manager.requestSNSAccountUpdateWithParameters(update, completion, failure);
        },
        existenceFailure(takenCode, std::move(existsFailure), failure));
}

// POSTs the member parameter set to an unlink path and removes the identity.
void unlink(const char* path, void (LRVMutableUserAccount::*removeIdentity)(),
            Completion completion, Failure failure) {
    // `completion` is called directly on the stale-session path below, so an empty function has to
    // be replaced first.
    completion = Support::orNothing(std::move(completion));
    auto session = Support::session();
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = path,
         .params = LRVAccountManager::sharedInstance().createSNSRequestParameters(),
         .session = session},
        [session, removeIdentity, completion, failure](const Json&) {
            // The service has already removed the link at this point. If the member changed
            // meanwhile, the local step is skipped, because it would strip the identity from a
            // different account.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            // `removeIdentity` is a pointer to member function, which lets the Facebook and
            // Twitter unlinks share this request. The edit captures by reference, so it is valid
            // only while this handler is still running.
            Support::saveAccount([&](LRVMutableUserAccount& copy) { (copy.*removeIdentity)(); },
                                 completion, failure);
        },
        Support::formatted(failure));
}

}  // namespace

// Sends `parameters` as they are and, once the service accepts them, writes the same values to the
// stored account. The caller builds the whole set, normally from createSNSRequestParameters plus
// its changes. `completion` also runs when the session has ended and nothing was stored, so a
// caller that goes on to write more must test the session itself.
void LRVAccountManager::requestSNSAccountUpdateWithParameters(const Json& parameters,
                                                              Completion completion,
                                                              Failure failure) {
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    auto session = memberSession();
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/accounts/modify/v1",
         .params = parameters,
         .session = session},
        [session, parameters, completion, failure](const Json&) {
            // An answer that arrives after a change of member must not be stored, since the
            // transaction would edit the account that is current now.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    // The service's answer is ignored here. What is stored comes from the request,
                    // so a value missing from `parameters` is also missing from what this setter
                    // receives.
                    copy.setSNSAttributesFromRequestParameters(parameters);
                },
                completion, failure);
        },
        Support::formatted(failure));
}

// Posts to the same path as requestSNSAccountUpdateWithParameters but builds its own request,
// because an icon needs a multipart body and has to be stored in the same transaction as the
// texts.
void LRVAccountManager::setSNSAccountDisplayName(
    const std::optional<std::string>& displayName,
    const std::optional<std::string>& SNSDisplayDescription, ImagePtr SNSDisplayIcon,
    Completion completion, Failure failure) {
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    Json parameters = sharedInstance().createSNSRequestParameters();
    // The two texts treat absence differently: a missing name is left out of the request, while a
    // missing description is sent as empty text. With the name "Ann" and no description, the set
    // gains displayName "Ann" and description "".
    if (displayName)
        parameters["displayName"] = *displayName;
    parameters["description"] = SNSDisplayDescription.value_or("");
    auto session = Support::session();

    APIRequestKind kind = APIRequestKind::Plain;
    APIRequest::MultipartBuilder builder;
    if (SNSDisplayIcon) {
        kind = APIRequestKind::Multipart;
        auto jpeg = graphics::encodeJPEG(*SNSDisplayIcon, 1.0);
        // The encoded bytes are moved into the closure's own string, so the builder does not
        // depend on the image or on this call's locals when the form is put together. If encoding
        // yields no bytes, the request stays multipart but carries no icon part.
        builder = [data = std::string(jpeg.begin(), jpeg.end())](net::MultipartFormData& form) {
            if (!data.empty())
                form.appendPartWithFileData(data, "iconFile", "icon.jpg", "image/jpeg");
        };
    }
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .kind = kind,
         .urlPath = "/accounts/modify/v1",
         .params = parameters,
         .multipartFormData = std::move(builder),
         .session = session},
        [session, parameters, SNSDisplayIcon, completion, failure](const Json&) {
            // Tested before currentAccount() is read below; otherwise the cached icon of another
            // member could be picked up and saved.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            // Without a new icon the cached one is written again.
            auto icon = SNSDisplayIcon ? SNSDisplayIcon : currentAccount().cachedSNSDisplayIcon();
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    copy.setSNSAttributesFromRequestParameters(parameters);
                    copy.setCachedSNSDisplayIcon(icon);
                },
                completion, failure);
        },
        Support::formatted(failure));
}

// Only the hash of the number goes to the service and into the account, not the number itself.
// Storage takes two steps: the profile update saves the request parameters, then its completion
// saves the hash in a transaction of its own.
void LRVAccountManager::setSNSAccountPhoneNumber(const std::string& phoneNumber,
                                                 Completion completion, Failure failure) {
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    auto hash = LRVUtilities::SHA256Hash(phoneNumber);
    auto& manager = sharedInstance();
    Json parameters = manager.createSNSRequestParameters();
    // Without a hash the key is left out, yet the update is still sent, and the stored hash is set
    // to null after it succeeds.
    if (hash)
        parameters["phoneNumber"] = *hash;
    auto session = Support::session();
    manager.requestSNSAccountUpdateWithParameters(
        parameters,
        [session, hash, completion, failure] {
            // This repeats the test made inside the update, because the update also calls its
            // completion when the session has ended. Without it the hash could land in another
            // member's account.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            // A number without digits clears the stored hash.
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    copy.setSNSPhoneNumberHash(hash ? Json(*hash) : Json(nullptr));
                },
                completion, failure);
        },
        failure);
}

// Asks first whether another member holds the user name and sends the settings only if none does.
// A taken name goes to `SNSUserNameExistsFailure`, every other error to `failure`. Nothing is
// written to the account here; that is left to the settings request at the end of the chain.
void LRVAccountManager::setSNSAccountSettingsWithSNSUserName(const std::string& userName,
                                                             std::int32_t SNSUserNameVisibility,
                                                             Completion completion,
                                                             Failure SNSUserNameExistsFailure,
                                                             Failure failure) {
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    auto session = Support::session();
    sharedInstance().requestCheckAccountExistsWithInitialParameters(
        Json{{"lirvaneId", userName}},
        [session, userName, SNSUserNameVisibility, completion, failure] {
            // The name was checked for the member who asked, so it is not sent on behalf of
            // another who became current during the check.
            if (!session->isCurrent()) {
                completion();
                return;
            }
            auto& manager = sharedInstance();
            Json parameters = manager.createSNSRequestParameters();
            parameters["lirvaneId"] = userName;
            parameters["openLirvaneIdType"] = SNSUserNameVisibility;
            manager.requestReloadSNSAccountSettingsWithParameters(parameters, completion, failure);
        },
        existenceFailure("err.005", std::move(SNSUserNameExistsFailure), failure));
}

// Needs no existence check, since these values do not have to be unique. The three numbers are
// passed on unchanged, with no range test here.
void LRVAccountManager::setSNSAccountSettingsWithPushNotificationFromLikes(
    std::int32_t likes, std::int32_t pushNotificationFromComments,
    std::int32_t pushNotificationFromFollows, Completion completion, Failure failure) {
    auto& manager = sharedInstance();
    Json parameters = manager.createSNSRequestParameters();
    parameters["pushLikeType"] = likes;
    parameters["pushCommentType"] = pushNotificationFromComments;
    parameters["pushFollowType"] = pushNotificationFromFollows;
    manager.requestReloadSNSAccountSettingsWithParameters(parameters,
                                                          Support::orNothing(std::move(completion)),
                                                          Support::orNothing(std::move(failure)));
}

// Returns false when the device has no token; then no request is made and neither callback runs.
// True says only that the request was issued, and its outcome arrives through the callbacks.
bool LRVAccountManager::setROMPushNotificationsEnabled(bool enabled, Completion completion,
                                                       Failure failure) {
    auto& account = currentAccount();
    auto deviceToken = account.deviceToken();
    if (!deviceToken)
        return false;
    // The setting travels as the text "1" or "0", not as a JSON boolean. The legacy token is added
    // only if the device has one.
    Json parameters = {{"deviceToken", *deviceToken}, {"pushSetting", enabled ? "1" : "0"}};
    if (auto legacyToken = account.deviceLegacyToken())
        parameters["token"] = *legacyToken;
    // The device's setting, sent in the session of the moment: a token error renews that
    // member's token and sends it again, never another's.
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/devices/settings/v1",
         .params = parameters,
         .session = Support::session()},
        [enabled, completion, failure](const Json&) {
            // Saved only after the service has accepted it, so a failed request leaves the stored
            // setting as it was. There is no session test, because the value belongs to the device
            // and stays right after a change of member.
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    copy.setDevicePushNotificationsEnabled(enabled);
                },
                completion, failure);
        },
        Support::formatted(failure));
    return true;
}

void LRVAccountManager::linkSNSAccountWithFacebookManager(
    const LRVFacebookLoginProtocol& facebookManager, Completion completion,
    Failure facebookIDExistsFailure, Failure failure) {
    linkSNSAccountWithFacebookID(facebookManager.facebookID(), facebookManager.facebookToken(),
                                 facebookManager.facebookName(), std::move(completion),
                                 std::move(facebookIDExistsFailure), std::move(failure));
}

// Links in two requests: the check sees only the Facebook ID, and the token and name follow in the
// profile update once the ID proves free. An ID held by another member ends in
// `facebookIDExistsFailure`.
void LRVAccountManager::linkSNSAccountWithFacebookID(
    const std::optional<std::string>& facebookID, const std::optional<std::string>& facebookToken,
    const std::optional<std::string>& facebookName, Completion completion,
    Failure facebookIDExistsFailure, Failure failure) {
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    // All three values are dereferenced below, so this test must come first. The name is required
    // here, whereas a sign-up accepts a Facebook identity without one.
    if (Support::isBlank(facebookID) || Support::isBlank(facebookToken) ||
        Support::isBlank(facebookName)) {
        failure(LRVInternalErrorUtility::errorWithInternalErrorCode(kIncompleteFacebookIdentity));
        return;
    }
    checkThenUpdateProfile(Json{{"facebookId", *facebookID}},
                           Json{{"facebookId", *facebookID},
                                {"facebookToken", *facebookToken},
                                {"facebookName", *facebookName}},
                           "err.003", completion, std::move(facebookIDExistsFailure), failure);
}

void LRVAccountManager::unlinkSNSAccountWithFacebookWithCompletion(Completion completion,
                                                                   Failure failure) {
    unlink("/accounts/releaseFacebook/v1", &LRVMutableUserAccount::setFacebookAttributesInvalid,
           std::move(completion), std::move(failure));
}

void LRVAccountManager::linkSNSAccountWithTwitterManager(
    const LRVTwitterLoginProtocol& twitterManager, Completion completion,
    Failure twitterIDExistsFailure, Failure failure) {
    linkSNSAccountWithTwitterID(twitterManager.twitterID(), twitterManager.twitterToken(),
                                twitterManager.twitterTokenSecret(), twitterManager.twitterName(),
                                twitterManager.twitterScreenName(), std::move(completion),
                                std::move(twitterIDExistsFailure), std::move(failure));
}

// Works like the Facebook link but needs five values. Only the Twitter ID is checked for another
// holder; the others go out with the update.
void LRVAccountManager::linkSNSAccountWithTwitterID(
    const std::optional<std::string>& twitterID, const std::optional<std::string>& twitterToken,
    const std::optional<std::string>& twitterTokenSecret,
    const std::optional<std::string>& twitterName,
    const std::optional<std::string>& twitterScreenName, Completion completion,
    Failure twitterIDExistsFailure, Failure failure) {
    completion = Support::orNothing(std::move(completion));
    failure = Support::orNothing(std::move(failure));
    // The list holds pointers, so the optionals are not copied. The first blank value ends the
    // call with a single failure, and passing the loop is what makes the dereferences below valid.
    for (const auto* value :
         {&twitterID, &twitterToken, &twitterTokenSecret, &twitterName, &twitterScreenName}) {
        if (Support::isBlank(*value)) {
            failure(
                LRVInternalErrorUtility::errorWithInternalErrorCode(kIncompleteTwitterIdentity));
            return;
        }
    }
    checkThenUpdateProfile(Json{{"twitterId", *twitterID}},
                           Json{{"twitterId", *twitterID},
                                {"twitterToken", *twitterToken},
                                {"twitterTokenSecret", *twitterTokenSecret},
                                {"twitterScreenName", *twitterScreenName},
                                {"twitterName", *twitterName}},
                           "err.004", completion, std::move(twitterIDExistsFailure), failure);
}

void LRVAccountManager::unlinkSNSAccountWithTwitterWithCompletion(Completion completion,
                                                                  Failure failure) {
    // The path and the setter must name the same service: the first releases the link remotely,
    // the second clears it in the stored account.
    unlink("/accounts/releaseTwitter/v1", &LRVMutableUserAccount::setTwitterAttributesInvalid,
           std::move(completion), std::move(failure));
}
