/*
 * Signs the user in to mixi with OAuth and sends API requests with the resulting token. authorize
 * opens the browser with a random state, handleOpenURL matches the answer to it and trades the
 * code for tokens, and takeTokens puts them into the shared State and the keychain. get and
 * postData go through authorized, which renews an expired token before sending. Callbacks hold the
 * State by shared pointer, so it lives as long as a request does. The redirect URL must be set
 * before authorize.
 */
#include "platform/kits/MixiClient.h"

#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/RandomToken.h"
#include "platform/kits/ServiceError.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLString.h"
#include "platform/security/Keychain.h"

namespace kits {

struct MixiClient::State {
    std::string accessToken;
    std::string refreshToken;
    // In the clock's seconds; 0 means that no expiry is known, and the token is then used until it
    // is replaced or cleared.
    double expiryDate = 0;
    std::vector<std::string> permissions;
    // Set only while an answer from the browser is awaited. A second authorize overwrites it, so
    // the answer to the first no longer matches.
    std::string pendingState;
    std::string redirectURL;
    AuthorizerHandler authorizerHandler;
};

namespace {

using foundation::Error;

constexpr const char* kKeychainService = "LRVMixiAuthorization";
// Renew a little before the expiry, so that the token does not run out in flight.
constexpr double kRenewMargin = 60;

std::string setting(const char* key, const char* fallback = "") {
    return foundation::Config::shared().string(key, fallback);
}
std::string clientID() {
    return setting("mixi.clientID", "7a3e1f09bd64c2a58e17");
}
std::string clientSecret() {
    return setting("mixi.clientSecret", "e434cabe8a9c3463d237593880b72212b325c45c");
}
std::string apiBaseURL() {
    return setting("mixi.baseURL", "https://api.mixi-platform.com/2/");
}
// Token requests go to the API's address unless a setting of their own says otherwise.
std::string tokenBaseURL() {
    return foundation::Config::shared().optionalString("mixi.tokenBaseURL").value_or(apiBaseURL());
}

Error mixiError(long code, const std::string& description, long status = 0,
                const Json* body = nullptr) {
    return serviceError(kMixiErrorDomain, code, description, status, "response", body);
}

// The JSON of an answer, or the error it stands for.
std::pair<Json, std::optional<Error>> readAnswer(long status, const std::string& body) {
    // Parsed before the status is looked at, because an error answer may explain itself in JSON
    // too.
    const auto json = foundation::json::parse(body);
    if (status < 200 || status > 299) {
        std::string message = "mixi answered with HTTP status " + std::to_string(status) + ".";
        if (json) {
            // The description is preferred to the bare error code, and either to the general
            // message with the status.
            if (auto text = foundation::json::optionalString(*json, "error_description"))
                message = *text;
            else if (auto code = foundation::json::optionalString(*json, "error"))
                message = *code;
        }
        return {Json(), mixiError(kMixiHTTPError, message, status, json ? &*json : nullptr)};
    }
    // A bare string or number is valid JSON but no answer a caller could use, so it counts as a
    // bad one.
    if (!json || !(json->is_object() || json->is_array())) {
        return {Json(), mixiError(kMixiBadAnswer, "mixi's answer is not JSON.", status)};
    }
    return {*json, std::nullopt};
}

void sendToMixi(net::URLRequest request,
                std::function<void(const Json&, const std::optional<Error>&)> done) {
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    // Error statuses are let through to the success block on purpose: only there does readAnswer
    // get the body with mixi's own words.
    operation->setAcceptableStatusCodes(100, 599);
    operation->setCompletionBlockWithSuccess(
        [done](net::HTTPRequestOperation& op) {
            auto [json, error] =
                readAnswer(op.response() ? op.response()->statusCode() : 0, op.responseData());
            done(json, error);
        },
        [done](net::HTTPRequestOperation&, const Error& error) { done(Json(), error); });
    operation->start();
}

// Runs of spaces give no empty entries. In "a  bc" the search finds ends at 1, 2 and 5; the second
// equals its start and is skipped, which leaves "a" and "bc".
std::vector<std::string> splitScopes(const std::string& text) {
    std::vector<std::string> scopes;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            scopes.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return scopes;
}

// The keychain item is filed under the client ID, so tokens stored for one client are not restored
// for another.
void save(const MixiClient::State& state) {
    if (clientID().empty())
        return;
    // With both tokens gone the item is deleted rather than stored empty, so restore finds nothing
    // after a logout.
    if (state.accessToken.empty() && state.refreshToken.empty()) {
        security::Keychain::shared().deleteItem(clientID(), kKeychainService);
        return;
    }
    // The pending state and the redirect URL are not stored: a sign-in under way does not survive
    // a restart, and the URL has to be set again.
    Json stored{{"accessToken", state.accessToken},
                {"refreshToken", state.refreshToken},
                {"expiryDate", state.expiryDate},
                {"permissions", state.permissions}};
    security::Keychain::shared().setString(foundation::json::compact(stored), clientID(),
                                           kKeychainService);
}

// Takes a token endpoint answer into the state; false when it holds no access token.
bool takeTokens(MixiClient::State& state, const Json& answer) {
    // Checked before anything is written, so a useless answer leaves the present tokens untouched.
    const auto access = foundation::json::optionalString(answer, "access_token");
    if (!access || access->empty())
        return false;
    state.accessToken = *access;
    // A renewal may bring no new refresh token; the old one is then kept for the next time.
    if (auto refresh = foundation::json::optionalString(answer, "refresh_token");
        refresh && !refresh->empty()) {
        state.refreshToken = *refresh;
    }
    const double expiresIn = foundation::json::number(answer, "expires_in", 0);
    // With the clock at 1000 and a lifetime of 3600 the expiry is 4600, and authorized renews from
    // 4540 on. A missing or zero lifetime gives 0, no known expiry.
    state.expiryDate = expiresIn > 0 ? foundation::Clock::current().now() + expiresIn : 0;
    // An answer that names no scope leaves the known permissions as they are.
    if (auto scope = foundation::json::optionalString(answer, "scope"))
        state.permissions = splitScopes(*scope);
    save(state);
    return true;
}

// Adds the client's credentials to the grant's own parameters. `done` gets no error only after the
// tokens have been taken and saved.
void tokenRequest(const std::shared_ptr<MixiClient::State>& state, Json parameters,
                  std::function<void(const std::optional<Error>&)> done) {
    parameters["client_id"] = clientID();
    parameters["client_secret"] = clientSecret();
    net::HTTPClient client(tokenBaseURL());
    sendToMixi(
        client.requestWithMethod("POST", "token", parameters),
        [state, done = std::move(done)](const Json& answer, const std::optional<Error>& error) {
            if (error)
                return done(error);
            if (!takeTokens(*state, answer))
                return done(mixiError(kMixiBadAnswer, "mixi gave no access token."));
            done(std::nullopt);
        });
}

// Runs `build` with a valid access token, renewing it first when it has expired.
void authorized(const std::shared_ptr<MixiClient::State>& state,
                std::function<net::URLRequest(const std::string&)> build,
                MixiClient::Handler handler) {
    // The token is read from the state when this runs, not when it is made, so after a renewal the
    // request carries the new one. The header is set after `build`, which therefore need not care
    // about it.
    auto sendNow = [state, build, handler] {
        net::URLRequest request = build(state->accessToken);
        request.setValue("OAuth " + state->accessToken, "Authorization");
        sendToMixi(std::move(request),
                   [handler](const Json& json, const std::optional<Error>& error) {
                       if (handler)
                           handler(json, error);
                   });
    };
    const bool expired = state->expiryDate != 0 &&
                         foundation::Clock::current().now() >= state->expiryDate - kRenewMargin;
    // An empty access token takes the same way as an expired one, so a refresh token alone is
    // enough to send a request.
    if (state->accessToken.empty() || expired) {
        if (state->refreshToken.empty()) {
            // The refusal goes through the main queue instead of calling the handler from within
            // the caller's own call.
            foundation::dispatch::main([handler] {
                if (handler)
                    handler(Json(), mixiError(kMixiNotAuthorized, "mixi is not authorised."));
            });
            return;
        }
        tokenRequest(
            state, Json{{"grant_type", "refresh_token"}, {"refresh_token", state->refreshToken}},
            [state, handler, sendNow](const std::optional<Error>& error) {
                if (!error)
                    return sendNow();
                // A refused refresh token will not work later either.
                const auto* status = foundation::json::get(error->userInfo(), "HTTPStatusCode");
                // The tokens are dropped only when the error is of mixi's domain and carries an
                // HTTP status. After another failure they stay, and the next call tries the
                // renewal again.
                if (error->domain == kMixiErrorDomain && status) {
                    state->accessToken.clear();
                    state->refreshToken.clear();
                    state->expiryDate = 0;
                    state->permissions.clear();
                    save(*state);
                }
                // Whatever went wrong, the caller gets kMixiNotAuthorized; the cause travels along
                // as text under the underlying-error key.
                Json info{{foundation::kLocalizedDescriptionKey,
                           "The mixi authorisation could not be renewed."}};
                info[foundation::kUnderlyingErrorKey] = error->description();
                if (handler)
                    handler(Json(), Error(kMixiErrorDomain, kMixiNotAuthorized, std::move(info)));
            });
        return;
    }
    sendNow();
}

std::string withoutQuery(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

MixiClient& MixiClient::shared() {
    return foundation::Shared<MixiClient>::instance();
}

// The state is made here and not replaced by any method below, so they use it without a null
// check.
MixiClient::MixiClient() : state_(std::make_shared<State>()) {}

void MixiClient::setRedirectURL(const std::string& url) {
    state_->redirectURL = url;
}

const std::string& MixiClient::redirectURL() const {
    return state_->redirectURL;
}

void MixiClient::setAuthorizerHandler(AuthorizerHandler handler) {
    state_->authorizerHandler = std::move(handler);
}

// Works without the network: a token that has expired meanwhile is still taken in, and authorized
// deals with it on the first request.
bool MixiClient::restore() {
    if (clientID().empty())
        return false;
    const auto stored = security::Keychain::shared().stringForAccount(clientID(), kKeychainService);
    if (!stored)
        return false;
    const auto json = foundation::json::parse(*stored);
    // Unreadable contents end the call before the state is touched.
    if (!json || !json->is_object())
        return false;
    state_->accessToken = foundation::json::string(*json, "accessToken");
    state_->refreshToken = foundation::json::string(*json, "refreshToken");
    state_->expiryDate = foundation::json::number(*json, "expiryDate", 0);
    state_->permissions.clear();
    if (const Json* list = foundation::json::get(*json, "permissions");
        foundation::json::isArray(list)) {
        // Entries that are not strings are passed over, since get would throw on them.
        for (const auto& item : *list) {
            if (item.is_string())
                state_->permissions.push_back(item.get<std::string>());
        }
    }
    return isAuthorized();
}

// Says that there is something to try with, not that mixi will accept it: the access token may
// have expired, and a refresh token alone counts.
bool MixiClient::isAuthorized() const {
    return !state_->accessToken.empty() || !state_->refreshToken.empty();
}

std::vector<std::string> MixiClient::permissions() const {
    return state_->permissions;
}

bool MixiClient::authorize(const std::vector<std::string>& scopes) {
    if (clientID().empty() || state_->redirectURL.empty())
        return false;
    // A fresh random value for each attempt; handleOpenURL accepts only an answer that brings it
    // back.
    state_->pendingState = RandomToken::hex();
    std::string scope;
    for (const auto& item : scopes)
        scope += (scope.empty() ? "" : " ") + item;
    Json query{{"client_id", clientID()},
               {"response_type", "code"},
               {"scope", scope},
               {"display", "touch"},
               {"state", state_->pendingState}};
    const std::string page = setting("mixi.authorizeURL", "https://mixi.jp/connect_authorize.pl");
    if (!DesktopHandoff::shared().openURL(net::URLString::appendingQuery(
            page, net::FormURLEncoding::queryStringFromParameters(query)))) {
        // No browser was opened, so no answer can be expected and handleOpenURL must go on
        // declining.
        state_->pendingState.clear();
        return false;
    }
    return true;
}

// True means that the address was the answer to this sign-in, even if the sign-in failed; the
// outcome goes to the authorizer handler. False leaves the address to others.
bool MixiClient::handleOpenURL(const std::string& url) {
    if (state_->pendingState.empty() || state_->redirectURL.empty())
        return false;
    if (withoutQuery(url) != withoutQuery(state_->redirectURL))
        return false;
    const auto question = url.find('?');
    std::vector<std::pair<std::string, std::string>> parameters;
    if (question != std::string::npos) {
        // Takes what lies between "?" and "#": in "x?a=1#f" they stand at 1 and 5, so 5 - 1 - 1 =
        // 3 characters, "a=1". Without "#" the length becomes huge and substr stops at the end.
        parameters = net::FormURLEncoding::parseQueryString(
            url.substr(question + 1, url.find('#') - question - 1));
    }
    auto value = [&](const std::string& name) -> std::optional<std::string> {
        for (const auto& [key, item] : parameters) {
            if (key == name)
                return item;
        }
        return std::nullopt;
    };
    // A missing state compares unequal to the pending one, which is not empty here. The pending
    // state survives a mismatch, so the right answer can still arrive.
    if (value("state") != state_->pendingState)
        return false;
    // Cleared before the outcome is known, so the same address opened twice is handled once and
    // its code is not sent again.
    state_->pendingState.clear();
    auto state = state_;
    // Looks up the handler at the time of the report, so one set during the token request gets the
    // event. The copy keeps it alive should the call replace it.
    auto report = [state](AuthorizerEvent event, const std::optional<Error>& error) {
        auto handler = state->authorizerHandler;
        if (handler)
            handler(event, "/token", error);
    };
    // The user's own refusal is reported as a Cancel without an error; other codes are failures.
    if (const auto error = value("error")) {
        if (*error == "access_denied")
            report(AuthorizerEvent::Cancel, std::nullopt);
        else
            report(AuthorizerEvent::Failure,
                   mixiError(kMixiAuthorizationFailed,
                             "The mixi authorisation failed: " + *error + "."));
        return true;
    }
    const auto code = value("code");
    if (!code || code->empty()) {
        report(AuthorizerEvent::Failure,
               mixiError(kMixiAuthorizationFailed, "mixi gave no authorisation code."));
        return true;
    }
    // The call returns before mixi has answered; Success or Failure is reported once the code has
    // been exchanged.
    tokenRequest(state,
                 Json{{"grant_type", "authorization_code"},
                      {"code", *code},
                      {"redirect_uri", state_->redirectURL}},
                 [report](const std::optional<Error>& error) {
                     report(error ? AuthorizerEvent::Failure : AuthorizerEvent::Success, error);
                 });
    return true;
}

// The refresh token is copied first, because the request to revoke it goes out after the state is
// cleared. The program forgets its tokens at once, whether or not mixi can be reached.
void MixiClient::logout() {
    const std::string refreshToken = state_->refreshToken;
    state_->accessToken.clear();
    state_->refreshToken.clear();
    state_->expiryDate = 0;
    state_->permissions.clear();
    save(*state_);
    // Without a refresh token nothing is sent; an access token is then only forgotten here.
    if (refreshToken.empty())
        return;
    net::HTTPClient client(tokenBaseURL());
    // The result is ignored, as the local tokens are already gone and nobody waits for it.
    sendToMixi(client.requestWithMethod("POST", "token/revoke",
                                        Json{{"client_id", clientID()},
                                             {"client_secret", clientSecret()},
                                             {"token", refreshToken}}),
               [](const Json&, const std::optional<Error>&) {});
}

// `expiryDate` is a time on the clock, not a lifetime, with 0 for no known expiry. Two empty
// tokens delete the stored item, as in save.
void MixiClient::storeAuthorization(const std::string& accessToken, const std::string& refreshToken,
                                    double expiryDate,
                                    const std::vector<std::string>& permissions) {
    state_->accessToken = accessToken;
    state_->refreshToken = refreshToken;
    state_->expiryDate = expiryDate;
    state_->permissions = permissions;
    save(*state_);
}

void MixiClient::get(const std::string& path, const Json& parameters, Handler handler) {
    // Drops one leading slash, so "/people" and "people" name the same resource. The empty test
    // comes first because front must not be called on an empty string.
    const std::string relative = path.empty() || path.front() != '/' ? path : path.substr(1);
    // The builder may run only after a renewal, long after this call has returned, so it holds
    // copies of its arguments.
    authorized(
        state_,
        [relative, parameters](const std::string&) {
            net::HTTPClient client(apiBaseURL());
            // Parameters that are not an object, such as a null, are sent as none.
            return client.requestWithMethod("GET", relative,
                                            parameters.is_object() ? parameters : Json::object());
        },
        std::move(handler));
}

void MixiClient::postData(const std::string& path, const std::string& data,
                          const std::string& contentType, const Json& parameters, Handler handler) {
    const std::string relative = path.empty() || path.front() != '/' ? path : path.substr(1);
    authorized(
        state_,
        [relative, data, contentType, parameters](const std::string&) {
            net::HTTPClient client(apiBaseURL());
            // The parameters go into the address; the body is the data itself.
            net::URLRequest request = client.requestWithMethod(
                "GET", relative, parameters.is_object() ? parameters : Json::object());
            // The method is changed only once the address is complete; building the request as a
            // POST from the start would not be the same call.
            request.setHTTPMethod("POST");
            request.setHTTPBody(data);
            request.setValue(contentType, "Content-Type");
            return request;
        },
        std::move(handler));
}

}  // namespace kits
