/*
 * Builds Twitter API and OAuth requests, signs them and turns the answers into values or errors.
 * The request methods all go through send(), which adds the Authorization header, starts the
 * operation and passes status and body to an answer closure. API calls get that closure from
 * jsonAnswer, while the token exchanges read their plain bodies themselves. Web sign-in runs
 * requestToken and then accessTokenWithVerifier on the same shared state; reverse auth runs
 * reverseAuthToken on an app client, then reverseAuthAccessToken on a device client.
 */
#include "platform/kits/TwitterClient.h"

#include <cmath>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/kits/RandomToken.h"
#include "platform/kits/ServiceError.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/URLString.h"
#include "platform/security/Keychain.h"

namespace kits {

// The credentials hold the consumer pair and, once known, the user's token pair. The request token
// pair is written by requestToken's answer and cleared when the exchange succeeds; a failed
// exchange leaves it in place.
struct TwitterClient::State {
    OAuth1::Credentials credentials;
    std::string requestToken;
    std::string requestTokenSecret;
};

namespace {

using foundation::Error;

// The application's own OAuth consumer; a setting may name another.
std::string consumerKey() {
    return foundation::Config::shared().string("twitter.consumerKey", "Qw7TzKp3RvYb9HcJm2XaLd6Fe");
}
std::string consumerSecret() {
    return foundation::Config::shared().string(
        "twitter.consumerSecret", "Vb1AaB1xAfS8zEg6KaQn3WgQ8gWs5MiO2gRv1MvP8lXj7OqM7l");
}

std::string baseURL() {
    return foundation::Config::shared().string("twitter.baseURL", "https://api.twitter.com/1.1/");
}

// The token endpoints sit beside the versioned API, not below it.
std::string oauthBaseURL() {
    // The order is the OAuth setting, then the API setting, then a default without the version
    // segment that baseURL() has. Setting only "twitter.baseURL" therefore moves both kinds of
    // endpoint.
    auto& config = foundation::Config::shared();
    if (auto url = config.optionalString("twitter.oauthBaseURL"))
        return *url;
    return config.optionalString("twitter.baseURL").value_or("https://api.twitter.com/");
}

// The screen name the application last signed in as, kept in the keychain past a log-out (as
// a browser stays signed in at the network): the sign-in page is told it, to offer it.
constexpr const char* kScreenNameService = "LRVTwitterSignedInScreenName";

// The entry is filed under the consumer key, so a different consumer has its own remembered name.
// An empty name, or one above the 64 bytes that keepScreenName accepts, counts as none.
std::optional<std::string> keptScreenName() {
    auto name = security::Keychain::shared().stringForAccount(consumerKey(), kScreenNameService);
    if (!name || name->empty() || name->size() > 64)
        return std::nullopt;
    return name;
}

// A name that is too long is dropped without notice, and the one stored before stays.
void keepScreenName(const std::string& name) {
    if (name.size() <= 64)
        security::Keychain::shared().setString(name, consumerKey(), kScreenNameService);
}

// The cast to an integer matters: std::to_string on a double prints decimals, so 12.9 would give
// "12.900000" where OAuth needs "12".
std::string timestamp() {
    return std::to_string(static_cast<long long>(std::floor(foundation::Clock::current().now())));
}

Error twitterError(const char* domain, long code, const std::string& description, long status = 0) {
    return serviceError(domain, code, description, status);
}

// Twitter's error list {"errors":[{"code":…,"message":…}]}, read into an error.
std::optional<Error> apiError(const std::string& body, long status) {
    // Gives nullopt when the body is not JSON or has no object at the head of "errors", which lets
    // the caller fall back on the HTTP status. Only the first entry is read: a list starting with
    // code 187 gives an error with code 187, whatever follows.
    const auto json = foundation::json::parse(body);
    if (!json)
        return std::nullopt;
    const Json* errors = foundation::json::get(*json, "errors");
    const Json* first = errors ? foundation::json::at(*errors, 0) : nullptr;
    if (!first || !first->is_object())
        return std::nullopt;
    const auto code = foundation::json::integer(*first, "code", 0);
    return twitterError(kTwitterAPIErrorDomain, static_cast<long>(code),
                        foundation::json::string(*first, "message", "Twitter refused the request."),
                        status);
}

using Answer = std::function<void(long status, const std::string& body)>;

// Signs and sends the request; the answer comes with its status whatever it is, transport
// failures go to `failure` as they are.
void send(net::URLRequest request, const OAuth1::Credentials& credentials,
          const OAuth1::Parameters& extraOAuth, bool bodyIsForm, Answer answer,
          TwitterClient::Failure failure) {
    // OAuth 1.0a signs the fields of a form-encoded body along with the URL's, so they are read
    // back from the finished body. If bodyIsForm did not match the body, the signature would not
    // match the request.
    OAuth1::Parameters bodyParameters;
    if (bodyIsForm)
        bodyParameters = OAuth1::parseFormEncoded(request.HTTPBody());
    // The signature covers method, URL and form fields, so those must be final here. Each request
    // gets its own random token and timestamp, and the header has to be set before the request is
    // moved into the operation.
    request.setValue(OAuth1::authorize(request.HTTPMethod(), request.URL(), bodyParameters,
                                       credentials, RandomToken::hex(), timestamp(), extraOAuth),
                     "Authorization");
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    // Accepting the whole range brings refusals to the first block with their body. Otherwise a
    // 403 would count as a failed operation and Twitter's error list would not reach apiError.
    operation->setAcceptableStatusCodes(100, 599);
    operation->setCompletionBlockWithSuccess(
        [answer, failure](net::HTTPRequestOperation& op) {
            // Without a response the status is 0, which the answer closures treat as a failure
            // since it lies outside 200 to 299.
            const long status = op.response() ? op.response()->statusCode() : 0;
            // A local world standing in for Twitter says why it refused, before Twitter would.
            if (auto refusal = worldRefusal(status, op.responseData())) {
                if (failure)
                    failure(serviceError(kTwitterHTTPErrorDomain, status,
                                         foundation::json::string(*refusal, "message",
                                                                  "Twitter refused the request."),
                                         status, "error", &*refusal));
                // Returning here keeps the answer closure from reporting the same refusal a second
                // time.
                return;
            }
            answer(status, op.responseData());
        },
        [failure](net::HTTPRequestOperation&, const Error& error) {
            if (failure)
                failure(error);
        });
    operation->start();
}

// An API answer: JSON on success, Twitter's error otherwise.
Answer jsonAnswer(std::function<void(const Json&)> success, TwitterClient::Failure failure) {
    // Either handler may be empty, so each is tested before it is called.
    return [success = std::move(success), failure = std::move(failure)](long status,
                                                                        const std::string& body) {
        if (status < 200 || status > 299) {
            if (!failure)
                return;
            // Twitter's own error is preferred for its more precise code. A 503 with an HTML page
            // has no error list, so it ends as code 503 in kTwitterHTTPErrorDomain.
            if (auto error = apiError(body, status))
                return failure(*error);
            return failure(twitterError(
                kTwitterHTTPErrorDomain, status,
                "Twitter answered with HTTP status " + std::to_string(status) + ".", status));
        }
        const auto json = foundation::json::parse(body);
        // A bare scalar such as `true` can parse as JSON but is refused too, so success handlers
        // receive only an object or an array.
        if (!json || !(json->is_object() || json->is_array())) {
            if (failure)
                failure(twitterError(kTwitterHTTPErrorDomain, kTwitterBadAnswer,
                                     "Twitter's answer is not JSON.", status));
            return;
        }
        if (success)
            success(*json);
    };
}

// Returns the first match. A missing field gives nullopt and a field without a value gives an
// empty string, a difference the token exchanges check for.
std::optional<std::string> formValue(const OAuth1::Parameters& parameters,
                                     const std::string& name) {
    for (const auto& [key, value] : parameters) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

}  // namespace

TwitterClient TwitterClient::appClient() {
    return TwitterClient({consumerKey(), consumerSecret(), {}, {}});
}

// appClient() makes a fresh State, so filling in the user's token here affects no other client.
TwitterClient TwitterClient::userClient(const std::string& token, const std::string& tokenSecret) {
    TwitterClient client = appClient();
    client.state_->credentials.token = token;
    client.state_->credentials.tokenSecret = tokenSecret;
    return client;
}

TwitterClient TwitterClient::deviceClient(const DeviceTwitterAccount& account) {
    return userClient(account.token, account.tokenSecret);
}

TwitterClient::TwitterClient(OAuth1::Credentials credentials) : state_(std::make_shared<State>()) {
    state_->credentials = std::move(credentials);
}

// The reference points into the shared state: a later successful exchange changes the text behind
// it, and it must not outlive the last holder of that state.
const std::string& TwitterClient::accessToken() const {
    return state_->credentials.token;
}
const std::string& TwitterClient::accessTokenSecret() const {
    return state_->credentials.tokenSecret;
}

void TwitterClient::requestToken(bool authenticateInsteadOfAuthorize, bool forceLogin,
                                 const std::optional<std::string>& screenName,
                                 const std::string& callbackURL,
                                 std::function<void(const RequestToken&)> success,
                                 Failure failure) {
    net::HTTPClient client(oauthBaseURL());
    auto request = client.requestWithMethod("POST", "oauth/request_token", Json::object());
    // A request token is asked for in the application's name alone, so the user's token is cleared
    // in a copy. The client's own credentials stay as they are.
    OAuth1::Credentials credentials = state_->credentials;
    credentials.token.clear();
    credentials.tokenSecret.clear();
    // The page is worked out before sending, because the closure has no access to the HTTP client.
    // If the path cannot be resolved, the base URL is used.
    std::string page = net::URLString::resolve(client.baseURL(), authenticateInsteadOfAuthorize
                                                                     ? "oauth/authenticate"
                                                                     : "oauth/authorize")
                           .value_or(client.baseURL());
    // The closure holds the state itself and not `this`, so it can still store the token when the
    // client has been destroyed meanwhile.
    Answer answer = [state = state_, page, forceLogin, screenName, success, failure](
                        long status, const std::string& body) {
        const auto fields = OAuth1::parseFormEncoded(body);
        const auto token = formValue(fields, "oauth_token");
        const auto secret = formValue(fields, "oauth_token_secret");
        if (status < 200 || status > 299 || !token || token->empty() || !secret) {
            if (failure)
                failure(twitterError(kTwitterOAuthErrorDomain, kTwitterOAuthExchangeFailed,
                                     "Twitter gave no request token.", status));
            return;
        }
        // Stored before success runs, so the handler can go straight on to
        // accessTokenWithVerifier. A newer request token overwrites an older one, whose exchange
        // is then no longer possible through this state.
        state->requestToken = *token;
        state->requestTokenSecret = *secret;
        Json query = Json::object();
        query["oauth_token"] = *token;
        if (forceLogin)
            query["force_login"] = "true";
        // The screen name asked for, else the one this application last signed in as.
        if (screenName && !screenName->empty())
            query["screen_name"] = *screenName;
        else if (const auto kept = keptScreenName(); kept)
            query["screen_name"] = *kept;
        if (success)
            success({*token, net::URLString::appendingQuery(
                                 page, net::FormURLEncoding::queryStringFromParameters(query))});
    };
    // The callback goes to the signer as an extra OAuth parameter and not into the form body,
    // which is built from an empty object.
    send(std::move(request), credentials, {{"oauth_callback", callbackURL}}, true,
         std::move(answer), failure);
}

void TwitterClient::accessTokenWithVerifier(const std::optional<std::string>& verifier,
                                            std::function<void(const AccessToken&)> success,
                                            Failure failure) {
    net::HTTPClient client(oauthBaseURL());
    auto request = client.requestWithMethod("POST", "oauth/access_token", Json::object());
    OAuth1::Credentials credentials = state_->credentials;
    // In this exchange the request token takes the place of the user's token in the signature.
    // Without an earlier successful requestToken both values are empty.
    credentials.token = state_->requestToken;
    credentials.tokenSecret = state_->requestTokenSecret;
    OAuth1::Parameters extra;
    // Without a verifier the parameter is left out altogether instead of being sent empty.
    if (verifier)
        extra.emplace_back("oauth_verifier", *verifier);
    Answer answer = [state = state_, success, failure](long status, const std::string& body) {
        const auto fields = OAuth1::parseFormEncoded(body);
        const auto token = formValue(fields, "oauth_token");
        const auto secret = formValue(fields, "oauth_token_secret");
        // Both halves must be present and not empty, because they are about to replace the
        // credentials of every copy of this client.
        if (status < 200 || status > 299 || !token || token->empty() || !secret ||
            secret->empty()) {
            if (failure)
                failure(twitterError(kTwitterOAuthErrorDomain, kTwitterOAuthExchangeFailed,
                                     "Twitter gave no access token.", status));
            return;
        }
        // The new credentials are in place before success runs, so its handler can already send
        // requests as the user. The request token has served its purpose and is cleared with them.
        state->credentials.token = *token;
        state->credentials.tokenSecret = *secret;
        state->requestToken.clear();
        state->requestTokenSecret.clear();
        // Feeds the hint that a later requestToken offers when its caller names nobody. An answer
        // without a name leaves the remembered one untouched.
        if (const auto name = formValue(fields, "screen_name"); name && !name->empty())
            keepScreenName(*name);
        if (success) {
            // The user ID and screen name are optional here: if absent they become empty strings,
            // and the exchange still succeeds.
            success({*token, *secret, formValue(fields, "user_id").value_or(""),
                     formValue(fields, "screen_name").value_or("")});
        }
    };
    send(std::move(request), credentials, extra, true, std::move(answer), failure);
}

void TwitterClient::reverseAuthToken(std::function<void(const std::string&)> success,
                                     Failure failure) {
    net::HTTPClient client(oauthBaseURL());
    auto request = client.requestWithMethod("POST", "oauth/request_token",
                                            Json{{"x_auth_mode", "reverse_auth"}});
    // As in requestToken, the application signs alone, so a user's token held by this client is
    // kept out of the signature.
    OAuth1::Credentials credentials = state_->credentials;
    credentials.token.clear();
    credentials.tokenSecret.clear();
    // rfind with position 0 tests only the start of the body. Text starting with "OAuth " passes,
    // while a form answer starting with "oauth_token=" is reported as a failed exchange.
    Answer answer = [success, failure](long status, const std::string& body) {
        // The header is OAuth parameters; anything else is no header.
        if (status < 200 || status > 299 || body.rfind("OAuth ", 0) != 0) {
            if (failure)
                failure(twitterError(kTwitterOAuthErrorDomain, kTwitterOAuthExchangeFailed,
                                     "Twitter gave no reverse-auth header.", status));
            return;
        }
        if (success)
            success(body);
    };
    send(std::move(request), credentials, {}, true, std::move(answer), failure);
}

void TwitterClient::reverseAuthAccessToken(const std::string& header,
                                           std::function<void(const AccessToken&)> success,
                                           Failure failure) {
    net::HTTPClient client(oauthBaseURL());
    // The target is the consumer key from the settings, not the one in this client's credentials.
    // The header obtained by reverseAuthToken travels unchanged as one form value.
    auto request = client.requestWithMethod(
        "POST", "oauth/access_token",
        Json{{"x_reverse_auth_target", consumerKey()}, {"x_reverse_auth_parameters", header}});
    Answer answer = [success, failure](long status, const std::string& body) {
        if (status < 200 || status > 299) {
            if (failure)
                failure(twitterError(kTwitterOAuthErrorDomain, kTwitterOAuthExchangeFailed,
                                     "Twitter refused the reverse-auth exchange.", status));
            return;
        }
        const auto fields = OAuth1::parseFormEncoded(body);
        if (success) {
            // Fields that are absent become empty strings instead of errors. Nothing is written to
            // the state, so unlike accessTokenWithVerifier this leaves the client signing with the
            // credentials it had.
            success({formValue(fields, "oauth_token").value_or(""),
                     formValue(fields, "oauth_token_secret").value_or(""),
                     formValue(fields, "user_id").value_or(""),
                     formValue(fields, "screen_name").value_or("")});
        }
    };
    // The full credentials are used here, token included, since the exchange has to be signed for
    // the device's account.
    send(std::move(request), state_->credentials, {}, true, std::move(answer), failure);
}

void TwitterClient::verifyCredentials(std::function<void(const std::string&)> success,
                                      Failure failure) {
    net::HTTPClient client(baseURL());
    auto request =
        client.requestWithMethod("GET", "account/verify_credentials.json", Json::object());
    // Runs only after jsonAnswer has accepted the status and the JSON. What is left to check is
    // the name, and a missing or empty one is reported as kTwitterBadAnswer.
    auto onJSON = [success, failure](const Json& user) {
        const auto name = foundation::json::optionalString(user, "screen_name");
        if (!name || name->empty()) {
            if (failure)
                failure(twitterError(kTwitterHTTPErrorDomain, kTwitterBadAnswer,
                                     "Twitter's answer names no user."));
            return;
        }
        if (success)
            success(*name);
    };
    // The failure handler is passed twice because two paths need it: jsonAnswer reports refused or
    // unreadable answers, send() reports transport failures and world refusals.
    send(std::move(request), state_->credentials, {}, false, jsonAnswer(onJSON, failure), failure);
}

void TwitterClient::userInformation(const std::string& screenName,
                                    std::function<void(const Json&)> success, Failure failure) {
    net::HTTPClient client(baseURL());
    auto request =
        client.requestWithMethod("GET", "users/show.json", Json{{"screen_name", screenName}});
    auto onJSON = [success, failure](const Json& user) {
        // jsonAnswer lets arrays through as well, so this check narrows the answer to the object
        // the handler expects.
        if (!user.is_object()) {
            if (failure)
                failure(twitterError(kTwitterHTTPErrorDomain, kTwitterBadAnswer,
                                     "Twitter's answer is no user."));
            return;
        }
        if (success)
            success(user);
    };
    send(std::move(request), state_->credentials, {}, false, jsonAnswer(onJSON, failure), failure);
}

void TwitterClient::postStatusWithMedia(const std::string& status, const std::string& jpegData,
                                        std::function<void(const Json&)> success, Failure failure) {
    net::HTTPClient client(baseURL());
    // Multipart fields are not part of the signature (RFC 5849 §3.4.1.3.1).
    auto request = client.multipartFormRequestWithMethod(
        "POST", "statuses/update_with_media.json", Json{{"status", status}},
        [&](net::MultipartFormData& form) {
            // The builder captures jpegData by reference, so it may run only while this call
            // lasts.
            form.appendPartWithFileData(jpegData, "media[]", "media.jpg", "image/jpeg");
        });
    // bodyIsForm is false although this is a POST: with true, the multipart body would be parsed
    // as form fields and end up in the signature.
    send(std::move(request), state_->credentials, {}, false,
         jsonAnswer(std::move(success), failure), failure);
}

void TwitterClient::postStatus(const std::string& status, bool trimUser,
                               std::function<void(const Json&)> success, Failure failure) {
    net::HTTPClient client(baseURL());
    // "trim_user" is sent only when asked for, as the text "true"; otherwise the field is absent,
    // not "false".
    Json parameters{{"status", status}};
    if (trimUser)
        parameters["trim_user"] = "true";
    auto request = client.requestWithMethod("POST", "statuses/update.json", parameters);
    // Here the status text is a form field and has to be signed, hence bodyIsForm is true, in
    // contrast to postStatusWithMedia.
    send(std::move(request), state_->credentials, {}, true, jsonAnswer(std::move(success), failure),
         failure);
}

}  // namespace kits
