#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace net {
class HTTPURLResponse;
class JSONRequestOperation;
class MultipartFormData;
class URLRequest;
}  // namespace net

// Method codes of the service requests.
inline constexpr int kAPIMethodGET = 0;
inline constexpr int kAPIMethodPOST = 1;
inline constexpr int kAPIMethodPUT = 2;
inline constexpr int kAPIMethodDELETE = 3;
// Request kinds.
inline constexpr int kAPIRequestTypePlain = 0;
inline constexpr int kAPIRequestTypeMultipart = 1;

// The client of the application's own JSON service: builds each request, adds the
// service headers, checks the status envelope of the answer and recovers from the
// service's token errors by renewing or redistributing the member's token (or
// re-activating the device) and sending the request again with the new token.
//
// Every operation is static and runs on the main thread; handlers run on the main
// queue. Exactly one of a caller's two handlers runs for each request, once its
// recovery and re-sends are over. One request gets at most three recoveries (counting
// those its renewal requests need in turn); a token error after that ends it with the
// try-again error.
class APIManager {
  public:
    using SuccessHandler = std::function<void(const Json& JSON)>;
    using FailureHandler = std::function<void(const foundation::Error& error)>;
    using MultipartBuilder = std::function<void(net::MultipartFormData& formData)>;
    using Operation = std::shared_ptr<net::JSONRequestOperation>;

    // The request, not sent: note the kind comes first and the method second.
    static net::URLRequest getRequest(int kind, int postType, const std::string& urlPath,
                                      const Json& params,
                                      const MultipartBuilder& withMultipartFormData);

    static Operation apiRequest(int method, const std::string& urlPath, SuccessHandler suceess,
                                FailureHandler failer);
    static Operation apiRequest(int method, const std::string& urlPath, const Json& params,
                                SuccessHandler suceess, FailureHandler failer);
    static Operation apiRequest(int method, int requestType, const std::string& urlPath,
                                const Json& params, MultipartBuilder withMultipartFromData,
                                SuccessHandler suceess, FailureHandler failer);
    // The central operation; `withHeaderToken` is sent as "SNS_TOKEN".
    static Operation apiRequest(int method, int requestType, const std::string& urlPath,
                                const std::optional<std::string>& withHeaderToken,
                                const Json& params, MultipartBuilder withMultipartFromData,
                                SuccessHandler suceess, FailureHandler failer);

    // `error` with the answer's entries and "HTTPStatusCode" added to its user info.
    static foundation::Error statusCode(const Json& JSON, const foundation::Error& error,
                                        const net::HTTPURLResponse* response);
    // YES when it has taken charge of the answer (a recovery started, or `failer` called);
    // NO when the answer is not a token error.
    static bool isTokenError(const Json& JSON, const FailureHandler& failer,
                             const foundation::Error& statusCodeError,
                             const std::function<void()>& tryAgain);

    // GET paths of the shared list reads: the member form carries the member's token,
    // the read-only form ends its version in "r".
    static std::string pathForGetProfileWithIdentifier(const Json& identifier);
    static std::string pathForGetUsersPostsWithUsersIdentifier(const Json& usersIdentifier,
                                                               const Json& lastIdentifier);
    static std::string pathForGetPopularAPIWithLastIdentifier(const Json& lastIdentifier);
    static std::string pathForGetNewPostsAPIWithLastIdentifier(const Json& lastIdentifier);
    static std::string pathForGetCelebritiesAPIWithLastIdentifier(const Json& lastIdentifier);
    static std::string pathForGetCommentsAPIWithIdentifier(const Json& identifier,
                                                           const Json& lastIdentifier);
    static std::string pathForGetFollowUserListAPIWithIdentifier(const Json& identifier,
                                                                 const Json& lastIdentifier);
    static std::string pathForGetFollowerUserListAPIWithIdentifier(const Json& identifier,
                                                                   const Json& lastIdentifier);
    static std::string pathForGetLikedUserListAPIWithPostIdentifier(const Json& postIdentifier,
                                                                    const Json& lastIdentifier);
    static std::string pathForGetLikedCommentsUserListAPIWithCommentIdentifier(
        const Json& commentIdentifier, const Json& lastIdentifier);

    // Settings: the service's base URL ("service.baseURL") and key ("service.apiKey").
    static std::string serviceBaseURL();
    static std::string serviceAPIKey();
    // The whole URL of a path: a path that begins with "https://" or "http://" as it
    // stands, else joined to the base URL with exactly one "/" between them, repeated
    // slashes collapsed and a trailing slash dropped.
    static std::string URLForPath(const std::string& urlPath);
};
