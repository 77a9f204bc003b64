/*
 * Runs phone number verification by text message or call against a configured service, and sends
 * friend and follow requests through the app's own API. The verification calls share one helper
 * that builds the request, shows network activity and sorts the answer into success or failure;
 * each call adds its own test of what a usable answer holds. The "authKey" required in the answer
 * to the SMS request is what the confirming call takes together with the code. Nothing is kept
 * between calls here, so the caller carries such values from one step to the next.
 */
#include "app/service/SNSSettingDataManager.h"

#include <algorithm>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "platform/foundation/Config.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/NetworkActivityIndicator.h"

namespace {

using SuccessCheck = std::function<bool(const Json& JSON)>;

// Attaches the whole answer to the error so a caller can inspect it. An answer that is not an
// object is replaced by an empty one, because this argument holds keyed details.
foundation::Error answerError(const Json& JSON) {
    return foundation::Error(SNSSettingDataManager::kErrorDomain,
                             SNSSettingDataManager::kAnswerErrorCode,
                             JSON.is_object() ? JSON : Json::object());
}

// A missing key, an empty string, or a value of another type such as a number or null gives false.
bool hasSettingText(const Json& JSON, const char* key) {
    const Json* value = foundation::json::get(JSON, key);
    return value && value->is_string() && !value->get_ref<const std::string&>().empty();
}

void setActivity(bool visible) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(visible);
}

// Sends one verification request. `accepted` tells a usable success answer apart;
// `failed` gets the transfer's error and the answer parsed as JSON.
void verify(APIMethod method, const std::string& path, const Json& params,
            SNSSettingDataManager::Complete success, SuccessCheck accepted,
            std::function<void(const foundation::Error& error, const Json& JSON)> failed) {
    auto request = SNSSettingDataManager::getRequest(APIRequestKind::Plain, method, path, params);
    // Without a configured service the failure is reported at once, before this function returns,
    // and no request is sent.
    if (!request) {
        failed(foundation::Error(SNSSettingDataManager::kErrorDomain, 0,
                                 {{foundation::kLocalizedDescriptionKey,
                                   "the verification service is not set up"}}),
               Json());
        return;
    }
    // Turned on only once a request exists, since the early return above has no handler that would
    // turn it off; each handler below turns it off after its callback.
    setActivity(true);
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(*request),
        [success, accepted, failed](const net::URLRequest&, const net::HTTPURLResponse&,
                                    const Json& JSON) {
            // The status must be the string "1"; the number 1 is refused. Object and key are
            // checked before indexing, because indexing a constant JSON object requires the key to
            // exist. An empty `accepted` means the status alone decides.
            const bool ok = JSON.is_object() && foundation::json::get(JSON, "status") &&
                            JSON["status"].is_string() && JSON["status"] == "1" &&
                            (!accepted || accepted(JSON));
            // Called without a test for an empty function, so the verification calls need real
            // handlers, unlike the API calls further down.
            if (ok)
                success(JSON);
            else
                failed(answerError(JSON), Json());
            setActivity(false);
        },
        [failed](const net::URLRequest&, const net::HTTPURLResponse*,
                 const foundation::Error& error, const Json& JSON) {
            // Passes the parsed body along, because an error answer can carry a code that the
            // caller's handler tells apart.
            failed(error, JSON);
            setActivity(false);
        });
    operation->start();
}

}  // namespace

std::optional<std::string> SNSSettingDataManager::verificationBaseURL() {
    auto base = foundation::Config::shared().optionalString("verification.baseURL");
    if (!base || base->empty())
        return std::nullopt;
    if (base->find("://") == std::string::npos)
        return "https://" + *base;
    return base;
}

bool SNSSettingDataManager::isDialableNumber(const std::string& number) {
    // Skips one leading plus. Asking for more characters than that rejects both "" and "+";
    // "+4912" passes, while "49 12" fails on the space.
    const std::size_t start = !number.empty() && number[0] == '+' ? 1 : 0;
    return number.size() > start &&
           std::all_of(number.begin() + std::ptrdiff_t(start), number.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<net::URLRequest> SNSSettingDataManager::getRequest(APIRequestKind kind,
                                                                 APIMethod postType,
                                                                 const std::string& urlPath,
                                                                 const Json& params) {
    auto base = verificationBaseURL();
    // Only plain requests are built here; any other kind gives nothing, just as a missing base
    // address does.
    if (kind != APIRequestKind::Plain || !base)
        return std::nullopt;
    std::string url = *base;
    // One slash is dropped here and one supplied below if the path lacks it, so a base ending in
    // "/" joined with "sms/send" or "/sms/send" gives a single slash between them.
    if (!url.empty() && url.back() == '/')
        url.pop_back();
    url += urlPath.empty() || urlPath.front() == '/' ? urlPath : "/" + urlPath;
    net::HTTPClient client(url);
    return client.requestWithMethod(APIMethodName(postType), url, params);
}

// Both numbers are sent as given, without the digit check. Either handler may be empty, because
// the wrappers test it before calling.
void SNSSettingDataManager::addFriendsPhonenumberList(
    const std::shared_ptr<const MemberSession>& session, const std::string& myPhoneNumber,
    const std::string& withFriendsPhoneNumber, Complete withComplete, Failure withFailure) {
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/friends/add/v1/",
         .params =
             Json{{"myPhoneNumber", myPhoneNumber}, {"friendsPhoneNumber", withFriendsPhoneNumber}},
         .session = session},
        [withComplete](const Json& JSON) {
            if (withComplete)
                withComplete(JSON);
        },
        [withFailure](const foundation::Error& error) {
            if (withFailure)
                withFailure(error);
        });
}

void SNSSettingDataManager::bulkFollowWithIdentifiers(
    const std::shared_ptr<const MemberSession>& session, const std::string& identifiers,
    Complete withComplete, Failure withFailure) {
    // The token travels as a parameter besides the session itself. A null session or one without a
    // token sends an empty string, so the key is present either way.
    Json parameters = {
        {"token", session ? session->token().value_or("") : std::string()},
        {"userIdentifiers", identifiers},
    };
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/follows/bulkFollow/v1",
         .params = parameters,
         .session = session},
        [withComplete](const Json& JSON) {
            if (withComplete)
                withComplete(JSON);
        },
        [withFailure](const foundation::Error& error) {
            if (withFailure)
                withFailure(error);
        });
}

// Status "1" is not enough here: without a non-empty "authKey" the confirming step has nothing to
// send, so such an answer goes to the failure handler.
void SNSSettingDataManager::sendAuthSMS(const std::string& number, const std::string& withLang,
                                        Complete suceess, Failure failer) {
    verify(
        APIMethod::POST, "/sms/send", {{"number", number}, {"lang", withLang}}, std::move(suceess),
        [](const Json& JSON) { return hasSettingText(JSON, "authKey"); },
        [failer](const foundation::Error& error, const Json&) { failer(error); });
}

void SNSSettingDataManager::confirmAuthSMS(const std::string& authKey,
                                           const std::string& withAuthCode, Complete suceess,
                                           OptionalFailure failer) {
    verify(APIMethod::POST, "/sms/auth", {{"authKey", authKey}, {"authCode", withAuthCode}},
           std::move(suceess), nullptr, [failer](const foundation::Error& error, const Json& JSON) {
               const Json* answer = foundation::json::get(JSON, "error");
               // The code is looked up only if "error" is itself a dictionary. A body of {"error":
               // {"code": "err.002"}} leads to the call without an error; other shapes and codes
               // pass on the error received.
               const Json* code = foundation::json::isDictionary(answer)
                                      ? foundation::json::get(*answer, "code")
                                      : nullptr;
               // A wrong code: the caller counts it.
               if (code && code->is_string() && *code == "err.002")
                   failer(std::nullopt);
               else
                   failer(error);
           });
}

// Succeeds only if the answer names a number made of digits with an optional leading plus, so the
// success handler can rely on that form.
void SNSSettingDataManager::sendAuthIVR(const std::string& number, Complete suceess,
                                        Failure failer) {
    verify(
        APIMethod::GET, "/ivr/number", {{"number", number}}, std::move(suceess),
        [](const Json& JSON) {
            // The text check has to come first: it ensures that the key exists and holds a string
            // before the value is read as one.
            return hasSettingText(JSON, "number") &&
                   isDialableNumber(JSON["number"].get<std::string>());
        },
        [failer](const foundation::Error& error, const Json&) { failer(error); });
}

void SNSSettingDataManager::confirmAuthIVR(const std::string& number, Complete suceess,
                                           Failure failer) {
    // No extra test is passed, so status "1" alone makes this a success.
    verify(APIMethod::POST, "/ivr/auth", {{"number", number}}, std::move(suceess), nullptr,
           [failer](const foundation::Error& error, const Json&) { failer(error); });
}
