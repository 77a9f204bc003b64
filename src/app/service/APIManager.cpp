#include "app/service/APIManager.h"

#include <cctype>

#include "app/service/IDServerManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+AES.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"

namespace {

// Defaults of the service settings; a deployment sets its own in config.json or the
// environment.
constexpr const char* kDefaultServiceBaseURL = "https://api.lirvane.com";
constexpr const char* kDefaultServiceAPIKey =
    "b3f07e9a1c4d82e65a0f3b7c9d1e4a26f8c05b3d7e9a1f42c6b08d3e5a7f1c94";
constexpr double kRequestTimeout = 15.0;

const char* methodText(int method) {
    switch (method) {
        case kAPIMethodPOST:
            return "POST";
        case kAPIMethodPUT:
            return "PUT";
        case kAPIMethodDELETE:
            return "DELETE";
        default:
            return "GET";
    }
}

// "%@" of a value: text as is, numbers as decimal text, nothing as "(null)".
std::string describe(const Json& value) {
    if (auto text = foundation::json::stringFromValue(value))
        return *text;
    if (value.is_null())
        return "(null)";
    return foundation::json::compact(value);
}

std::string describe(const std::optional<std::string>& value) {
    return value.value_or("(null)");
}

// A request whose answer is a token error is sent again after the token was renewed (or
// the device re-activated), and the renewal requests may themselves need renewing: one
// request and everything sent to recover it together get this many recoveries, then it
// ends with the try-again error (a service that hands out new tokens and refuses each of
// them must not keep the client busy for ever).
constexpr int kMaximumRecoveries = 3;

// The recoveries spent on the request whose recovery or handlers run at this moment;
// requests sent meanwhile are part of that recovery and share its count. Main thread
// only, like every step of the recovery.
int gRecoveryDepth = 0;

class RecoveryScope {
  public:
    explicit RecoveryScope(int depth) : saved_(gRecoveryDepth) { gRecoveryDepth = depth; }
    ~RecoveryScope() { gRecoveryDepth = saved_; }
    RecoveryScope(const RecoveryScope&) = delete;
    RecoveryScope& operator=(const RecoveryScope&) = delete;

  private:
    int saved_;
};

// What one send remembers until its answer has been handled.
struct SendContext {
    std::optional<std::int64_t> memberIdentifier;
    std::optional<std::string> token;
    std::string path;
    Json params;
    int method = kAPIMethodGET;
    int kind = kAPIRequestTypePlain;
    APIManager::MultipartBuilder builder;
    APIManager::SuccessHandler success;
    APIManager::FailureHandler failure;
    // Recoveries spent so far on this request (and on the one it helps to recover).
    int recoveries = 0;
    // Sent by a recovery (a renewal, a confirmation, an activation): its handlers are the
    // recovery's own, and what they send belongs to the same recovery.
    bool partOfRecovery = false;
};

// The caller's handlers run outside any recovery, unless the caller is a recovery.
int handlerDepth(const SendContext& context) {
    return context.partOfRecovery ? context.recoveries : 0;
}

void fail(const SendContext& context, const foundation::Error& error) {
    RecoveryScope scope(handlerDepth(context));
    if (context.failure)
        context.failure(error);
}

void succeed(const SendContext& context, const Json& answer) {
    RecoveryScope scope(handlerDepth(context));
    if (context.success)
        context.success(answer);
}

APIManager::Operation send(const std::shared_ptr<SendContext>& context,
                           const std::optional<std::string>& withHeaderToken);

// Sends the request again with the token the recovery produced, unless it produced none.
void resend(const std::shared_ptr<SendContext>& context) {
    auto& account = LRVAccountManager::currentAccount();
    std::optional<std::string> current = account.SNSToken();
    if (context->token == current) {
        fail(*context, LRVUtilities::tryAgainError());
        return;
    }
    auto next = std::make_shared<SendContext>(*context);
    next->recoveries = context->recoveries + 1;
    const std::string oldToken = context->token.value_or("");
    if (context->method == kAPIMethodGET) {
        if (!oldToken.empty())
            next->path = foundation::text::replacingAll(next->path, oldToken, current.value_or(""));
    } else if (next->params.is_object() && context->token) {
        for (auto it = next->params.begin(); it != next->params.end(); ++it) {
            if (it->is_string() && it->get_ref<const std::string&>() == oldToken) {
                *it = current ? Json(*current) : Json();
            }
        }
    }
    // The re-send is a new send without the header token.
    send(next, std::nullopt);
}

bool isRecoverableTokenError(const Json& answer) {
    const auto code =
        foundation::json::stringFromValue(foundation::json::get(answer, {"error", "code"}));
    return code == "err.032" || code == "err.037" || code == "err.045";
}

void recover(const std::shared_ptr<SendContext>& context, const Json& answer,
             const foundation::Error& error) {
    auto& account = LRVAccountManager::currentAccount();
    Json captured = context->memberIdentifier ? Json(*context->memberIdentifier) : Json();
    if (account.SNSIdentifier() && !account.hasSNSIdentifier(captured)) {
        fail(*context, LRVUtilities::tryAgainError());
        return;
    }
    if (context->recoveries >= kMaximumRecoveries && isRecoverableTokenError(answer)) {
        fail(*context, LRVUtilities::tryAgainError());
        return;
    }
    APIManager::FailureHandler failer = [context](const foundation::Error& e) {
        fail(*context, e);
    };
    // What the recovery sends counts against this request.
    RecoveryScope scope(context->recoveries + 1);
    bool handled = APIManager::isTokenError(answer, failer, error, [context] { resend(context); });
    if (!handled)
        fail(*context, error);
}

void hideActivity() {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
}

}  // namespace

std::string APIManager::serviceBaseURL() {
    return foundation::Config::shared().string("service.baseURL", kDefaultServiceBaseURL);
}

std::string APIManager::serviceAPIKey() {
    return foundation::Config::shared().string("service.apiKey", kDefaultServiceAPIKey);
}

namespace {

// A path piece made safe for the URL: a caller's own escapes ("%3D" of an encoded query)
// pass as they are, so they are not escaped twice; anything else that cannot stand in a
// path, "?" and "#" included, is escaped.
std::string escapedPathPiece(std::string_view piece) {
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    std::size_t plain = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] == '%' && i + 2 < piece.size() && isHex(piece[i + 1]) && isHex(piece[i + 2])) {
            out += foundation::percentEncoding::encoded(piece.substr(plain, i - plain), "?#");
            out += piece.substr(i, 3);
            i += 2;
            plain = i + 1;
        }
    }
    out += foundation::percentEncoding::encoded(piece.substr(plain), "?#");
    return out;
}

}  // namespace

std::string APIManager::URLForPath(const std::string& urlPath) {
    if (foundation::text::hasPrefix(urlPath, "https://") ||
        foundation::text::hasPrefix(urlPath, "http://")) {
        return urlPath;
    }
    std::string joined;
    for (const auto& piece : foundation::text::split(urlPath, "/")) {
        if (piece.empty())
            continue;
        joined += "/";
        joined += escapedPathPiece(piece);
    }
    std::string base = serviceBaseURL();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + (joined.empty() ? "/" : joined);
}

net::URLRequest APIManager::getRequest(int kind, int postType, const std::string& urlPath,
                                       const Json& params,
                                       const MultipartBuilder& withMultipartFormData) {
    std::string url = URLForPath(urlPath);
    net::HTTPClient client(url);
    const std::string method = methodText(postType);
    net::URLRequest request;
    if (kind == kAPIRequestTypeMultipart) {
        request = client.multipartFormRequestWithMethod(method, url, params, withMultipartFormData);
        request.setValue("application/json", "Accept");
    } else {
        request = client.requestWithMethod(method, url, params);
    }
    request.setCachePolicy(net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(kRequestTimeout);
    // Every request carries the service's key (and often the member's token): it never
    // follows the service to another host.
    request.setRedirects(net::URLRequestRedirects::SameOrigin);
    return request;
}

APIManager::Operation APIManager::apiRequest(int method, const std::string& urlPath,
                                             SuccessHandler suceess, FailureHandler failer) {
    return apiRequest(method, kAPIRequestTypePlain, urlPath, std::nullopt, Json(), nullptr,
                      std::move(suceess), std::move(failer));
}

APIManager::Operation APIManager::apiRequest(int method, const std::string& urlPath,
                                             const Json& params, SuccessHandler suceess,
                                             FailureHandler failer) {
    return apiRequest(method, kAPIRequestTypePlain, urlPath, std::nullopt, params, nullptr,
                      std::move(suceess), std::move(failer));
}

APIManager::Operation APIManager::apiRequest(int method, int requestType,
                                             const std::string& urlPath, const Json& params,
                                             MultipartBuilder withMultipartFromData,
                                             SuccessHandler suceess, FailureHandler failer) {
    return apiRequest(method, requestType, urlPath, std::nullopt, params,
                      std::move(withMultipartFromData), std::move(suceess), std::move(failer));
}

APIManager::Operation APIManager::apiRequest(int method, int requestType,
                                             const std::string& urlPath,
                                             const std::optional<std::string>& withHeaderToken,
                                             const Json& params,
                                             MultipartBuilder withMultipartFromData,
                                             SuccessHandler suceess, FailureHandler failer) {
    auto context = std::make_shared<SendContext>();
    context->path = urlPath;
    context->params = params;
    context->method = method;
    context->kind = requestType;
    context->builder = std::move(withMultipartFromData);
    context->success = std::move(suceess);
    context->failure = std::move(failer);
    context->recoveries = gRecoveryDepth;
    context->partOfRecovery = gRecoveryDepth > 0;
    return send(context, withHeaderToken);
}

namespace {

APIManager::Operation send(const std::shared_ptr<SendContext>& context,
                           const std::optional<std::string>& withHeaderToken) {
    auto& account = LRVAccountManager::currentAccount();
    net::URLRequest request = APIManager::getRequest(context->kind, context->method, context->path,
                                                     context->params, context->builder);
    request.setValue(APIManager::serviceAPIKey(), "API-KEY");
    std::string uuid = account.deviceUUID();
    if (!uuid.empty())
        request.setValue(uuid, "UUID");
    if (withHeaderToken)
        request.setValue(*withHeaderToken, "SNS_TOKEN");
    context->memberIdentifier = account.SNSIdentifier();
    context->token = account.SNSToken();

    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(true);
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [context](const net::URLRequest&, const net::HTTPURLResponse& response, const Json& JSON) {
            hideActivity();
            if (!JSON.is_object()) {
                foundation::Error statusError(kLirvaneErrorDomain, 400, Json::object());
                fail(*context, APIManager::statusCode(JSON, statusError, &response));
                return;
            }
            auto status = foundation::json::stringFromValue(foundation::json::get(JSON, "status"));
            if (status == "1") {
                succeed(*context, JSON);
                return;
            }
            recover(context, JSON, foundation::Error(kLirvaneErrorDomain, 400, JSON));
        },
        [context](const net::URLRequest&, const net::HTTPURLResponse* response,
                  const foundation::Error& error, const Json& JSON) {
            hideActivity();
            if (JSON.is_object()) {
                recover(context, JSON, error);
                return;
            }
            fail(*context, APIManager::statusCode(JSON, error, response));
        });
    operation->start();
    return operation;
}

}  // namespace

foundation::Error APIManager::statusCode(const Json& JSON, const foundation::Error& error,
                                         const net::HTTPURLResponse* response) {
    Json userInfo = error.userInfo.is_object() ? error.userInfo : Json::object();
    if (JSON.is_object()) {
        for (auto it = JSON.begin(); it != JSON.end(); ++it)
            userInfo[it.key()] = *it;
    }
    if (response)
        userInfo["HTTPStatusCode"] = foundation::format("%ld", response->statusCode());
    return foundation::Error(error.domain, error.code, std::move(userInfo));
}

bool APIManager::isTokenError(const Json& JSON, const FailureHandler& failer,
                              const foundation::Error& statusCodeError,
                              const std::function<void()>& tryAgain) {
    const Json* answerError = foundation::json::get(JSON, "error");
    if (!foundation::json::isDictionary(answerError)) {
        if (failer)
            failer(statusCodeError);
        return true;
    }
    std::string code =
        foundation::json::stringFromValue(foundation::json::get(*answerError, "code")).value_or("");
    auto completion = [failer, tryAgain](const std::optional<foundation::Error>& error) {
        if (error) {
            if (failer)
                failer(*error);
        } else if (tryAgain) {
            tryAgain();
        }
    };
    if (code == "err.032") {
        IDServerManager::getNewAppTokenWithCompleteHandler(completion);
        return true;
    }
    if (code == "err.045") {
        auto& account = LRVAccountManager::currentAccount();
        Json params = Json::object();
        params["uuid"] = account.deviceUUID();
        auto languages = foundation::Locale::preferredLanguages();
        params["locale"] = languages.empty() ? std::string() : languages.front();
        if (auto deviceToken = account.deviceToken())
            params["deviceToken"] = *deviceToken;
        params["os"] = LRVUtilities::applicationOSVersionString();
        auto idsToken = account.IDSToken();
        auto emergencyToken = account.IDSEmergencyToken();
        if (idsToken && emergencyToken) {
            if (auto encrypted = AES::getEncryptTokenWithToken(idsToken, emergencyToken)) {
                params["idsToken"] = *encrypted;
            }
        }
        auto token = account.SNSToken();
        params["token"] = token ? Json(*token) : Json();
        apiRequest(
            kAPIMethodPOST, kAPIRequestTypePlain, "/accounts/activate/v1", params, nullptr,
            [tryAgain](const Json&) {
                if (tryAgain)
                    tryAgain();
            },
            [failer](const foundation::Error& error) {
                if (failer)
                    failer(error);
            });
        return true;
    }
    if (code == "err.037") {
        IDServerManager::getReDistributionTokenWithCompleteHandler(completion);
        return true;
    }
    return false;
}

namespace {

bool isMember() {
    return LRVAccountManager::currentAccount().isSNSUser();
}
std::string token() {
    return describe(LRVAccountManager::currentAccount().SNSToken());
}

std::string listPath(const char* member, const char* readOnly, const Json& a, const Json& b) {
    if (isMember())
        return foundation::format(member, token(), describe(a), describe(b));
    return foundation::format(readOnly, describe(a), describe(b));
}

std::string listPath(const char* member, const char* readOnly, const Json& a) {
    if (isMember())
        return foundation::format(member, token(), describe(a));
    return foundation::format(readOnly, describe(a));
}

std::string followPath(int kind, const Json& identifier, const Json& lastIdentifier) {
    if (isMember()) {
        return foundation::format("/follows/getUsers/v1/%@/%@/%d/%@", token(), describe(identifier),
                                  kind, describe(lastIdentifier));
    }
    return foundation::format("/follows/getUsers/v1r/%@/%d/%@", describe(identifier), kind,
                              describe(lastIdentifier));
}

}  // namespace

std::string APIManager::pathForGetProfileWithIdentifier(const Json& identifier) {
    return listPath("/accounts/get/v3/%@/%@", "/accounts/get/v3r/%@", identifier);
}
std::string APIManager::pathForGetUsersPostsWithUsersIdentifier(const Json& usersIdentifier,
                                                                const Json& lastIdentifier) {
    return listPath("/timelines/getUserFeed/v2/%@/%@/%@", "/timelines/getUserFeed/v2r/%@/%@",
                    usersIdentifier, lastIdentifier);
}
std::string APIManager::pathForGetPopularAPIWithLastIdentifier(const Json& lastIdentifier) {
    return listPath("/trends/getPopularPosts/v2/%@/%@", "/trends/getPopularPosts/v2r/%@",
                    lastIdentifier);
}
std::string APIManager::pathForGetNewPostsAPIWithLastIdentifier(const Json& lastIdentifier) {
    return listPath("/trends/getNewPosts/v2/%@/%@", "/trends/getNewPosts/v2r/%@", lastIdentifier);
}
std::string APIManager::pathForGetCelebritiesAPIWithLastIdentifier(const Json& lastIdentifier) {
    return listPath("/trends/getOfficialRanking/v2/%@/%@", "/trends/getOfficialRanking/v2r/%@",
                    lastIdentifier);
}
std::string APIManager::pathForGetCommentsAPIWithIdentifier(const Json& identifier,
                                                            const Json& lastIdentifier) {
    return listPath("/comments/get/v2/%@/%@/%@", "/comments/get/v2r/%@/%@", identifier,
                    lastIdentifier);
}
std::string APIManager::pathForGetFollowUserListAPIWithIdentifier(const Json& identifier,
                                                                  const Json& lastIdentifier) {
    return followPath(0, identifier, lastIdentifier);
}
std::string APIManager::pathForGetFollowerUserListAPIWithIdentifier(const Json& identifier,
                                                                    const Json& lastIdentifier) {
    return followPath(1, identifier, lastIdentifier);
}
std::string APIManager::pathForGetLikedUserListAPIWithPostIdentifier(const Json& postIdentifier,
                                                                     const Json& lastIdentifier) {
    return listPath("/likes/get/v1/%@/%@/%@", "/likes/get/v1r/%@/%@", postIdentifier,
                    lastIdentifier);
}
std::string APIManager::pathForGetLikedCommentsUserListAPIWithCommentIdentifier(
    const Json& commentIdentifier, const Json& lastIdentifier) {
    return listPath("/likes/getCommentLikes/v1/%@/%@/%@", "/likes/getCommentLikes/v1r/%@/%@",
                    commentIdentifier, lastIdentifier);
}
