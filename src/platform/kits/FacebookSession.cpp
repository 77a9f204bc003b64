#include "platform/kits/FacebookSession.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/OwnerTicket.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/kits/ProofKey.h"
#include "platform/kits/RandomToken.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/security/Keychain.h"

namespace kits {

namespace {

using foundation::Error;

constexpr const char* kTokenCacheService = "LRVFacebookTokenCache";
// The identity the application last signed in as: kept when the session is closed and its token
// forgotten, as a browser stays signed in at the network when an application logs out.
constexpr const char* kIdentityService = "LRVFacebookSignedInIdentity";

struct ActiveSessionSlot {
    std::shared_ptr<FacebookSession> session;
};

std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty())
            text += separator;
        text += item;
    }
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

const char* audienceName(FacebookSession::Audience audience) {
    switch (audience) {
        case FacebookSession::Audience::OnlyMe:
            return "only_me";
        case FacebookSession::Audience::Friends:
            return "friends";
        case FacebookSession::Audience::Everyone:
            return "everyone";
        case FacebookSession::Audience::None:
            break;
    }
    return "";
}

Error loginError(const char* reason, const std::string& description) {
    Json info = Json::object();
    info[foundation::kLocalizedDescriptionKey] = description;
    info[kFacebookLoginFailedReasonKey] = reason;
    return Error(kFacebookErrorDomain, kFacebookLoginFailedOrCancelled, std::move(info));
}

Error plainError(long code, const std::string& description) {
    Json info = Json::object();
    info[foundation::kLocalizedDescriptionKey] = description;
    return Error(kFacebookErrorDomain, code, std::move(info));
}

// The scheme, host and parameters (query, then fragment) of a callback URL.
struct Callback {
    std::string scheme;
    std::string host;
    std::vector<std::pair<std::string, std::string>> parameters;

    std::optional<std::string> value(const std::string& name) const {
        for (const auto& [key, item] : parameters) {
            if (key == name)
                return item;
        }
        return std::nullopt;
    }
};

std::optional<Callback> parseCallback(const std::string& url) {
    const auto separator = url.find("://");
    if (separator == std::string::npos)
        return std::nullopt;
    Callback callback;
    callback.scheme = url.substr(0, separator);
    std::transform(callback.scheme.begin(), callback.scheme.end(), callback.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string rest = url.substr(separator + 3);
    const auto hostEnd = rest.find_first_of("/?#");
    callback.host = rest.substr(0, hostEnd);
    if (hostEnd == std::string::npos)
        return callback;
    const auto question = rest.find('?', hostEnd);
    const auto hash = rest.find('#', hostEnd);
    if (question != std::string::npos && (hash == std::string::npos || question < hash)) {
        const auto end = hash == std::string::npos ? rest.size() : hash;
        for (auto& item : net::FormURLEncoding::parseQueryString(
                 rest.substr(question + 1, end - question - 1))) {
            callback.parameters.push_back(std::move(item));
        }
    }
    if (hash != std::string::npos) {
        for (auto& item : net::FormURLEncoding::parseQueryString(rest.substr(hash + 1))) {
            callback.parameters.push_back(std::move(item));
        }
    }
    return callback;
}

std::optional<std::string> keptIdentity(const std::string& appID) {
    if (appID.empty())
        return std::nullopt;
    auto identity = security::Keychain::shared().stringForAccount(appID, kIdentityService);
    if (!identity || identity->empty() || identity->size() > 64)
        return std::nullopt;
    return identity;
}

}  // namespace

std::shared_ptr<FacebookSession> FacebookSession::make(std::vector<std::string> permissions,
                                                       Audience defaultAudience) {
    std::shared_ptr<FacebookSession> session(new FacebookSession());
    session->appID_ = foundation::Config::shared().string("facebook.appID", "");
    session->requestedPermissions_ = std::move(permissions);
    session->permissions_ = session->requestedPermissions_;
    session->audience_ = defaultAudience;
    if (session->appID_.empty())
        return session;
    const auto cached =
        security::Keychain::shared().stringForAccount(session->appID_, kTokenCacheService);
    if (!cached)
        return session;
    const auto json = foundation::json::parse(*cached);
    if (!json || !json->is_object())
        return session;
    const std::string token = foundation::json::string(*json, "token");
    const double expiration = foundation::json::number(*json, "expirationDate", 0);
    if (token.empty() || (expiration != 0 && expiration <= foundation::Clock::current().now()))
        return session;
    session->token_ = token;
    session->expiration_ = expiration;
    session->permissions_.clear();
    if (const Json* list = foundation::json::get(*json, "permissions");
        foundation::json::isArray(list)) {
        for (const auto& item : *list) {
            if (item.is_string())
                session->permissions_.push_back(item.get<std::string>());
        }
    }
    session->state_ = State::CreatedTokenLoaded;
    return session;
}

std::shared_ptr<FacebookSession> FacebookSession::activeSession() {
    auto& slot = foundation::Shared<ActiveSessionSlot>::instance();
    if (!slot.session)
        slot.session = make();
    return slot.session;
}

void FacebookSession::setActiveSession(std::shared_ptr<FacebookSession> session) {
    foundation::Shared<ActiveSessionSlot>::instance().session = std::move(session);
}

FacebookSession::~FacebookSession() = default;

bool FacebookSession::hasPermissions(const std::vector<std::string>& wanted) const {
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& permission) {
        return std::find(permissions_.begin(), permissions_.end(), permission) !=
               permissions_.end();
    });
}

std::string FacebookSession::callbackBase() const {
    return "fb" + appID_ + "://";
}

bool FacebookSession::startDialog(const std::string& path,
                                  std::map<std::string, std::string> query) {
    setPendingNonce(RandomToken::hex());
    query["state"] = pendingNonce_;
    if (path == "dialog/oauth") {
        // The answer is a code, worth nothing without the verifier only this session holds.
        pendingVerifier_ = ProofKey::newVerifier();
        const std::string challenge = ProofKey::challengeOf(pendingVerifier_);
        query["response_type"] = "code";
        query["code_challenge"] = challenge;
        query["code_challenge_method"] = "S256";
        if (const auto identity = keptIdentity(appID_))
            query["login_hint"] = *identity;
        // The stand-in network of a local world knows its owner, in a browser that holds no key
        // of the world's, by a ticket for this one sign-in.
        if (auto ticket = OwnerTicket::of("facebook", pendingNonce_ + "\n" + challenge))
            query["owner_ticket"] = *ticket;
    }
    Json parameters = Json::object();
    for (auto& [key, value] : query)
        parameters[key] = value;
    std::string base =
        foundation::Config::shared().string("facebook.dialogBaseURL", "https://m.facebook.com/");
    if (base.empty() || base.back() != '/')
        base += '/';
    return DesktopHandoff::shared().openURL(
        base + path + "?" + net::FormURLEncoding::queryStringFromParameters(parameters));
}

bool FacebookSession::open(LoginBehavior behavior, StateHandler handler) {
    if (state_ == State::CreatedTokenLoaded) {
        stateHandler_ = std::move(handler);
        setState(State::Open, std::nullopt);
        return true;
    }
    if (state_ != State::Created)
        return false;
    stateHandler_ = std::move(handler);
    behavior_ = behavior;
    state_ = State::CreatedOpening;
    pending_ = Pending::Login;
    if (behavior == LoginBehavior::UseSystemAccountIfPresent) {
        std::weak_ptr<FacebookSession> weak = weak_from_this();
        foundation::dispatch::main([weak] {
            auto self = weak.lock();
            if (!self || self->pending_ != Pending::Login)
                return;
            self->finishLogin(State::ClosedLoginFailed,
                              loginError(kFacebookReasonSystemLoginDisallowedWithoutError,
                                         "No Facebook account is kept on this device."));
        });
        return true;
    }
    std::map<std::string, std::string> query{{"client_id", appID_},
                                             {"redirect_uri", callbackBase() + "authorize/"},
                                             {"display", "touch"}};
    if (!requestedPermissions_.empty())
        query["scope"] = join(requestedPermissions_, ",");
    if (audience_ != Audience::None)
        query["default_audience"] = audienceName(audience_);
    if (appID_.empty() || !startDialog("dialog/oauth", std::move(query))) {
        finishLogin(State::ClosedLoginFailed,
                    loginError(kFacebookReasonLoginFailed,
                               appID_.empty() ? "No Facebook application is configured."
                                              : "The Facebook login page could not be opened."));
    }
    return true;
}

void FacebookSession::requestNewReadPermissions(const std::vector<std::string>& permissions,
                                                PermissionsHandler handler) {
    requestNewPublishPermissions(permissions, Audience::None, std::move(handler));
}

void FacebookSession::requestNewPublishPermissions(const std::vector<std::string>& permissions,
                                                   Audience audience, PermissionsHandler handler) {
    if (!isOpen() || pending_ != Pending::None) {
        if (handler) {
            const Error error =
                plainError(kFacebookSessionNotOpen, "The Facebook session is not open.");
            handler(*this, error);
        }
        return;
    }
    permissionsHandler_ = std::move(handler);
    pending_ = Pending::Permissions;
    requestedPermissions_ = permissions;
    std::map<std::string, std::string> query{{"client_id", appID_},
                                             {"redirect_uri", callbackBase() + "authorize/"},
                                             {"auth_type", "rerequest"},
                                             {"display", "touch"},
                                             {"scope", join(permissions, ",")}};
    if (audience != Audience::None)
        query["default_audience"] = audienceName(audience);
    if (!startDialog("dialog/oauth", std::move(query))) {
        finishPermissions(
            loginError(kFacebookReasonLoginFailed, "The Facebook login page could not be opened."));
    }
}

void FacebookSession::presentRequestsDialog(const std::string& message, const std::string& title,
                                            const std::map<std::string, std::string>& parameters,
                                            DialogHandler handler) {
    if (!isOpen() || pending_ != Pending::None) {
        if (handler) {
            handler(DialogResult::NotCompleted, "",
                    plainError(kFacebookSessionNotOpen, "The Facebook session is not open."));
        }
        return;
    }
    std::map<std::string, std::string> query;
    for (const auto& [key, value] : parameters) {
        if (key != "access_token")
            query[key] = value;
    }
    query["app_id"] = appID_;
    query["message"] = message;
    if (!title.empty())
        query["title"] = title;
    query["redirect_uri"] = callbackBase() + "dialog/apprequests";
    query["display"] = "touch";
    dialogHandler_ = std::move(handler);
    pending_ = Pending::Dialog;
    if (!startDialog("dialog/apprequests", std::move(query))) {
        finishDialog(
            DialogResult::NotCompleted, "",
            plainError(kFacebookDialogError, "The Facebook request dialog could not be opened."));
    }
}

bool FacebookSession::handleOpenURL(const std::string& url) {
    if (pending_ == Pending::None || appID_.empty())
        return false;
    const auto callback = parseCallback(url);
    if (!callback || callback->scheme != "fb" + appID_)
        return false;
    // Only the answer to the request this session sent is taken (the state guards
    // against a forged hand-off).
    if (callback->value("state") != pendingNonce_)
        return false;

    const auto error = callback->value("error");
    const auto errorReason = callback->value("error_reason");
    const auto description = callback->value("error_description");

    if (pending_ == Pending::Dialog) {
        if (callback->host != "dialog")
            return false;
        const auto code = callback->value("error_code");
        if (code && *code != "4201") {
            finishDialog(
                DialogResult::NotCompleted, url,
                plainError(kFacebookDialogError,
                           callback->value("error_message").value_or("The request failed.")));
        } else if (callback->value("request")) {
            finishDialog(DialogResult::Completed, url, std::nullopt);
        } else {
            finishDialog(DialogResult::NotCompleted, url, std::nullopt);
        }
        return true;
    }

    if (callback->host != "authorize")
        return false;
    // The answer came already: its exchange finishes the request.
    if (exchanging_)
        return true;
    const bool cancelled = error == "access_denied" || errorReason == "user_denied";
    // Only a code is taken: a token in an address would have passed through command lines.
    const auto code = callback->value("code");
    if (!cancelled && (!code || code->empty())) {
        const Error failure = loginError(kFacebookReasonLoginFailed,
                                         description.value_or("The Facebook login failed."));
        if (pending_ == Pending::Login)
            finishLogin(State::ClosedLoginFailed, failure);
        else
            finishPermissions(failure);
        return true;
    }
    if (cancelled) {
        if (pending_ == Pending::Login) {
            const char* reason = behavior_ == LoginBehavior::ForcingWebView
                                     ? kFacebookReasonInlineLoginCancelled
                                     : kFacebookReasonUserCancelledLogin;
            finishLogin(State::ClosedLoginFailed,
                        loginError(reason, "The Facebook login was cancelled."));
        } else {
            finishPermissions(loginError(kFacebookReasonReauthorizeCancelledByUser,
                                         "The Facebook permission request was cancelled."));
        }
        return true;
    }
    exchangeCode(*code);
    return true;
}

bool FacebookSession::isChoiceOfAnEndedSignIn(const std::string& url) const {
    if (appID_.empty())
        return false;
    const auto callback = parseCallback(url);
    if (!callback || callback->scheme != "fb" + appID_ || callback->host != "authorize" ||
        callback->value("code").value_or("").empty())
        return false;
    return pending_ == Pending::None || pending_ == Pending::Dialog ||
           callback->value("state") != pendingNonce_;
}

void FacebookSession::exchangeCode(const std::string& code) {
    exchanging_ = true;
    const unsigned number = ++exchange_;
    net::HTTPClient client(
        foundation::Config::shared().string("facebook.baseURL", "https://graph.facebook.com/"));
    auto request = client.requestWithMethod("POST", "oauth/access_token",
                                            Json{{"client_id", appID_},
                                                 {"redirect_uri", callbackBase() + "authorize/"},
                                                 {"code", code},
                                                 {"code_verifier", pendingVerifier_}});
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    operation->setAcceptableStatusCodes(100, 599);
    std::weak_ptr<FacebookSession> weak = weak_from_this();
    auto current = [weak, number]() -> std::shared_ptr<FacebookSession> {
        auto self = weak.lock();
        return self && self->exchanging_ && self->exchange_ == number ? self : nullptr;
    };
    operation->setCompletionBlockWithSuccess(
        [current](net::HTTPRequestOperation& op) {
            auto self = current();
            if (!self)
                return;
            const long status = op.response() ? op.response()->statusCode() : 0;
            const auto json = foundation::json::parse(op.responseData());
            const std::string token =
                json && json->is_object() ? foundation::json::string(*json, "access_token") : "";
            if (status < 200 || status > 299 || token.empty()) {
                std::string message = "Facebook gave no access token.";
                if (const Json* error = json ? foundation::json::get(*json, "error") : nullptr)
                    message = foundation::json::string(*error, "message", message);
                return self->finishExchange(Json(), plainError(kFacebookHTTPError, message));
            }
            self->finishExchange(*json, std::nullopt);
        },
        [current](net::HTTPRequestOperation&, const Error& error) {
            if (auto self = current())
                self->finishExchange(Json(), error);
        });
    operation->start();
}

void FacebookSession::finishExchange(const Json& answer, const std::optional<Error>& error) {
    exchanging_ = false;
    if (error) {
        return finishPending(loginError(
            kFacebookReasonLoginFailed,
            foundation::json::string(error->userInfo(), foundation::kLocalizedDescriptionKey,
                                     "The Facebook login failed.")));
    }
    token_ = foundation::json::string(answer, "access_token");
    const double expiresIn = foundation::json::number(answer, "expires_in", 0);
    expiration_ = expiresIn > 0 ? foundation::Clock::current().now() + expiresIn : 0;
    if (const auto granted = foundation::json::optionalString(answer, "granted_scopes")) {
        permissions_ = split(*granted, ',');
    } else {
        for (const auto& permission : requestedPermissions_) {
            if (!hasPermissions({permission}))
                permissions_.push_back(permission);
        }
    }
    saveCache();
    // Any value as text: a network may answer the identity as a number.
    const std::string identity =
        foundation::json::stringFromValue(foundation::json::get(answer, "user_id")).value_or("");
    if (!identity.empty() && identity.size() <= 64)
        security::Keychain::shared().setString(identity, appID_, kIdentityService);
    finishPending(std::nullopt);
}

void FacebookSession::finishPending(const std::optional<Error>& error) {
    if (pending_ == Pending::Login)
        finishLogin(error ? State::ClosedLoginFailed : State::Open, error);
    else
        finishPermissions(error);
}

void FacebookSession::handleDidBecomeActive() {
    // An answer being exchanged is no longer waiting for the browser.
    if (!exchanging_)
        cancelPending();
}

void FacebookSession::cancelPending() {
    switch (pending_) {
        case Pending::Login:
            finishLogin(State::ClosedLoginFailed,
                        loginError(behavior_ == LoginBehavior::ForcingWebView
                                       ? kFacebookReasonInlineLoginCancelled
                                       : kFacebookReasonUserCancelledLogin,
                                   "The Facebook login was cancelled."));
            break;
        case Pending::Permissions:
            finishPermissions(loginError(kFacebookReasonReauthorizeCancelledByUser,
                                         "The Facebook permission request was cancelled."));
            break;
        case Pending::Dialog:
            finishDialog(DialogResult::NotCompleted, "", std::nullopt);
            break;
        case Pending::None:
            break;
    }
}

void FacebookSession::close() {
    // An exchange under way ends with the session: its answer is nobody's.
    exchanging_ = false;
    if (pending_ != Pending::None)
        cancelPending();
    token_.clear();
    expiration_ = 0;
    if (state_ != State::Closed && state_ != State::ClosedLoginFailed)
        setState(State::Closed, std::nullopt);
}

void FacebookSession::closeAndClearTokenInformation() {
    close();
    if (!appID_.empty())
        security::Keychain::shared().deleteItem(appID_, kTokenCacheService);
}

void FacebookSession::finishLogin(State state, const std::optional<Error>& error) {
    pending_ = Pending::None;
    setPendingNonce({});
    if (state != State::Open)
        token_.clear();
    setState(state, error);
}

void FacebookSession::finishPermissions(const std::optional<Error>& error) {
    pending_ = Pending::None;
    setPendingNonce({});
    auto handler = std::move(permissionsHandler_);
    permissionsHandler_ = nullptr;
    if (handler)
        handler(*this, error);
}

void FacebookSession::finishDialog(DialogResult result, const std::string& url,
                                   const std::optional<Error>& error) {
    pending_ = Pending::None;
    setPendingNonce({});
    auto handler = std::move(dialogHandler_);
    dialogHandler_ = nullptr;
    if (handler)
        handler(result, url, error);
}

void FacebookSession::setPendingNonce(std::string nonce) {
    // Whichever of the user's programs the browser's answer reaches finds this one by it.
    auto& pending = PendingSignIns::shared();
    if (!pendingNonce_.empty())
        pending.remove(pendingNonce_);
    pendingNonce_ = std::move(nonce);
    pendingVerifier_.clear();
    if (!pendingNonce_.empty())
        pending.add(pendingNonce_);
}

void FacebookSession::setState(State state, const std::optional<Error>& error) {
    state_ = state;
    // A copy: the handler may close this session or replace its handler.
    auto handler = stateHandler_;
    if (handler)
        handler(*this, state, error);
}

void FacebookSession::saveCache() const {
    if (appID_.empty() || token_.empty())
        return;
    Json cache{{"token", token_}, {"expirationDate", expiration_}, {"permissions", permissions_}};
    security::Keychain::shared().setString(foundation::json::compact(cache), appID_,
                                           kTokenCacheService);
}

}  // namespace kits
