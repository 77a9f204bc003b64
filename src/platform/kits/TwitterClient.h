#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/kits/OAuth1.h"
#include "platform/kits/TwitterAccountStore.h"

namespace kits {

// An error Twitter reported; the code is Twitter's own (187: duplicate status).
inline constexpr const char* kTwitterAPIErrorDomain = "LRVTwitterAPIErrorDomain";
// An error of the OAuth exchange; kTwitterOAuthExchangeFailed when the token endpoints
// refused or gave no token.
inline constexpr const char* kTwitterOAuthErrorDomain = "LRVTwitterOAuthErrorDomain";
inline constexpr long kTwitterOAuthExchangeFailed = 0;
// An answer that is not what Twitter answers: an HTTP status without Twitter's error list
// (the code is the status), or a body that is not JSON (kTwitterBadAnswer).
inline constexpr const char* kTwitterHTTPErrorDomain = "LRVTwitterHTTPErrorDomain";
inline constexpr long kTwitterBadAnswer = -1;

// A thin Twitter REST client signing every request with OAuth 1.0a (HMAC-SHA1). The API
// lives below the setting "twitter.baseURL", the token endpoints ("oauth/…") below
// "twitter.oauthBaseURL" (else "twitter.baseURL"); the consumer key and secret come from the
// settings "twitter.consumerKey" and "twitter.consumerSecret". Copies share one state, so
// the client that obtained a request token is the one that exchanges it. Handlers run on
// the main queue; a destroyed client's requests still answer.
class TwitterClient {
  public:
    using Failure = std::function<void(const foundation::Error&)>;

    struct RequestToken {
        std::string token;
        std::string authorizeURL;  // the page the user signs in on
    };
    struct AccessToken {
        std::string token;
        std::string tokenSecret;
        std::string userID;
        std::string screenName;
    };

    // The app-only client: consumer key and secret alone.
    static TwitterClient appClient();
    // A client acting for the user whose token and secret are given.
    static TwitterClient userClient(const std::string& token, const std::string& tokenSecret);
    // A client signing with a device account's credential.
    static TwitterClient deviceClient(const DeviceTwitterAccount& account);

    explicit TwitterClient(OAuth1::Credentials credentials);

    const std::string& accessToken() const;
    const std::string& accessTokenSecret() const;

    // POST oauth/request_token with the callback; the authorize page URL is
    // oauth/authenticate or oauth/authorize with the token, "force_login" and the screen
    // name hint (`screenName`, else the one this application last signed in as, which the
    // keychain keeps). The request token is kept for accessTokenWithVerifier.
    void requestToken(bool authenticateInsteadOfAuthorize, bool forceLogin,
                      const std::optional<std::string>& screenName, const std::string& callbackURL,
                      std::function<void(const RequestToken&)> success, Failure failure);
    // POST oauth/access_token with the verifier (PIN) and the kept request token. On
    // success the client acts for the user.
    void accessTokenWithVerifier(const std::optional<std::string>& verifier,
                                 std::function<void(const AccessToken&)> success, Failure failure);
    // Reverse auth, first half (app client): POST oauth/request_token with
    // "x_auth_mode=reverse_auth"; the answer is the signed header the device passes on.
    void reverseAuthToken(std::function<void(const std::string& header)> success, Failure failure);
    // Reverse auth, second half (device client): POST oauth/access_token with the header
    // and this application's consumer key as the target. The answer's token and secret may
    // be empty when the device's credential no longer holds; the caller decides.
    void reverseAuthAccessToken(const std::string& header,
                                std::function<void(const AccessToken&)> success, Failure failure);
    // GET account/verify_credentials.json: the signed-in user's screen name.
    void verifyCredentials(std::function<void(const std::string& userName)> success,
                           Failure failure);
    // GET users/show.json for a screen name: the user object.
    void userInformation(const std::string& screenName,
                         std::function<void(const Json& user)> success, Failure failure);
    // POST statuses/update_with_media.json: the status and one JPEG.
    void postStatusWithMedia(const std::string& status, const std::string& jpegData,
                             std::function<void(const Json& tweet)> success, Failure failure);
    // POST statuses/update.json with the status, and "trim_user" when asked.
    void postStatus(const std::string& status, bool trimUser,
                    std::function<void(const Json& tweet)> success, Failure failure);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace kits
