#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace kits {

inline constexpr const char* kMixiErrorDomain = "LRVMixiErrorDomain";
// The API or the token endpoint answered with an error status ("HTTPStatusCode"; the
// parsed body, when JSON, under "response").
inline constexpr long kMixiHTTPError = 1;
// A successful status whose body is not the JSON expected.
inline constexpr long kMixiBadAnswer = 2;
// No authorisation is held, or it could not be renewed.
inline constexpr long kMixiNotAuthorized = 3;
// The authorisation page answered with an error.
inline constexpr long kMixiAuthorizationFailed = 4;

// A thin client of the mixi Graph API (below the setting "mixi.baseURL") for the
// application whose credentials are the settings "mixi.clientID" and "mixi.clientSecret"
// (by default the application's own identifier and secret, which another registration's
// replace; the secret is sent only in the token endpoint's request bodies).
// Authorisation hands the page at "mixi.authorizeURL" to the browser through
// DesktopHandoff; the browser's return to the application's redirect address (set with
// setRedirectURL; without one nothing is authorised) is given to handleOpenURL,
// and the code is exchanged at "mixi.tokenBaseURL" (which defaults to "mixi.baseURL").
// The tokens are kept in the keychain only; an expired access token is renewed with the
// refresh token before a request. Handlers run on the main queue.
class MixiClient {
  public:
    enum class AuthorizerEvent { Success, Cancel, Failure };
    // The end of an authorisation step; `endpoint` names it ("/token").
    using AuthorizerHandler = std::function<void(AuthorizerEvent, const std::string& endpoint,
                                                 const std::optional<foundation::Error>&)>;
    using Handler =
        std::function<void(const Json& result, const std::optional<foundation::Error>& error)>;

    static MixiClient& shared();
    MixiClient();

    void setAuthorizerHandler(AuthorizerHandler handler);
    // The address the authorisation page returns to, registered with mixi for this
    // application.
    void setRedirectURL(const std::string& url);
    const std::string& redirectURL() const;

    // Reads the stored authorisation; true when one was found.
    bool restore();
    bool isAuthorized() const;
    std::vector<std::string> permissions() const;

    // Hands the authorisation page for `scopes` to the browser; false when it could not
    // be handed over or the client is not configured.
    bool authorize(const std::vector<std::string>& scopes);
    // The browser's return from the authorisation page. True when the URL was the
    // pending authorisation's (the redirect address and its state).
    bool handleOpenURL(const std::string& url);
    // Forgets the authorisation at once and revokes the refresh token on the server
    // (its outcome reaches nobody).
    void logout();

    // Keeps an authorisation obtained elsewhere (an earlier version's stored tokens).
    // `expiryDate` is in seconds since 1970, 0 when unknown.
    void storeAuthorization(const std::string& accessToken, const std::string& refreshToken,
                            double expiryDate, const std::vector<std::string>& permissions);

    // GET `path` (e.g. "/people/@me/@self") with the parameters in the query.
    void get(const std::string& path, const Json& parameters, Handler handler);
    // POST `data` as the body of type `contentType` to `path`, the parameters in the query
    // (e.g. "/photo/mediaItems/@me/@self/@default" with a JPEG and "title").
    void postData(const std::string& path, const std::string& data, const std::string& contentType,
                  const Json& parameters, Handler handler);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace kits
