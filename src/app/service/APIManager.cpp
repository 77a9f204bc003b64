/*
 * Turns calls to the service into paths, URLs and network requests, sends them through a
 * replaceable client, and deals with answers that report a token problem. A path builder picks the
 * member or the read-only path from the session; the path travels in an APIRequest, from which the
 * network request is built with its URL, body and policies. Sending passes through the one
 * installed client, which is shared state for the main thread. For certain error codes the token
 * is renewed or the account activated, and then the caller's retry runs.
 */
#include "app/service/APIManager.h"

#include <cctype>

#include "app/service/APIRequest.h"
#include "app/service/HTTPAPIClient.h"
#include "app/service/IDServerManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+AES.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/URLRequest.h"

namespace {

// Defaults of the service settings; a deployment sets its own in config.json or the
// environment.
constexpr const char* kDefaultServiceBaseURL = "https://api.lirvane.com";
constexpr const char* kDefaultServiceAPIKey =
    "b3f07e9a1c4d82e65a0f3b7c9d1e4a26f8c05b3d7e9a1f42c6b08d3e5a7f1c94";

// The installed client; reset with the other shared instances, so that a test starts with the
// HTTP client.
struct InstalledAPIClient {
    std::shared_ptr<APIClient> client;
};

// "%@" of a value: text as is, numbers as decimal text, nothing as "(null)".
std::string describe(const Json& value) {
    if (auto text = foundation::json::stringFromValue(value))
        return *text;
    // A null still fills its place in a path: an empty piece would be dropped by URLForPath, and
    // the pieces after it would move up.
    if (value.is_null())
        return "(null)";
    return foundation::json::compact(value);
}

std::string describe(const std::optional<std::string>& value) {
    return value.value_or("(null)");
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
    // The cast matters: std::isxdigit is undefined for a negative char, which a byte of UTF-8 text
    // can be.
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    // Start of the run not yet copied to the output; bytes before it are already written, escaped
    // or passed through.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        // The bound keeps both digits inside the piece, so a "%" at the end, or one not followed
        // by two hex digits, stays in the plain run and goes to the encoder. For "a%3Db?", the "%"
        // at 1 flushes "a" and copies "%3D", i becomes 3 and plain 4; the tail "b?" is then
        // encoded as "b%3F".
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
    // A full URL is taken as it stands, with neither the base nor any escaping applied. The
    // prefixes are matched in lower case.
    if (foundation::text::hasPrefix(urlPath, "https://") ||
        foundation::text::hasPrefix(urlPath, "http://")) {
        return urlPath;
    }
    std::string joined;
    for (const auto& piece : foundation::text::split(urlPath, "/")) {
        // Leading, doubled and trailing slashes vanish here: "/accounts//get/" becomes
        // "/accounts/get". An empty value in a path therefore leaves no gap behind.
        if (piece.empty())
            continue;
        joined += "/";
        joined += escapedPathPiece(piece);
    }
    std::string base = serviceBaseURL();
    // The joined path brings its own leading slash, so those at the end of the configured base are
    // removed to avoid a double one. A path with no pieces gives the base and a single "/".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + (joined.empty() ? "/" : joined);
}

net::URLRequest APIManager::getRequest(const APIRequest& apiRequest) {
    std::string url = URLForPath(apiRequest.urlPath);
    net::HTTPClient client(url);
    const std::string method = APIMethodName(apiRequest.method);
    net::URLRequest request;
    if (apiRequest.kind == APIRequestKind::Multipart) {
        request = client.multipartFormRequestWithMethod(method, url, apiRequest.params,
                                                        apiRequest.multipartFormData);
        request.setValue("application/json", "Accept");
    } else {
        request = client.requestWithMethod(method, url, apiRequest.params);
    }
    // The policies are set after the branches because each branch assigns a whole new request,
    // which would discard anything set earlier. Ignoring the local cache makes lists and profiles
    // come from the service.
    request.setCachePolicy(net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(apiRequest.timeoutInterval);
    // Every request carries the service's key (and often the member's token): it never
    // follows the service to another host.
    request.setRedirects(net::URLRequestRedirects::SameOrigin);
    return request;
}

// Replaces the client for later requests. Installing null brings back the default, since client()
// makes an HTTP client whenever the slot is empty.
void APIManager::installClient(std::shared_ptr<APIClient> client) {
    foundation::dispatch::assertMainThread();
    foundation::Shared<InstalledAPIClient>::instance().client = std::move(client);
}

std::shared_ptr<APIClient> APIManager::client() {
    auto& installed = foundation::Shared<InstalledAPIClient>::instance();
    if (!installed.client)
        installed.client = std::make_shared<HTTPAPIClient>();
    return installed.client;
}

APIManager::Operation APIManager::apiRequest(const APIRequest& request, SuccessHandler suceess,
                                             FailureHandler failer) {
    // The installed client is read and written without a lock, so the thread check is what keeps
    // the two apart.
    foundation::dispatch::assertMainThread();
    // A copy: a handler the client runs at once may install another one.
    auto sender = client();
    return sender->send(request, std::move(suceess), std::move(failer));
}

// Builds an error with the domain and code of the given one and a merged userInfo. Keys of the
// answer replace those of the error with the same name, and the HTTP status is written last, so it
// wins over both. It is stored as text: a 404 reads "404".
foundation::Error APIManager::statusCode(const Json& JSON, const foundation::Error& error,
                                         const net::HTTPURLResponse* response) {
    Json userInfo = error.userInfo().is_object() ? error.userInfo() : Json::object();
    if (JSON.is_object()) {
        for (auto it = JSON.begin(); it != JSON.end(); ++it)
            userInfo[it.key()] = *it;
    }
    if (response)
        userInfo["HTTPStatusCode"] = foundation::format("%ld", response->statusCode());
    return foundation::Error(error.domain, error.code, std::move(userInfo));
}

// True means the outcome is taken care of here: one of the callbacks has run or is left to the
// renewal under way, so the caller must not report the error again. False, for an error dictionary
// with any other code, means no callback was touched and the caller still has to report it.
bool APIManager::isTokenError(const Json& JSON, const FailureHandler& failer,
                              const foundation::Error& statusCodeError,
                              const std::function<void()>& tryAgain,
                              const std::shared_ptr<const MemberSession>& session) {
    // An answer without an error dictionary cannot name a token problem; it fails at once with the
    // status error, and still counts as handled.
    const Json* answerError = foundation::json::get(JSON, "error");
    if (!foundation::json::isDictionary(answerError)) {
        if (failer)
            failer(statusCodeError);
        return true;
    }
    std::string code =
        foundation::json::stringFromValue(foundation::json::get(*answerError, "code")).value_or("");
    // Holds copies of both callbacks, because a renewal may answer after this call has returned
    // and its reference parameters are gone. An error ends the request; without one it is tried
    // again.
    auto completion = [failer, tryAgain](const std::optional<foundation::Error>& error) {
        if (error) {
            if (failer)
                failer(*error);
        } else if (tryAgain) {
            tryAgain();
        }
    };
    if (code == "err.032") {
        IDServerManager::getNewAppTokenWithCompleteHandler(session, completion);
        return true;
    }
    // Here the account is activated first, with the device's details, and the original request is
    // retried only when that succeeds. A failed activation reports its own error, not the one that
    // led here.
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
        // Both tokens are needed for the encryption; when one is absent or nothing comes back,
        // "idsToken" is left out and the activation goes ahead.
        if (idsToken && emergencyToken) {
            if (auto encrypted = AES::getEncryptTokenWithToken(idsToken, emergencyToken)) {
                params["idsToken"] = *encrypted;
            }
        }
        auto token = session ? session->token() : std::nullopt;
        // Unlike "deviceToken", this key is sent even without a value, as a JSON null.
        params["token"] = token ? Json(*token) : Json();
        apiRequest(
            {.method = APIMethod::POST,
             .urlPath = "/accounts/activate/v1",
             .params = params,
             .session = session},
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
        IDServerManager::getReDistributionTokenWithCompleteHandler(session, completion);
        return true;
    }
    return false;
}

namespace {

using Session = APIManager::Session;

// No session at all counts as not being a member, so callers may pass null.
bool isMember(const Session& session) {
    return session && session->isMember();
}
// The member form's token: the one of the session the request is made in.
std::string token(const Session& session) {
    // Dereferences the session, so isMember must have been checked first. A member session without
    // a token yields "(null)".
    return describe(session->token());
}

// The member format needs one more placeholder than the read-only one, for the token that comes
// first. With token T and values 12 and 34, the comments path is "/comments/get/v2/T/12/34" for a
// member and "/comments/get/v2r/12/34" otherwise.
std::string listPath(const Session& session, const char* member, const char* readOnly,
                     const Json& a, const Json& b) {
    if (isMember(session))
        return foundation::format(member, token(session), describe(a), describe(b));
    return foundation::format(readOnly, describe(a), describe(b));
}

std::string listPath(const Session& session, const char* member, const char* readOnly,
                     const Json& a) {
    if (isMember(session))
        return foundation::format(member, token(session), describe(a));
    return foundation::format(readOnly, describe(a));
}

// Separate from listPath because the kind, an integer, sits between the two identifiers. Without a
// member, kind 1, identifier 12 and last 34 give "/follows/getUsers/v1r/12/1/34".
std::string followPath(const Session& session, int kind, const Json& identifier,
                       const Json& lastIdentifier) {
    if (isMember(session)) {
        return foundation::format("/follows/getUsers/v1/%@/%@/%d/%@", token(session),
                                  describe(identifier), kind, describe(lastIdentifier));
    }
    return foundation::format("/follows/getUsers/v1r/%@/%d/%@", describe(identifier), kind,
                              describe(lastIdentifier));
}

}  // namespace

std::string APIManager::pathForGetProfileWithIdentifier(const Session& session,
                                                        const Json& identifier) {
    return listPath(session, "/accounts/get/v3/%@/%@", "/accounts/get/v3r/%@", identifier);
}
std::string APIManager::pathForGetUsersPostsWithUsersIdentifier(const Session& session,
                                                                const Json& usersIdentifier,
                                                                const Json& lastIdentifier) {
    return listPath(session, "/timelines/getUserFeed/v2/%@/%@/%@",
                    "/timelines/getUserFeed/v2r/%@/%@", usersIdentifier, lastIdentifier);
}
std::string APIManager::pathForGetPopularAPIWithLastIdentifier(const Session& session,
                                                               const Json& lastIdentifier) {
    // The list has no subject, so the paging identifier is the one value besides the token, and
    // the shorter listPath applies.
    return listPath(session, "/trends/getPopularPosts/v2/%@/%@", "/trends/getPopularPosts/v2r/%@",
                    lastIdentifier);
}
std::string APIManager::pathForGetNewPostsAPIWithLastIdentifier(const Session& session,
                                                                const Json& lastIdentifier) {
    return listPath(session, "/trends/getNewPosts/v2/%@/%@", "/trends/getNewPosts/v2r/%@",
                    lastIdentifier);
}
std::string APIManager::pathForGetCelebritiesAPIWithLastIdentifier(const Session& session,
                                                                   const Json& lastIdentifier) {
    return listPath(session, "/trends/getOfficialRanking/v2/%@/%@",
                    "/trends/getOfficialRanking/v2r/%@", lastIdentifier);
}
std::string APIManager::pathForGetCommentsAPIWithIdentifier(const Session& session,
                                                            const Json& identifier,
                                                            const Json& lastIdentifier) {
    return listPath(session, "/comments/get/v2/%@/%@/%@", "/comments/get/v2r/%@/%@", identifier,
                    lastIdentifier);
}
std::string APIManager::pathForGetFollowUserListAPIWithIdentifier(const Session& session,
                                                                  const Json& identifier,
                                                                  const Json& lastIdentifier) {
    // Kind 0 asks for the users followed; the followers come from the same path with kind 1.
    return followPath(session, 0, identifier, lastIdentifier);
}
std::string APIManager::pathForGetFollowerUserListAPIWithIdentifier(const Session& session,
                                                                    const Json& identifier,
                                                                    const Json& lastIdentifier) {
    return followPath(session, 1, identifier, lastIdentifier);
}
std::string APIManager::pathForGetLikedUserListAPIWithPostIdentifier(const Session& session,
                                                                     const Json& postIdentifier,
                                                                     const Json& lastIdentifier) {
    return listPath(session, "/likes/get/v1/%@/%@/%@", "/likes/get/v1r/%@/%@", postIdentifier,
                    lastIdentifier);
}
std::string APIManager::pathForGetLikedCommentsUserListAPIWithCommentIdentifier(
    const Session& session, const Json& commentIdentifier, const Json& lastIdentifier) {
    // Likes of a comment have their own path, so a comment's identifier must not go to the post
    // form above, which would read it as a post's.
    return listPath(session, "/likes/getCommentLikes/v1/%@/%@/%@",
                    "/likes/getCommentLikes/v1r/%@/%@", commentIdentifier, lastIdentifier);
}
