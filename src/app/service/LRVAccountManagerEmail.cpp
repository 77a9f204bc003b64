// The account manager's e-mail and shop-questionnaire requests.

#include <map>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestSupport.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TimeZone.h"

namespace {

using Support = LRVAccountRequestSupport;
using Completion = LRVAccountManager::Completion;
using Failure = LRVAccountManager::Failure;

// Service codes of the e-mail requests.
constexpr long kVerificationUnavailable = 66;
// The next three codes come back as errors of setSNSAccountPassword, where each is matched to its
// own callback instead of the general failure.
constexpr long kResendEmailRequired = 138;
// Leads to the same callback as a normal answer whose "valid" is false, so the caller sees one
// outcome for both.
constexpr long kEmailAddressOrPasswordInvalid = 139;
// This code and 145 share one callback, so a caller can't tell them apart except through the error
// it is handed.
constexpr long kReturnToShopRequired = 144;
constexpr long kReturnToShopRequiredToo = 145;

// Made once, then used on the main thread only.
const foundation::DateFormatter& birthdayFormatter() {
    // The lambda runs at the first call and the result lives as long as the program, so callers
    // may hold the reference.
    static const foundation::DateFormatter formatter = [] {
        foundation::DateFormatter made;
        // The calendar is fixed because the service expects Gregorian years: a formatter that
        // followed a Buddhist calendar would write 2533 for a birth in 1990.
        made.setCalendar(foundation::Calendar::gregorian(foundation::TimeZone::system()));
        made.setTimeZone(foundation::TimeZone::system());
        // The service reads ASCII digits whatever the member's locale writes.
        made.setLocaleIdentifier("en_US_POSIX");
        // The quoted hyphens are literal text and the month and day are padded to two digits, so 5
        // March 1990 becomes "1990-03-05".
        made.setDateFormat("yyyy'-'MM'-'dd");
        return made;
    }();
    return formatter;
}

// An unanswered field adds no key at all, while an answer of blanks is still sent, as an empty
// string. " Anna " goes out as "Anna".
void addTrimmed(Json& parameters, const char* key, const std::optional<std::string>& value) {
    if (value)
        parameters[key] = foundation::text::trimmed(*value);
}

// The answers as the service's questionnaire fields.
void addAnswers(Json& parameters, const LRVGRIDSurveyAnswers& answers,
                std::int64_t sellerSNSIdentifier) {
    parameters["shopUserIdentifier"] = sellerSNSIdentifier;
    parameters["dlUserIdentifier"] =
        LRVLogUserStatus::sharedObject().userSourceCelebrityIdentifier();
    addTrimmed(parameters, "lastName", answers.lastName());
    addTrimmed(parameters, "firstName", answers.firstName());
    addTrimmed(parameters, "lastNameKana", answers.lastNameKana());
    addTrimmed(parameters, "firstNameKana", answers.firstNameKana());
    // The formatter is for the main thread only, so this function has to be called there whenever
    // a birthdate is present.
    if (auto birthdate = answers.birthdate())
        parameters["birthday"] = birthdayFormatter().stringFromDate(*birthdate);
    // A value other than 0 or 1 matches no case and leaves "gender" out of the request.
    switch (answers.gender().value_or(0)) {
        case 0:
            parameters["gender"] = "M";
            break;
        case 1:
            parameters["gender"] = "F";
            break;
    }
    // The three choices become the letters or digit the service takes: 1 is sent as "H" and 2 as
    // "T". A number above 2 adds no field.
    switch (answers.mailMagazineSubscription().value_or(0)) {
        case 0:
            parameters["lirvaneMmKbn"] = "0";
            break;
        case 1:
            parameters["lirvaneMmKbn"] = "H";
            break;
        case 2:
            parameters["lirvaneMmKbn"] = "T";
            break;
    }
    if (auto autoLogin = answers.autoLogin())
        parameters["autoLogin"] = *autoLogin;
}

// The service's validation errors by answer key; nullopt when an entry does not map.
std::optional<std::map<std::string, int>> validationErrors(const Json& errors) {
    // The keys have to match the names addAnswers sends, so a renamed field must change in both
    // places. The shop and dl identifiers are sent but have no entry here, so an error on one of
    // them makes the whole mapping fail.
    static const std::map<std::string, std::string> kFields = {
        {"lastName", LRVGRIDSurveyAnswers::kLastName},
        {"firstName", LRVGRIDSurveyAnswers::kFirstName},
        {"lastNameKana", LRVGRIDSurveyAnswers::kLastNameKana},
        {"firstNameKana", LRVGRIDSurveyAnswers::kFirstNameKana},
        {"birthday", LRVGRIDSurveyAnswers::kBirthdate},
        {"gender", LRVGRIDSurveyAnswers::kGender},
        {"lirvaneMmKbn", LRVGRIDSurveyAnswers::kMailMagazineSubscription},
        {"autoLogin", LRVGRIDSurveyAnswers::kAutoLogin},
    };
    // The numbers are what LRVGRIDSurveyAnswers receives for each field. A code added by the
    // service needs a row here, or answers that carry it are reported as a failed request.
    static const std::map<std::string, int> kCodes = {
        {"ridd.err.001", 0}, {"ridd.err.002", 1}, {"ridd.err.003", 2}};
    std::map<std::string, int> mapped;
    // Reading it.key() needs a JSON object, which the caller ensures with its isDictionary test.
    // An empty object maps to an empty map, which is different from nullopt.
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        if (!it->is_string())
            return std::nullopt;
        auto field = kFields.find(it.key());
        auto code = kCodes.find(it->get<std::string>());
        // One unknown field or code rejects the whole set, so the caller never shows a partial
        // list of errors as if it were complete.
        if (field == kFields.end() || code == kCodes.end())
            return std::nullopt;
        // For example, "birthday" with "ridd.err.002" is stored as kBirthdate with 1.
        mapped[field->second] = code->second;
    }
    return mapped;
}

}  // namespace

// Asks the service for the member's e-mail state, deciphers the answer, stores the verified flag
// and then hands over the address. The completion gets nullopt when there is no verified address,
// but also for a ROM user and when the session changed, so nullopt alone doesn't prove that the
// address is unverified.
void LRVAccountManager::checkSNSAccountIfEmailAddressVerifiedWithCompletion(
    EmailCompletion completion, Failure failure) {
    // The completion is called below without a test, and calling an empty function object would
    // throw.
    if (!completion)
        completion = [](const std::optional<std::string>&) {};
    // A ROM user gets the answer without a request, and the stored verified flag is left as it
    // was.
    if (currentAccount().isROMUser()) {
        foundation::dispatch::main([completion] { completion(std::nullopt); });
        return;
    }
    failure = Support::orNothing(std::move(failure));
    auto session = Support::session();
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/verifyEmails/getStatus/v1",
         .params = sharedInstance().createSNSRequestParameters(),
         .session = session},
        [session, completion, failure](const Json& json) {
            // The answer belongs to a member who is no longer current, so it must not be written
            // to the account that is. This counts as a completion, not a failure, and a caller
            // that cares has to test the session itself, as logoutUserWithCompletion does.
            if (!session->isCurrent()) {
                completion(std::nullopt);
                return;
            }
            auto verify = Support::text(json, "verify");
            if (!verify) {
                failure(LRVUtilities::responseErrorWithJSON(json));
                return;
            }
            auto plain = decipherText(*verify, currentAccount().IDSEmergencyToken().value_or(""));
            // Text that can't be deciphered, text that isn't JSON and JSON that isn't an object
            // all end in the same try-again error, before anything is stored.
            auto object = plain ? foundation::json::parse(*plain) : std::nullopt;
            if (!object || !object->is_object()) {
                failure(LRVUtilities::tryAgainError());
                return;
            }
            // A missing or blank "username" is a valid answer meaning "not verified": the flag is
            // then saved as false and the completion gets nullopt.
            auto address = Support::text(*object, "username");
            bool verified = !Support::isBlank(address);
            // The lambdas capture locals by reference, so saveAccount has to run them before this
            // handler returns. A failed save reaches the failure callback.
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) { copy.setSNSIsEmailAddressVerified(verified); },
                [&] { completion(verified ? address : std::nullopt); }, failure);
        },
        [failure](const foundation::Error& error) {
            // This code is turned into the plain try-again error, while other errors keep their
            // own formatted text.
            if (ErrorManager::getErrorCode(error) == kVerificationUnavailable) {
                failure(LRVUtilities::tryAgainError());
            } else {
                failure(LRVUtilities::formattedErrorWithError(error));
            }
        });
}

// Sends the address for confirmation and reports whether the service accepted it. Nothing is
// stored in the account here; the verified flag is refreshed later by the status requests.
void LRVAccountManager::registerSNSEmailAddress(const std::string& emailAddress,
                                                Completion completion,
                                                Completion confirmationEmailFailure,
                                                Completion validationFailure, Failure failure) {
    auto& manager = sharedInstance();
    Json parameters = manager.createSNSRequestParameters();
    // The address travels through the same encryption as login credentials, with the password part
    // left empty.
    parameters["verify"] = LRVAccountManager::encryptCredentialsWithUserName(emailAddress, "");
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/verifyEmails/checkYourMail/v1",
         .params = parameters,
         .session = Support::session()},
        [completion, confirmationEmailFailure](const Json& json) {
            // A false "result" is a normal answer rather than an error, so it goes to
            // confirmationEmailFailure and not to the failure callback.
            if (Support::boolean(json, "result")) {
                if (completion)
                    completion();
            } else if (confirmationEmailFailure) {
                confirmationEmailFailure();
            }
        },
        Support::formatted(std::move(failure)));
}

// Registers the password under the e-mail token and sorts the result into success, invalid input,
// return to shop, resend e-mail or general failure. Some of these come from the answer and others
// from error codes, so both handlers below take part.
void LRVAccountManager::setSNSAccountPassword(const std::string& password,
                                              const std::string& forGRIDSurveyEmailToken,
                                              Completion completion,
                                              Completion emailAddressOrPasswordInvalid,
                                              Failure returnToShopRequiredFailure,
                                              Failure resendEmailRequiredFailure, Failure failure) {
    failure = Support::orNothing(std::move(failure));
    emailAddressOrPasswordInvalid = Support::orNothing(std::move(emailAddressOrPasswordInvalid));
    Json parameters = sharedInstance().createSNSRequestParameters();
    parameters["emailToken"] = forGRIDSurveyEmailToken;
    parameters["password"] = password;
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/ridds/registerEmail/v1",
         .params = parameters,
         .session = Support::session()},
        [completion, emailAddressOrPasswordInvalid, failure](const Json& json) {
            // An answer without a numeric "valid" is malformed. Testing this first keeps it from
            // being taken for a rejected password.
            if (Support::number(json, "valid").is_null()) {
                failure(LRVUtilities::responseErrorWithJSON(json));
                return;
            }
            if (!Support::boolean(json, "valid")) {
                emailAddressOrPasswordInvalid();
                return;
            }
            // The e-mail token names the member, whoever is signed in now.
            currentAccount().updateAccountWithTransactionIgnoreErrors(
                [](LRVMutableUserAccount& copy) { copy.setSNSIsEmailAddressVerified(true); });
            // The service has accepted the password by now, so the completion runs whether or not
            // the local update was saved.
            if (completion)
                completion();
        },
        [emailAddressOrPasswordInvalid, returnToShopRequiredFailure, resendEmailRequiredFailure,
         failure](const foundation::Error& error) {
            auto formattedError = LRVUtilities::formattedErrorWithError(error);
            switch (ErrorManager::getErrorCode(error)) {
                case kReturnToShopRequired:
                case kReturnToShopRequiredToo:
                    // This callback and the resend one were not replaced by empty functions above,
                    // hence the tests. When one is absent its code ends here without a call to the
                    // general failure.
                    if (returnToShopRequiredFailure)
                        returnToShopRequiredFailure(formattedError);
                    break;
                case kResendEmailRequired:
                    if (resendEmailRequiredFailure)
                        resendEmailRequiredFailure(formattedError);
                    break;
                case kEmailAddressOrPasswordInvalid:
                    emailAddressOrPasswordInvalid();
                    break;
                default:
                    failure(formattedError);
            }
        });
}

// Reads the e-mail and questionnaire states, stores both flags together and then calls exactly one
// of the three completions, if the caller supplied it. Failures are reported instead of a
// completion.
void LRVAccountManager::checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
    Completion completion, Completion emailRegisteredCompletion, Completion emailRequiredCompletion,
    Failure failure) {
    failure = Support::orNothing(std::move(failure));
    auto session = Support::session();
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = "/ridds/getStatus/v1/" + session->token().value_or(""),
         .params = Json::object(),
         .session = session},
        [session, completion, emailRegisteredCompletion, emailRequiredCompletion,
         failure](const Json& json) {
            // Unlike the e-mail check, a changed session is a failure here, since none of the
            // three completions would be true of the new member.
            if (!session->isCurrent()) {
                failure(LRVUtilities::tryAgainError());
                return;
            }
            // All three numbers must be present and userStatus must be 0 or 1. A userStatus of 2,
            // for example, is reported as a bad answer and changes neither flag.
            Json status = Support::number(json, "userStatus");
            bool known = !status.is_null() && (status == 0 || status == 1) &&
                         !Support::number(json, "emailStatus").is_null() &&
                         !Support::number(json, "questionnaireStatus").is_null();
            if (!known) {
                failure(LRVUtilities::responseErrorWithJSON(json));
                return;
            }
            bool emailVerified = Support::boolean(json, "emailStatus");
            bool surveyCompleted = Support::boolean(json, "questionnaireStatus");
            Support::saveAccount(
                [&](LRVMutableUserAccount& copy) {
                    copy.setSNSIsEmailAddressVerified(emailVerified);
                    copy.setSNSIsGRIDSurveyCompleted(surveyCompleted);
                },
                [&] {
                    // The survey is tested first, so a completed one wins whatever the e-mail
                    // state is. With the e-mail verified and the survey open,
                    // emailRegisteredCompletion is next; with neither, emailRequiredCompletion.
                    const Completion& next = surveyCompleted ? completion
                                             : emailVerified ? emailRegisteredCompletion
                                                             : emailRequiredCompletion;
                    if (next)
                        next();
                },
                failure);
        },
        Support::formatted(failure));
}

// Has the service check the answers without submitting them, by passing false for submit. Empty
// callbacks are replaced here because the shared request calls them untested.
void LRVAccountManager::validateSNSGRIDSurveyWithAnswers(
    std::shared_ptr<LRVGRIDSurveyAnswers> answers, std::int64_t sellerSNSIdentifier,
    Completion completion, Completion validationFailure, Failure failure) {
    sharedInstance().requestAnswerSNSGRIDSurveyWithAnswers(
        std::move(answers), false, sellerSNSIdentifier, Support::orNothing(std::move(completion)),
        Support::orNothing(std::move(validationFailure)), Support::orNothing(std::move(failure)));
}

// Submits the answers. The checks and callbacks are those of validateSNSGRIDSurveyWithAnswers, so
// an invalid answer can still come back at this step.
void LRVAccountManager::answerSNSGRIDSurveyWithAnswers(
    std::shared_ptr<LRVGRIDSurveyAnswers> answers, std::int64_t sellerSNSIdentifier,
    Completion completion, Completion validationFailure, Failure failure) {
    sharedInstance().requestAnswerSNSGRIDSurveyWithAnswers(
        std::move(answers), true, sellerSNSIdentifier, Support::orNothing(std::move(completion)),
        Support::orNothing(std::move(validationFailure)), Support::orNothing(std::move(failure)));
}

// Both questionnaire requests run through here and differ in the path alone. The callbacks must
// not be empty.
void LRVAccountManager::requestAnswerSNSGRIDSurveyWithAnswers(
    std::shared_ptr<LRVGRIDSurveyAnswers> answers, bool submit, std::int64_t sellerSNSIdentifier,
    Completion completion, Completion validationFailure, Failure failure) {
    Json parameters = createSNSRequestParameters();
    // Without answers the request still goes out, carrying just the common parameters.
    if (answers)
        addAnswers(parameters, *answers, sellerSNSIdentifier);
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = submit ? "/ridds/addQuestionnaire/v1" : "/ridds/validateQuestionnaire/v1",
         .params = parameters,
         .session = memberSession()},
        [answers, completion, validationFailure, failure](const Json& json) {
            // A missing flag is a malformed answer and must not pass for either a clean or an
            // invalid questionnaire.
            if (Support::number(json, "hasValidationError").is_null()) {
                failure(LRVUtilities::responseErrorWithJSON(json));
                return;
            }
            if (!Support::boolean(json, "hasValidationError")) {
                completion();
                return;
            }
            const Json* errors = foundation::json::get(json, "validationErrors");
            auto mapped =
                foundation::json::isDictionary(errors) ? validationErrors(*errors) : std::nullopt;
            // Covers both a missing or non-object "validationErrors" and an entry that
            // validationErrors could not map.
            if (!mapped) {
                failure(LRVUtilities::responseErrorWithJSON(json));
                return;
            }
            // The errors are written into the caller's own answers object, which the handler keeps
            // alive, and before validationFailure runs, so that callback can read them there.
            if (answers)
                answers->setValidationErrors(*mapped);
            validationFailure();
        },
        Support::formatted(failure));
}
