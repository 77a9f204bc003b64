#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kits {

inline constexpr const char* kFacebookErrorDomain = "LRVFacebookErrorDomain";
// A login or permission request that failed or that the user cancelled; the reason is
// under kFacebookLoginFailedReasonKey.
inline constexpr long kFacebookLoginFailedOrCancelled = 2;
// The Graph API answered with an error status; the parsed body, when it is JSON, is under
// kFacebookParsedJSONResponseKey and the status under "HTTPStatusCode".
inline constexpr long kFacebookHTTPError = 5;
// A successful status whose body is not JSON.
inline constexpr long kFacebookBadAnswer = 6;
// A request or dialog that needs an open session had none.
inline constexpr long kFacebookSessionNotOpen = 7;
// The request dialog reported an error.
inline constexpr long kFacebookDialogError = 8;

inline constexpr const char* kFacebookLoginFailedReasonKey = "LRVFacebookLoginFailedReason";
inline constexpr const char* kFacebookParsedJSONResponseKey = "LRVFacebookParsedJSONResponse";

inline constexpr const char* kFacebookReasonUserCancelledLogin = "UserCancelledLogin";
inline constexpr const char* kFacebookReasonInlineLoginCancelled = "InlineLoginCancelled";
inline constexpr const char* kFacebookReasonReauthorizeCancelledByUser =
    "ReauthorizeCancelledByUser";
inline constexpr const char* kFacebookReasonSystemLoginDisallowedWithoutError =
    "SystemLoginDisallowedWithoutError";
inline constexpr const char* kFacebookReasonLoginFailed = "LoginFailed";

// A Facebook login session of the application whose identifier is the setting
// "facebook.appID". Login and permission requests hand the OAuth dialog (below the
// setting "facebook.dialogBaseURL") to the desktop's browser through DesktopHandoff, asking for
// an authorization code bound to a proof key (ProofKey, as RFC 8252 asks of native
// applications); the browser comes back through the URL "fb<appID>://authorize/?code=…", which
// the program gives to handleOpenURL, and the session exchanges the code with its verifier for
// the token over its own connection ("oauth/access_token" below the setting "facebook.baseURL"):
// the address, which passes through command lines on its way, is worth nothing to anyone else.
// The state of a request waiting for the browser is registered with PendingSignIns, so that the
// answer reaches this program whichever of the user's programs the desktop hands it to. The
// token is cached in the keychain, never in a clear file, and a new session starts from that
// cache; the identity the session last signed in as is kept there too, and named to the dialog
// as the one to offer ("login_hint"), as a network's page shows the person signed in there.
// Everything runs on the main thread.
class FacebookSession : public std::enable_shared_from_this<FacebookSession> {
  public:
    enum class State {
        Created,
        CreatedTokenLoaded,
        CreatedOpening,
        Open,
        OpenTokenExtended,
        ClosedLoginFailed,
        Closed
    };
    // This system keeps no device Facebook account: UseSystemAccountIfPresent fails at
    // once (reason kFacebookReasonSystemLoginDisallowedWithoutError), so that the caller
    // can go on with another behaviour; the others sign in through the browser, the
    // forced web view differing only in how a cancellation is reported.
    enum class LoginBehavior { WithFallbackToWebView, ForcingWebView, UseSystemAccountIfPresent };
    enum class Audience { None, OnlyMe, Friends, Everyone };
    enum class DialogResult { Completed, NotCompleted };

    // Called when the login ends and again at each later change of state (closing).
    using StateHandler =
        std::function<void(FacebookSession&, State, const std::optional<foundation::Error>&)>;
    using PermissionsHandler =
        std::function<void(FacebookSession&, const std::optional<foundation::Error>&)>;
    using DialogHandler = std::function<void(DialogResult, const std::string& resultURL,
                                             const std::optional<foundation::Error>&)>;

    // A session asking for `permissions`; CreatedTokenLoaded when the cache holds a token
    // that has not expired (its permissions are then the cached ones).
    static std::shared_ptr<FacebookSession> make(std::vector<std::string> permissions = {},
                                                 Audience defaultAudience = Audience::None);
    // The active session; a new one from the cache when none was set.
    static std::shared_ptr<FacebookSession> activeSession();
    static void setActiveSession(std::shared_ptr<FacebookSession> session);

    State state() const { return state_; }
    bool isOpen() const { return state_ == State::Open || state_ == State::OpenTokenExtended; }
    const std::string& appID() const { return appID_; }
    const std::string& accessToken() const { return token_; }
    double expirationDate() const { return expiration_; }  // seconds since 1970, 0 when unknown
    const std::vector<std::string>& permissions() const { return permissions_; }
    bool hasPermissions(const std::vector<std::string>& wanted) const;

    // From CreatedTokenLoaded: open at once, without the browser. From Created: hand the
    // login dialog to the browser and wait for handleOpenURL (a device-account login
    // fails on the next turn of the main loop). False in any other state (the handler
    // is not called).
    bool open(LoginBehavior behavior, StateHandler handler);
    void requestNewReadPermissions(const std::vector<std::string>& permissions,
                                   PermissionsHandler handler);
    void requestNewPublishPermissions(const std::vector<std::string>& permissions,
                                      Audience audience, PermissionsHandler handler);
    // Ends the session (a pending login ends as cancelled); the cache is kept.
    void close();
    // close() and forget the cached token.
    void closeAndClearTokenInformation();

    // The request dialog inviting friends ("dialog/apprequests"). Parameters go into the
    // dialog's address, except "access_token": the address is handed to the browser,
    // which keeps it in its history, and the browser's own Facebook sign-in serves the
    // dialog.
    void presentRequestsDialog(const std::string& message, const std::string& title,
                               const std::map<std::string, std::string>& parameters,
                               DialogHandler handler);

    // The browser's answer to a login, permission request or dialog. True when the URL
    // was this session's to take (scheme "fb<appID>" and the pending request's state).
    bool handleOpenURL(const std::string& url);
    // Whether `url` is a choice made on a login dialog of this application that no request of
    // this session waits on: a tab of a sign-in that ended (finished, cancelled, or replaced by
    // a newer one) was still open. Nothing is done with it; the caller tells the person.
    bool isChoiceOfAnEndedSignIn(const std::string& url) const;
    // The program came back to the front: a login, permission request or dialog still
    // waiting for the browser counts as cancelled.
    void handleDidBecomeActive();
    // Whether the browser's answer came and its code is being exchanged for the token.
    bool isExchangingCode() const { return exchanging_; }

    ~FacebookSession();

  private:
    FacebookSession() = default;
    enum class Pending { None, Login, Permissions, Dialog };

    std::string callbackBase() const;
    bool startDialog(const std::string& path, std::map<std::string, std::string> query);
    void finishLogin(State state, const std::optional<foundation::Error>& error);
    void finishPermissions(const std::optional<foundation::Error>& error);
    void finishDialog(DialogResult result, const std::string& url,
                      const std::optional<foundation::Error>& error);
    void cancelPending();
    // Exchanges the code of the answer to the pending login or permission request.
    void exchangeCode(const std::string& code);
    void finishExchange(const Json& answer, const std::optional<foundation::Error>& error);
    void finishPending(const std::optional<foundation::Error>& error);
    void setPendingNonce(std::string nonce);
    void saveCache() const;
    void setState(State state, const std::optional<foundation::Error>& error);

    std::string appID_;
    std::vector<std::string> permissions_;
    std::vector<std::string> requestedPermissions_;
    Audience audience_ = Audience::None;
    State state_ = State::Created;
    std::string token_;
    double expiration_ = 0;
    LoginBehavior behavior_ = LoginBehavior::WithFallbackToWebView;
    StateHandler stateHandler_;
    PermissionsHandler permissionsHandler_;
    DialogHandler dialogHandler_;
    Pending pending_ = Pending::None;
    std::string pendingNonce_;
    // The proof key's verifier of the pending login or permission request.
    std::string pendingVerifier_;
    // The answer came and its code is being exchanged: the request is no longer waiting for
    // the browser. Each exchange has a number, so that one that ended (closed) is ignored.
    bool exchanging_ = false;
    unsigned exchange_ = 0;
};

}  // namespace kits
