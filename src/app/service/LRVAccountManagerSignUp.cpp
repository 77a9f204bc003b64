// The account manager's sign-up and login requests.

#include <algorithm>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVSNSLoginProtocol.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVInternalErrorUtility.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/support/NSURL+LRVUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageRequestOperation.h"
#include "platform/net/MultipartFormData.h"

namespace {

using Support = LRVAccountRequestSupport;
using Completion = LRVAccountManager::Completion;
using Failure = LRVAccountManager::Failure;
using Text = std::optional<std::string>;
using ImagePtr = LRVAccountManager::ImagePtr;

// Reported by the login methods before any request. A login needs fewer values than a link: the
// names may be missing here.
constexpr std::uint32_t kSignUpIncompleteTwitter = 1;
constexpr std::uint32_t kSignUpIncompleteFacebook = 2;
// The service's answers to a login with an identity that no member holds yet.
constexpr long kNoMemberWithFacebookIdentity = 97;
constexpr long kNoMemberWithTwitterIdentity = 96;
// The picture is optional, so this limits how long fetching it can hold back the sign-up.
constexpr double kProfileImageTimeout = 6;

// Keeps absence apart from empty text for the account setters: a missing value becomes null, while
// "" stays "".
Json jsonOf(const Text& text) {
    return text ? Json(*text) : Json(nullptr);
}

// Whether an answer's text passes the non-empty test.
bool hasText(const Json& answer, const char* key) {
    return !Support::isBlank(Support::text(answer, key));
}

// Zero and negative numbers do not count as a member, so an identifier of 42 passes and 0 fails.
bool hasPositiveIdentifier(const Json& answer) {
    return LRVUserAccount::int64FromValue(Support::number(answer, "identifier")) > 0;
}

// A login answer names a member with every credential; anything less would store no
// member (the repairing transaction falls back to device-only) or a broken one.
bool isCompleteLoginAnswer(const Json& answer) {
    // The display name only has to be present and may be empty, unlike the credentials. An answer
    // with displayName "" is complete; one with token "" is not.
    return hasPositiveIdentifier(answer) && hasText(answer, "token") &&
           hasText(answer, "idsToken") && hasText(answer, "emergencyToken") &&
           hasText(answer, "userId") && Support::text(answer, "displayName").has_value();
}

// Stores the member a complete login answer names.
void applyLoginAnswer(const Json& answer, const Completion& completion, const Failure& failure) {
    // The request itself succeeded, but an incomplete answer is turned into a failure before any
    // transaction starts, so the account stays untouched. `failure` is called without a test, so
    // callers must pass one that can be called.
    if (!isCompleteLoginAnswer(answer)) {
        failure(LRVUtilities::responseErrorWithJSON(answer));
        return;
    }
    Support::saveAccount(
        [&](LRVMutableUserAccount& copy) {
            // The member level and credentials are set first, and the remaining attributes are
            // then read from the same answer. Both happen in one transaction, so there is one save
            // and one outcome to report.
            copy.setLevelToSNSWithSNSIdentifier(Support::number(answer, "identifier"),
                                                jsonOf(Support::text(answer, "token")),
                                                jsonOf(Support::text(answer, "displayName")),
                                                jsonOf(Support::text(answer, "idsToken")),
                                                jsonOf(Support::text(answer, "emergencyToken")),
                                                jsonOf(Support::text(answer, "userId")));
            copy.setSNSAttributesFromResponseJSON(answer);
        },
        completion, failure);
}

// The picture cut to its centred square, at its own scale.
graphics::Image centredSquare(const graphics::Image& image) {
    // The shorter side sets the size, and the surplus of the longer one is split in half. A 640 by
    // 480 picture gives side 480 and offset (80, 0). An odd surplus rounds down: 101 by 100 starts
    // at x = 0 and loses its last column.
    int side = std::min(image.width(), image.height());
    graphics::Image square =
        image.cropped((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    square.setScale(image.scale());
    return square;
}

// The values a sign-up carries from its call to its transaction.
struct SignUp {
    // Kept apart from `parameters` because the account is given this name, not one from the
    // service's answer. It may be absent and is then stored as null.
    Text displayName;
    Text facebookID, facebookToken, facebookName;
    Text twitterID, twitterToken, twitterTokenSecret, twitterName, twitterScreenName;
    // Decided once, when the sign-up is prepared, and read again in the final transaction, so an
    // identity is stored only if it was sent.
    bool sendsFacebook = false;
    bool sendsTwitter = false;
    // The token-server values the account already held (all three, or none).
    Text emergencyToken, IDSToken, IDSUserID;
    Json parameters;
    // Stays null unless a picture was fetched. It decides between a plain and a multipart request
    // and is the icon stored at the end.
    ImagePtr icon;
    Completion completion;
    Failure failure;
};

// Declared ahead because the answer handler in sendSignUp calls it.
void activate(std::shared_ptr<SignUp> signUp, const Json& answer);

// Sends the first of the two sign-up requests, after the picture question is settled either way.
// The handlers share ownership of `signUp`, which keeps its values alive until the last callback
// is gone. No session is attached, since there is no member yet.
void sendSignUp(std::shared_ptr<SignUp> signUp) {
    APIRequestKind kind = APIRequestKind::Plain;
    APIRequest::MultipartBuilder builder;
    if (signUp->icon) {
        kind = APIRequestKind::Multipart;
        auto jpeg = graphics::encodeJPEG(*signUp->icon, 1.0);
        // The closure owns the encoded bytes, so it does not matter when the form is built. An
        // empty encoding adds no part and the sign-up still goes out.
        builder = [data = std::string(jpeg.begin(), jpeg.end())](net::MultipartFormData& form) {
            if (!data.empty())
                form.appendPartWithFileData(data, "iconFile", "icon.jpg", "image/jpeg");
        };
    }
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .kind = kind,
         .urlPath = "/accounts/signup/v1",
         .params = signUp->parameters,
         .multipartFormData = std::move(builder)},
        [signUp](const Json& answer) { activate(signUp, answer); },
        Support::formatted(signUp->failure));
}

// Checks the sign-up answer, works out the token-server values, sends the activation, and only
// then stores the member. A failure at any step before that leaves the device account without the
// new member.
void activate(std::shared_ptr<SignUp> signUp, const Json& answer) {
    // A user ID the account already held takes precedence over the one in the answer.
    Text userID = signUp->IDSUserID ? signUp->IDSUserID : Support::text(answer, "userId");
    // The answer's own tokens are required even when the account already held a set, because the
    // final transaction stores those from the answer. The display name is not checked, since the
    // one given at sign-up is used.
    if (!hasPositiveIdentifier(answer) || !hasText(answer, "token") ||
        !hasText(answer, "emergencyToken") || !hasText(answer, "idsToken") ||
        Support::isBlank(userID)) {
        signUp->failure(LRVUtilities::responseErrorWithJSON(answer));
        return;
    }
    Text emergencyToken = signUp->emergencyToken;
    // Values already held are used as they are; those in the answer are encrypted. The emergency
    // token has to be settled first, because it is the key that decrypts the other token.
    if (!emergencyToken) {
        emergencyToken = LRVAccountManager::decryptIDSEmergencyToken(
            jsonOf(Support::text(answer, "emergencyToken")));
    }
    Text IDSToken = signUp->IDSToken;
    if (!IDSToken && emergencyToken) {
        IDSToken = LRVAccountManager::decryptIDSToken(jsonOf(Support::text(answer, "idsToken")),
                                                      *emergencyToken);
    }
    // Reached when a value in the answer could not be decrypted. It has to stop here, because both
    // optionals are dereferenced for the activation below.
    if (!emergencyToken || !IDSToken) {
        signUp->failure(LRVUtilities::responseErrorWithJSON(answer));
        return;
    }

    auto& account = LRVAccountManager::currentAccount();
    Json parameters = Json::object();
    parameters["uuid"] = account.deviceUUID();
    parameters["locale"] = account.deviceLanguageCode();
    parameters["os"] = LRVUtilities::applicationOSVersionString();
    if (auto deviceToken = account.deviceToken())
        parameters["deviceToken"] = *deviceToken;
    // The dereference relies on the token test at the top of this method.
    parameters["token"] = *Support::text(answer, "token");
    // The token is encrypted again under the emergency token, so it does not go into the request
    // in its decrypted form.
    parameters["idsToken"] = LRVAccountManager::encryptIDSPayload(*IDSToken, *emergencyToken);
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = "/accounts/activate/v1", .params = parameters},
        [signUp, answer, userID](const Json&) {
            // The activation's own answer is ignored. The member is built from the sign-up answer,
            // which the handler carries as a copy.
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    copy.setLevelToSNSWithSNSIdentifier(
                        Support::number(answer, "identifier"),
                        jsonOf(Support::text(answer, "token")), jsonOf(signUp->displayName),
                        jsonOf(Support::text(answer, "idsToken")),
                        jsonOf(Support::text(answer, "emergencyToken")), jsonOf(userID));
                    // The identities come from the values kept at the start, not from the answer,
                    // and an identity that was left out of the request is not stored either.
                    if (signUp->sendsFacebook) {
                        copy.setFacebookAttributesWithFacebookID(jsonOf(signUp->facebookID),
                                                                 jsonOf(signUp->facebookToken),
                                                                 jsonOf(signUp->facebookName));
                    }
                    if (signUp->sendsTwitter) {
                        copy.setTwitterAttributesWithTwitterID(
                            jsonOf(signUp->twitterID), jsonOf(signUp->twitterToken),
                            jsonOf(signUp->twitterTokenSecret), jsonOf(signUp->twitterName),
                            jsonOf(signUp->twitterScreenName));
                    }
                    // The transaction writes it as the member's icon file.
                    copy.setCachedSNSDisplayIcon(signUp->icon);
                },
                signUp->completion, signUp->failure);
        },
        Support::formatted(signUp->failure));
}

// A login with a Facebook or Twitter identity: the member it names is stored; an identity
// no member holds yet (`noMemberCode`) is checked with `identity` and then signed up.
void loginWithIdentity(const char* path, const Json& parameters, long noMemberCode,
                       const Json& identity, std::function<void()> signUp,
                       Completion loginCompletion, Failure failure) {
    // Ends in one of three ways: the stored member and `loginCompletion`, a sign-up that reports
    // through its own callbacks, or `failure`. The error handler is written out instead of using
    // Support::formatted, because it needs the error as it arrived to compare its code.
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = path, .params = parameters},
        [loginCompletion, failure](const Json& answer) {
            applyLoginAnswer(answer, loginCompletion, failure);
        },
        [noMemberCode, identity, signUp, failure](const foundation::Error& error) {
            // On the Facebook path 97 leads to the sign-up, while 96, the Twitter code, is an
            // ordinary failure there, and the reverse holds on the Twitter path.
            if (ErrorManager::getErrorCode(error) != noMemberCode) {
                failure(LRVUtilities::formattedErrorWithError(error));
                return;
            }
            // The sign-up is passed as the check's completion, so it starts only if the check
            // succeeds. If the check fails, the login's `failure` is called and no sign-up is
            // sent.
            LRVAccountManager::sharedInstance().requestCheckAccountExistsWithInitialParameters(
                identity, signUp, failure);
        });
}

}  // namespace

// Success means that no one else holds the given value; a value that is taken arrives as an error.
// The session is not tested again when the answer comes, so callers that go on to change a
// member's data do that themselves.
void LRVAccountManager::requestCheckAccountExistsWithInitialParameters(
    const Json& initialParameters, Completion completion, Failure failure) {
    // Read once, so that the parameter set, the path and the session all match the same kind of
    // account. A device-only account has no member session to send.
    bool deviceOnly = currentAccount_->isROMUser();
    Json parameters = deviceOnly ? createROMRequestParameters() : createSNSRequestParameters();
    // Anything but an object, such as null, is skipped and the plain set is sent. Keys given by
    // the caller replace those already in the set.
    if (initialParameters.is_object())
        parameters.update(initialParameters);
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = deviceOnly ? "/accounts/idCheck/v1" : "/accounts/uniqueCheck/v1",
         .params = parameters,
         .session = deviceOnly ? nullptr : memberSession()},
        [completion](const Json&) {
            if (completion)
                completion();
        },
        Support::formatted(std::move(failure)));
}

void LRVAccountManager::signUpROMToSNSWithDisplayName(
    const Text& displayName, const LRVFacebookLoginProtocol& facebookManager,
    const LRVTwitterLoginProtocol& twitterManager, Completion completion, Failure failure) {
    signUpROMToSNSWithDisplayName(
        displayName, facebookManager.facebookID(), facebookManager.facebookToken(),
        facebookManager.facebookName(), facebookManager.facebookProfileImageURLString(),
        twitterManager.twitterID(), twitterManager.twitterToken(),
        twitterManager.twitterTokenSecret(), twitterManager.twitterName(),
        twitterManager.twitterScreenName(), twitterManager.twitterProfileImageURLString(),
        std::move(completion), std::move(failure));
}

// Prepares the whole sign-up before sending anything: identities, then token-server values, then
// the picture. Sending continues in sendSignUp and activate, which read everything from the shared
// SignUp because the arguments are gone by then.
void LRVAccountManager::signUpROMToSNSWithDisplayName(
    const Text& displayName, const Text& facebookID, const Text& facebookToken,
    const Text& facebookName, const Text& facebookProfileImageURLString, const Text& twitterID,
    const Text& twitterToken, const Text& twitterTokenSecret, const Text& twitterName,
    const Text& twitterScreenName, const Text& twitterProfileImageURLString, Completion completion,
    Failure failure) {
    auto signUp = std::make_shared<SignUp>();
    signUp->completion = std::move(completion);
    signUp->failure = Support::orNothing(std::move(failure));
    signUp->displayName = displayName;

    // An incomplete identity is not sent at all.
    signUp->sendsFacebook = !Support::isBlank(facebookID) && !Support::isBlank(facebookToken);
    // Names are optional, but Twitter needs its secret as well. An ID and token without the secret
    // drop Twitter from the sign-up, which still goes ahead.
    signUp->sendsTwitter = !Support::isBlank(twitterID) && !Support::isBlank(twitterToken) &&
                           !Support::isBlank(twitterTokenSecret);
    auto& manager = sharedInstance();
    // A reference into the shared object, so every key added below ends up in the request that
    // sendSignUp makes later.
    Json& parameters = signUp->parameters = manager.createROMRequestParameters();
    if (displayName)
        parameters["displayName"] = *displayName;
    if (signUp->sendsFacebook) {
        signUp->facebookID = facebookID;
        signUp->facebookToken = facebookToken;
        signUp->facebookName = facebookName;
        parameters["facebookId"] = *facebookID;
        parameters["facebookToken"] = *facebookToken;
        if (facebookName)
            parameters["facebookName"] = *facebookName;
    }
    if (signUp->sendsTwitter) {
        signUp->twitterID = twitterID;
        signUp->twitterToken = twitterToken;
        signUp->twitterTokenSecret = twitterTokenSecret;
        signUp->twitterName = twitterName;
        signUp->twitterScreenName = twitterScreenName;
        parameters["twitterId"] = *twitterID;
        parameters["twitterToken"] = *twitterToken;
        parameters["twitterTokenSecret"] = *twitterTokenSecret;
        if (twitterName)
            parameters["twitterName"] = *twitterName;
        if (twitterScreenName)
            parameters["twitterScreenName"] = *twitterScreenName;
    }

    auto& account = currentAccount();
    auto emergencyToken = account.IDSEmergencyToken();
    auto IDSToken = account.IDSToken();
    auto IDSUserID = account.IDSUserID();
    // The three values are useful only together. If the emergency token alone is blank, the other
    // two are deleted as well, the SignUp fields stay empty, and activate takes all three from the
    // answer.
    if (Support::isBlank(emergencyToken) || Support::isBlank(IDSToken) ||
        Support::isBlank(IDSUserID)) {
        // The service hands out new token-server values; none of the old may stay.
        account.updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& copy) { copy.setLevelToROMDeleteIDSInfo(true); });
    } else {
        // The request gets the token in encrypted form, while the values as held go into `signUp`,
        // where activate prefers them to the answer's.
        parameters["idsToken"] = LRVAccountManager::encryptIDSToken();
        parameters["userId"] = *IDSUserID;
        signUp->emergencyToken = emergencyToken;
        signUp->IDSToken = IDSToken;
        signUp->IDSUserID = IDSUserID;
    }

    // Only web addresses are fetched.
    auto url = LRVUtilities::webURLStringOrNil(facebookProfileImageURLString);
    // The Twitter picture is considered only when Facebook offers no web address. It is not a
    // second try after a failed Facebook download.
    if (!url)
        url = LRVUtilities::webURLStringOrNil(twitterProfileImageURLString);
    // With nothing to fetch, the sign-up is sent at once. Returning here matters, because `url` is
    // dereferenced below.
    if (!url) {
        sendSignUp(signUp);
        return;
    }
    // A picture that cannot be fetched or decoded leaves the sign-up without one.
    auto operation = net::ImageRequestOperation::imageRequestOperationWithRequest(
        net::URLRequest(*url, kProfileImageTimeout,
                        net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData),
        centredSquare,
        [signUp](const net::URLRequest&, const net::HTTPURLResponse&, const net::ImagePtr& image) {
            // Both handlers end in sendSignUp, so the sign-up goes out whether or not there is a
            // picture. The icon must be set before that call, which reads it to choose the kind of
            // request.
            if (image && !image->empty())
                signUp->icon = std::make_shared<graphics::Image>(*image);
            sendSignUp(signUp);
        },
        [signUp](const net::URLRequest&, const net::HTTPURLResponse*, const foundation::Error&) {
            sendSignUp(signUp);
        });
    // Creating the operation does not run it. Without this call neither handler would fire and the
    // sign-up would not be sent.
    operation->start();
}

// A user name and an email address both travel under the key "email". Unlike the Facebook and
// Twitter logins, an unknown member here is a plain failure and does not lead to a sign-up.
void LRVAccountManager::loginROMToSNSWithSNSUserNameOrSNSEmailAddress(
    const std::string& userNameOrEmailAddress, const std::string& password, Completion completion,
    Failure failure) {
    failure = Support::orNothing(std::move(failure));
    Json parameters = sharedInstance().createROMRequestParameters();
    parameters["email"] = userNameOrEmailAddress;
    parameters["password"] = password;
    APIManager::apiRequest(
        {.method = APIMethod::POST, .urlPath = "/verifyEmails/emailLogin/v1", .params = parameters},
        [completion, failure](const Json& answer) {
            applyLoginAnswer(answer, completion, failure);
        },
        Support::formatted(failure));
}

void LRVAccountManager::loginROMToSNSWithFacebookManager(
    const LRVFacebookLoginProtocol& facebookManager, const Text& SNSDisplayName,
    Completion loginCompletion, Completion signUpCompletion, Failure failure) {
    // The caller's display name wins over the Facebook name, and it matters only if the login
    // turns into a sign-up.
    loginROMToSNSWithFacebookID(
        facebookManager.facebookID(), facebookManager.facebookToken(),
        facebookManager.facebookName(), facebookManager.facebookProfileImageURLString(),
        SNSDisplayName ? SNSDisplayName : facebookManager.facebookName(),
        std::move(loginCompletion), std::move(signUpCompletion), std::move(failure));
}

// Tries a login first and signs the device up only if no member holds the identity.
// `loginCompletion` and `signUpCompletion` tell the caller which of the two took place.
void LRVAccountManager::loginROMToSNSWithFacebookID(
    const Text& facebookID, const Text& facebookToken, const Text& facebookName,
    const Text& facebookProfileImageURLString, const Text& SNSDisplayName,
    Completion loginCompletion, Completion signUpCompletion, Failure failure) {
    // Replaced before the closure below is made, because the closure keeps copies of these
    // callbacks as they are at that moment.
    failure = Support::orNothing(std::move(failure));
    signUpCompletion = Support::orNothing(std::move(signUpCompletion));
    if (Support::isBlank(facebookID) || Support::isBlank(facebookToken)) {
        failure(LRVInternalErrorUtility::errorWithInternalErrorCode(kSignUpIncompleteFacebook));
        return;
    }
    Json parameters = sharedInstance().createROMRequestParameters();
    parameters["facebookId"] = *facebookID;
    parameters["facebookToken"] = *facebookToken;
    // Captures by value, so the referenced arguments are copied too; the closure runs after the
    // login and the check have answered, when the caller's strings may be gone. The six empty
    // arguments are the Twitter identity and its picture address.
    auto signUp = [=] {
        signUpROMToSNSWithDisplayName(SNSDisplayName ? SNSDisplayName : facebookName, facebookID,
                                      facebookToken, facebookName, facebookProfileImageURLString,
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, signUpCompletion, failure);
    };
    loginWithIdentity("/snsLogins/auth/facebook/v1", parameters, kNoMemberWithFacebookIdentity,
                      Json{{"facebookId", *facebookID}}, signUp, std::move(loginCompletion),
                      failure);
}

void LRVAccountManager::loginROMToSNSWithTwitterManager(
    const LRVTwitterLoginProtocol& twitterManager, const Text& SNSDisplayName,
    Completion loginCompletion, Completion signUpCompletion, Failure failure) {
    // Without a name from the caller, the manager's displayProfileName() is used, not the Twitter
    // name. The method called here falls back to the Twitter name only if that is missing as well.
    loginROMToSNSWithTwitterID(
        twitterManager.twitterID(), twitterManager.twitterToken(),
        twitterManager.twitterTokenSecret(), twitterManager.twitterName(),
        twitterManager.twitterScreenName(), twitterManager.twitterProfileImageURLString(),
        SNSDisplayName ? SNSDisplayName : twitterManager.displayProfileName(),
        std::move(loginCompletion), std::move(signUpCompletion), std::move(failure));
}

void LRVAccountManager::loginROMToSNSWithTwitterID(
    const Text& twitterID, const Text& twitterToken, const Text& twitterTokenSecret,
    const Text& twitterName, const Text& twitterScreenName,
    const Text& twitterProfileImageURLString, const Text& SNSDisplayName,
    Completion loginCompletion, Completion signUpCompletion, Failure failure) {
    failure = Support::orNothing(std::move(failure));
    signUpCompletion = Support::orNothing(std::move(signUpCompletion));
    // Guards the dereferences below. The secret counts as part of the identity, but the name,
    // screen name and picture address may be missing.
    if (Support::isBlank(twitterID) || Support::isBlank(twitterToken) ||
        Support::isBlank(twitterTokenSecret)) {
        failure(LRVInternalErrorUtility::errorWithInternalErrorCode(kSignUpIncompleteTwitter));
        return;
    }
    Json parameters = sharedInstance().createROMRequestParameters();
    parameters["twitterId"] = *twitterID;
    parameters["twitterToken"] = *twitterToken;
    parameters["twitterTokenSecret"] = *twitterTokenSecret;
    // The copies keep the identity available for the later sign-up. The four empty arguments stand
    // in the Facebook places, so that identity is neither sent nor stored.
    auto signUp = [=] {
        signUpROMToSNSWithDisplayName(
            SNSDisplayName ? SNSDisplayName : twitterName, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, twitterID, twitterToken, twitterTokenSecret, twitterName,
            twitterScreenName, twitterProfileImageURLString, signUpCompletion, failure);
    };
    // Only the ID goes to the existence check; the token and secret are sent with the login and,
    // if it comes to that, with the sign-up.
    loginWithIdentity("/snsLogins/auth/twitter/v1", parameters, kNoMemberWithTwitterIdentity,
                      Json{{"twitterId", *twitterID}}, signUp, std::move(loginCompletion), failure);
}
